/*
 * Checks a second-order filter section with 64-bit coefficients and state and 32-bit samples. The
 * tests read its five coefficients and two states directly. Some compare the coefficients bit for
 * bit or turn them into a frequency response, others run samples through process and compare the
 * output with the input or with a separately kept recursion. Most objects come from tuned, which
 * sets up a default-built filter, so the four-argument constructor is checked on its own against
 * that route. Random inputs use fixed seeds, so a failure repeats on every run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <random>
#include <vector>

#include "Biquad.h"
#include "TestUtil.h"

namespace
{
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kPi = 3.141592653589793;

struct Coefs
{
  double ff0, ff1, ff2, fb1, fb2;
};

Coefs coefsOf(const Biquad& b)
{
  return {b.ff0, b.ff1, b.ff2, b.fb1, b.fb2};
}

// Goes through sameBits because EXPECT_EQ would accept -0.0 for 0.0. Each coefficient has its own
// check, so one failure shows every one that differs.
void expectSameCoefs(const Coefs& a, const Coefs& b)
{
  EXPECT_TRUE(sameBits(a.ff0, b.ff0)) << a.ff0 << " " << b.ff0;
  EXPECT_TRUE(sameBits(a.ff1, b.ff1)) << a.ff1 << " " << b.ff1;
  EXPECT_TRUE(sameBits(a.ff2, b.ff2)) << a.ff2 << " " << b.ff2;
  EXPECT_TRUE(sameBits(a.fb1, b.fb1)) << a.fb1 << " " << b.fb1;
  EXPECT_TRUE(sameBits(a.fb2, b.fb2)) << a.fb2 << " " << b.fb2;
}

// |H| at the frequency f (a fraction of the sample rate), from the coefficients.
double gainAt(const Biquad& b, double f)
{
  // z1 stands for a delay of one sample. At f = 0 it is 1, so the gain is the sum of the ff terms
  // over 1 + fb1 + fb2; at f = 0.5 it is -1 up to rounding. The plus signs in the denominator
  // belong with a recursion that subtracts fb1 and fb2; both signs must change together.
  const std::complex<double> z1 = std::polar(1.0, -2.0 * kPi * f);
  const std::complex<double> z2 = z1 * z1;
  return std::abs((b.ff0 + b.ff1 * z1 + b.ff2 * z2) / (1.0 + b.fb1 * z1 + b.fb2 * z2));
}

Biquad tuned(int type, double fc, double q, double gain)
{
  Biquad b;
  b.setBiquad(type, fc, q, gain);
  return b;
}

TEST(Biquad, DefaultIsPassThrough)
{
  Biquad b;
  EXPECT_EQ(b.filterType, 0);
  EXPECT_EQ(b.Fc, 0.5);
  EXPECT_EQ(b.Q, 0.707);
  EXPECT_EQ(b.peakGain, 0.0);
  expectSameCoefs(coefsOf(b), {1.0, 0.0, 0.0, 0.0, 0.0});
  for (double x : {0.0, 1.0, -0.3, 0.1, 1e-30, 3.4e38, -123.456})
  {
    // Narrowing first makes the exact comparison fair: 0.1 as a double is not equal to the 32-bit
    // value that goes through the filter.
    const float in = static_cast<float>(x);
    EXPECT_EQ(b.process(in), in) << x;
  }
  // With ff1, ff2, fb1 and fb2 all zero nothing of a past sample is carried forward, so both
  // states stay 0 even after an input of 3.4e38.
  EXPECT_EQ(b.state1, 0.0);
  EXPECT_EQ(b.state2, 0.0);
}

// A type outside 0..6 stores the settings and keeps whatever coefficients were there.
TEST(Biquad, InvalidTypeKeepsCoefficients)
{
  for (int type : {7, -1, 100, std::numeric_limits<int>::min()})
  {
    SCOPED_TRACE(type);
    Biquad pass;
    pass.setBiquad(type, 0.1, 2.0, 6.0);
    EXPECT_EQ(pass.filterType, type);
    EXPECT_EQ(pass.Fc, 0.1);
    EXPECT_EQ(pass.Q, 2.0);
    EXPECT_EQ(pass.peakGain, 6.0);
    expectSameCoefs(coefsOf(pass), {1.0, 0.0, 0.0, 0.0, 0.0});

    // Starts from coefficients other than the pass-through set, so keeping them can be told apart
    // from resetting them.
    Biquad lp = tuned(0, 0.05, 0.707, 0.0);
    const Coefs before = coefsOf(lp);
    // The invalid type has to go in first. With type 0 still set, setFc(0.2) would compute new
    // coefficients and the comparison with before would fail.
    lp.setType(type);
    lp.setFc(0.2);
    lp.setQ(4.0);
    lp.setPeakGain(-3.0);
    expectSameCoefs(coefsOf(lp), before);

    // The four-argument constructor has nothing to keep: it passes through.
    Biquad made(type, 0.1, 2.0, 6.0);
    expectSameCoefs(coefsOf(made), {1.0, 0.0, 0.0, 0.0, 0.0});
    EXPECT_EQ(made.process(0.75f), 0.75f);
  }
}

// The response of every type at 0 Hz, at Fc and at half the sample rate.
TEST(Biquad, GainsOfEachType)
{
  // A level in dB becomes a factor as 10^(dB/20), so 9 dB is about 2.818 and -9 dB is its inverse,
  // 1 / V.
  const double V = std::pow(10.0, 9.0 / 20.0);
  // The rows show what each type does: 0 passes 0 Hz and blocks half the rate, 1 the reverse, 2
  // passes Fc and blocks both ends, 3 blocks only Fc. Types 4, 5 and 6 apply the gain at Fc, at 0
  // Hz and at half the rate, leaving the other checked points at 1.
  const struct
  {
    int type;
    double gainDb;
    double atDc, atFc, atNyquist; // negative: not checked
  } cases[] = {
      {0, 0.0, 1.0, -1, 0.0},   {1, 0.0, 0.0, -1, 1.0},       {2, 0.0, 0.0, 1.0, 0.0},
      {3, 0.0, 1.0, 0.0, 1.0},  {4, 9.0, 1.0, V, 1.0},        {4, -9.0, 1.0, 1.0 / V, 1.0},
      {5, 9.0, V, -1, 1.0},     {5, -9.0, 1.0 / V, -1, 1.0},  {6, 9.0, 1.0, -1, V},
      {6, -9.0, 1.0, -1, 1.0 / V},
  };
  for (const auto& c : cases)
    for (double fc : {0.01, 0.1, 0.3})
      for (double q : {0.5, 0.707, 3.0})
      {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " gain " << c.gainDb << " fc " << fc << " q " << q);
        const Biquad b = tuned(c.type, fc, q, c.gainDb);
        EXPECT_NEAR(gainAt(b, 0.0), c.atDc, 1e-9);
        EXPECT_NEAR(gainAt(b, 0.5), c.atNyquist, 1e-9);
        // A magnitude is never below zero, so a negative entry can't be mistaken for an expected
        // gain.
        if (c.atFc >= 0)
        {
          EXPECT_NEAR(gainAt(b, fc), c.atFc, 1e-9);
        }
      }
}

// Exact relations that the formulas give without rounding differences.
TEST(Biquad, ExactCoefficientRelations)
{
  for (double fc : {0.0005, 0.01, 0.2, 0.45})
    for (double q : {0.1, 0.707, 8.0})
    {
      SCOPED_TRACE(testing::Message() << "fc " << fc << " q " << q);
      const Biquad lp = tuned(0, fc, q, 0.0);
      // Doubling and negating are exact in binary floating point, so these relations hold without
      // a tolerance as long as the coefficients are formed from one shared value.
      EXPECT_EQ(lp.ff1, 2.0 * lp.ff0);
      EXPECT_EQ(lp.ff2, lp.ff0);
      const Biquad hp = tuned(1, fc, q, 0.0);
      EXPECT_EQ(hp.ff1, -2.0 * hp.ff0);
      EXPECT_EQ(hp.ff2, hp.ff0);
      const Biquad bp = tuned(2, fc, q, 0.0);
      // Bits are compared here because EXPECT_EQ would let -0.0 pass.
      EXPECT_TRUE(sameBits(bp.ff1, 0.0));
      EXPECT_EQ(bp.ff2, -bp.ff0);
      const Biquad notch = tuned(3, fc, q, 0.0);
      EXPECT_EQ(notch.ff1, notch.fb1);
      EXPECT_EQ(notch.ff2, notch.ff0);
      for (double g : {6.0, -6.0})
      {
        const Biquad peak = tuned(4, fc, q, g);
        EXPECT_EQ(peak.ff1, peak.fb1) << g;
      }
    }
}

// Zero and negative zero take the boost formulas with V = 1: no change at all.
TEST(Biquad, ZeroGainOfEitherSign)
{
  for (int type : {4, 5, 6})
  {
    SCOPED_TRACE(type);
    const Biquad pos = tuned(type, 0.07, 1.3, 0.0);
    // -0.0 < 0 is false, so a sign test on the gain sends both zeros the same way.
    const Biquad neg = tuned(type, 0.07, 1.3, -0.0);
    expectSameCoefs(coefsOf(pos), coefsOf(neg));
    // With V = 1 the gain side equals the flat side.
    EXPECT_NEAR(pos.ff0, 1.0, 1e-15);
    // A tolerance is needed here because the two sides may be rounded differently even though V =
    // 1 makes them equal on paper.
    EXPECT_NEAR(pos.ff1, pos.fb1, 1e-15);
    EXPECT_NEAR(pos.ff2, pos.fb2, 1e-15);
  }
}

TEST(Biquad, TypesZeroToThreeIgnorePeakGain)
{
  for (int type : {0, 1, 2, 3})
  {
    const Coefs ref = coefsOf(tuned(type, 0.123, 0.9, 0.0));
    // NaN spreads through any arithmetic it enters, so bit-equal coefficients show that the gain
    // plays no part in types 0 to 3.
    for (double g : {-0.0, 12.0, -40.0, kNaN, std::numeric_limits<double>::infinity()})
    {
      SCOPED_TRACE(testing::Message() << "type " << type << " gain " << g);
      expectSameCoefs(coefsOf(tuned(type, 0.123, 0.9, g)), ref);
    }
  }
}

TEST(Biquad, NaNGainMakesShelvesAndPeakNaN)
{
  for (int type : {4, 5, 6})
  {
    const Biquad b = tuned(type, 0.1, 0.707, kNaN);
    // NaN is unequal even to itself, so each coefficient is tested with isnan instead of being
    // compared.
    for (double c : {b.ff0, b.ff1, b.ff2, b.fb1, b.fb2})
      EXPECT_TRUE(std::isnan(c)) << type;
  }
}

// A boost and the cut of the same size in series give the input back.
TEST(Biquad, CutUndoesBoost)
{
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> d(-1.0f, 1.0f);
  for (int type : {4, 5, 6})
    for (double g : {1.5, 6.0, 18.0})
      for (double fc : {0.005, 0.1, 0.35})
      {
        SCOPED_TRACE(testing::Message() << "type " << type << " gain " << g << " fc " << fc);
        Biquad boost = tuned(type, fc, 0.8, g);
        // Each filter keeps its own state over the 4000 samples, and both start from zero. The cut
        // can only undo the boost if neither is retuned or restarted in between.
        Biquad cut = tuned(type, fc, 0.8, -g);
        double worst = 0.0;
        for (int n = 0; n < 4000; ++n)
        {
          const float x = d(rng);
          // Tracks the largest error of the run. For g = 18 the limit below is 2e-6 * 7.94, about
          // 1.6e-5.
          worst = std::fmax(worst, std::fabs(cut.process(boost.process(x)) - x));
        }
        // Two 32-bit roundings, each magnified at most by the section's gain.
        EXPECT_LT(worst, 2e-6 * std::pow(10.0, g / 20.0));
      }
}

TEST(Biquad, RetuningKeepsStateConstructorClearsIt)
{
  Biquad running = tuned(2, 0.05, 0.707, 0.0);
  for (int n = 0; n < 10; ++n)
    running.process(n % 3 == 0 ? 1.0f : -0.5f);
  const double s1 = running.state1, s2 = running.state2;
  // Were either state zero here, the later checks could not tell a kept state from a cleared one.
  ASSERT_NE(s1, 0.0);
  ASSERT_NE(s2, 0.0);
  // Runs setBiquad and all four single setters, so none of them may touch the state while it
  // changes the coefficients.
  running.setBiquad(1, 0.2, 2.0, 3.0);
  running.setType(4);
  running.setFc(0.1);
  running.setQ(1.0);
  running.setPeakGain(-6.0);
  EXPECT_EQ(running.state1, s1);
  EXPECT_EQ(running.state2, s2);

  const Biquad made(2, 0.05, 0.707, 0.0);
  EXPECT_EQ(made.state1, 0.0);
  EXPECT_EQ(made.state2, 0.0);
  expectSameCoefs(coefsOf(made), coefsOf(tuned(2, 0.05, 0.707, 0.0)));
}

// The outputs follow the difference equation with 64-bit outputs, fed 32-bit inputs.
TEST(Biquad, FollowsTheDifferenceEquation)
{
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> d(-1.0f, 1.0f);
  // 20.0 / 44100 puts Fc very low, with the poles close to the unit circle. Type 5 gets a negative
  // gain so that a cut is run as well as boosts.
  const struct
  {
    int type;
    double fc, q, gain;
  } cases[] = {{0, 0.01, 0.707, 0}, {1, 20.0 / 44100, 0.707, 0}, {2, 0.02, 0.3, 0}, {3, 0.25, 5.0, 0},
               {4, 0.1, 2.0, 10.0}, {5, 0.03, 0.707, -8.0},     {6, 0.3, 1.0, 4.0}};
  for (const auto& c : cases)
    for (bool impulse : {true, false})
    {
      SCOPED_TRACE(testing::Message() << "type " << c.type << (impulse ? " impulse" : " noise"));
      // The recursion below borrows this filter's own coefficients, so the test judges process
      // alone, not the formulas behind the coefficients.
      Biquad b = tuned(c.type, c.fc, c.q, c.gain);
      double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
      for (int n = 0; n < 2000; ++n)
      {
        const float x = impulse ? (n == 0 ? 1.0f : 0.0f) : d(rng);
        // Past outputs enter as 64-bit y1 and y2. Feeding back the 32-bit out instead would add a
        // rounding error at every step, and the recursion would carry it on.
        const double y = b.ff0 * x + b.ff1 * x1 + b.ff2 * x2 - b.fb1 * y1 - b.fb2 * y2;
        const float out = b.process(x);
        // The limit is 1e-6 near zero and grows with the output, as 32-bit rounding does.
        ASSERT_NEAR(out, y, 1e-6 * (1.0 + std::fabs(y))) << n;
        // The older value must be moved before the newer one is overwritten; the other order would
        // make x2 equal to x1.
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
      }
    }
}
} // namespace
