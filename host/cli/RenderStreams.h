#pragma once
// The renderer's audio between the files and the instance: files are read and
// written in large batches of interleaved frames (few libsndfile calls, few
// system calls); the instance sees one buffer per channel, a block at a time.
// A stereo block is split from its batch, or merged into it, just before or
// after the instance runs, while it is still in the processor's nearest cache;
// a mono batch is already one buffer per channel and is handed out in place.
#include <cstddef>
#include <vector>

#include "AudioFile.h"

namespace cli
{
/** Frames per libsndfile call. */
inline constexpr int kBatchFrames = 16384;

/** A file's frames handed out block by block, one buffer per channel; silence after its end. */
class PlanarInput
{
public:
  /** planes buffers (at least the file's channels; the others stay silent) for blocks of at most maxBlock. */
  PlanarInput(AudioFileReader& file, int planes, int maxBlock);

  /** Makes the next n frames (at most maxBlock) from the current position ready in Frames(), reading on if needed. */
  void Fill(int n);
  /** The frames Fill made ready, one pointer per plane. */
  const float* const* Frames() const { return mPointers; }
  /** Moves the current position on by n frames (at most those of the last Fill). */
  void Advance(int n);

private:
  void ReadOn();

  AudioFileReader& mFile;
  int mChannels;
  int mMaxBlock;
  size_t mCapacity; // frames
  std::vector<float> mBatch; // interleaved, silence after the file's end
  std::vector<float> mPlane[2]; // a stereo block's channels; the silent plane of a mono file
  const float* mPointers[2] = {};
  size_t mStart = 0; // the current position in the batch
  size_t mEnd = 0;   // the end of what is buffered
  bool mFileEnded = false;
};

/** Frames a block at a time from the instance, written to a file in batches. */
class PlanarOutput
{
public:
  PlanarOutput(AudioFileWriter& file, int channels, int maxBlock);

  /** Room for n frames (at most maxBlock): one pointer per channel for the instance to fill. */
  float* const* Reserve(int n);
  /** Of the frames just rendered into the reserved room, drops the first `dropped` and keeps the `keep` after them. */
  void Keep(int dropped, int keep);
  /** Writes everything kept so far. */
  void Flush();

private:
  AudioFileWriter& mFile;
  int mChannels;
  size_t mCapacity; // frames
  std::vector<float> mBatch; // interleaved
  std::vector<float> mPlane[2]; // a stereo block's channels; the unused second output of a mono instance
  float* mPointers[2] = {};
  size_t mEnd = 0;
  int64_t mBeyondFullScale = 0; // of the frames kept since the last write
};
} // namespace cli
