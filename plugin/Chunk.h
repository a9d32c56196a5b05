#pragma once
// A block is worked in chunks of samples: each step of the audio path runs over all of a
// chunk's samples before the next step, so that the independent work of neighbouring samples
// overlaps. Each state belongs to one step and sees its samples in order, and each sample uses
// the copies read for it, so the results are those of the sample-by-sample form to the last bit.
#include <atomic>

namespace varnel::block_detail
{
constexpr auto relaxed = std::memory_order_relaxed;

/** Samples per chunk. */
constexpr int kChunk = 64;

/** Tells the compiler that a chunk is never empty (the block makes none), so that it knows
    every chunk array it hands on has been written. */
[[gnu::always_inline]] inline void assumeSamples(int n)
{
  if (n < 1) __builtin_unreachable();
}

/** One chunk's samples: start to start + n - 1 of the block, 1 <= n <= kChunk. */
struct ChunkFrame
{
  int start;
  int n;
  const double* in0; // main input, left and right
  const double* in1;
  const double* key0; // side-chain, left and right
  const double* key1;
  double* out0;
  double* out1;
  // Per sample: the offset after its flip (the output adds it back) and the main input less
  // the offset before the flip.
  double offsetAfterFlip[kChunk];
  double xL[kChunk];
  double xR[kChunk];
};
} // namespace varnel::block_detail
