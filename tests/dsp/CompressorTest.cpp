/*
 * Checks a compressor built on an envelope follower: the follower smooths the input level, and the
 * compressor turns the result into a gain in dB, bending the curve inside a knee around the
 * threshold. The tests write the public fields directly. configure fills in the fields derived
 * from the settings, and gainAtSteadyLevel presets the envelope so that the gain curve can be
 * examined without waiting for the detector. State is compared bit for bit, so even the sign of a
 * zero counts. The object is stateful: init clears the envelope and leaves the settings alone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "Compressor.h"
#include "TestUtil.h"

namespace
{
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// ln(x) times this factor is 20 * log10(x), so 0.1 gives -20. Tests compare gains exactly and
// place knee bounds on this very result, so another order of operations that rounds differently
// could break them. A level of 0 gives minus infinity.
double toDb(double level)
{
  return std::log(std::fabs(level)) * 8.685889638065037;
}

// What the owner does after changing a setting.
void configure(compressor& c, double ratio, double thresholdDb, double kneeFactor)
{
  c.ratio = ratio;
  c.thresholdDb = thresholdDb;
  c.kneeFactor = kneeFactor;
  // The knee is centred on the threshold and widens as the threshold falls. For -20 dB and a
  // factor of 0.5 the width is 10 dB, from -25 to -15; a threshold of 0 leaves no knee.
  c.kneeWidthDb = (-thresholdDb) * kneeFactor;
  c.kneeStartDb = thresholdDb - c.kneeWidthDb * 0.5;
  c.kneeEndDb = c.kneeWidthDb * 0.5 + thresholdDb;
  // The share of the overshoot that is removed: ratio 4 gives 0.75, ratio 1 gives 0.
  c.slope = 1.0 - 1.0 / ratio;
}

// The detector then settles on the level itself: (e - L) * c + L with e == L.
double gainAtSteadyLevel(compressor& c, double level)
{
  // level must be positive: the detector works with magnitudes, so a negative envelope would not
  // match it and the attack or release would start to move it.
  c.envelope = level;
  return c.processStereo(level, level);
}

bool sameState(const compressor& a, const compressor& b)
{
  // Both arrays must hold the same fields in the same order, because the loop takes its length
  // from fa and pairs entries by index. A field added to the compressor goes unchecked until it is
  // added to both.
  const double fa[] = {a.attackCoef, a.releaseCoef, a.envelope, a.sampleRate, a.gainReductionDb, a.kneeFactor,
                       a.ratio, a.thresholdDb, a.kneeWidthDb, a.kneeStartDb, a.kneeEndDb, a.slope};
  const double fb[] = {b.attackCoef, b.releaseCoef, b.envelope, b.sampleRate, b.gainReductionDb, b.kneeFactor,
                       b.ratio, b.thresholdDb, b.kneeWidthDb, b.kneeStartDb, b.kneeEndDb, b.slope};
  for (size_t i = 0; i < std::size(fa); ++i)
    if (!sameBits(fa[i], fb[i]))
      return false;
  return true;
}

TEST(Compressor, ConstructionState)
{
  const compressor c;
  // The zero signs follow from the derivation: (-0.0) * 0.0 is -0.0 for the width, while 0.0 -
  // (-0.0) for the start and -0.0 + 0.0 for the end both give +0.0.
  const struct
  {
    const char* name;
    double actual, expected;
  } fields[] = {
      {"attackCoef", c.attackCoef, 0.9793314582608171}, {"releaseCoef", c.releaseCoef, 0.9979136668688285},
      {"envelope", c.envelope, 0.0},                    {"sampleRate", c.sampleRate, 44100.0},
      {"gainReductionDb", c.gainReductionDb, 0.0},      {"kneeFactor", c.kneeFactor, 0.0},
      {"ratio", c.ratio, 4.0},                          {"thresholdDb", c.thresholdDb, 0.0},
      {"kneeWidthDb", c.kneeWidthDb, -0.0},             {"kneeStartDb", c.kneeStartDb, 0.0},
      {"kneeEndDb", c.kneeEndDb, 0.0},                  {"slope", c.slope, 0.75},
  };
  for (const auto& f : fields)
    EXPECT_TRUE(sameBits(f.actual, f.expected)) << f.name << " " << f.actual;

  // The derived fields are what the owner's derivation gives for the settings.
  compressor derived;
  configure(derived, 4.0, 0.0, 0.0);
  EXPECT_TRUE(sameState(c, derived));
}

TEST(Compressor, InitCoefficients)
{
  // A coefficient is 0.01^(1/N), with N the time in samples. For 5 ms at 48000 N is 240, and as
  // each step multiplies the remaining distance by the coefficient, 1% of it is left after 240
  // steps.
  const struct
  {
    double attackMs, releaseMs, rate, attack, release;
  } cases[] = {
      {5, 50, 44100, 0.9793314582608171, 0.9979136668688285},
      {5, 50, 48000, std::pow(0.01, 1.0 / 240.0), std::pow(0.01, 1.0 / 2400.0)},
      {100, 200, 96000, std::pow(0.01, 1.0 / (100.0 * 96000.0 * 0.001)), std::pow(0.01, 1.0 / (200.0 * 96000.0 * 0.001))},
  };
  for (const auto& k : cases)
  {
    SCOPED_TRACE(k.rate);
    compressor c;
    configure(c, 8.0, -30.0, 0.4);
    // Non-zero on purpose, so that the check for 0 after init proves that the envelope was
    // cleared.
    c.envelope = 0.5;
    c.gainReductionDb = -3.0;
    const compressor before = c;
    c.init(k.attackMs, k.releaseMs, k.rate);
    EXPECT_TRUE(sameBits(c.attackCoef, k.attack)) << c.attackCoef;
    EXPECT_TRUE(sameBits(c.releaseCoef, k.release)) << c.releaseCoef;
    EXPECT_EQ(c.envelope, 0.0);
    EXPECT_EQ(c.sampleRate, k.rate);
    // The compressor's own fields stay.
    EXPECT_EQ(c.gainReductionDb, before.gainReductionDb);
    EXPECT_EQ(c.kneeWidthDb, before.kneeWidthDb);
    EXPECT_EQ(c.slope, before.slope);
  }
}

TEST(Compressor, DetectorAttackAndRelease)
{
  compressor c;
  // Two different coefficients make the branch visible in the result: the rise from 0.2 to 0.6
  // lands near 0.4, while the release coefficient would give about 0.5.
  c.attackCoef = 0.5;
  c.releaseCoef = 0.25;
  c.envelope = 0.2;
  // The qualified name skips the virtual override, so the call returns the bare envelope instead
  // of a sample with gain applied.
  EXPECT_EQ(c.envFollower::process(-0.6), (0.2 - 0.6) * 0.5 + 0.6); // rising: attack
  c.envelope = 0.6;
  EXPECT_EQ(c.envFollower::process(0.2), (0.6 - 0.2) * 0.25 + 0.2); // falling: release
  c.envelope = 0.3;
  EXPECT_EQ(c.envFollower::process(0.3), 0.3); // equal: release, unchanged
}

// The level is the magnitude of the larger signed sample.
TEST(Compressor, StereoFollowsTheSignedLarger)
{
  // The samples are compared with their signs and the magnitude is taken afterwards. So -0.9
  // against 0.1 gives 0.1, and -0.5 against -0.7 gives 0.5. A NaN on the right leaves the left
  // sample in use.
  const struct
  {
    double left, right, level;
  } cases[] = {
      {-0.9, 0.1, 0.1}, {-0.9, 0.0, 0.0}, {0.1, -0.9, 0.1}, {0.5, 0.7, 0.7},
      {-0.5, -0.7, 0.5}, {-0.2, -0.2, 0.2}, {0.3, kNaN, 0.3}, {-0.4, kNaN, 0.4},
  };
  for (const auto& k : cases)
  {
    compressor c;
    // Zero coefficients make the envelope jump to the level.
    c.attackCoef = 0.0;
    c.releaseCoef = 0.0;
    c.processStereo(k.left, k.right);
    EXPECT_EQ(c.envelope, k.level) << k.left << " " << k.right;
  }
}

TEST(Compressor, KneeAndThresholdExamples)
{
  // A tolerance of 0 demands the exact value. In the row with ratio 20 the knee runs from -75 to
  // -25 dB and 0.5 is about -6 dB, so the straight line applies: (-50 + 6.02) * 0.95, about -41.8
  // dB.
  const struct
  {
    double ratio, thresholdDb, kneeFactor, level, expected, tolerance;
  } cases[] = {
      {4, -20, 0.0, 1.0, -15.0, 0.0},           // hard knee, 20 dB over
      {4, -20, 0.5, 1.0, -15.0, 0.0},           // above the knee: the straight line
      {4, -20, 0.5, 0.1, -15.0 / 16.0, 1e-12},  // knee middle: 0.75 * 5^2 / 20
      {4, -20, 0.0, 0.05, 0.0, 0.0},            // below the threshold
      {4, -20, 0.5, 0.01, 0.0, 0.0},            // below the knee
      {2, 0, 0.5, 2.0, -0.5 * toDb(2.0), 1e-15}, // threshold 0: no knee
      {20, -50, 1.0, 0.5, (-50 - toDb(0.5)) * (1.0 - 1.0 / 20.0), 0.0},
      {1, -30, 0.5, 1.0, 0.0, 0.0},             // ratio 1 never reduces
      {1, -30, 0.5, 0.0316, 0.0, 0.0},          // ratio 1 inside the knee
  };
  for (const auto& k : cases)
  {
    SCOPED_TRACE(testing::Message() << "ratio " << k.ratio << " threshold " << k.thresholdDb << " knee "
                                    << k.kneeFactor << " level " << k.level);
    compressor c;
    configure(c, k.ratio, k.thresholdDb, k.kneeFactor);
    const double g = gainAtSteadyLevel(c, k.level);
    EXPECT_NEAR(g, k.expected, k.tolerance);
    EXPECT_EQ(c.gainReductionDb, g);
    EXPECT_LE(g, 0.0);
  }
}

TEST(Compressor, KneeScalesSlopeUntilTheNextCall)
{
  compressor c;
  configure(c, 4, -20, 0.5);
  gainAtSteadyLevel(c, 0.1);
  // Inside the knee the slope field itself is overwritten: 0.75 * 5 / 10 * 0.5 is 0.1875, which
  // over the 5 dB past the knee start gives the 0.9375 dB of reduction.
  EXPECT_NEAR(c.slope, 0.75 * (toDb(0.1) + 25.0) / 10.0 * 0.5, 1e-12);
  gainAtSteadyLevel(c, 1.0);
  // The next call starts again from the ratio. Scaling the leftover 0.1875 instead would make the
  // gain depend on earlier samples.
  EXPECT_EQ(c.slope, 0.75);
}

// The knee bounds are exclusive, and the two formulas meet at them.
TEST(Compressor, KneeBoundsAreExclusive)
{
  const double level = 0.2;
  const double d = toDb(level);
  for (bool atStart : {true, false})
  {
    compressor c;
    // The fields are set by hand because configure would derive the bounds with rounding, and a
    // bound has to equal d exactly for this test.
    c.ratio = 3.0;
    c.kneeWidthDb = 6.0;
    c.kneeStartDb = atStart ? d : d - 6.0;
    c.kneeEndDb = atStart ? d + 6.0 : d;
    c.thresholdDb = atStart ? d + 3.0 : d - 3.0;
    const double g = gainAtSteadyLevel(c, level);
    // At the start the threshold lies 3 dB above the level, so line is about +2 and the gain must
    // be 0. At the end it lies 3 dB below, and the gain is about -2 dB.
    const double line = (c.thresholdDb - d) * (1.0 - 1.0 / 3.0);
    EXPECT_EQ(g, line < 0 ? line : 0.0) << atStart;

    // Just inside, the quadratic gives nearly the same value.
    c.kneeStartDb = atStart ? d - 1e-9 : d - 6.0;
    c.kneeEndDb = atStart ? d + 6.0 : d + 1e-9;
    EXPECT_NEAR(gainAtSteadyLevel(c, level), line < 0 ? line : 0.0, 1e-8) << atStart;
  }
}

TEST(Compressor, SilenceGivesNoReduction)
{
  // The level of silence is minus infinity in dB, and ratio 1 has slope 0. Zero times infinity is
  // NaN, so this ratio would expose a gain computed without regard to the threshold.
  for (double ratio : {1.0, 1.5, 4.0, 20.0})
    for (double knee : {0.0, 0.5})
    {
      compressor c;
      configure(c, ratio, -24.0, knee);
      for (int n = 0; n < 100; ++n)
      {
        const double g = c.processStereo(0.0, -0.0);
        ASSERT_EQ(g, 0.0) << ratio;
      }
      EXPECT_TRUE(sameBits(c.envelope, 0.0));
    }
}

TEST(Compressor, NonFiniteInputs)
{
  // NaN on the right alone is ignored.
  {
    compressor c;
    configure(c, 4, -20, 0.0);
    c.processStereo(0.5, kNaN);
    EXPECT_TRUE(std::isfinite(c.envelope));
  }
  // NaN on the left, or an infinity, poisons the envelope until init.
  for (const auto& [left, right] : {std::pair{kNaN, 0.5}, std::pair{kInf, 0.0}, std::pair{0.0, kInf},
                                    std::pair{-kInf, -kInf}})
  {
    SCOPED_TRACE(testing::Message() << left << " " << right);
    compressor c;
    configure(c, 4, -20, 0.5);
    // An infinite level turns the detector step into (0 - inf) * c + inf, which is NaN. The last
    // pair needs -inf on both sides, since the signed comparison would drop a single one in favour
    // of the other sample.
    c.processStereo(left, right);
    EXPECT_TRUE(std::isnan(c.envelope));
    // Each new envelope is computed from the old one, so finite samples cannot clear the NaN.
    // Until init the gain stays at 0 dB, which leaves the signal unreduced.
    for (double x : {0.0, 0.1, 1.0, 10.0})
    {
      EXPECT_EQ(c.processStereo(x, x), 0.0);
      EXPECT_EQ(c.gainReductionDb, 0.0);
      EXPECT_TRUE(std::isnan(c.envelope));
    }
    c.init(5, 50, 48000);
    // Full scale lies 20 dB over the threshold and above the knee, so about -15 dB is expected.
    // This also shows that init kept the settings.
    EXPECT_LT(gainAtSteadyLevel(c, 1.0), -14.0);
  }
}

// process(x) is processStereo(x, x) with the gain applied, state and all.
TEST(Compressor, MonoMatchesStereo)
{
  std::mt19937_64 rng(5);
  std::uniform_real_distribution<double> level(-1.2, 1.2);
  std::uniform_int_distribution<int> pick(0, 19);
  compressor mono, stereo;
  configure(mono, 6.0, -30.0, 0.8);
  mono.init(1.0, 30.0, 48000);
  // Copied after configure and init, so both objects start from identical state and any later
  // difference comes from the two process paths.
  stereo = mono;
  for (int n = 0; n < 50000; ++n)
  {
    double x = level(rng);
    if (pick(rng) == 0)
      x *= 0.03; // dwell in the knee as well
    // Poisons both envelopes for one sample. The next iteration runs init on both before
    // processing, so the remaining samples compare real gains again.
    if (n == 30000)
      x = kNaN;
    if (n == 30001)
    {
      mono.init(1.0, 30.0, 48000);
      stereo.init(1.0, 30.0, 48000);
    }
    const double y = mono.process(x);
    const double g = stereo.processStereo(x, x);
    // The factor turns dB back into a linear gain, as exp(g * ln(10) / 20).
    ASSERT_TRUE(sameBits(y, x * std::exp(g * 0.1151292546497))) << n;
    ASSERT_TRUE(sameState(mono, stereo)) << n;
  }
}

// Through the base class the override is the one that runs.
TEST(Compressor, ProcessIsVirtual)
{
  compressor c;
  configure(c, 4, -20, 0.0);
  // With no smoothing on the attack, one call brings the envelope from 0 to the full level of 1.0,
  // so the settled gain of -15 dB appears at once. A call that ran the follower's own process
  // would return 1.0 and leave gainReductionDb at 0.
  c.attackCoef = 0.0;
  envFollower& base = c;
  EXPECT_NEAR(base.process(1.0), std::exp(-15.0 * 0.1151292546497), 1e-15);
  EXPECT_EQ(c.gainReductionDb, -15.0);
}
} // namespace
