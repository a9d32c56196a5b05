// ProcessBlock in ns per stereo frame for the paths a session uses, beside a
// floor loop that does only the work the outputs require, written plainly, and
// beside a loop that makes only the path's own math-library calls (recorded
// from the path on the same input): the limit no arrangement of the path can
// pass. The run ends with each path's ratio to the floor of its kind and to its
// math-library calls.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "AudioBlock.h"
#include "IPlugAAX.h"
#include "LibraryMath.h"
#include "LinkedInstance.h"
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

struct Path
{
  Characters characters;
  bool oversampling;
  bool silent;
};

/** An instance set up for a path, fed its input block by block as the benchmark cycles it. */
class PathRig
{
public:
  explicit PathRig(const Path& path) : mInput(path.silent ? Silence() : Noise())
  {
    mInstance.Initialize(host::Layout::kStereo, kRate);
    VARNEL& p = plug();
    if (path.characters == kIntVCA) SetSlot(p, kVCAInternal, 1);
    if (path.characters == kAll)
      for (int slot : {kVCAInternal, kFETInternal, kOptoInternal, kVCAIntExt, kFETIntExt, kOptoIntExt}) SetSlot(p, slot, 1);
    // Both stages compressing.
    SetSlot(p, kThresholdInt, -12.0);
    SetSlot(p, kThresholdIntExt, -8.0);
    SetSlot(p, kRatioInt, 6.0);
    SetSlot(p, kOversampling, path.oversampling ? 1 : 0);
  }

  VARNEL& plug() { return *static_cast<VARNEL*>(mInstance.Plugin()); }

  /** The next input block and the outputs to write. */
  double** nextInputs()
  {
    for (int c = 0; c < 4; ++c) mInputs[c] = const_cast<double*>(mInput.data[c].data()) + static_cast<size_t>(mNext) * kBlock;
    mNext = (mNext + 1) % kBlocks;
    return mInputs;
  }
  double** outputs() { return mOutputs; }

private:
  static const Input& Noise()
  {
    static const Input input(false);
    return input;
  }
  static const Input& Silence()
  {
    static const Input input(true);
    return input;
  }

  testsupport::LinkedInstance mInstance;
  const Input& mInput;
  int mNext = 0;
  double* mInputs[4] = {};
  std::vector<double> mOut[2] = {std::vector<double>(kBlock), std::vector<double>(kBlock)};
  double* mOutputs[2] = {mOut[0].data(), mOut[1].data()};
};

void RunProcessBlock(benchmark::State& state, Path path)
{
  PathRig rig(path);
  for (auto _ : state)
  {
    rig.plug().ProcessBlock(rig.nextInputs(), rig.outputs(), kBlock);
    benchmark::DoNotOptimize(rig.outputs()[0]);
    benchmark::ClobberMemory();
  }
  state.counters["ns_per_frame"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kBlock, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

/** The arguments of the math-library calls of one block, per function, in call order. */
struct MathCalls
{
  std::vector<double> sin, log, exp, powBase, powExponent;
};

/** The audio block's probe that records its math-library calls. */
struct RecordingProbe : varnel::LibraryMath
{
  static inline MathCalls* calls = nullptr;
  static double sin(double x)
  {
    calls->sin.push_back(x);
    return std::sin(x);
  }
  static double log(double x)
  {
    calls->log.push_back(x);
    return std::log(x);
  }
  static double exp(double x)
  {
    calls->exp.push_back(x);
    return std::exp(x);
  }
  static double pow(double x, double y)
  {
    calls->powBase.push_back(x);
    calls->powExponent.push_back(y);
    return std::pow(x, y);
  }
  static void beforeSample(int) {}
};

// The path's math-library calls alone: the calls that the path makes on each input block,
// recorded from the path itself after a first pass over the input (so that the instance is
// where the benchmark of the path has it), then made again without anything around them.
void RunMathCalls(benchmark::State& state, Path path)
{
  PathRig rig(path);
  for (int k = 0; k < kBlocks; ++k) rig.plug().ProcessBlock(rig.nextInputs(), rig.outputs(), kBlock);
  std::vector<MathCalls> blocks(kBlocks);
  RecordingProbe probe;
  for (MathCalls& calls : blocks)
  {
    RecordingProbe::calls = &calls;
    varnel::runAudioBlock(rig.plug(), rig.nextInputs(), rig.outputs(), kBlock, probe);
  }
  RecordingProbe::calls = nullptr;

  size_t most = 0;
  for (const MathCalls& calls : blocks)
    most = std::max(most, calls.sin.size() + calls.log.size() + calls.exp.size() + calls.powBase.size());
  std::vector<double> results(most);
  int k = 0;
  for (auto _ : state)
  {
    const MathCalls& calls = blocks[static_cast<size_t>(k)];
    double* out = results.data();
    for (double x : calls.sin) *out++ = std::sin(x);
    for (double x : calls.log) *out++ = std::log(x);
    for (double x : calls.exp) *out++ = std::exp(x);
    for (size_t i = 0; i < calls.powBase.size(); ++i) *out++ = std::pow(calls.powBase[i], calls.powExponent[i]);
    benchmark::DoNotOptimize(results.data());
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
    std::printf("\n%-52s %12s %8s %12s %8s\n", "path", "ns/frame", "ratio", "math calls", "ratio");
    for (const auto& [name, ns] : mNsPerFrame)
    {
      if (name.rfind("ProcessBlock/", 0) != 0) continue;
      const double floor = name.find("oversampled") != std::string::npos ? overFloor : plainFloor;
      const double math = Find("MathCalls/" + name.substr(name.find('/') + 1));
      std::printf("%-52s %12.1f %8.2f %12.1f %8.2f\n", name.c_str(), ns, ns / floor, math, math > 0.0 ? ns / math : 0.0);
    }
    std::printf("%-52s %12.1f\n%-52s %12.1f\n", "floor, plain path", plainFloor, "floor, oversampled path", overFloor);
    // Silence against noise on the same path: subnormal values must not slow it down.
    for (const auto& [name, ns] : mNsPerFrame)
    {
      const size_t at = name.find(", silence");
      if (at == std::string::npos || name.rfind("ProcessBlock/", 0) != 0) continue;
      const auto noisy = mNsPerFrame.find(name.substr(0, at));
      if (noisy != mNsPerFrame.end())
        std::printf("%-52s %21.2f\n", (name.substr(name.find('/') + 1) + " / on noise").c_str(), ns / noisy->second);
    }
  }

private:
  double Find(const std::string& name) const
  {
    const auto it = mNsPerFrame.find(name);
    return it == mNsPerFrame.end() ? 0.0 : it->second;
  }
  std::map<std::string, double> mNsPerFrame;
};
} // namespace

BENCHMARK_CAPTURE(RunFloor, plain, false)->Name("Floor/plain");
BENCHMARK_CAPTURE(RunFloor, oversampled, true)->Name("Floor/oversampled");

namespace
{
const struct
{
  const char* name;
  Path path;
} kPaths[] = {
    {"no character", {kNone, false, false}},
    {"Int VCA alone", {kIntVCA, false, false}},
    {"all characters", {kAll, false, false}},
    {"all characters, oversampled", {kAll, true, false}},
    {"all characters, silence", {kAll, false, true}},
    {"all characters, oversampled, silence", {kAll, true, true}},
};

const bool kRegistered = [] {
  for (const auto& entry : kPaths)
  {
    benchmark::RegisterBenchmark((std::string("ProcessBlock/") + entry.name).c_str(), RunProcessBlock, entry.path);
    benchmark::RegisterBenchmark((std::string("MathCalls/") + entry.name).c_str(), RunMathCalls, entry.path);
  }
  return true;
}();
} // namespace

int main(int argc, char** argv)
{
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
