// `varnel render INPUT OUTPUT [options]`: renders an audio file through one
// plug-in instance as a host does, block by block.
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AudioFile.h"
#include "Command.h"
#include "Commands.h"
#include "FileIdentity.h"
#include "Interrupts.h"
#include "Meters.h"
#include "OutputFile.h"
#include "Paths.h"
#include "PluginBundle.h"
#include "ProgressBar.h"
#include "RenderOptions.h"
#include "RenderReport.h"
#include "RenderStreams.h"
#include "SampleRates.h"
#include "Settings.h"
#include "WholeFile.h"

namespace
{
using namespace cli;

// A state chunk is a few hundred bytes; a file much larger than that is no state file.
constexpr size_t kStateSizeLimit = 64 * 1024;

/** A parameter change at a frame of the input. */
struct PlannedChange
{
  // From 0 to the input's last frame, as PlanAutomation turns away later times.
  int64_t frame;
  // Borrowed from the lookup in mParams, which is filled once before the planning and left alone
  // afterwards.
  const host::HostParameter* parameter;
  double value;
};

std::string Seconds(const char* format, double seconds)
{
  char text[48];
  std::snprintf(text, sizeof text, format, seconds);
  return text;
}

// One render from start to end, its steps passing results on through the members. It keeps only a
// reference to the options, so they must outlive it.
class RenderJob
{
public:
  explicit RenderJob(const RenderOptions& options) : o(options) {}

  // The order matters: OpenInputs finds the channels and rate that the instance and the outputs
  // are made with, ApplySettings creates the mStages that PlanAutomation reads, and the outputs
  // are opened only after the inputs, the plug-in and the settings have been accepted.
  void Run()
  {
    RefuseOneFileTwice();
    OpenInputs();
    ReadState();
    MakeInstance();
    ApplySettings();
    PlanAutomation();
    OpenOutputs();
    RenderBlocks();
    WriteResults();
    PrintSummary();
  }

private:
  /** A typo must not make the render write over a file it reads or writes as well; OUTPUT may replace INPUT. */
  void RefuseOneFileTwice() const
  {
    // The flag is true for the three files the render writes. The check comes before any file is
    // opened.
    RequireDistinctFiles({{"INPUT", o.input, false},
                          {"OUTPUT", o.output, true},
                          {"--sidechain", o.sideChain, false},
                          {"--meters", o.meters, true},
                          {"--save-state", o.saveState, true},
                          {"--load-state", o.loadState, false}},
                         "INPUT", "OUTPUT");
  }

  void OpenInputs()
  {
    mInput.Open(o.input, "the input");
    mChannels = mInput.Channels();
    mRate = mInput.SampleRate();
    if (mChannels > 2)
      Fail(Quote(o.input) + " has " + std::to_string(mChannels) + " channels; the plug-in takes 1 (mono) or 2 (stereo)");
    RequireSupportedRate(mRate, o.input, "the input");
    WarnOfPrematureEnd(mInput, mToldInputEnd, "");
    if (!o.sideChain.empty())
    {
      mSideChain.emplace();
      mSideChain->Open(o.sideChain, "the side-chain");
      if (mSideChain->Channels() != 1)
        Fail("the side-chain " + Quote(o.sideChain) + " has " + std::to_string(mSideChain->Channels()) +
             " channels; it must have 1");
      // Nothing here resamples: RenderBlocks moves both files on by the same number of frames, so
      // their rates must be equal to stay in step.
      if (mSideChain->SampleRate() != mRate)
        Fail("the side-chain " + Quote(o.sideChain) + " is at " + std::to_string(mSideChain->SampleRate()) +
             " Hz, the input at " + std::to_string(mRate) + " Hz; they must match");
      WarnOfPrematureEnd(*mSideChain, mToldSideChainEnd, " (silence after it)");
    }
    mFormat = ResolveOutputFormat(o.format, mInput.Format(), mChannels, mRate);
  }

  void ReadState()
  {
    if (o.loadState.empty()) return;
    mState = ReadBoundedFile(o.loadState, kStateSizeLimit, "the --load-state file");
    // ApplySettings takes an empty mState to mean that no state was asked for, so an empty file
    // would otherwise be passed over in silence.
    if (mState.empty()) Fail("the --load-state file " + Quote(o.loadState) + " is empty");
  }

  void MakeInstance()
  {
    mBundle = LoadPluginBundle(o.plugin);
    mInstance = CreateInstance(mBundle, mChannels == 1 ? host::Layout::kMono : host::Layout::kStereo, mRate,
                               mSideChain.has_value());
    mParams = mInstance->ListParameters();
    // Asked once here; NoteMeters and the summary then go by this flag.
    mMetersAvailable = ReadMeters(*mInstance).has_value();
    if (!o.meters.empty() && !mMetersAvailable) Fail("--meters: meters unavailable from this plug-in bundle");
  }

  void ApplySettings()
  {
    if (!mState.empty())
    {
      // The chunk of the untouched instance serves only to compare sizes. A different size brings
      // a warning, and SetChunk decides whether the state is taken.
      std::vector<uint8_t> fresh;
      mInstance->GetChunk(fresh);
      if (mState.size() != fresh.size())
        Warn(Quote(o.loadState) + " holds " + std::to_string(mState.size()) + " bytes, a state chunk " +
             std::to_string(fresh.size()) + "; restored as far as it goes");
      if (mInstance->SetChunk(mState) != AAX_SUCCESS) Fail("the plug-in refused the state in " + Quote(o.loadState));
    }
    // Later steps win: a --set value replaces the one from the state chunk. The StageWatch is made
    // last because it reads the settings on construction.
    for (const Setting& s : o.sets) ApplySetting(*mInstance, mParams, s);
    if (o.bypass) mInstance->SetMasterBypass(true);
    mStages.emplace(*mInstance, mParams);
  }

  /** Each change at the frame nearest to its time, in time order; none beyond the end. */
  void PlanAutomation()
  {
    bool sideChainSwitched = false;
    for (const TimedSetting& timed : o.automations)
    {
      const host::HostParameter* parameter = FindParameter(mParams, timed.setting.name);
      if (!parameter)
        UsageError("--automate '" + timed.setting.text + "': unknown parameter '" + timed.setting.name +
                   "'; the parameters are: " + ParameterNames(mParams));
      // Compared before the conversion, which would overflow for a time far beyond the end.
      const double at = timed.seconds * mRate;
      // With 1000 frames, 999.4 rounds to 999, the last frame, while 999.5 would round to 1000,
      // one past the end, and is ignored.
      if (!(at < static_cast<double>(mInput.Frames()) - 0.5))
      {
        Warn("--automate " + timed.setting.text + " at " + Seconds("%g s", timed.seconds) +
             " lies beyond the end of the input; ignored");
        continue;
      }
      mChanges.push_back({std::llround(at), parameter, timed.setting.value});
      sideChainSwitched = sideChainSwitched || parameter->name == "External Sidechain";
    }
    // RenderBlocks walks the list with a single index and needs it sorted by frame. The stable
    // sort keeps changes at one frame in command-line order, so the last one given for a parameter
    // wins.
    std::stable_sort(mChanges.begin(), mChanges.end(),
                     [](const PlannedChange& a, const PlannedChange& b) { return a.frame < b.frame; });
    // Silent if any automation in range touches the switch, whatever value it sets.
    if (mSideChain && !mStages->ExternalSideChainOn() && !sideChainSwitched)
      Warn("the side-chain " + Quote(o.sideChain) +
           " is not heard: External Sidechain is off (--set \"External Sidechain=1\" switches it on)");
  }

  void OpenOutputs()
  {
    CatchInterrupts();
    mOutput.Open(o.output, mFormat, mChannels, mRate, mInput.Frames());
    if (!o.meters.empty())
    {
      mMeters.Open(o.meters, "the --meters file");
      std::fputs("block,start_frame,frames,meter_int,meter_int_ext,latency\n", mMeters.Stream());
    }
    // Opened now, so that a destination that cannot be written fails before the render, not after it.
    if (!o.saveState.empty()) mStateFile.Open(o.saveState, "the --save-state file");
  }

  // Feeds the input block by block and keeps the output minus its latency. With 1000 input frames,
  // blocks of 512 and a latency of 64, the first block drops 64 frames and keeps 448. The end then
  // moves to 1064, so the second block keeps 512 and a third of 40 frames, fed with silence,
  // brings the written total to 1000.
  void RenderBlocks()
  {
    // Two planes even for a mono file; the second then holds silence.
    PlanarInput input(mInput, 2, o.block);
    std::optional<PlanarInput> key;
    if (mSideChain) key.emplace(*mSideChain, 1, o.block);
    PlanarOutput output(mOutput, mChannels, o.block);
    ProgressBar progress(!o.quiet && isatty(STDERR_FILENO), mInput.Frames(), mRate);

    int64_t position = 0; // frames fed to the instance
    int64_t written = 0;  // frames written to OUTPUT
    int64_t skip = 0;     // output frames still to drop for the latency compensation
    size_t nextChange = 0;
    int64_t block = 0;
    const std::string stopped = "interrupted; " + Quote(o.output) + " was not written";
    for (;;)
    {
      StopIfInterrupted(stopped);
      // Comes before Frames() is asked, since reading may reveal that the file ends early. A full
      // block is made ready even if fewer frames are used; Advance moves on by those used, and the
      // rest is supplied again next time.
      input.Fill(o.block);
      if (key) key->Fill(o.block);
      // The frames to feed: the input (as far as it can be read), plus the compensated latency.
      const int64_t total = mInput.Frames();
      if (WarnOfPrematureEnd(mInput, mToldInputEnd, "")) progress.SetTotal(total);
      if (mSideChain) WarnOfPrematureEnd(*mSideChain, mToldSideChainEnd, " (silence after it)");
      // mCompensated is still 0 in the first pass and is set by NoteLatency after the first block,
      // so the end is worked out anew each time.
      const int64_t end = total + mCompensated;
      if (position >= end) break;

      // Changes due at this frame land before it; the block ends at the next one.
      bool changed = false;
      for (; nextChange < mChanges.size() && mChanges[nextChange].frame <= position; ++nextChange, changed = true)
        ApplyValue(*mInstance, *mChanges[nextChange].parameter, mChanges[nextChange].value);
      // The stage flags are cached, and NoteMeters would judge this block by the old settings
      // without a refresh.
      if (changed) mStages->Refresh();
      int n = static_cast<int>(std::min<int64_t>(o.block, end - position));
      // With blocks of 512 and a change at frame 700, the block starting at 512 is cut to 188
      // frames and the next one starts at 700. The loop above has used up the changes due by now,
      // so n stays at least 1.
      if (nextChange < mChanges.size() && mChanges[nextChange].frame < position + n)
        n = static_cast<int>(mChanges[nextChange].frame - position);

      mInstance->Render(input.Frames(), key ? key->Frames()[0] : nullptr, output.Reserve(n), n);
      // Must run before skip is set below, because it fills in mCompensated on the first block.
      const int32_t reported = NoteLatency(block, position + n);
      NoteMeters(block, position, n, reported);

      // Output: drop the compensated latency, never more than the input's length.
      if (block == 0) skip = mCompensated;
      // A latency longer than the block is dropped over several blocks: 700 frames with blocks of
      // 512 go as 512 and then 188.
      const int dropped = static_cast<int>(std::min<int64_t>(skip, n));
      skip -= dropped;
      // The total can shrink when the file ends early, so the limit is taken from the current
      // value, and the outer clamp keeps the count from going negative.
      const int keep = static_cast<int>(std::max<int64_t>(0, std::min<int64_t>(n - dropped, total - written)));
      output.Keep(dropped, keep);
      written += keep;
      input.Advance(n);
      if (key) key->Advance(n);
      position += n;
      ++block;
      progress.Update(position);
    }
    // Writes the last, partly filled batch. The time is taken after it, so the summary's speed
    // includes that write.
    output.Flush();
    mSeconds = progress.Elapsed();
    progress.Update(mInput.Frames(), true);
    progress.Clear();
  }

  /** The latency reported after the first block is compensated; a later change is only told. */
  int32_t NoteLatency(int64_t block, int64_t frame)
  {
    // frame is the end of the block just rendered. mLatency follows the latest report, so each
    // change is told once, while mCompensated keeps the first block's value.
    const int32_t reported = mInstance->ReportedLatency();
    if (block == 0)
    {
      mLatency = reported;
      if (o.compensateLatency) mCompensated = reported;
    }
    else if (reported != mLatency)
    {
      char text[200];
      std::snprintf(text, sizeof text, "the latency changed from %d to %d samples at frame %" PRId64 "%s", mLatency,
                    reported, frame, o.compensateLatency ? "; only the first block's latency is compensated" : "");
      Warn(text);
      mLatency = reported;
    }
    return reported;
  }

  // The lowest values count only blocks in which the stage was active, but the CSV gets a row for
  // each block, active or not. The 17 significant digits let a double be read back exactly.
  void NoteMeters(int64_t block, int64_t position, int n, int32_t latency)
  {
    if (!mMetersAvailable) return;
    const MeterValues meters = ReadMeters(*mInstance).value_or(MeterValues{});
    mEverUnbypassed = mEverUnbypassed || !mStages->Bypassed();
    mIntMeter.Note(mStages->IntActive(), meters.intStage);
    mIntExtMeter.Note(mStages->IntExtActive(), meters.intExtStage);
    if (mMeters.IsOpen())
      std::fprintf(mMeters.Stream(), "%" PRId64 ",%" PRId64 ",%d,%.17g,%.17g,%d\n", block, position, n, meters.intStage,
                   meters.intExtStage, latency);
  }

  /** Tells once (told) that a file holds less than its header gives; true when it tells. */
  static bool WarnOfPrematureEnd(const AudioFileReader& file, bool& told, const char* after)
  {
    // RenderBlocks uses the true result to correct the progress bar's total, once per file, as
    // told stays set.
    if (told || file.PrematureEnd().empty()) return false;
    told = true;
    Warn("premature end of file: " + Quote(file.Path()) + " ends at " +
         Seconds("%.2f s", static_cast<double>(file.Frames()) / file.SampleRate()) + ", before its header's length (" +
         file.PrematureEnd() + "); rendering what could be read" + after);
    return true;
  }

  void WriteResults()
  {
    // The last check for an interrupt before the files are committed. The state chunk is also
    // fetched first, so a plug-in that gives none fails the render while OUTPUT is still
    // uncommitted.
    StopIfInterrupted("interrupted; " + Quote(o.output) + " was not written");
    if (mStateFile.IsOpen())
    {
      std::vector<uint8_t> chunk;
      if (mInstance->GetChunk(chunk) != AAX_SUCCESS) Fail("the plug-in gave no state chunk");
      std::fwrite(chunk.data(), 1, chunk.size(), mStateFile.Stream());
    }
    mOutput.Commit();
    if (mMeters.IsOpen()) mMeters.Commit();
    if (mStateFile.IsOpen()) mStateFile.Commit();
  }

  void PrintSummary() const
  {
    if (o.quiet) return;
    const double duration = static_cast<double>(mInput.Frames()) / mRate;
    const std::string meters = mMetersAvailable ? "lowest meters: Int " + mIntMeter.Text(mEverUnbypassed) + ", Int/Ext " +
                                                    mIntExtMeter.Text(mEverUnbypassed)
                                                : std::string("meters unavailable");
    const int64_t over = mOutput.SamplesOverFullScale();
    char overText[96];
    // Both formats take the same single 64-bit count; which one is used depends on whether the
    // output format clips.
    std::snprintf(overText, sizeof overText, mOutput.Clips() ? "%" PRId64 " samples clipped"
                                                             : "%" PRId64 " samples over full scale (floating output, not clipped)",
                  over);
    // For 60 s of audio rendered in 2 s the speed reads 30.0x. The latency shown is the
    // compensated one if there is any, else the last one reported.
    std::printf("rendered %.2f s (%s, %d Hz, %s) in %.2f s, %.1fx realtime; %s; latency %d%s; %s\n", duration,
                mChannels == 1 ? "mono" : "stereo", mRate, DescribeFormat(mOutput.Format()).c_str(), mSeconds,
                mSeconds > 0.0 ? duration / mSeconds : 0.0, meters.c_str(), mCompensated ? mCompensated : mLatency,
                mCompensated ? " compensated" : "", overText);
  }

  const RenderOptions& o;
  AudioFileReader mInput;
  std::optional<AudioFileReader> mSideChain;
  int mChannels = 0;
  int mRate = 0;
  int mFormat = 0;
  std::vector<uint8_t> mState;
  std::shared_ptr<host::Bundle> mBundle;
  std::unique_ptr<host::HostedInstance> mInstance;
  std::vector<host::HostParameter> mParams;
  std::optional<StageWatch> mStages;
  std::vector<PlannedChange> mChanges;
  AudioFileWriter mOutput;
  TextOutput mMeters;
  TextOutput mStateFile;

  int32_t mLatency = 0;
  // Stays 0 with --no-latency-compensation, so that nothing is dropped and no silent tail is fed.
  int32_t mCompensated = 0;
  bool mMetersAvailable = false;
  bool mEverUnbypassed = false;
  StageMeter mIntMeter, mIntExtMeter;
  bool mToldInputEnd = false, mToldSideChainEnd = false;
  double mSeconds = 0.0;
};
} // namespace

// Help has to return before a RenderJob is made, since the parser then leaves INPUT and OUTPUT
// unset. Both returns give kExitDone; the steps report failures through Fail or UsageError.
int RunRenderCommand(int argc, char** argv)
{
  const cli::RenderOptions options = cli::ParseRenderOptions(argc, argv);
  if (options.help)
  {
    std::fputs(cli::RenderUsage().c_str(), stdout);
    return cli::kExitDone;
  }
  RenderJob(options).Run();
  return cli::kExitDone;
}
