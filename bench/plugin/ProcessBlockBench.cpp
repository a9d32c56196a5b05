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
// with Oversampling eight 33-product FIR sums in the fixed order. Each result feeds the next
// frame, so nothing can be left out or hoisted.
void RunFloor(benchmark::State& state, bool oversampling)
{
  static const Input noise(false);
  Biquad filters[10];
  for (int f = 0; f < 10; ++f) filters[f].setBiquad(f < 6 ? 2 : 1, (f < 2 ? 5000.0 : f < 6 ? 1500.0 : 20.0) / kRate, 0.5, 0.0);
  // The FIR's input history, 33 taps apart by two as the half-band's nonzero taps are.
  constexpr int kHistory = 256;
  double history[4][kHistory] = {};
  int head = 0;
  double carry = 0.0;
  std::vector<double> out(static_cast<size_t>(kBlock) * 2);
  int k = 0;
  for (auto _ : state)
  {
    const double* l = noise.data[0].data() + static_cast<size_t>(k) * kBlock;
    const double* r = noise.data[1].data() + static_cast<size_t>(k) * kBlock;
    for (int i = 0; i < kBlock; ++i)
    {
      const double x[2] = {l[i] + carry * 1e-30, r[i] + carry * 1e-30};
      double v[2];
      for (int c = 0; c < 2; ++c)
      {
        // Detector of each stage: high-pass, three curves, band-pass.
        double h = filters[6 + c].process(static_cast<float>(x[c]));
        h = applyShaper(Character::VCA, applyShaper(Character::FET, applyShaper(Character::Opto, h)));
        v[c] = filters[2 + c].process(static_cast<float>(h));
        double h2 = filters[8 + c].process(static_cast<float>(x[c] * 0.5));
        h2 = applyShaper(Character::VCA, applyShaper(Character::FET, applyShaper(Character::Opto, h2)));
        v[c] += filters[4 + c].process(static_cast<float>(h2));
      }
      // Two stages: a log, the gain factor and the meter factor each.
      const double d1 = std::log(std::fabs(v[0]) + 1e-9);
      const double d2 = std::log(std::fabs(v[1]) + 1e-9);
      const double g1 = std::exp(d1 * 0.01) * std::exp(d1 * 0.02);
      const double g2 = std::exp(d2 * 0.01) * std::exp(d2 * 0.02);
      for (int c = 0; c < 2; ++c)
      {
        const double s = x[c] * (c ? g2 : g1);
        double y;
        if (oversampling)
        {
          // Per channel: interpolation and decimation, each at the signal and the zero phase.
          double acc[4];
          for (int f = 0; f < 4; ++f)
          {
            double* hist = history[f];
            hist[(head + f) % kHistory] = f == 0 ? s : f == 2 ? 0.0 : carry;
            double a = 0.0;
            for (int t = 0; t < 33; ++t) a = a + hist[(head + 2 * t) % kHistory] * osaa_detail::kCoefs[(2 * t + 1) % 65];
            acc[f] = a;
          }
          y = std::sin(acc[0] * 0.1) + std::sin(acc[1] * 0.1) + acc[2] + acc[3];
        }
        else
        {
          y = std::sin(s * 0.1);
        }
        out[static_cast<size_t>(2 * i + c)] = filters[c].process(static_cast<float>(y));
        carry = out[static_cast<size_t>(2 * i + c)];
      }
      head = (head + 1) % kHistory;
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
