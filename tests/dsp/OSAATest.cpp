#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "OSAA.h"
#include "ReferenceOSAA.h"
#include "TestUtil.h"

namespace
{
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

OSAA makeFilter(double guard = 1e-15)
{
  OSAA f{};
  f.denormGuard = guard;
  return f;
}

void resetWhole(OSAA& f)
{
  const double g = f.denormGuard;
  f = OSAA{};
  f.denormGuard = g;
}

// Clears only what the plain form has: the line and the coefficients.
void resetElements(OSAA& f)
{
  for (double& h : f.history)
    h = 0.0;
  for (double& c : f.coefs)
    c = 0.0;
}

double impulseTap(int n)
{
  if (n < 0 || n > 128)
    return 0.0;
  const int k = n <= 64 ? n : 128 - n;
  if (k == 64)
    return 0.5;
  return k % 2 == 1 ? ReferenceOSAA::kOdd[k / 2] : 0.0;
}

enum class Reset
{
  None,
  Whole,
  Elements
};

struct Scenario
{
  std::string name;
  double guard;
  std::function<std::vector<double>(std::mt19937_64&)> input;
  Reset reset = Reset::None;
  std::vector<int> resetAt = {};
};

std::vector<double> uniform(std::mt19937_64& rng, int n, double lo = -1.0, double hi = 1.0)
{
  std::uniform_real_distribution<double> d(lo, hi);
  std::vector<double> v(n);
  for (double& x : v)
    x = d(rng);
  return v;
}

// Any finite double, every exponent equally likely.
std::vector<double> anyFinite(std::mt19937_64& rng, int n)
{
  std::vector<double> v(n);
  for (double& x : v)
  {
    do
      x = std::bit_cast<double>(rng());
    while (!std::isfinite(x));
  }
  return v;
}

std::vector<double> inject(std::vector<double> v, std::mt19937_64& rng, const std::vector<double>& values, int count)
{
  std::uniform_int_distribution<size_t> at(0, v.size() - 1);
  for (int i = 0; i < count; ++i)
    v[at(rng)] = values[static_cast<size_t>(i) % values.size()];
  return v;
}

// For a filter whose guard starts at 0 (so -0 on even calls, +0 on odd ones):
// at the last, odd call every product of the full sum is -0.
std::vector<double> negativeZeroSum()
{
  const int last = 199;
  std::vector<double> in(last + 1, 0.0);
  for (int j = 0; j <= 128; ++j)
  {
    double& x = in[last - j];
    const int k = j <= 64 ? j : 128 - j;
    if (j == 0)
      x = 0.0; // stored +0; its pair with -1 below still gives -0 * 0
    else if (j == 64)
      x = -std::numeric_limits<double>::denorm_min(); // times 0.5 rounds to -0
    else if (k % 2 == 0 || j == 128)
      x = -1.0; // zero taps: any negative pair
    else if (k % 4 == 1)
      x = 0.0; // negative tap: +0 pair, stored on an even call as +0
    else
      x = -0.0; // positive tap: -0 pair
  }
  return in;
}

std::vector<Scenario> scenarios()
{
  const double half = DBL_MAX / 2;
  return {
      {"random", 1e-15, [](auto& rng) { return uniform(rng, 200000); }},
      {"silence", 1e-15, [](auto&) { return std::vector<double>(3000, 0.0); }},
      {"negative zeros", 1e-15, [](auto&) { return std::vector<double>(3000, -0.0); }},
      {"impulses", 1e-15,
       [](auto& rng) {
         return inject(std::vector<double>(20000, 0.0), rng, {1.0, -1.0, 0.25, 3e5}, 60);
       }},
      {"subnormals", 1e-15,
       [](auto& rng) {
         auto v = uniform(rng, 5000);
         for (double& x : v)
           x *= 1e-310;
         return v;
       }},
      // Inputs that cancel the guard store exact zeros.
      {"guard cancelling", 1e-15,
       [](auto& rng) {
         std::vector<double> v(4000);
         for (size_t n = 0; n < v.size(); ++n)
           v[n] = n % 2 == 0 ? 1e-15 : -1e-15;
         return inject(v, rng, {0.0, -0.0, 1e-15, 2e-15}, 400);
       }},
      {"any finite double", 1e-15, [](auto& rng) { return anyFinite(rng, 20000); }},
      {"near DBL_MAX", 1e-15,
       [](auto& rng) {
         auto v = uniform(rng, 20000);
         std::uniform_real_distribution<double> big(0.3, 1.0);
         for (size_t i = 0; i < v.size(); i += 7)
           v[i] = (i % 2 ? -1.0 : 1.0) * big(rng) * DBL_MAX;
         return v;
       }},
      {"at the overflow edge", 1e-15,
       [half](auto& rng) {
         // Pair sums of these reach exactly DBL_MAX or just overflow it.
         const double above = std::nextafter(half, kInf);
         return inject(uniform(rng, 20000), rng, {half, -half, above, -above, DBL_MAX, -DBL_MAX}, 300);
       }},
      {"isolated huge", 1e-15,
       [half](auto& rng) {
         const double above = std::nextafter(half, kInf);
         return inject(uniform(rng, 20000), rng, {above, -DBL_MAX}, 20);
       }},
      {"infinities", 1e-15, [](auto& rng) { return inject(uniform(rng, 20000), rng, {kInf, -kInf}, 40); }},
      {"NaNs", 1e-15, [](auto& rng) { return inject(uniform(rng, 20000), rng, {kNaN, -kNaN}, 40); }},
      {"NaN and infinity together", 1e-15,
       [](auto& rng) { return inject(uniform(rng, 20000), rng, {kNaN, kInf, -kInf, DBL_MAX}, 30); }},
      // An uninitialised guard: stored zeros keep their sign, so no product may be skipped.
      {"zero guard", 0.0,
       [](auto& rng) { return inject(std::vector<double>(6000, 0.0), rng, {-0.0, 1.0, -1e-300}, 900); }},
      {"zero guard random", 0.0, [](auto& rng) { return uniform(rng, 6000); }},
      // With a zero guard the output is the sum itself, so the sign of an all-zero
      // sum shows. These inputs make every one of the 65 addends of the last
      // call a negative zero; a sum that skips products would give +0.
      {"zero guard signed-zero sum", 0.0, [](auto&) { return negativeZeroSum(); }},
      {"huge guard", 1e308, [](auto& rng) { return uniform(rng, 3000); }},
      {"NaN guard", kNaN, [](auto& rng) { return uniform(rng, 500); }},
      {"whole reset", 1e-15, [](auto& rng) { return inject(uniform(rng, 20000), rng, {kNaN, kInf}, 12); },
       Reset::Whole, {1, 77, 129, 5000, 5001, 12345, 19999}},
      {"element reset", 1e-15,
       [](auto& rng) { return inject(uniform(rng, 20000), rng, {kNaN, kInf, -DBL_MAX}, 12); }, Reset::Elements,
       {1, 77, 129, 5000, 5001, 12345, 19999}},
  };
}

TEST(OSAA, BitIdenticalToPlainForm)
{
  std::mt19937_64 rng(20240611);
  for (const Scenario& sc : scenarios())
  {
    SCOPED_TRACE(sc.name);
    const std::vector<double> in = sc.input(rng);
    OSAA fast = makeFilter(sc.guard);
    ReferenceOSAA plain;
    plain.denormGuard = sc.guard;
    size_t nextReset = 0;
    int mismatches = 0;
    for (size_t n = 0; n < in.size(); ++n)
    {
      if (nextReset < sc.resetAt.size() && static_cast<size_t>(sc.resetAt[nextReset]) == n)
      {
        ++nextReset;
        if (sc.reset == Reset::Whole)
          resetWhole(fast);
        else
          resetElements(fast);
        plain.clear();
      }
      const double a = fast.process(in[n]);
      const double b = plain.process(in[n]);
      if (!sameBits(a, b) && ++mismatches <= 3)
        ADD_FAILURE() << "sample " << n << " input " << in[n] << ": ring " << a << ", plain " << b;
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_TRUE(sameBits(fast.denormGuard, plain.denormGuard));
    for (int k = 0; k < 65; ++k)
      EXPECT_TRUE(sameBits(fast.coefs[k], plain.coefs[k])) << k;
  }
}

TEST(OSAA, ImpulseResponseIsTheTaps)
{
  OSAA f = makeFilter();
  std::vector<double> out;
  for (int n = 0; n < 300; ++n)
    out.push_back(f.process(n == 0 ? 1.0 : 0.0));

  for (int n = 0; n < 300; ++n)
    EXPECT_NEAR(out[n], impulseTap(n), 2e-15) << n;

  const struct
  {
    int n;
    double value;
  } landmarks[] = {{0, 0.0}, {1, -5e-06}, {63, 0.317956}, {64, 0.5}, {65, 0.317956}, {127, -5e-06}, {128, 0.0}, {129, 0.0}};
  for (const auto& m : landmarks)
    EXPECT_NEAR(out[m.n], m.value, 2e-15) << m.n;
  // Half-band: every tap an even distance from the centre is zero.
  for (int n = 0; n <= 128; n += 2)
  {
    if (n != 64)
    {
      EXPECT_NEAR(out[n], 0.0, 2e-15) << n;
    }
  }
}

TEST(OSAA, DcGainAndGuardResidue)
{
  OSAA f = makeFilter();
  std::vector<double> out;
  for (int n = 0; n < 400; ++n)
    out.push_back(f.process(1.0));
  for (int n = 128; n < 398; ++n)
  {
    EXPECT_NEAR(out[n], 1.0 - 6e-6, 5e-7) << n;
    // The residue of the offsets alternates with period two.
    EXPECT_EQ(out[n], out[n + 2]) << n;
    EXPECT_NE(out[n], out[n + 1]) << n;
    EXPECT_NEAR(out[n], out[n + 1], 4e-15) << n;
  }
}

TEST(OSAA, SilenceGivesAlternatingGuardResidue)
{
  OSAA f = makeFilter();
  double previous = 0.0;
  for (int n = 0; n < 400; ++n)
  {
    const double y = f.process(0.0);
    EXPECT_GT(std::fabs(y), 0.5e-15) << n;
    EXPECT_LT(std::fabs(y), 1.5e-15) << n;
    if (n > 0)
    {
      EXPECT_NE(std::signbit(y), std::signbit(previous)) << n;
    }
    previous = y;
  }
}

// Clearing in the middle leaves a filter that behaves as if started from
// silence with the guard's current sign, whichever way it is cleared.
TEST(OSAA, ResetActsLikeAFreshFilter)
{
  std::mt19937_64 rng(7);
  std::vector<double> before = inject(uniform(rng, 333), rng, {kNaN, kInf, DBL_MAX}, 5);
  before.back() = kNaN;
  const std::vector<double> after = uniform(rng, 1000);
  for (Reset kind : {Reset::Whole, Reset::Elements})
  {
    OSAA f = makeFilter();
    for (double x : before)
      f.process(x);
    if (kind == Reset::Whole)
      resetWhole(f);
    else
      resetElements(f);
    OSAA fresh = makeFilter(f.denormGuard);
    for (size_t n = 0; n < after.size(); ++n)
      ASSERT_TRUE(sameBits(f.process(after[n]), fresh.process(after[n]))) << n;
    // Back on the short sum, however it was cleared.
    EXPECT_EQ(f.poisonCount, 0);
  }
}

// A non-finite input poisons exactly the next 129 outputs; afterwards the
// filter is back on the short sum.
TEST(OSAA, RecoversAfterNonFiniteInput)
{
  for (double bad : {kNaN, kInf, -kInf})
  {
    OSAA f = makeFilter();
    for (int n = 0; n < 200; ++n)
      f.process(0.1);
    f.process(bad);
    for (int n = 1; n < 129; ++n)
      EXPECT_FALSE(std::isfinite(f.process(0.1))) << bad << " " << n;
    EXPECT_TRUE(std::isfinite(f.process(0.1))) << bad;
    EXPECT_EQ(f.poisonCount, 0) << bad;
  }
}
} // namespace
