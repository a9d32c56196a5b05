/*
 * Checks three shaping curves, each made of one 200-sample table for positive inputs and one for
 * negative inputs. applyShaper scales the magnitude of the input to a table position, interpolates
 * between neighbouring samples, holds the last sample past the end, and gives a zero once the
 * position no longer fits a 32-bit integer or is NaN. The result takes its sign from the input,
 * not from the table. Most tests loop over kSides, which pairs each character and sign with its
 * table and end value, and compare bits.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "ShapingCurves.h"
#include "TestUtil.h"

namespace
{
// Has to equal the scale used by applyShaper exactly, as the expected values are compared bit for
// bit. The last sample, 199, is reached at an input of about 1.4.
constexpr double kScale = 142.14300537109375;
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct Side
{
  Character character;
  bool negative;
  // The samples may have the opposite sign to the output: positive FET inputs read a table of
  // negative values. Expected results therefore take the magnitude of the sample and the sign of
  // x.
  const float* table;
  double beyond;
};

// Which table serves which sign, and the value held beyond the last sample.
const Side kSides[] = {
    {Character::VCA, false, VCA_table, 0.8333333134651184},
    {Character::VCA, true, VCA_neg_table, -0.8333333134651184},
    {Character::FET, false, FET_neg_table, 0.2058735191822052},
    {Character::FET, true, FET_table, -1.3839224576950073},
    {Character::Opto, false, OPTO_table, 0.2058735191822052},
    {Character::Opto, true, OPTO_neg_table, -0.19317404925823212},
};

const char* nameOf(Character c)
{
  return c == Character::VCA ? "VCA" : c == Character::FET ? "FET" : "Opto";
}

// An input whose scaled magnitude is exactly s, or NaN if none is near s / scale.
double inputAt(double s, bool negative)
{
  // Division and multiplication both round, so the product can miss s slightly. The loop moves x
  // by single representable steps, up when the product is too small and down when it is too large.
  double x = s / kScale;
  for (int i = 0; i < 8 && std::fabs(x) * kScale != s; ++i)
    x = std::nextafter(x, std::fabs(x) * kScale < s ? kInf : 0.0);
  // Neighbouring values of x can have products on either side of s, in which case no input hits it
  // and the caller skips the point.
  if (std::fabs(x) * kScale != s)
    return kNaN;
  return negative ? -x : x;
}

TEST(ShapingCurves, TableShapes)
{
  const struct
  {
    const char* name;
    const float* table;
    bool positive;
  } tables[] = {{"VCA_table", VCA_table, true},         {"VCA_neg_table", VCA_neg_table, false},
                {"FET_table", FET_table, true},         {"FET_neg_table", FET_neg_table, false},
                {"OPTO_table", OPTO_table, false},      {"OPTO_neg_table", OPTO_neg_table, true}};
  for (const auto& t : tables)
  {
    SCOPED_TRACE(t.name);
    EXPECT_EQ(t.table[0], 0.0f);
    for (int i = 1; i < 200; ++i)
    {
      EXPECT_EQ(t.table[i] > 0.0f, t.positive) << i;
      // Magnitudes must rise strictly, which makes the last sample the largest and lets it serve
      // as the bound of the curve.
      EXPECT_GT(std::fabs(t.table[i]), std::fabs(t.table[i - 1])) << i;
    }
  }
  for (int i = 0; i < 200; ++i)
  {
    // Compared by value, since negating entry 0 changes only the sign of a zero.
    EXPECT_EQ(VCA_neg_table[i], -VCA_table[i]) << i;
    EXPECT_EQ(std::bit_cast<std::uint32_t>(OPTO_table[i]), std::bit_cast<std::uint32_t>(FET_neg_table[i])) << i;
  }
}

TEST(ShapingCurves, SampleValues)
{
  const struct
  {
    const float* table;
    int i;
    float value;
  } samples[] = {
      {VCA_table, 1, 0.0042153304f},      {VCA_table, 71, 0.29852372f},      {VCA_table, 72, 0.30271834f},
      {VCA_table, 123, 0.51629925f},      {VCA_table, 199, 0.8333333f},      {FET_table, 1, 0.0013666925f},
      {FET_table, 71, 0.4854895f},        {FET_table, 72, 0.49250793f},      {FET_table, 145, 1.0048786f},
      {FET_table, 199, 1.3839225f},       {FET_neg_table, 1, -0.0010161543f}, {FET_neg_table, 71, -0.07267061f},
      {FET_neg_table, 72, -0.073701315f}, {FET_neg_table, 199, -0.20587352f}, {OPTO_neg_table, 1, 0.001015818f},
      {OPTO_neg_table, 14, 0.0141802635f}, {OPTO_neg_table, 71, 0.07099365f}, {OPTO_neg_table, 72, 0.07197714f},
      {OPTO_neg_table, 199, 0.19317405f},
  };
  for (const auto& s : samples)
    EXPECT_EQ(s.table[s.i], s.value) << s.i;
}

// At a whole-number scaled input the lookup is the sample itself.
TEST(ShapingCurves, WholeNumberPointsGiveTheSample)
{
  for (const Side& side : kSides)
  {
    SCOPED_TRACE(testing::Message() << nameOf(side.character) << (side.negative ? " negative" : " positive"));
    int found = 0;
    // Stops at 198 because position 199 already belongs to the held range, which has its own test.
    for (int i = 0; i <= 198; ++i)
    {
      const double x = inputAt(i, side.negative);
      if (std::isnan(x))
        continue;
      ++found;
      const double y = applyShaper(side.character, x);
      // With a fraction of 0 the interpolation reduces to sample i exactly. For i = 0 on the
      // negative side this expects -0.0.
      const double expected = std::copysign(std::fabs(static_cast<double>(side.table[i])), x);
      EXPECT_TRUE(sameBits(y, expected)) << i << ": " << y << " vs " << expected;
    }
    // Points without an exact input are skipped, so this minimum, out of 199, keeps the test from
    // passing with hardly anything checked.
    EXPECT_GE(found, 180);
  }
}

// x = 0.5 scales to 71.0715...: between samples 71 and 72.
TEST(ShapingCurves, InterpolatesBetweenSamples)
{
  const double s = 0.5 * kScale;
  const double f = s - 71;
  ASSERT_EQ(f, 0.071502685546875);
  for (const Side& side : kSides)
  {
    const double x = side.negative ? -0.5 : 0.5;
    // Written in the form whose rounding the result must match. An equivalent such as a + f * (b -
    // a) can differ in the last bit.
    const double y = static_cast<double>(side.table[72]) * f + (1.0 - f) * static_cast<double>(side.table[71]);
    EXPECT_TRUE(sameBits(applyShaper(side.character, x), std::copysign(std::fabs(y), x)))
        << nameOf(side.character) << " " << x;
  }
  // The two named cases, by their samples.
  EXPECT_TRUE(sameBits(applyShaper(Character::VCA, 0.5),
                       static_cast<double>(0.30271834f) * f + (1.0 - f) * static_cast<double>(0.29852372f)));
  EXPECT_TRUE(sameBits(applyShaper(Character::FET, -0.5),
                       -(static_cast<double>(0.49250793f) * f + (1.0 - f) * static_cast<double>(0.4854895f))));
}

TEST(ShapingCurves, HeldBeyondTheTable)
{
  const double lastInside = std::nextafter(199.0 / kScale, 0.0);
  ASSERT_LT(lastInside * kScale, 199.0);
  // The largest input that still indexes, and the first that does not.
  double edge = 2147483648.0 / kScale;
  // 2147483648 is 2^31, one more than a 32-bit signed integer can hold. The division may round up,
  // so edge steps down until its product lies below that; it ends near 1.51e7.
  while (edge * kScale >= 2147483648.0)
    edge = std::nextafter(edge, 0.0);
  const double overEdge = std::nextafter(edge, kInf);
  ASSERT_GE(overEdge * kScale, 2147483648.0);

  for (const Side& side : kSides)
  {
    SCOPED_TRACE(testing::Message() << nameOf(side.character) << (side.negative ? " negative" : " positive"));
    const double sign = side.negative ? -1.0 : 1.0;
    for (double m : {199.0 / kScale, 1.4, 2.0, 100.0, 1.5e7, edge})
      EXPECT_TRUE(sameBits(applyShaper(side.character, sign * m), side.beyond)) << m;
    // Just below sample 199 the interpolation has almost reached it.
    EXPECT_NEAR(applyShaper(side.character, sign * lastInside), side.beyond, 1e-9);
    // From here on the result is a zero with the sign of the input, not the held value, so the
    // output drops abruptly between edge and overEdge.
    for (double m : {overEdge, 2e7, 1e300, kInf, kNaN})
    {
      // copysign: a product would not move a NaN's sign bit.
      const double y = applyShaper(side.character, std::copysign(m, sign));
      EXPECT_TRUE(sameBits(y, std::copysign(0.0, sign))) << m << " gives " << y;
    }
  }
}

TEST(ShapingCurves, SignedZeros)
{
  for (Character c : {Character::VCA, Character::FET, Character::Opto})
  {
    EXPECT_TRUE(sameBits(applyShaper(c, 0.0), 0.0)) << nameOf(c);
    EXPECT_TRUE(sameBits(applyShaper(c, -0.0), -0.0)) << nameOf(c);
    // A NaN has a sign bit too, and it decides which zero comes back.
    EXPECT_TRUE(sameBits(applyShaper(c, std::copysign(kNaN, -1.0)), -0.0)) << nameOf(c);
    EXPECT_TRUE(sameBits(applyShaper(c, kNaN), 0.0)) << nameOf(c);
  }
}

// The result always carries the sign of x and stays within the curve.
TEST(ShapingCurves, ResultTakesTheInputSign)
{
  std::mt19937_64 rng(9);
  // The range goes past 1.4 on both sides, so the draws cover interpolated and held values.
  std::uniform_real_distribution<double> d(-1.6, 1.6);
  for (int n = 0; n < 20000; ++n)
  {
    const double x = d(rng);
    for (const Side& side : kSides)
    {
      // Each draw is checked only against the three entries that serve its sign.
      if (std::signbit(x) != side.negative)
        continue;
      const double y = applyShaper(side.character, x);
      ASSERT_EQ(std::signbit(y), std::signbit(x)) << x;
      // Interpolation stays between two samples, so no result can exceed the last and largest one.
      ASSERT_LE(std::fabs(y), std::fabs(side.beyond)) << x;
    }
  }
}
} // namespace
