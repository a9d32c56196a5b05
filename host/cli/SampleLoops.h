#pragma once
// The renderer's passes over every sample between the files and the instance.
// Each loop body handles four samples at once so that the compiler packs them
// into vector instructions; every sample is still just copied or compared.
#include <cstddef>
#include <cstdint>

namespace cli
{
/** Stereo frames to one buffer per channel. */
inline void Deinterleave(const float* __restrict frames, float* __restrict left, float* __restrict right, size_t n)
{
  size_t i = 0;
  for (; i + 4 <= n; i += 4)
    for (size_t k = 0; k < 4; ++k)
    {
      left[i + k] = frames[2 * (i + k)];
      right[i + k] = frames[2 * (i + k) + 1];
    }
  for (; i < n; ++i)
  {
    left[i] = frames[2 * i];
    right[i] = frames[2 * i + 1];
  }
}

/**
 * One buffer per channel to stereo frames, returning how many of the 2n samples lie above high or below low
 * (n below 2^32 per call): the count in the same pass, while the samples are at hand.
 */
inline int64_t InterleaveCountingBeyond(const float* __restrict left, const float* __restrict right,
                                        float* __restrict frames, size_t n, float high, float low)
{
  uint32_t lanes[4] = {};
  size_t i = 0;
  for (; i + 4 <= n; i += 4)
    for (size_t k = 0; k < 4; ++k)
    {
      const float l = left[i + k], r = right[i + k];
      frames[2 * (i + k)] = l;
      frames[2 * (i + k) + 1] = r;
      lanes[k] += (static_cast<uint32_t>(l > high) | static_cast<uint32_t>(l < low)) +
                  (static_cast<uint32_t>(r > high) | static_cast<uint32_t>(r < low));
    }
  int64_t count = int64_t{lanes[0]} + lanes[1] + lanes[2] + lanes[3];
  for (; i < n; ++i)
  {
    frames[2 * i] = left[i];
    frames[2 * i + 1] = right[i];
    count += (static_cast<int64_t>(left[i] > high) | static_cast<int64_t>(left[i] < low)) +
             (static_cast<int64_t>(right[i] > high) | static_cast<int64_t>(right[i] < low));
  }
  return count;
}

/** How many of n samples lie above high or below low (n below 2^32 per call). */
inline int64_t CountBeyond(const float* samples, size_t n, float high, float low)
{
  uint32_t lanes[4] = {};
  size_t i = 0;
  for (; i + 4 <= n; i += 4)
    for (size_t k = 0; k < 4; ++k)
      lanes[k] += static_cast<uint32_t>(samples[i + k] > high) | static_cast<uint32_t>(samples[i + k] < low);
  int64_t count = int64_t{lanes[0]} + lanes[1] + lanes[2] + lanes[3];
  for (; i < n; ++i) count += static_cast<int64_t>(samples[i] > high) | static_cast<int64_t>(samples[i] < low);
  return count;
}
} // namespace cli
