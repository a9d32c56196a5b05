// The paired and cached forms of the audio path against their plain scalar
// forms, bit for bit, over random, special and non-finite values.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <random>

#include "AudioPathState.h"
#include "AudioTestSupport.h"
#include "BiquadPair.h"
#include "CharacterModes.h"
#include "LaneForms.h"
#include "PairedLanes.h"
#include "SoftClip.h"
#include "StageSteps.h"
#include "VUClass.h"

using namespace varnel;
using audiotest::SameBits;

namespace
{
bool SameBitsExactly(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }
} // namespace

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
  const double k = kShaperInputScale;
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

// The lane forms under test: the scalar one everywhere, SSE2 where the processor has it.
template <class Lanes>
struct LaneForm : ::testing::Test
{
  using Pair = typename Lanes::Pair;
};
TYPED_TEST_SUITE(LaneForm, audiotest::LaneForms, audiotest::LaneFormName);

// The paired lookup gives in each lane exactly what applyShaper gives, whatever the other lane holds.
TYPED_TEST(LaneForm, ShaperMatchesTheScalarLookup)
{
  using Lanes = TypeParam;
  const std::vector<double> inputs = ShaperInputs();
  std::mt19937_64 rng(2);
  for (const Character character : {Character::VCA, Character::FET, Character::Opto})
    for (size_t i = 0; i < inputs.size(); ++i)
    {
      const double left = inputs[i], right = inputs[rng() % inputs.size()];
      const auto y = Lanes::shape(character, Lanes::make(left, right));
      ASSERT_TRUE(SameBits(Lanes::left(y), applyShaper(character, left))) << left;
      ASSERT_TRUE(SameBits(Lanes::right(y), applyShaper(character, right))) << right;
      ASSERT_EQ(std::signbit(Lanes::left(y)), std::signbit(applyShaper(character, left))) << left;
    }
}

// Every mode's chain on a pair is the scalar chain on each lane.
TYPED_TEST(LaneForm, ChainMatchesTheScalarChain)
{
  using Lanes = TypeParam;
  const std::vector<double> inputs = ShaperInputs();
  for (const CharacterMode& mode : kCharacterModes)
    for (size_t i = 0; i + 1 < inputs.size(); i += 2)
    {
      const auto y = shapeChain<Lanes>(mode, Lanes::make(inputs[i], inputs[i + 1]));
      ASSERT_TRUE(SameBits(Lanes::left(y), ScalarChain(mode.code, inputs[i]))) << mode.code << " " << inputs[i];
      ASSERT_TRUE(SameBits(Lanes::right(y), ScalarChain(mode.code, inputs[i + 1]))) << mode.code << " " << inputs[i + 1];
      ASSERT_EQ(std::signbit(Lanes::right(y)), std::signbit(ScalarChain(mode.code, inputs[i + 1])));
    }
}

// A pair of sections steps as two Biquad::process calls, restarting a lane whose state left the
// finite numbers (and only that lane) as the detector high-passes do.
TYPED_TEST(LaneForm, BiquadPairStepsAsTwoSections)
{
  using Lanes = TypeParam;
  const std::vector<double> inputs = ShaperInputs();
  std::mt19937_64 rng(3);
  for (const BiquadType type : {kBiquadHighPass, kBiquadBandPass, kBiquadPeak})
  {
    Biquad pairLeft, pairRight, left, right;
    for (Biquad* b : {&pairLeft, &left}) b->setBiquad(type, 0.01, 0.707, 3.0);
    for (Biquad* b : {&pairRight, &right}) b->setBiquad(type, 0.2, 0.05, -6.0);
    for (size_t i = 0; i < inputs.size(); i += 500)
    {
      BiquadPair<Lanes> pair(pairLeft, pairRight);
      for (size_t k = i; k < i + 500 && k < inputs.size(); ++k)
      {
        const double l = inputs[k] * 1e-3, r = inputs[rng() % inputs.size()] * 1e-3;
        const auto y = pair.process(Lanes::make(l, r));
        pair.restartNonFinite();
        const double expected[2] = {static_cast<double>(left.process(static_cast<float>(l))),
                                    static_cast<double>(right.process(static_cast<float>(r)))};
        for (Biquad* b : {&left, &right})
          if (!std::isfinite(b->state1) || !std::isfinite(b->state2)) b->state1 = b->state2 = 0.0;
        ASSERT_TRUE(SameBits(Lanes::left(y), expected[0])) << l;
        ASSERT_TRUE(SameBits(Lanes::right(y), expected[1])) << r;
      }
      pair.store();
      ASSERT_TRUE(SameBits(pairLeft.state1, left.state1) && SameBits(pairLeft.state2, left.state2));
      ASSERT_TRUE(SameBits(pairRight.state1, right.state1) && SameBits(pairRight.state2, right.state2));
    }
  }
}

// The arithmetic of the two forms is the scalar arithmetic, lane by lane.
TYPED_TEST(LaneForm, ArithmeticIsTheScalarArithmetic)
{
  using Lanes = TypeParam;
  const std::vector<double> inputs = ShaperInputs();
  std::mt19937_64 rng(4);
  for (size_t i = 0; i < inputs.size(); ++i)
  {
    const double a[2] = {inputs[i], inputs[rng() % inputs.size()]}, b[2] = {inputs[rng() % inputs.size()], inputs[i]};
    const auto pa = Lanes::make(a[0], a[1]), pb = Lanes::make(b[0], b[1]);
    for (int lane = 0; lane < 2; ++lane)
    {
      auto at = [lane](typename Lanes::Pair p) { return lane ? Lanes::right(p) : Lanes::left(p); };
      ASSERT_TRUE(SameBits(at(Lanes::add(pa, pb)), a[lane] + b[lane]));
      ASSERT_TRUE(SameBits(at(Lanes::sub(pa, pb)), a[lane] - b[lane]));
      ASSERT_TRUE(SameBits(at(Lanes::mul(pa, pb)), a[lane] * b[lane]));
      ASSERT_TRUE(SameBits(at(Lanes::div(pa, pb)), a[lane] / b[lane]));
      ASSERT_TRUE(SameBits(at(Lanes::roundToFloat(pa)), static_cast<double>(static_cast<float>(a[lane]))));
      ASSERT_TRUE(SameBits(at(Lanes::broadcast(a[lane])), a[lane]));
      // NaNs keep their payload through min, max and the choices: compare the bits.
      auto bits = [](double v) { return std::bit_cast<uint64_t>(v); };
      ASSERT_EQ(bits(at(Lanes::min(pa, pb))), bits(std::min(a[lane], b[lane])));
      ASSERT_EQ(bits(at(Lanes::max(pa, pb))), bits(std::max(a[lane], b[lane])));
      ASSERT_EQ(bits(at(Lanes::replaceNaN(pa, 1.0))), bits(std::isnan(a[lane]) ? 1.0 : a[lane]));
      ASSERT_EQ(bits(Lanes::selectGreater(a[lane], b[lane], a[lane], b[lane])), bits(a[lane] > b[lane] ? a[lane] : b[lane]));
      const auto lessMask = Lanes::less(pa, pb);
      ASSERT_EQ(bits(at(Lanes::select(lessMask, pa, pb))), bits(a[lane] < b[lane] ? a[lane] : b[lane]));
      ASSERT_EQ(bits(at(Lanes::select(Lanes::both(lessMask, Lanes::maskOf(lane == 0)), pa, pb))),
                bits(a[lane] < b[lane] && lane == 0 ? a[lane] : b[lane]));
    }
    ASSERT_EQ(Lanes::sameBits(pa, pb), SameBitsExactly(a[0], b[0]) && SameBitsExactly(a[1], b[1]));
    ASSERT_EQ(Lanes::sameBits(pa, pa), true);
    ASSERT_EQ(Lanes::magnitudesAtMost(pa, 1e10), std::fabs(a[0]) <= 1e10 && std::fabs(a[1]) <= 1e10);
  }
}

// The clipper's limits and scales on pairs are the scalar clipper's, NaN and the limits included.
TYPED_TEST(LaneForm, ClipperPairMatchesTheScalarClipper)
{
  using Lanes = TypeParam;
  std::vector<double> inputs = ShaperInputs();
  for (const double v : {1.0, -1.0, std::nextafter(1.0, 2.0), std::nextafter(-1.0, -2.0), 0.706825181105366, -0.706825181105366})
    inputs.push_back(v);
  for (size_t i = 0; i + 1 < inputs.size(); i += 2)
  {
    const double l = inputs[i] * 1e-2, r = inputs[i + 1];
    const auto angle = clipAngle<Lanes>(Lanes::make(l, r));
    ASSERT_TRUE(SameBitsExactly(Lanes::left(angle), clipAngle(l))) << l;
    ASSERT_TRUE(SameBitsExactly(Lanes::right(angle), clipAngle(r))) << r;
    const auto clipped = clipFromSine<Lanes>(Lanes::make(l, r));
    ASSERT_TRUE(SameBitsExactly(Lanes::left(clipped), clipFromSine(l))) << l;
    ASSERT_TRUE(SameBitsExactly(Lanes::right(clipped), clipFromSine(r))) << r;
  }
}

// The envelope and needle steps of the steady road, which form both candidates before they
// choose, are the plain steps of the blocks.
TEST(FastForms, ChoosingStepsAreThePlainSteps)
{
  const std::vector<double> values = ShaperInputs();
  std::mt19937_64 rng(5);
  const double coefficients[] = {0.0, 0.5, 0.9793314582608171, 0.9997, 1.0, std::numeric_limits<double>::quiet_NaN()};
  for (size_t i = 0; i < values.size(); ++i)
  {
    const double state = i % 7 == 0 ? values[(i + 1) % values.size()] : std::fabs(values[i]);
    const double in = i % 11 == 0 ? state : values[rng() % values.size()];
    const double a = coefficients[rng() % std::size(coefficients)], r = coefficients[rng() % std::size(coefficients)];
    ASSERT_TRUE(SameBitsExactly(block_detail::nextEnvelope(state, std::fabs(in), a, r),
                                compressor::nextEnvelope(state, std::fabs(in), a, r)))
        << state << " " << in;
    ASSERT_TRUE(SameBitsExactly(block_detail::nextNeedleLevel(state, in, a), VUClass::nextLevel(state, in, a)))
        << state << " " << in;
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
      ASSERT_TRUE(SameBits(coefficient.get(v, rate), std::pow(0.01, 1.0 / ((v * rate) * 0.001)))) << v << " " << rate;
      ASSERT_TRUE(SameBits(slope.get(v), 1.0 - 1.0 / v)) << v;
    }
}

/** The gain curve of a compressor with random settings; every few cases at ratio 1, threshold 0 dB
    or without a knee. Its knee is derived as the compressor's refresh derives it. */
namespace
{
GainCurve RandomCurve(std::mt19937_64& rng, int k)
{
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  compressor c;
  c.ratio = k % 10 == 0 ? 1.0 : 1.0 + 19.0 * unit(rng);
  c.thresholdDb = k % 7 == 0 ? 0.0 : -50.0 * unit(rng);
  c.kneeFactor = k % 3 == 0 ? 0.0 : unit(rng);
  c.kneeWidthDb = (-c.thresholdDb) * c.kneeFactor;
  c.kneeStartDb = c.thresholdDb - c.kneeWidthDb * 0.5;
  c.kneeEndDb = c.kneeWidthDb * 0.5 + c.thresholdDb;
  return c.curve();
}
} // namespace

// Envelopes at or below the quiet envelope give the plain gain computer's +0.0: across ratios,
// thresholds and knees, right at the bound, just above it, far below it, at 0 and subnormal.
TEST(FastForms, QuietEnvelopesGiveNoGainChange)
{
  std::mt19937_64 rng(6);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  int belowSeen = 0;
  for (int k = 0; k < 4000; ++k)
  {
    const GainCurve curve = RandomCurve(rng, k);
    const double quiet = block_detail::quietEnvelope<LibraryMath>(curve);
    ASSERT_GT(quiet, 0.0);
    const double envelopes[] = {quiet, std::nextafter(quiet, 0.0), std::nextafter(quiet, 1.0), quiet * 1.1,
                                quiet * unit(rng), 0.0, 5e-324, quiet * 1e-200, quiet * 1.2589};
    for (const double e : envelopes)
    {
      double slope;
      const double plain = curve.gainChange(std::log(std::fabs(e)) * kNepersToDb, slope);
      if (e <= quiet)
      {
        ++belowSeen;
        ASSERT_TRUE(SameBitsExactly(plain, 0.0)) << "envelope " << e << " slope " << curve.slope << " threshold " << curve.thresholdDb;
      }
    }
  }
  EXPECT_GT(belowSeen, 20000);
}

// The gain computer on pairs of levels is the scalar one in each lane: inside and outside the
// knee, at its bounds, without a knee, at ratio 1 and for levels that are not finite.
TEST(FastForms, PairedGainComputerIsTheScalarOne)
{
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
  for (int k = 0; k < 3000; ++k)
  {
    const GainCurve curve = RandomCurve(rng, k);
    const double levels[] = {curve.kneeStartDb, curve.kneeEndDb, curve.thresholdDb, std::nextafter(curve.kneeStartDb, 1.0),
                             std::nextafter(curve.kneeEndDb, -100.0), -inf, inf, nan, 0.0, -0.0, 30.0 * unit(rng),
                             -80.0 * unit(rng), curve.kneeStartDb + unit(rng) * curve.kneeWidthDb};
    for (const double a : levels)
    {
      const double b = levels[rng() % std::size(levels)];
      const auto g = block_detail::curveGainChanges(curve, NativeLanes::make(a, b));
      double slope;
      ASSERT_TRUE(SameBitsExactly(NativeLanes::left(g), curve.gainChange(a, slope))) << a;
      ASSERT_TRUE(SameBitsExactly(NativeLanes::right(g), curve.gainChange(b, slope))) << b;
    }
  }
}
