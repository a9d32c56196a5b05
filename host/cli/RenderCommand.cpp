// `varnel render INPUT OUTPUT [options]`: renders an audio file through one
// plug-in instance as a host does, block by block.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "ArgReader.h"
#include "AudioFile.h"
#include "BundleInstance.h"
#include "Commands.h"
#include "PluginBundle.h"
#include "ReplaceFile.h"
#include "Settings.h"
#include "WholeFile.h"

namespace
{
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
constexpr int kExitInterrupted = 130;

volatile std::sig_atomic_t gInterrupted = 0;
void OnSignal(int) { gInterrupted = 1; }

const char* kUsage =
    "usage: varnel render INPUT OUTPUT [options]\n"
    "\n"
    "Renders INPUT through one instance of the plug-in, as a host does: the mono\n"
    "instance for a 1-channel file, the stereo one for 2 channels, initialised at the\n"
    "file's sample rate, fed in blocks. OUTPUT keeps INPUT's file type and sample\n"
    "format unless --format says otherwise; integer formats clip at full scale.\n"
    "OUTPUT is written to a temporary file beside it and renamed at the end, so a\n"
    "failed or interrupted render leaves no partial file and an existing OUTPUT (even\n"
    "INPUT itself) unchanged.\n"
    "\n"
    "options:\n"
    "  --set NAME=VALUE          set a host parameter before rendering, by its name\n"
    "                            (\"Threshold Int\") or identifier (\"1\"..\"25\"), the value in\n"
    "                            the parameter's unit; out-of-range values are clamped\n"
    "                            with a warning (repeatable; see 'varnel params')\n"
    "  --automate SECONDS:NAME=VALUE\n"
    "                            change a parameter at that time of INPUT; the block is\n"
    "                            split so the change lands on the nearest frame (repeatable)\n"
    "  --sidechain FILE          a 1-channel file on the side-chain input, at INPUT's\n"
    "                            sample rate; silence after its end\n"
    "  --block N                 frames per block, 1 to 65536 (default 512)\n"
    "  --plugin PATH             the plug-in bundle to load (default: VARNEL.aaxplugin\n"
    "                            beside the program's folder)\n"
    "  --bypass                  switch on the framework's master bypass\n"
    "  --load-state FILE         restore the instance's state chunk before the settings\n"
    "  --save-state FILE         store the instance's state chunk after the render\n"
    "  --meters FILE             write a CSV row per block: block,start_frame,frames,\n"
    "                            meter_int,meter_int_ext,latency\n"
    "  --no-latency-compensation write the plug-in's output stream as it comes; by\n"
    "                            default the latency reported after the first block is\n"
    "                            removed and OUTPUT has INPUT's length\n"
    "  --format TYPE[:ENCODING]  the output's file type and/or encoding (':ENCODING'\n"
    "                            alone keeps the type); %s\n"
    "  --quiet                   no progress bar and no summary\n"
    "  --help                    this text\n"
    "\n"
    "Settings apply in this order: --load-state, --set, --bypass. A progress bar is\n"
    "shown on stderr while it is a terminal; a one-line summary ends the render.\n"
    "\n"
    "exit status: 0 done; 1 the render failed (missing, unreadable, empty or non-audio\n"
    "input, more than 2 channels, a side-chain that is not 1 channel or not at INPUT's\n"
    "rate, an output that cannot be written, a missing or broken plug-in bundle);\n"
    "2 bad options (unknown option or parameter, a value that is not a number, a\n"
    "block size out of range); 130 interrupted.\n";

using cli::Setting;

struct Automation
{
  double seconds = 0.0;
  Setting setting;
  int64_t frame = 0;
};

struct Options
{
  std::string input, output, sideChain, loadState, saveState, meters, format, plugin;
  std::vector<Setting> sets;
  std::vector<Automation> automations;
  int block = 512;
  bool bypass = false;
  bool compensateLatency = true;
  bool quiet = false;
  bool help = false;
};

void Error(const std::string& message) { std::fprintf(stderr, "varnel render: %s\n", message.c_str()); }
void Warning(const std::string& message) { std::fprintf(stderr, "varnel render: warning: %s\n", message.c_str()); }

bool ParseOptions(int argc, char** argv, Options& o, std::string& error)
{
  // INPUT, OUTPUT, and the first argument too many.
  std::string positional[3];
  size_t positionals = 0;
  cli::ArgReader args(argc, argv);
  while (args.Next())
  {
    const std::string& arg = args.Arg();
    std::string v;
    if (arg == "--help" || arg == "-h") o.help = true;
    else if (arg == "--bypass") o.bypass = true;
    else if (arg == "--quiet" || arg == "-q") o.quiet = true;
    else if (arg == "--no-latency-compensation") o.compensateLatency = false;
    else if (arg == "--sidechain") { if (!args.Value(o.sideChain, error)) return false; }
    else if (arg == "--plugin") { if (!args.Value(o.plugin, error)) return false; }
    else if (arg == "--load-state") { if (!args.Value(o.loadState, error)) return false; }
    else if (arg == "--save-state") { if (!args.Value(o.saveState, error)) return false; }
    else if (arg == "--meters") { if (!args.Value(o.meters, error)) return false; }
    else if (arg == "--format") { if (!args.Value(o.format, error)) return false; }
    else if (arg == "--block")
    {
      if (!args.Value(v, error)) return false;
      double n = 0.0;
      if (!cli::ParseNumber(v, n) || n != std::floor(n) || n < 1 || n > 65536)
      {
        error = "--block '" + v + "': a whole number from 1 to 65536";
        return false;
      }
      o.block = static_cast<int>(n);
    }
    else if (arg == "--set")
    {
      if (!args.Value(v, error)) return false;
      Setting s;
      if (!cli::ParseSetting(v, s, error)) return false;
      o.sets.push_back(s);
    }
    else if (arg == "--automate")
    {
      if (!args.Value(v, error)) return false;
      const size_t colon = v.find(':');
      Automation a;
      if (colon == std::string::npos || !cli::ParseNumber(v.substr(0, colon), a.seconds) || a.seconds < 0.0)
      {
        error = "--automate '" + v + "': expected SECONDS:NAME=VALUE with SECONDS a number from 0";
        return false;
      }
      if (!cli::ParseSetting(v.substr(colon + 1), a.setting, error))
      {
        error = "--automate " + error;
        return false;
      }
      o.automations.push_back(a);
    }
    else if (arg.size() > 1 && arg[0] == '-')
    {
      error = "unknown option '" + arg + "'";
      return false;
    }
    else if (positionals < 3) positional[positionals++] = arg;
  }
  if (o.help) return true;
  if (positionals != 2)
  {
    error = positionals < 2 ? "INPUT and OUTPUT are needed" : "too many arguments: '" + positional[2] + "'";
    return false;
  }
  o.input = positional[0];
  o.output = positional[1];
  return true;
}

const char* const kMetersUnavailable = "meters unavailable (the plug-in does not answer the host's meter query)";

/** Whether a stage has a character on (and Power is on): only then its meter means gain reduction. */
bool StageActive(const host::HostedInstance& instance, bool intExt)
{
  if (instance.GetValue("Power") < 0.5) return false;
  static const char* const kSwitches[2][3] = {{"VCA Internal", "FET Internal", "Opto Internal"},
                                              {"VCA Int/Ext", "FET Int/Ext", "Opto Int/Ext"}};
  for (const char* name : kSwitches[intExt ? 1 : 0])
    if (instance.GetValue(name) >= 0.5) return true;
  return false;
}

std::string GainReductionText(double lowestMeter, bool active)
{
  if (!active) return "off";
  if (!(lowestMeter > 0.0)) return "-inf dB";
  char text[32];
  std::snprintf(text, sizeof text, "%.2f dB", 10.0 * std::log10(lowestMeter));
  return text;
}

/** Interleaved frames to one buffer per channel. */
void Deinterleave(const float* interleaved, int channels, int n, std::vector<float>* planar)
{
  if (channels == 1)
    std::copy(interleaved, interleaved + n, planar[0].begin());
  else
    for (int i = 0; i < n; ++i)
    {
      planar[0][static_cast<size_t>(i)] = interleaved[2 * i];
      planar[1][static_cast<size_t>(i)] = interleaved[2 * i + 1];
    }
}

/** n frames from offset of one buffer per channel, interleaved. */
void Interleave(const std::vector<float>* planar, int offset, int channels, int n, float* interleaved)
{
  if (channels == 1)
    std::copy(planar[0].begin() + offset, planar[0].begin() + offset + n, interleaved);
  else
    for (int i = 0; i < n; ++i)
    {
      interleaved[2 * i] = planar[0][static_cast<size_t>(offset + i)];
      interleaved[2 * i + 1] = planar[1][static_cast<size_t>(offset + i)];
    }
}

class ProgressBar
{
public:
  ProgressBar(bool enabled, int64_t total) : mEnabled(enabled), mTotal(std::max<int64_t>(total, 1)) {}
  void Update(int64_t done, double audioSeconds, double wallSeconds, bool force = false)
  {
    if (!mEnabled) return;
    const auto now = std::chrono::steady_clock::now();
    if (!force && now - mLast < std::chrono::milliseconds(100)) return;
    mLast = now;
    const double fraction = std::min(1.0, static_cast<double>(done) / static_cast<double>(mTotal));
    const int width = 30, filled = static_cast<int>(fraction * width);
    char bar[width + 1];
    for (int i = 0; i < width; ++i) bar[i] = i < filled ? '#' : '.';
    bar[width] = '\0';
    std::fprintf(stderr, "\r[%s] %3d%%  %.1fx realtime", bar, static_cast<int>(fraction * 100.0),
                 wallSeconds > 0.0 ? audioSeconds / wallSeconds : 0.0);
    std::fflush(stderr);
    mShown = true;
  }
  void Clear()
  {
    if (mShown) std::fputs("\r\033[K", stderr);
    mShown = false;
  }

private:
  bool mEnabled;
  int64_t mTotal;
  bool mShown = false;
  std::chrono::steady_clock::time_point mLast{};
};

int Render(const Options& o)
{
  std::string error;

  cli::AudioFileReader input;
  if (!input.Open(o.input, error))
  {
    Error(error);
    return kExitFailure;
  }
  const int channels = input.Channels();
  const int rate = input.SampleRate();
  const int64_t total = input.Frames();
  if (channels > 2)
  {
    Error("'" + o.input + "' has " + std::to_string(channels) + " channels; the plug-in takes 1 (mono) or 2 (stereo)");
    return kExitFailure;
  }

  cli::AudioFileReader sideChain;
  const bool hasSideChain = !o.sideChain.empty();
  if (hasSideChain)
  {
    if (!sideChain.Open(o.sideChain, error))
    {
      Error("side-chain: " + error);
      return kExitFailure;
    }
    if (sideChain.Channels() != 1)
    {
      Error("the side-chain '" + o.sideChain + "' has " + std::to_string(sideChain.Channels()) +
            " channels; it must have 1");
      return kExitFailure;
    }
    if (sideChain.SampleRate() != rate)
    {
      Error("the side-chain '" + o.sideChain + "' is at " + std::to_string(sideChain.SampleRate()) + " Hz, the input at " +
            std::to_string(rate) + " Hz; they must match");
      return kExitFailure;
    }
  }

  int format = 0;
  if (!cli::ResolveOutputFormat(o.format, input.Format(), channels, rate, format, error))
  {
    Error(error);
    return o.format.empty() ? kExitFailure : kExitUsage;
  }

  std::vector<uint8_t> state;
  if (!o.loadState.empty())
  {
    if (!cli::ReadWholeFile(o.loadState, state, error))
    {
      Error("--load-state: " + error);
      return kExitFailure;
    }
    if (state.empty())
    {
      Error("--load-state: '" + o.loadState + "' is empty");
      return kExitFailure;
    }
  }

  const std::shared_ptr<host::Bundle> bundle = cli::LoadPluginBundle(o.plugin, error);
  if (!bundle)
  {
    Error(error);
    return kExitFailure;
  }
  std::unique_ptr<host::HostedInstance> instance = host::CreateBundleInstance(
      bundle, channels == 1 ? host::Layout::kMono : host::Layout::kStereo, rate, hasSideChain, error);
  if (!instance)
  {
    Error(error);
    return kExitFailure;
  }
  const std::vector<host::HostParameter> params = instance->ListParameters();

  if (!state.empty())
  {
    std::vector<uint8_t> fresh;
    instance->GetChunk(fresh);
    if (state.size() != fresh.size())
      Warning("'" + o.loadState + "' holds " + std::to_string(state.size()) + " bytes, a state chunk " +
              std::to_string(fresh.size()) + "; restored as far as it goes");
    if (instance->SetChunk(state) != AAX_SUCCESS)
    {
      Error("the plug-in refused the state in '" + o.loadState + "'");
      return kExitFailure;
    }
  }
  for (const Setting& s : o.sets)
    if (!cli::ApplySetting(*instance, params, s, Warning, error))
    {
      Error(error);
      return kExitUsage;
    }
  if (o.bypass) instance->SetMasterBypass(true);

  // Automation: each change at the frame nearest to its time, in time order.
  std::vector<Automation> automations = o.automations;
  for (Automation& a : automations)
  {
    if (!cli::LookUpParameter(params, a.setting.name, error))
    {
      Error("--automate: " + error);
      return kExitUsage;
    }
    a.frame = std::llround(a.seconds * rate);
  }
  std::stable_sort(automations.begin(), automations.end(), [](const Automation& a, const Automation& b) { return a.frame < b.frame; });
  while (!automations.empty() && automations.back().frame >= total)
  {
    Warning("--automate " + automations.back().setting.text + " at " + std::to_string(automations.back().seconds) +
            " s lies beyond the end of the input; ignored");
    automations.pop_back();
  }

  // The published meter values, if the instance answers for them: never numbers of this host's own.
  double meterInt = 0.0, meterIntExt = 0.0;
  bool metersAvailable = instance->ReadMeters(meterInt, meterIntExt);
  if (!o.meters.empty() && !metersAvailable)
  {
    Error(std::string("--meters: ") + kMetersUnavailable);
    return kExitFailure;
  }

  cli::AudioFileWriter output;
  if (!output.Open(o.output, format, channels, rate, error))
  {
    Error(error);
    return kExitFailure;
  }
  cli::AtomicFile meters;
  if (!o.meters.empty())
  {
    if (!meters.Open(o.meters, error))
    {
      Error("--meters: " + error);
      return kExitFailure;
    }
    std::fputs("block,start_frame,frames,meter_int,meter_int_ext,latency\n", meters.Stream());
  }

  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  std::signal(SIGHUP, OnSignal);

  const int block = o.block;
  std::vector<float> inInterleaved(static_cast<size_t>(block) * channels), outInterleaved(static_cast<size_t>(block) * channels);
  std::vector<float> inPlanar[2], outPlanar[2], key(static_cast<size_t>(block), 0.0f);
  for (int c = 0; c < 2; ++c)
  {
    inPlanar[c].assign(static_cast<size_t>(block), 0.0f);
    outPlanar[c].assign(static_cast<size_t>(block), 0.0f);
  }
  const float* inPtr[2] = {inPlanar[0].data(), inPlanar[1].data()};
  float* outPtr[2] = {outPlanar[0].data(), outPlanar[1].data()};

  ProgressBar progress(!o.quiet && isatty(STDERR_FILENO), total);
  const auto started = std::chrono::steady_clock::now();
  auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(); };

  int64_t position = 0; // frames fed to the instance
  int64_t written = 0;  // frames written to OUTPUT
  int64_t skip = 0;     // output frames still to drop for the latency compensation
  int64_t end = total;  // frames to feed: the input, plus the compensated latency
  bool sideChainEnded = !hasSideChain;
  int32_t latency = 0, compensated = 0;
  size_t nextAutomation = 0;
  int64_t blockIndex = 0;
  double lowestInt = std::numeric_limits<double>::infinity(), lowestIntExt = lowestInt;
  bool everActiveInt = false, everActiveIntExt = false;
  // Only this renderer changes the settings; it looks again after each change.
  bool activeInt = StageActive(*instance, false), activeIntExt = StageActive(*instance, true);

  while (position < end)
  {
    if (gInterrupted)
    {
      progress.Clear();
      Error("interrupted; '" + o.output + "' was not written");
      return kExitInterrupted;
    }
    // Changes due at this frame land before it; the block ends at the next one.
    while (nextAutomation < automations.size() && automations[nextAutomation].frame <= position)
    {
      if (!cli::ApplySetting(*instance, params, automations[nextAutomation++].setting, Warning, error))
      {
        Error(error);
        return kExitUsage;
      }
      activeInt = StageActive(*instance, false);
      activeIntExt = StageActive(*instance, true);
    }
    int n = static_cast<int>(std::min<int64_t>(block, end - position));
    if (nextAutomation < automations.size() && automations[nextAutomation].frame < position + n)
      n = static_cast<int>(automations[nextAutomation].frame - position);

    // Input: the file, then silence for the latency's tail.
    int got = 0;
    if (position < total)
    {
      const int64_t r = input.Read(inInterleaved.data(), std::min<int64_t>(n, total - position));
      if (r < 0)
      {
        Error("reading '" + o.input + "' failed");
        return kExitFailure;
      }
      got = static_cast<int>(r);
    }
    Deinterleave(inInterleaved.data(), channels, got, inPlanar);
    for (int c = 0; c < channels; ++c) std::fill(inPlanar[c].begin() + got, inPlanar[c].begin() + n, 0.0f);
    int keyGot = 0;
    if (!sideChainEnded)
    {
      const int64_t r = sideChain.Read(key.data(), n);
      if (r < 0)
      {
        Error("reading the side-chain '" + o.sideChain + "' failed");
        return kExitFailure;
      }
      keyGot = static_cast<int>(r);
      sideChainEnded = keyGot < n;
    }
    std::fill(key.begin() + keyGot, key.begin() + n, 0.0f);

    instance->Render(inPtr, hasSideChain ? key.data() : nullptr, outPtr, n);

    const int32_t reported = instance->ReportedLatency();
    if (blockIndex == 0)
    {
      latency = reported;
      if (o.compensateLatency)
      {
        compensated = reported;
        skip = reported;
        end = total + reported;
      }
    }
    else if (reported != latency)
    {
      char text[200];
      std::snprintf(text, sizeof text, "the latency changed from %d to %d samples at frame %" PRId64 "%s", latency, reported,
                    position + n, o.compensateLatency ? "; only the first block's latency is compensated" : "");
      Warning(text);
      latency = reported;
    }

    metersAvailable = metersAvailable && instance->ReadMeters(meterInt, meterIntExt);
    if (meters.Stream() && !metersAvailable)
    {
      Error(std::string("--meters: ") + kMetersUnavailable);
      return kExitFailure;
    }
    if (activeInt)
    {
      everActiveInt = true;
      lowestInt = std::min(lowestInt, meterInt);
    }
    if (activeIntExt)
    {
      everActiveIntExt = true;
      lowestIntExt = std::min(lowestIntExt, meterIntExt);
    }
    if (meters.Stream())
      std::fprintf(meters.Stream(), "%" PRId64 ",%" PRId64 ",%d,%.17g,%.17g,%d\n", blockIndex, position, n, meterInt,
                   meterIntExt, reported);

    // Output: drop the compensated latency, never more than the input's length.
    const int dropped = static_cast<int>(std::min<int64_t>(skip, n));
    skip -= dropped;
    const int keep = static_cast<int>(std::min<int64_t>(n - dropped, total - written));
    Interleave(outPlanar, dropped, channels, keep, outInterleaved.data());
    if (!output.Write(outInterleaved.data(), keep, error))
    {
      Error(error);
      return kExitFailure;
    }
    written += keep;
    position += n;
    ++blockIndex;
    progress.Update(position, static_cast<double>(position) / rate, elapsed());
  }
  const double seconds = elapsed();
  progress.Update(end, static_cast<double>(total) / rate, seconds, true);
  progress.Clear();

  if (!o.saveState.empty())
  {
    std::vector<uint8_t> chunk;
    if (instance->GetChunk(chunk) != AAX_SUCCESS)
    {
      Error("the plug-in gave no state chunk");
      return kExitFailure;
    }
    if (!cli::WriteWholeFile(o.saveState, chunk, error))
    {
      Error("--save-state: " + error);
      return kExitFailure;
    }
  }
  if (meters.Stream() && !meters.Commit(error))
  {
    Error("--meters: " + error);
    return kExitFailure;
  }
  if (!output.Commit(error))
  {
    Error(error);
    return kExitFailure;
  }

  if (!o.quiet)
  {
    const double duration = static_cast<double>(total) / rate;
    const std::string lowest = metersAvailable ? "lowest meters: Int " + GainReductionText(lowestInt, everActiveInt) +
                                                   ", Int/Ext " + GainReductionText(lowestIntExt, everActiveIntExt)
                                               : std::string("meters unavailable");
    std::printf("rendered %.2f s (%s, %d Hz, %s) in %.2f s, %.1fx realtime; %s; "
                "latency %d%s; %" PRId64 " samples clipped\n",
                duration, channels == 1 ? "mono" : "stereo", rate, cli::DescribeFormat(format).c_str(), seconds,
                seconds > 0.0 ? duration / seconds : 0.0, lowest.c_str(), compensated ? compensated : latency,
                compensated ? " compensated" : "", output.ClippedSamples());
  }
  return 0;
}
} // namespace

int RunRenderCommand(int argc, char** argv)
{
  Options options;
  std::string error;
  if (!ParseOptions(argc, argv, options, error))
  {
    Error(error);
    std::fputs("run 'varnel render --help' for the options\n", stderr);
    return kExitUsage;
  }
  if (options.help)
  {
    std::printf(kUsage, cli::FormatHelp());
    return 0;
  }
  return Render(options);
}
