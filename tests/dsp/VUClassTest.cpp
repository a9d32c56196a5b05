#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "TestUtil.h"
#include "VUClass.h"

namespace
{
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The step written plainly, the factor computed at every call.
double plainStep(double& level, double in, double sampleRate)
{
  const double c = std::exp(-4.60517018599 / (sampleRate * 0.3));
  const double a = std::fabs(in);
  const double target = level < a ? a * 1.0125 : a * 0.9875;
  level = (level - target) * c + target;
  return level;
}

double factor(double rate)
{
  return std::exp(-4.60517018599 / (rate * 0.3));
}

TEST(VUClass, FallsToOnePercentIn300ms)
{
  for (double rate : {44100.0, 48000.0, 96000.0, 192000.0})
  {
    SCOPED_TRACE(rate);
    VUClass v{1.0};
    double previous = v.level;
    const int calls = static_cast<int>(0.3 * rate);
    for (int n = 0; n < calls; ++n)
    {
      const double y = v.Process(0.0, rate);
      ASSERT_LT(y, previous) << n;
      ASSERT_GT(y, 0.0) << n;
      previous = y;
    }
    EXPECT_NEAR(v.level, 0.01, 1e-6);
  }
}

TEST(VUClass, NegativeInputActsAsItsMagnitude)
{
  VUClass pos{1.0}, neg{1.0};
  const double inputs[] = {0.5, 0.9, 0.0, 0.1, 1.2, 0.3};
  for (int n = 0; n < 6000; ++n)
  {
    const double x = inputs[(n / 1000) % 6];
    ASSERT_TRUE(sameBits(pos.Process(x, 48000), neg.Process(-x, 48000))) << n;
  }
}

// Rising aims 1.25 % over the input, equal or falling 1.25 % under it.
TEST(VUClass, Aims)
{
  const double c = factor(48000);
  const struct
  {
    double level, in, target;
  } cases[] = {
      {0.5, 0.8, 0.8 * 1.0125}, {0.8, 0.5, 0.5 * 0.9875}, {1.0, 1.0, 0.9875}, {0.0, -0.2, 0.2 * 1.0125},
  };
  for (const auto& k : cases)
  {
    VUClass v{k.level};
    EXPECT_EQ(v.Process(k.in, 48000), (k.level - k.target) * c + k.target) << k.level << " " << k.in;
  }
}

// A steady input never settles: the needle alternates around it.
TEST(VUClass, AlternatesAroundASteadyInput)
{
  for (double rate : {44100.0, 48000.0})
  {
    const double c = factor(rate);
    const double d = 0.0125 * (1 - c) / (1 + c);
    VUClass v{1.0};
    const double first = v.Process(1.0, rate);
    const double second = v.Process(1.0, rate);
    EXPECT_LT(first, 1.0);
    EXPECT_GT(second, 1.0);
    // Two seconds settle the mean; an even count keeps the phase.
    for (int n = 0; n < 2 * static_cast<int>(rate); ++n)
      v.Process(1.0, rate);
    for (int n = 0; n < 10; ++n)
    {
      const double lo = v.Process(1.0, rate);
      const double hi = v.Process(1.0, rate);
      ASSERT_LT(lo, 1.0);
      ASSERT_GT(hi, 1.0);
      EXPECT_NEAR(lo, 1.0 - d, 1e-9);
      EXPECT_NEAR(hi, 1.0 + d, 1e-9);
    }
  }
}

TEST(VUClass, RisesPastAStepInAbout290ms)
{
  for (double rate : {44100.0, 48000.0, 96000.0})
  {
    VUClass v{0.0};
    int n = 0;
    while (v.Process(0.6, rate) < 0.6)
      ++n;
    EXPECT_NEAR(n / rate, 0.29, 0.005) << rate;
  }
}

// Caching the factor changes nothing, whatever rates come, in any order.
TEST(VUClass, CachedFactorMatchesPlainForm)
{
  const double rates[] = {48000, 48000, 44100, 0.0, 0.0, -0.0, 48000, -0.0, kNaN, kNaN, 96000, kInf, -44100, 1e-300, 0.0};
  const double inputs[] = {0.3, 1.0, -0.7, 0.0, 2.0};
  VUClass cached{1.0};
  double plain = 1.0;
  int n = 0;
  for (double rate : rates)
    for (int rep = 0; rep < 50; ++rep, ++n)
    {
      const double in = inputs[n % 5];
      ASSERT_TRUE(sameBits(cached.Process(in, rate), plainStep(plain, in, rate))) << rate << " call " << n;
      // Recover from NaN for the next rate.
      if (std::isnan(plain))
        plain = cached.level = 0.5;
    }

  // A fresh object's zero cache is right for a rate of +0.0 at once.
  VUClass fresh{0.7};
  double p = 0.7;
  EXPECT_TRUE(sameBits(fresh.Process(0.2, 0.0), plainStep(p, 0.2, 0.0)));
}
} // namespace
