// The paired and cached forms of the audio path against their plain scalar
// forms, bit for bit, over random, special and non-finite values.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "AudioPath.h"
#include "AudioTestSupport.h"

using namespace varnel;
using audiotest::SameBits;

namespace
{
/** The chain of a mode written plainly with the scalar lookup. */
double ScalarChain(int mode, double h)
{
  const bool vca = mode % 5 == 1, fet = (mode % 10) >= 5, opto = mode >= 10;
  double v = h;
  if (opto) v = 3.9810717055349722 * applyShaper(Character::Opto, v);
  if (fet) v = applyShaper(Character::FET, v);
  if (vca) v = applyShaper(Character::VCA, v);
  return v;
}

std::vector<double> ShaperInputs()
{
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double k = 142.14300537109375;
  std::vector<double> v = {0.0, -0.0, inf, -inf, nan, -nan, 2e7, -2e7, 1e300, -1e300, 5e-324, -5e-324, 0.5, -0.5,
                           199.0 / k, -199.0 / k, std::nextafter(199.0 / k, 0.0), 198.0 / k, 1.0 / k,
                           2147483648.0 / k, std::nextafter(2147483648.0 / k, 0.0), -2147483648.0 / k,
                           std::numeric_limits<double>::max(), std::numeric_limits<double>::min()};
  for (int i = 0; i <= 200; ++i)
  {
    v.push_back(i / k);
    v.push_back(-i / k);
  }
  std::mt19937_64 rng(1);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  for (int i = 0; i < 20000; ++i) v.push_back(unit(rng) * std::pow(10.0, 4.0 * unit(rng)));
  return v;
}
} // namespace

// The paired lookup gives in each lane exactly what applyShaper gives, whatever the other lane holds.
TEST(FastForms, ShaperPairMatchesTheScalarLookup)
{
  const std::vector<double> inputs = ShaperInputs();
  std::mt19937_64 rng(2);
  for (const Character character : {Character::VCA, Character::FET, Character::Opto})
    for (size_t i = 0; i < inputs.size(); ++i)
    {
      const double left = inputs[i], right = inputs[rng() % inputs.size()];
      const Pair y = applyShaperPair(character, makePair(left, right));
      ASSERT_TRUE(SameBits(leftOf(y), applyShaper(character, left))) << left;
      ASSERT_TRUE(SameBits(rightOf(y), applyShaper(character, right))) << right;
      ASSERT_EQ(std::signbit(leftOf(y)), std::signbit(applyShaper(character, left))) << left;
    }
}

// Every mode's chain on a pair is the scalar chain on each lane.
TEST(FastForms, ChainPairMatchesTheScalarChain)
{
  const std::vector<double> inputs = ShaperInputs();
  for (const int mode : {1, 5, 6, 10, 11, 15, 16})
    for (size_t i = 0; i + 1 < inputs.size(); i += 2)
    {
      const Pair y = characterChainPair(mode, makePair(inputs[i], inputs[i + 1]));
      ASSERT_TRUE(SameBits(leftOf(y), ScalarChain(mode, inputs[i]))) << mode << " " << inputs[i];
      ASSERT_TRUE(SameBits(rightOf(y), ScalarChain(mode, inputs[i + 1]))) << mode << " " << inputs[i + 1];
      ASSERT_EQ(std::signbit(rightOf(y)), std::signbit(ScalarChain(mode, inputs[i + 1])));
    }
}

// The remembered coefficient and slope are the computed ones for every input, changes included.
TEST(FastForms, CachesGiveTheComputedValues)
{
  CoefficientCache coefficient;
  SlopeCache slope;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double values[] = {100.0, 100.0, 200.0, 1.0, 1.0, 4000.0, nan, nan, 0.0, -0.0, 0.0, 20.0};
  for (const double rate : {44100.0, 48000.0, 48000.0, 0.0})
    for (const double v : values)
    {
      ASSERT_TRUE(SameBits(coefficient(v, rate), std::pow(0.01, 1.0 / ((v * rate) * 0.001)))) << v << " " << rate;
      ASSERT_TRUE(SameBits(slope(v), 1.0 - 1.0 / v)) << v;
    }
}
