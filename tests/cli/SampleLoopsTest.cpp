// The renderer's passes over every sample, four at a time, against the same
// passes written one sample at a time, for every length of tail.
#include <gtest/gtest.h>

#include <algorithm>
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

// The bounds of a float output, and a 32-bit integer output's largest code, whose bound no float
// holds exactly (a sample beyond the double bound).
struct FullScale
{
  float high;
  double exactHigh;
};

FullScale Pcm32FullScale()
{
  const double exact = 2147483647.0 / 2147483648.0;
  float high = static_cast<float>(exact);
  if (high > exact) high = std::nextafter(high, 0.0f);
  return {high, exact};
}

bool SameBits(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }

int64_t CountOneByOne(const float* v, size_t n, double high)
{
  int64_t count = 0;
  for (size_t i = 0; i < n; ++i) count += static_cast<double>(v[i]) > high || static_cast<double>(v[i]) < -1.0;
  return count;
}

/** Random samples with NaN, an infinity and samples at and just inside full scale among them. */
std::vector<float> HostileSamples(size_t n, std::mt19937& rng)
{
  std::vector<float> v = RandomSamples(n, rng);
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  if (n > 2) v[n / 2] = nan;
  if (n > 3) v[n - 1] = -inf;
  if (n > 5) v[1] = 1.0f;
  if (n > 6) v[2] = std::nextafter(1.0f, 0.0f);
  if (n > 8) v[7] = -1.0f;
  if (n > 9) v[8] = std::nextafter(-1.0f, -2.0f);
  return v;
}
} // namespace

// Both directions move every sample to its place and nothing past the end; the merge counts what
// a sample-by-sample count of its frames gives.
TEST(SampleLoops, DeinterleaveAndInterleaveMoveEverySampleAndCount)
{
  std::mt19937 rng(3);
  const FullScale pcm32 = Pcm32FullScale();
  for (size_t n = 0; n <= 19; ++n)
  {
    const std::vector<float> frames = HostileSamples(2 * n, rng);
    std::vector<float> left(n + 1, 9.0f), right(n + 1, 9.0f), back(2 * n + 1, 9.0f);
    cli::Deinterleave(frames.data(), left.data(), right.data(), n);
    for (size_t i = 0; i < n; ++i)
    {
      EXPECT_TRUE(SameBits(left[i], frames[2 * i])) << n;
      EXPECT_TRUE(SameBits(right[i], frames[2 * i + 1])) << n;
    }
    EXPECT_EQ(left[n], 9.0f) << "nothing written past the end";
    EXPECT_EQ(right[n], 9.0f) << "nothing written past the end";
    for (const auto& [high, exactHigh] : {FullScale{1.0f, 1.0}, pcm32})
    {
      const int64_t count = cli::InterleaveCountingBeyond(left.data(), right.data(), back.data(), n, high, -1.0f);
      EXPECT_EQ(count, CountOneByOne(frames.data(), 2 * n, exactHigh)) << n;
      EXPECT_TRUE(std::equal(frames.begin(), frames.end(), back.begin(), SameBits)) << n;
      EXPECT_EQ(back[2 * n], 9.0f) << "nothing written past the end";
    }
  }
}

// The count of samples beyond full scale of a single buffer (a mono output, or the editor's writes).
TEST(SampleLoops, CountBeyondMatchesTheBoundsOfEachSample)
{
  std::mt19937 rng(5);
  const FullScale pcm32 = Pcm32FullScale();
  for (size_t n = 0; n <= 13; ++n)
  {
    const std::vector<float> v = HostileSamples(n, rng);
    for (const auto& [high, exactHigh] : {FullScale{1.0f, 1.0}, pcm32})
      EXPECT_EQ(cli::CountBeyond(v.data(), n, high, -1.0f), CountOneByOne(v.data(), n, exactHigh)) << n;
  }
}
