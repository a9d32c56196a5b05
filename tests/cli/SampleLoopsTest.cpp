// The renderer's passes over every sample, four at a time, against the same
// passes written one sample at a time, for every length of tail.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "SampleLoops.h"

namespace
{
std::vector<float> RandomSamples(size_t n, std::mt19937& rng)
{
  std::uniform_real_distribution<float> value(-1.5f, 1.5f);
  std::vector<float> v(n);
  for (float& x : v) x = value(rng);
  return v;
}
} // namespace

TEST(SampleLoops, DeinterleaveAndInterleaveMoveEverySample)
{
  std::mt19937 rng(3);
  for (size_t n = 0; n <= 11; ++n)
  {
    const std::vector<float> frames = RandomSamples(2 * n, rng);
    std::vector<float> left(n + 1, 9.0f), right(n + 1, 9.0f), back(2 * n + 1, 9.0f);
    cli::Deinterleave(frames.data(), left.data(), right.data(), n);
    for (size_t i = 0; i < n; ++i)
    {
      EXPECT_EQ(left[i], frames[2 * i]) << n;
      EXPECT_EQ(right[i], frames[2 * i + 1]) << n;
    }
    EXPECT_EQ(left[n], 9.0f) << "nothing written past the end";
    cli::Interleave(left.data(), right.data(), back.data(), n);
    EXPECT_EQ(std::vector<float>(back.begin(), back.begin() + static_cast<std::ptrdiff_t>(2 * n)), frames) << n;
    EXPECT_EQ(back[2 * n], 9.0f);
  }
}

// The count of samples beyond full scale: the bounds of a float output, and a 32-bit integer
// output's largest code, whose bound no float holds exactly (a sample beyond the double bound).
TEST(SampleLoops, CountBeyondMatchesTheBoundsOfEachSample)
{
  std::mt19937 rng(5);
  const double pcm32High = 2147483647.0 / 2147483648.0;
  float pcm32Float = static_cast<float>(pcm32High);
  if (pcm32Float > pcm32High) pcm32Float = std::nextafter(pcm32Float, 0.0f);
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  for (size_t n = 0; n <= 13; ++n)
  {
    std::vector<float> v = RandomSamples(n, rng);
    if (n > 2) v[n / 2] = nan;
    if (n > 3) v[n - 1] = -inf;
    if (n > 5) v[1] = 1.0f;
    if (n > 6) v[2] = std::nextafter(1.0f, 0.0f);
    int64_t overFloat = 0, overPcm32 = 0;
    for (float x : v)
    {
      overFloat += x > 1.0f || x < -1.0f;
      overPcm32 += static_cast<double>(x) > pcm32High || static_cast<double>(x) < -1.0;
    }
    EXPECT_EQ(cli::CountBeyond(v.data(), n, 1.0f, -1.0f), overFloat) << n;
    EXPECT_EQ(cli::CountBeyond(v.data(), n, pcm32Float, -1.0f), overPcm32) << n;
  }
}
