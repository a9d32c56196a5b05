// The chunked pair of oversampling filters against two filters called one input at a time:
// the same outputs and the same states, bit for bit, over the inputs the audio path gives them
// (a signal with a zero after each sample, clipped values), random ones, values that poison the
// skipped products, clears and odd call counts.
#include <gtest/gtest.h>

#include <limits>
#include <random>

#include "AudioTestSupport.h"
#include "LaneForms.h"
#include "OversamplerChunk.h"

using namespace varnel;
using audiotest::SameBits;

namespace
{
constexpr int kMaxCalls = 128;

OSAA ClearedFilter(double guard)
{
  OSAA f{};
  f.denormGuard = guard;
  return f;
}

/** Empty when the two filters give the same outputs from now on and hold the same guard and count. */
std::string SameFilter(const OSAA& a, const OSAA& b)
{
  if (!SameBits(a.denormGuard, b.denormGuard)) return "guard";
  if (a.poisonCount != b.poisonCount) return "poison count";
  OSAA ca = a, cb = b;
  for (int k = 0; k < 2 * osaa_detail::kTaps; ++k)
    if (!SameBits(ca.process(0.0), cb.process(0.0))) return "output " + std::to_string(k) + " after the chunk";
  return "";
}

enum class Inputs
{
  kSignalThenZero, // what the interpolation filters get
  kClipped,        // what the decimation filters get
  kRandom,
  kPoisoned,
};

double Value(std::mt19937_64& rng, Inputs kind, int call)
{
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  switch (kind)
  {
    case Inputs::kSignalThenZero: return call % 2 ? 0.0 : unit(rng) * 3.0;
    case Inputs::kClipped: return unit(rng) * 7.079457843841379;
    case Inputs::kRandom: return unit(rng) * std::pow(10.0, 6.0 * unit(rng));
    default:
    {
      const double bad[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(), 1e308, -1e308, 0x1.fffffffffffffp+1022};
      return rng() % 16 == 0 ? bad[rng() % std::size(bad)] : unit(rng);
    }
  }
}

template <class Lanes>
struct OversamplerChunk : ::testing::Test
{
};
TYPED_TEST_SUITE(OversamplerChunk, audiotest::LaneForms, audiotest::LaneFormName);
} // namespace

TYPED_TEST(OversamplerChunk, MatchesTheFiltersCalledOneInputAtATime)
{
  std::mt19937_64 rng(21);
  for (int session = 0; session < 40; ++session)
  {
    // Guards of either sign and different per side, as after an odd number of calls.
    const double guardL = rng() % 2 ? 1e-15 : -1e-15, guardR = rng() % 3 ? guardL : -guardL;
    OSAA chunkL = ClearedFilter(guardL), chunkR = ClearedFilter(guardR);
    OSAA callL = chunkL, callR = chunkR;
    for (int chunk = 0; chunk < 30; ++chunk)
    {
      const Inputs kind = static_cast<Inputs>(session % 4 == 3 ? rng() % 4 : session % 3);
      const int calls = rng() % 5 == 0 ? 1 + static_cast<int>(rng() % kMaxCalls) : kMaxCalls;
      const bool everyOther = rng() % 2 == 0;
      double inL[kMaxCalls], inR[kMaxCalls], outL[kMaxCalls], outR[kMaxCalls];
      for (int j = 0; j < calls; ++j)
      {
        inL[j] = Value(rng, kind, j);
        inR[j] = Value(rng, kind, j);
      }
      if (rng() % 10 == 0)
        for (OSAA* f : {&chunkL, &chunkR, &callL, &callR}) *f = ClearedFilter(f->denormGuard); // the reset
      processCalls<TypeParam, kMaxCalls>(chunkL, chunkR, inL, inR, calls, everyOther, outL, outR);
      for (int j = 0; j < calls; ++j)
      {
        const double yl = callL.process(inL[j]), yr = callR.process(inR[j]);
        if (everyOther && j % 2) continue;
        const int at = everyOther ? j / 2 : j;
        ASSERT_TRUE(SameBits(outL[at], yl)) << "session " << session << " chunk " << chunk << " call " << j;
        ASSERT_TRUE(SameBits(outR[at], yr)) << "session " << session << " chunk " << chunk << " call " << j;
      }
      ASSERT_EQ(SameFilter(chunkL, callL), "") << "session " << session << " chunk " << chunk;
      ASSERT_EQ(SameFilter(chunkR, callR), "") << "session " << session << " chunk " << chunk;
    }
  }
}
