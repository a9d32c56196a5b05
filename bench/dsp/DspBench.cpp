/*
 * Times the DSP steps one sample at a time over blocks of seeded noise. Input and any filter or
 * envelope state are set up before the timed loop, so state runs on from one iteration to the
 * next. Each iteration counts kBlock items, which makes the reported rate samples, or stereo
 * pairs, per second.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "Biquad.h"
#include "Compressor.h"
#include "OSAA.h"
#include "ReferenceOSAA.h"
#include "ShapingCurves.h"
#include "VUClass.h"

namespace
{
constexpr int kBlock = 4096;

std::vector<double> noise(double lo = -1.0, double hi = 1.0)
{
  std::mt19937_64 rng(1);
  std::uniform_real_distribution<double> d(lo, hi);
  std::vector<double> v(kBlock);
  for (double& x : v)
    x = d(rng);
  return v;
}

template <class Filter>
void runHalfBand(benchmark::State& state, Filter& f)
{
  const std::vector<double> in = noise();
  for (auto _ : state)
  {
    for (double x : in)
      benchmark::DoNotOptimize(f.process(x));
  }
  state.SetItemsProcessed(state.iterations() * kBlock);
}

void BM_OSAA_Ring(benchmark::State& state)
{
  // The braces zero the history and coefs; without them both would start indeterminate. The zero
  // centre coefficient makes the first process call fill coefs.
  OSAA f{};
  // Must be nonzero: with a zero guard, process leaves its short path and sums every product on
  // each call.
  f.denormGuard = 1e-15;
  runHalfBand(state, f);
}
BENCHMARK(BM_OSAA_Ring);

void BM_OSAA_Plain(benchmark::State& state)
{
  ReferenceOSAA f;
  runHalfBand(state, f);
}
BENCHMARK(BM_OSAA_Plain);

void BM_Biquad_Process(benchmark::State& state)
{
  Biquad b;
  b.setBiquad(2, 1000.0 / 48000.0, 0.707, 0.0);
  std::vector<float> in(kBlock);
  const std::vector<double> src = noise();
  for (int i = 0; i < kBlock; ++i)
    in[i] = static_cast<float>(src[i]);
  for (auto _ : state)
  {
    for (float x : in)
      benchmark::DoNotOptimize(b.process(x));
  }
  state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_Biquad_Process);

void BM_ApplyShaper(benchmark::State& state)
{
  const Character c = static_cast<Character>(state.range(0));
  const std::vector<double> in = noise(-1.5, 1.5);
  for (auto _ : state)
  {
    for (double x : in)
      benchmark::DoNotOptimize(applyShaper(c, x));
  }
  state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_ApplyShaper)->Arg(static_cast<int>(Character::VCA))->Arg(static_cast<int>(Character::FET))->Arg(static_cast<int>(Character::Opto));

void BM_ProcessStereo(benchmark::State& state)
{
  compressor c;
  c.init(10.0, 100.0, 48000.0);
  c.ratio = 4.0;
  c.thresholdDb = -20.0;
  c.kneeFactor = 0.5;
  // processStereo reads these three fields and not kneeFactor, so they are set by hand: -20 dB
  // plus and minus 0.5 * 10 gives -25 and -15.
  c.kneeWidthDb = 10.0;
  c.kneeStartDb = -25.0;
  c.kneeEndDb = -15.0;
  const std::vector<double> l = noise(-0.3, 0.3);
  std::vector<double> r = l;
  // Opposite signs make the detector switch sides: a left of 0.2 gives level 0.2, a left of -0.2
  // gives 0.16 from the right.
  for (double& x : r)
    x = -0.8 * x;
  for (auto _ : state)
  {
    for (int i = 0; i < kBlock; ++i)
      benchmark::DoNotOptimize(c.processStereo(l[i], r[i]));
  }
  state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_ProcessStereo);

void BM_VUClass_Process(benchmark::State& state)
{
  VUClass v{1.0};
  const std::vector<double> in = noise(0.2, 1.0);
  for (auto _ : state)
  {
    for (double x : in)
      benchmark::DoNotOptimize(v.Process(x, 48000.0));
  }
  state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_VUClass_Process);

// The same step with the factor recomputed at every call, for comparison.
void BM_VUClass_ExpEveryCall(benchmark::State& state)
{
  double level = 1.0;
  const std::vector<double> in = noise(0.2, 1.0);
  double rate = 48000.0;
  for (auto _ : state)
  {
    for (double x : in)
    {
      // Hides the value of rate from the compiler, which could otherwise compute the exponential
      // once outside the loop. At 48000 the exponent is divided by 14400, so 1% of a distance
      // remains after 14400 steps.
      benchmark::DoNotOptimize(rate);
      const double c = std::exp(-4.60517018599 / (rate * 0.3));
      const double a = std::fabs(x);
      const double target = level < a ? a * 1.0125 : a * 0.9875;
      level = (level - target) * c + target;
      benchmark::DoNotOptimize(level);
    }
  }
  state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_VUClass_ExpEveryCall);
} // namespace
