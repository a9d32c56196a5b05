// ProcessBlock in ns per stereo frame for the paths a session uses, beside a
// floor loop that does only the work the outputs require, written plainly;
// the run ends with each path's ratio to the floor of its kind.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "HostedInstance.h"
#include "IPlugAAX.h"
#include "OSAA.h"
#include "ShapingCurves.h"
#include "VARNEL.h"

namespace
{
constexpr int kBlock = 512;
constexpr int kBlocks = 32; // a few different blocks of input, cycled
constexpr double kRate = 48000.0;

struct Input
{
  std::vector<double> data[4];
  explicit Input(bool silent)
  {
    std::mt19937_64 rng(42);
    std::uniform_real_distribution<double> noise(-1.0, 1.0);
    for (int c = 0; c < 4; ++c)
    {
      data[c].assign(static_cast<size_t>(kBlock) * kBlocks, 0.0);
      if (!silent && c < 3)
        for (double& v : data[c]) v = 0.8 * noise(rng);
    }
  }
};

enum Characters
{
  kNone,
  kIntVCA,
  kAll
};

void SetSlot(VARNEL& plug, int slot, double value)
{
  plug.GetParam(slot)->Set(value);
  plug.OnParamChange(slot);
}

void RunProcessBlock(benchmark::State& state, Characters characters, bool oversampling, bool silent)
{
  host::HostedInstance instance;
  instance.Initialize(host::Layout::kStereo, kRate);
  VARNEL& plug = *static_cast<VARNEL*>(instance.Plugin());
  if (characters == kIntVCA) SetSlot(plug, kVCAInternal, 1);
  if (characters == kAll)
    for (int slot : {kVCAInternal, kFETInternal, kOptoInternal, kVCAIntExt, kFETIntExt, kOptoIntExt}) SetSlot(plug, slot, 1);
  // Both stages compressing.
  SetSlot(plug, kThresholdInt, -12.0);
  SetSlot(plug, kThresholdIntExt, -8.0);
  SetSlot(plug, kRatioInt, 6.0);
  SetSlot(plug, kOversampling, oversampling ? 1 : 0);

  static const Input noise(false), silence(true);
  const Input& input = silent ? silence : noise;
  std::vector<double> out[2] = {std::vector<double>(kBlock), std::vector<double>(kBlock)};
  double* outputs[2] = {out[0].data(), out[1].data()};
  int k = 0;
  for (auto _ : state)
  {
    double* inputs[4];
    for (int c = 0; c < 4; ++c) inputs[c] = const_cast<double*>(input.data[c].data()) + static_cast<size_t>(k) * kBlock;
    plug.ProcessBlock(inputs, outputs, kBlock);
    benchmark::DoNotOptimize(out[0].data());
    benchmark::ClobberMemory();
    k = (k + 1) % kBlocks;
  }
  state.counters["ns_per_frame"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kBlock, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The floor: per frame two log, four exp and two sin (four with Oversampling) as scalar calls,
// ten biquad steps with their 32-bit conversions, twelve table lookups with interpolation, and
// with Oversampling eight 33-product FIR sums in the half-band's fixed order (each product
// weighs the sum of a symmetric pair of inputs, the centre last). The data flow is the audio
// path's: the second stage works on the first stage's output, the clipper on the second's, and
// frames depend on each other only through the filters' states.
void RunFloor(benchmark::State& state, bool oversampling)
{
  static const Input noise(false);
  Biquad highpass[2][2], bandpass[2][2], dc[2];
  for (int st = 0; st < 2; ++st)
    for (int c = 0; c < 2; ++c)
    {
      highpass[st][c].setBiquad(1, 20.0 / kRate, 0.707, 0.0);
      bandpass[st][c].setBiquad(2, 1500.0 / kRate, 0.05, 0.0);
    }
  for (Biquad& f : dc) f.setBiquad(2, 5000.0 / kRate, 0.0005, 0.0);
  // Four FIR input rings per channel (interpolation and decimation, signal and zero phase).
  constexpr int kRing = 256;
  static double ring[2][4][kRing];
  int head = 0;
  std::vector<double> out(static_cast<size_t>(kBlock) * 2);
  int k = 0;
  for (auto _ : state)
  {
    const double* in[2] = {noise.data[0].data() + static_cast<size_t>(k) * kBlock,
                           noise.data[1].data() + static_cast<size_t>(k) * kBlock};
    for (int i = 0; i < kBlock; ++i)
    {
      double s[2] = {in[0][i], in[1][i]};
      for (int st = 0; st < 2; ++st)
      {
        double y[2];
        for (int c = 0; c < 2; ++c)
        {
          const double h = highpass[st][c].process(static_cast<float>(s[c]));
          const double v = applyShaper(Character::VCA, applyShaper(Character::FET, 3.9810717055349722 * applyShaper(Character::Opto, h)));
          y[c] = bandpass[st][c].process(static_cast<float>(v));
        }
        const double d = std::log(std::fabs(y[0] > y[1] ? y[0] : y[1])) * 8.685889638065037;
        const double gain = std::exp(d * -0.01 * 0.1151292546497);
        const double meter = std::exp((d + d) * -0.01 * 0.1151292546497);
        s[0] = s[0] * gain;
        s[1] = s[1] * gain + meter * 1e-300;
      }
      head = (head + 1) & (kRing - 1);
      for (int c = 0; c < 2; ++c)
      {
        double y;
        if (oversampling)
        {
          double phase[4];
          for (int f = 0; f < 4; ++f)
          {
            double* r = ring[c][f];
            r[head] = f == 0 ? s[c] : f == 2 ? phase[0] : f == 3 ? phase[1] : 0.0;
            // The half-band's order: the pairs of odd taps k and 128 - k, then the centre.
            double a = 0.0;
            for (int t = 0; t < 32; ++t)
            {
              const int tap = 2 * t + 1;
              a = a + (r[(head - tap) & (kRing - 1)] + r[(head - 128 + tap) & (kRing - 1)]) * osaa_detail::kCoefs[tap];
            }
            a = a + r[(head - 64) & (kRing - 1)] * osaa_detail::kCoefs[64];
            phase[f] = f < 2 ? std::sin(a * 0.1) : a;
          }
          y = phase[2];
        }
        else
        {
          y = std::sin(s[c] * 0.1);
        }
        out[static_cast<size_t>(2 * i + c)] = dc[c].process(static_cast<float>(y));
      }
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
    k = (k + 1) % kBlocks;
  }
  state.counters["ns_per_frame"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kBlock, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

/** Collects ns per frame of every run and prints the ratios at the end. */
class RatioReporter : public benchmark::ConsoleReporter
{
public:
  void ReportRuns(const std::vector<Run>& runs) override
  {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs)
    {
      auto it = run.counters.find("ns_per_frame");
      if (it == run.counters.end() || run.run_type != Run::RT_Iteration) continue;
      // With --benchmark_repetitions the fastest repetition counts: the others met noise.
      const std::string name = run.run_name.function_name;
      const double ns = it->second.value * 1e9;
      auto [entry, inserted] = mNsPerFrame.emplace(name, ns);
      if (!inserted) entry->second = std::min(entry->second, ns);
    }
  }
  void Finalize() override
  {
    ConsoleReporter::Finalize();
    const double plainFloor = Find("Floor/plain"), overFloor = Find("Floor/oversampled");
    if (plainFloor <= 0.0 || overFloor <= 0.0) return;
    std::printf("\n%-52s %12s %8s\n", "path", "ns/frame", "ratio");
    for (const auto& [name, ns] : mNsPerFrame)
    {
      if (name.rfind("ProcessBlock/", 0) != 0) continue;
      const double floor = name.find("oversampled") != std::string::npos ? overFloor : plainFloor;
      std::printf("%-52s %12.1f %8.2f\n", name.c_str(), ns, ns / floor);
    }
    std::printf("%-52s %12.1f\n%-52s %12.1f\n", "floor, plain path", plainFloor, "floor, oversampled path", overFloor);
    // Silence against noise on the same path: subnormal values must not slow it down.
    for (const auto& [name, ns] : mNsPerFrame)
    {
      const size_t at = name.find(", silence");
      if (at == std::string::npos) continue;
      const auto noisy = mNsPerFrame.find(name.substr(0, at));
      if (noisy != mNsPerFrame.end())
        std::printf("%-52s %21.2f\n", (name.substr(name.find('/') + 1) + " / on noise").c_str(), ns / noisy->second);
    }
  }

private:
  double Find(const std::string& prefix) const
  {
    for (const auto& [name, ns] : mNsPerFrame)
      if (name.rfind(prefix, 0) == 0) return ns;
    return 0.0;
  }
  std::map<std::string, double> mNsPerFrame;
};
} // namespace

BENCHMARK_CAPTURE(RunFloor, plain, false)->Name("Floor/plain");
BENCHMARK_CAPTURE(RunFloor, oversampled, true)->Name("Floor/oversampled");
BENCHMARK_CAPTURE(RunProcessBlock, none, kNone, false, false)->Name("ProcessBlock/no character");
BENCHMARK_CAPTURE(RunProcessBlock, intvca, kIntVCA, false, false)->Name("ProcessBlock/Int VCA alone");
BENCHMARK_CAPTURE(RunProcessBlock, all, kAll, false, false)->Name("ProcessBlock/all characters");
BENCHMARK_CAPTURE(RunProcessBlock, allos, kAll, true, false)->Name("ProcessBlock/all characters, oversampled");
BENCHMARK_CAPTURE(RunProcessBlock, allsilent, kAll, false, true)->Name("ProcessBlock/all characters, silence");
BENCHMARK_CAPTURE(RunProcessBlock, allossilent, kAll, true, true)->Name("ProcessBlock/all characters, oversampled, silence");

int main(int argc, char** argv)
{
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
