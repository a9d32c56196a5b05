// The framework's parameter object: shapes, stepping, clamping, display, and
// the byte chunk that carries state.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "IPlugParameter.h"
#include "IPlugStructs.h"
#include "TestNames.h"

using iplug::IParam;

namespace
{
constexpr double kInf = std::numeric_limits<double>::infinity();
// NaN is unequal to everything, itself included, so no test can compare a result with it. The
// tests check instead that the old value survived.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A point on a curve: value = minValue + (maxValue - minValue) * normalized ^ exponent.
struct ShapeCase
{
  double minValue, maxValue, exponent; // exponent 0: linear
  double normalized, value;
};

class ParamShape : public ::testing::TestWithParam<ShapeCase>
{
};

// Exponent 0 marks the linear cases and takes the overload without a shape. The default is
// minValue, so any other expected value must come from the call under test.
void InitContinuous(IParam& param, const ShapeCase& c)
{
  if (c.exponent > 0.)
    param.InitDouble("p", c.minValue, c.minValue, c.maxValue, 0.1, "", IParam::kFlagsNone, "", IParam::ShapePowCurve(c.exponent));
  else
    param.InitDouble("p", c.minValue, c.minValue, c.maxValue, 0.1);
}

// FromNormalized and ToNormalized only compute, while SetNormalized stores. The way back takes a
// root, so it is compared with a tolerance.
TEST_P(ParamShape, MapsBothWays)
{
  const ShapeCase& c = GetParam();
  IParam param;
  InitContinuous(param, c);
  EXPECT_DOUBLE_EQ(param.FromNormalized(c.normalized), c.value);
  EXPECT_NEAR(param.ToNormalized(c.value), c.normalized, 1e-12);
  param.SetNormalized(c.normalized);
  EXPECT_DOUBLE_EQ(param.Value(), c.value) << "a continuous value is never moved to its step";
}

// In the 20 to 750 range, 0.5 squared is 0.25, which gives 20 + 730 / 4 = 202.5. That is far from
// the linear midpoint 385, so a lost exponent would show. The ends 0 and 1 give the range limits
// whatever the exponent.
INSTANTIATE_TEST_SUITE_P(
  LinearAndPowerCurves, ParamShape,
  ::testing::Values(ShapeCase{-20, 10, 0, 0.5, -5}, ShapeCase{-20, 10, 0, 1.0, 10}, ShapeCase{-20, 10, 0, 0.0, -20},
                    ShapeCase{1, 20, 1.5, 0.5, 1 + 19 * std::pow(0.5, 1.5)},
                    ShapeCase{0.05, 2, 1.75, 0.5, 0.05 + 1.95 * std::pow(0.5, 1.75)},
                    ShapeCase{20, 750, 2.0, 0.5, 20 + 730 / 4.0}, ShapeCase{20, 750, 2.0, 0.0, 20},
                    ShapeCase{20, 750, 2.0, 1.0, 750}),
  [](const ::testing::TestParamInfo<ShapeCase>& info) {
    using testsupport::NamePart;
    const ShapeCase& c = info.param;
    return (c.exponent > 0. ? "Power" + NamePart(c.exponent) : std::string("Linear")) + "_" + NamePart(c.minValue) + "to" +
           NamePart(c.maxValue) + "_at" + NamePart(c.normalized);
  });

// std::pow of a negative base with exponent 1.5 is NaN, so the input has to be limited to 0 to 1
// before the curve is applied, not after.
TEST(Param, NormalisedValuesOutsideZeroToOneNeverGiveNaN)
{
  IParam param;
  param.InitDouble("Ratio", 4, 1, 20, 0.1, ":1", IParam::kFlagsNone, "", IParam::ShapePowCurve(1.5));
  for (double n : {-0.5, -kInf, 1.5, kInf})
  {
    const double v = param.FromNormalized(n);
    EXPECT_FALSE(std::isnan(v)) << n;
    EXPECT_DOUBLE_EQ(v, n < 0 ? 1.0 : 20.0) << n;
  }
  // 0.0 is an ordinary number but lies below the minimum 1, so (0 - 1) / 19 would put a negative
  // number under the root. A NaN would fail both comparisons below.
  for (double v : {-100.0, 0.0, 25.0, kInf, -kInf})
  {
    const double n = param.ToNormalized(v);
    EXPECT_GE(n, 0.0) << v;
    EXPECT_LE(n, 1.0) << v;
  }
}

// given goes into Set and stored is the exact value expected back, so the comparison needs no
// tolerance.
struct SetCase
{
  bool integer;
  double minValue, maxValue;
  double given, stored;
};

class ParamSet : public ::testing::TestWithParam<SetCase>
{
};

// The continuous parameter has a step of 1.0 so that snapping would be noticed: 202.5 would then
// become a whole number.
TEST_P(ParamSet, StepsIntegersAndClamps)
{
  const SetCase& c = GetParam();
  IParam param;
  if (c.integer)
    param.InitInt("i", static_cast<int>(c.minValue), static_cast<int>(c.minValue), static_cast<int>(c.maxValue));
  else
    param.InitDouble("d", c.minValue, c.minValue, c.maxValue, 1.0);
  param.Set(c.given);
  EXPECT_EQ(param.Value(), c.stored) << "given " << c.given;
}

INSTANTIATE_TEST_SUITE_P(
  Rules, ParamSet,
  ::testing::Values(
    // Integers: nearest whole number, halves away from zero, then the range.
    SetCase{true, 0, 1, 0.6, 1}, SetCase{true, 0, 1, 0.4, 0}, SetCase{true, 0, 1, 0.5, 1},
    SetCase{true, 0, 1, 0.49999999, 0}, SetCase{true, 0, 1, 3.0, 1}, SetCase{true, 0, 1, -2.0, 0},
    SetCase{true, -3, 3, -2.5, -3}, SetCase{true, -3, 3, 2.5, 3}, SetCase{true, -3, 3, -1.5, -2},
    SetCase{true, -3, 3, 1.5, 2}, SetCase{true, 0, 1, kInf, 1}, SetCase{true, 0, 1, -kInf, 0},
    // Continuous: only clamped, never snapped to the step.
    SetCase{false, 20, 750, 202.5, 202.5}, SetCase{false, -20, 10, -7.33, -7.33}, SetCase{false, 1, 20, 50, 20},
    SetCase{false, 1, 20, -3, 1}, SetCase{false, 1, 20, kInf, 20}, SetCase{false, 1, 20, -kInf, 1}),
  [](const ::testing::TestParamInfo<SetCase>& info) {
    using testsupport::NamePart;
    const SetCase& c = info.param;
    return std::string(c.integer ? "Integer" : "Continuous") + "_" + NamePart(c.minValue) + "to" + NamePart(c.maxValue) +
           "_given" + NamePart(c.given);
  });

// NaN compares false with both limits, so clamping by comparison alone would let it through. The
// value 7.5 differs from the default 4, which tells keeping the value apart from falling back to
// the default.
TEST(Param, NaNKeepsTheCurrentValue)
{
  IParam param;
  param.InitDouble("d", 4, 1, 20, 0.1);
  param.Set(7.5);
  param.Set(kNaN);
  EXPECT_EQ(param.Value(), 7.5);
  param.SetNormalized(kNaN);
  EXPECT_EQ(param.Value(), 7.5);
}

// A parameter on which no Init function was called. It reports a step of 1 but is not stepped,
// which is why 0.3 stays 0.3 instead of rounding to 0.
TEST(Param, UndefinedSlotOnlyClampsToZeroToOne)
{
  IParam param;
  EXPECT_EQ(param.Type(), IParam::kTypeNone);
  EXPECT_EQ(param.Value(), 0.0);
  EXPECT_EQ(param.GetMin(), 0.0);
  EXPECT_EQ(param.GetMax(), 1.0);
  EXPECT_EQ(param.GetStep(), 1.0);
  EXPECT_FALSE(param.GetStepped());
  EXPECT_STREQ(param.GetName(), "");
  param.Set(0.3);
  EXPECT_EQ(param.Value(), 0.3);
  param.Set(2.0);
  EXPECT_EQ(param.Value(), 1.0);
  param.Set(-0.25);
  EXPECT_EQ(param.Value(), 0.0);
  EXPECT_DOUBLE_EQ(param.FromNormalized(0.5), 0.5) << "linear";
}

// Rounding belongs to storing, not to conversion: FromNormalized(0.25) returns 0.25, while
// SetNormalized(0.4999) stores 0 and SetNormalized(0.5) stores 1.
TEST(Param, IntegerSlotIsSteppedLinearAndUnlabelled)
{
  IParam param;
  param.InitInt("Power", 1, 0, 1);
  EXPECT_EQ(param.Type(), IParam::kTypeInt);
  EXPECT_TRUE(param.GetStepped());
  EXPECT_EQ(param.GetStep(), 1.0);
  EXPECT_EQ(param.Value(), 1.0);
  EXPECT_DOUBLE_EQ(param.FromNormalized(0.25), 0.25) << "linear before stepping";
  param.SetNormalized(0.5);
  EXPECT_EQ(param.Value(), 1.0);
  param.SetNormalized(0.4999);
  EXPECT_EQ(param.Value(), 0.0);
}

// step decides the decimals of both texts, and label appears only in the second.
struct DisplayCase
{
  double step;
  const char* label;
  double value;
  const char* display;
  const char* withLabel;
};

class ParamDisplay : public ::testing::TestWithParam<DisplayCase>
{
};

// The range of -1000 to 1000 holds every value in the table, so no text is altered by clamping.
// The same string is used for both calls, so each call has to replace the earlier text and not
// append to it.
TEST_P(ParamDisplay, DecimalsFollowTheStep)
{
  const DisplayCase& c = GetParam();
  IParam param;
  param.InitDouble("d", 0, -1000, 1000, c.step, c.label);
  param.Set(c.value);
  WDL_String text;
  param.GetDisplay(text);
  EXPECT_STREQ(text.Get(), c.display);
  param.GetDisplayWithLabel(text);
  EXPECT_STREQ(text.Get(), c.withLabel);
}

// A step of 0.1 gives one decimal, 0.01 two and 1 none, with the number rounded, as 0.6282 becomes
// 0.63. An empty label adds no space after the number.
INSTANTIATE_TEST_SUITE_P(Steps, ParamDisplay,
                         ::testing::Values(DisplayCase{0.1, "dB", -7.33, "-7.3", "-7.3 dB"},
                                           DisplayCase{0.01, "sec", 0.6282, "0.63", "0.63 sec"},
                                           DisplayCase{1, "Hz", 202.4, "202", "202 Hz"},
                                           DisplayCase{1, "%", 100, "100", "100 %"},
                                           DisplayCase{0.1, "", 4, "4.0", "4.0"}),
                         [](const ::testing::TestParamInfo<DisplayCase>& info) {
                           using testsupport::NamePart;
                           return "Step" + NamePart(info.param.step) + "_" + NamePart(std::string(info.param.label)) +
                                  "_" + NamePart(info.param.value);
                         });

// A text tied to a value takes the place of the whole display, so the label "x" is not added to
// it. Passing false to GetDisplay skips these texts and gives the plain number.
TEST(Param, DisplayTextReplacesNumberAndLabel)
{
  IParam param;
  param.InitInt("Oversampling", 0, 0, 1, "x");
  param.SetDisplayText(0., "Oversampling Off");
  param.SetDisplayText(1., "Oversampling On");
  WDL_String text;
  param.GetDisplayWithLabel(text);
  EXPECT_STREQ(text.Get(), "Oversampling Off");
  param.Set(1);
  param.GetDisplayWithLabel(text);
  EXPECT_STREQ(text.Get(), "Oversampling On");
  param.GetDisplay(text, false);
  EXPECT_STREQ(text.Get(), "1");
}

// Put returns the size after appending. Get takes a start position and returns the position after
// what it read, or -1 when the value does not fit, so reads can be chained.
TEST(ByteChunk, ReadsNothingBeyondItsSize)
{
  iplug::IByteChunk chunk;
  const int32_t a = -7;
  const double b = 2.5;
  EXPECT_EQ(chunk.Put(&a), 4);
  EXPECT_EQ(chunk.Put(&b), 12);
  // The integer takes the first four bytes and the double the next eight, with no padding between
  // them, although a struct of the two would usually have some.
  const uint8_t expected[12] = {0xf9, 0xff, 0xff, 0xff, 0, 0, 0, 0, 0, 0, 0x04, 0x40};
  ASSERT_EQ(chunk.Size(), 12);
  EXPECT_EQ(std::memcmp(chunk.GetData(), expected, 12), 0) << "little-endian";

  int32_t readA = 0;
  double readB = 0;
  EXPECT_EQ(chunk.Get(&readA, 0), 4);
  EXPECT_EQ(chunk.Get(&readB, 4), 12);
  EXPECT_EQ(readA, a);
  EXPECT_EQ(readB, b);
  // Eight bytes from position 5 would end at 13, one past the 12 stored.
  EXPECT_EQ(chunk.Get(&readB, 5), -1);
  EXPECT_EQ(chunk.Get(&readB, -1), -1);
  EXPECT_EQ(chunk.Get(&readA, 12), -1);
  // Adding 4 to the largest int would overflow, so the bounds check must hold without relying on
  // that sum.
  EXPECT_EQ(chunk.Get(&readA, std::numeric_limits<int>::max()), -1);
}
} // namespace
