// Behaviour of the audio callback and the reset: the block frame, both
// compressor stages, the output stage, the needles, latency and reset.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "SoftClip.h"
#include "AudioTestSupport.h"
#include "ReferenceAudioPath.h"

using namespace audiotest;

namespace
{
constexpr double kRate = 48000.0;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

void Process(VARNEL& plug, Buffers& b, int n) { plug.ProcessBlock(b.inPtr, b.outPtr, n); }

/** Processes a buffer one frame per block, calling before(frame) ahead of each: the state seen
    there is the state between two samples (blocks of any size give the same results). */
void FrameByFrame(VARNEL& plug, Buffers& b, int n, const std::function<void(int)>& before)
{
  for (int i = 0; i < n; ++i)
  {
    before(i);
    double* in[4] = {b.inPtr[0] + i, b.inPtr[1] + i, b.inPtr[2] + i, b.inPtr[3] + i};
    double* out[2] = {b.outPtr[0] + i, b.outPtr[1] + i};
    plug.ProcessBlock(in, out, 1);
  }
}

void Fill(Buffers& b, int channel, const std::vector<double>& v)
{
  for (size_t i = 0; i < v.size() && i < b.in[channel].size(); ++i) b.in[channel][i] = v[i];
}

/** Both stages with every character, compressing hard. */
void AllCharacters(VARNEL& plug)
{
  for (int slot : {kVCAInternal, kFETInternal, kOptoInternal, kVCAIntExt, kFETIntExt, kOptoIntExt}) SetSlot(plug, slot, 1);
  SetSlot(plug, kThresholdInt, -15.0);
  SetSlot(plug, kThresholdIntExt, -12.0);
  SetSlot(plug, kRatioInt, 8.0);
  SetSlot(plug, kRatioIntExt, 3.0);
}
} // namespace

// The clipper: its ceiling, the non-finite inputs and the small-signal gain.
TEST(SoftClip, CeilingNonFiniteAndSmallSignals)
{
  const double ceiling = 7.079457843841379;
  const double fullScale = 7.943282347242815; // 10^(18/20): where the ceiling is reached
  struct Case
  {
    double stageOutput;
    double expected;
  } cases[] = {
      {fullScale * 1.0000001, ceiling}, {-fullScale * 1.0000001, -ceiling}, {1e300, ceiling}, {-1e300, -ceiling},
      {kInf, ceiling},  {-kInf, -ceiling}, {kNaN, ceiling},  {-kNaN, ceiling}, {0.0, 0.0},
  };
  for (const Case& c : cases)
  {
    const double got = varnel::softClip(c.stageOutput * varnel::kClipInputScale);
    EXPECT_TRUE(SameBits(got, c.expected)) << c.stageOutput << " gave " << got;
    EXPECT_TRUE(SameBits(got, reference::SoftClip(c.stageOutput * 0.12589254117941673)));
  }
  // Small signals: 0.12589254117941673 x 0.785 / 0.706825181105366 x 7.079457843841379, about -0.09 dB.
  const double smallGain = varnel::softClip(1e-6 * varnel::kClipInputScale) / 1e-6;
  EXPECT_NEAR(smallGain, 0.12589254117941673 * 0.785 / 0.706825181105366 * 7.079457843841379, 1e-9);
  EXPECT_NEAR(20.0 * std::log10(smallGain), -0.09, 0.01);
  // Never beyond the ceiling, and odd.
  for (double v = -20.0; v <= 20.0; v += 0.01)
  {
    const double q = varnel::softClip(v * varnel::kClipInputScale);
    EXPECT_LE(std::fabs(q), ceiling);
    EXPECT_EQ(q, -varnel::softClip(-v * varnel::kClipInputScale));
  }
}

// No character in either stage: the output is the input through the clipper and the DC
// blocker, with the offset taken off and added back; both needles fall from 1.0 towards 0.
TEST(AudioCallback, NoCharacterIsTheOutputStageAlone)
{
  Rig rig;
  VARNEL& plug = rig.plug();
  std::mt19937_64 rng(7);
  const int n = 300;
  Buffers b(n);
  Fill(b, 0, Noise(rng, n, 2.0));
  Fill(b, 1, Noise(rng, n, 9.0)); // beyond the clipper's ceiling too
  Process(plug, b, n);

  Biquad dc[2];
  VUClass needle{1.0};
  double d = 1e-15, lastNeedle = 0.0;
  for (int i = 0; i < n; ++i)
  {
    const double offset = d;
    d = -d;
    for (int c = 0; c < 2; ++c)
    {
      if (i == 0) dc[c].setBiquad(2, 5000.0 / kRate, 0.0005, 0.0);
      const double x = b.in[c][i] - offset;
      const double expected = static_cast<double>(dc[c].process(static_cast<float>(reference::SoftClip(x * 0.12589254117941673)))) + offset;
      ASSERT_TRUE(SameBits(b.out[c][i], expected)) << "frame " << i << " channel " << c;
    }
    lastNeedle = needle.Process(0.0, kRate);
  }
  EXPECT_EQ(plug.meterValueInt.load(), lastNeedle);
  EXPECT_EQ(plug.meterValueIntExt.load(), lastNeedle);
  EXPECT_LT(lastNeedle, 1.0);
  EXPECT_EQ(plug.denormOffset, n % 2 ? -1e-15 : 1e-15);
  // The frozen detectors: no envelope moved.
  EXPECT_EQ(plug.compressorInt.envelope, 0.0);
  EXPECT_EQ(plug.compressorIntExt.envelope, 0.0);
}

// Small signals pass at about -0.09 dB; with Oversampling on, also 64 samples late.
TEST(AudioCallback, OversamplingDelaysBySixtyFourSamples)
{
  Rig plain, over;
  SetSlot(over.plug(), kOversampling, 1);
  const int n = 4096;
  Buffers a(n), b(n);
  for (Buffers* buf : {&a, &b})
  {
    Fill(*buf, 0, Sine(n, 1000.0, kRate, 0.3));
    Fill(*buf, 1, Sine(n, 3000.0, kRate, 0.3));
  }
  Process(plain.plug(), a, n);
  Process(over.plug(), b, n);
  EXPECT_EQ(over.plug().GetLatency(), 64);
  EXPECT_EQ(over.instance.ReportedLatency(), 64);
  EXPECT_EQ(plain.plug().GetLatency(), 0);
  double worst = 0.0;
  for (int c = 0; c < 2; ++c)
    for (int i = 1000; i + 64 < n; ++i)
    {
      EXPECT_NEAR(a.out[c][i], 0.99 * a.in[c][i], 0.01 * 0.3);
      worst = std::max(worst, std::fabs(b.out[c][i + 64] - a.out[c][i]));
    }
  EXPECT_LT(worst, 1e-3);
}

// Power off at the start of a block: connected outputs are the inputs, exactly; the meters
// read 0.0 at once, the latency drops to 0; no state moves (not even the offset).
TEST(AudioCallback, PowerOffAtBlockStartCopiesConnectedChannels)
{
  for (const host::Layout layout : {host::Layout::kStereo, host::Layout::kMono})
  {
    Rig rig(layout);
    VARNEL& plug = rig.plug();
    AllCharacters(plug);
    SetSlot(plug, kOversampling, 1);
    std::mt19937_64 rng(3);
    const int n = 256;
    Buffers b(n);
    Fill(b, 0, Noise(rng, n, 1.0));
    Fill(b, 1, Noise(rng, n, 1.0));
    Process(plug, b, n);
    ASSERT_EQ(plug.GetLatency(), 64);
    ASSERT_NE(plug.meterValueInt.load(), 0.0);
    const double offset = plug.denormOffset, level = plug.vuMeterInt.level, envelope = plug.compressorInt.envelope;
    const double hpState = plug.detectorHighpassInt[0].state1, dcState = plug.dcBlocker[1].state2;

    SetSlot(plug, kPower, 0);
    Fill(b, 0, Noise(rng, n, 1.0));
    Fill(b, 1, Noise(rng, n, 1.0));
    for (double& v : b.out[1]) v = 123.0;
    Process(plug, b, n);
    for (int i = 0; i < n; ++i)
    {
      ASSERT_TRUE(SameBits(b.out[0][i], b.in[0][i]));
      if (layout == host::Layout::kStereo) { ASSERT_TRUE(SameBits(b.out[1][i], b.in[1][i])); }
      else { ASSERT_EQ(b.out[1][i], 123.0) << "a mono instance has one connected output"; }
    }
    EXPECT_EQ(plug.meterValueInt.load(), 0.0);
    EXPECT_EQ(plug.meterValueIntExt.load(), 0.0);
    EXPECT_EQ(plug.GetLatency(), 0);
    EXPECT_EQ(rig.instance.ReportedLatency(), 0);
    EXPECT_EQ(plug.denormOffset, offset);
    EXPECT_EQ(plug.vuMeterInt.level, level);
    EXPECT_EQ(plug.compressorInt.envelope, envelope);
    EXPECT_EQ(plug.detectorHighpassInt[0].state1, hpState);
    EXPECT_EQ(plug.dcBlocker[1].state2, dcState);
  }
}

// Power switched off within a block: from that sample the outputs are the inputs, the needles
// fall, the block publishes the needle values (not 0.0) and reports latency 0; the next block
// takes the Power-off path.
TEST(AudioCallback, PowerSwitchedOffWithinABlock)
{
  Rig rig;
  VARNEL& plug = rig.plug();
  AllCharacters(plug);
  SetSlot(plug, kOversampling, 1);
  const int n = 512, off = 200;
  Buffers b(n);
  Fill(b, 0, Sine(n, 440.0, kRate, 0.8));
  Fill(b, 1, Sine(n, 660.0, kRate, 0.8));
  Process(plug, b, n);
  ASSERT_EQ(plug.GetLatency(), 64);

  Rig other;
  AllCharacters(other.plug());
  SetSlot(other.plug(), kOversampling, 1);
  Buffers ob = b;
  Process(other.plug(), ob, n);
  Process(other.plug(), ob, n);
  {
    ProcessWithHook(plug, b.inPtr, b.outPtr, n, [&](int frame) {
      if (frame == off) SetSlot(plug, kPower, 0);
    });
  }
  for (int i = 0; i < off; ++i) ASSERT_FALSE(SameBits(b.out[0][i], b.in[0][i])) << i;
  for (int i = off; i < n; ++i)
  {
    ASSERT_TRUE(SameBits(b.out[0][i], b.in[0][i])) << i;
    ASSERT_TRUE(SameBits(b.out[1][i], b.in[1][i])) << i;
  }
  EXPECT_LT(plug.vuMeterInt.level, other.plug().vuMeterInt.level); // fed 0 from the switch on
  EXPECT_EQ(plug.meterValueInt.load(), plug.vuMeterInt.level);
  EXPECT_EQ(plug.meterValueIntExt.load(), plug.vuMeterIntExt.level);
  EXPECT_NE(plug.meterValueInt.load(), 0.0);
  EXPECT_EQ(plug.GetLatency(), 0);
  Process(plug, b, n);
  EXPECT_EQ(plug.meterValueInt.load(), 0.0);
}

// Power switched on within a block that started off: the whole block is copied.
TEST(AudioCallback, PowerSwitchedOnWithinABlockWaitsForTheNextBlock)
{
  Rig rig;
  VARNEL& plug = rig.plug();
  SetSlot(plug, kPower, 0);
  const int n = 64;
  Buffers b(n);
  Fill(b, 0, Sine(n, 440.0, kRate, 0.5));
  int hookCalls = 0;
  ProcessWithHook(plug, b.inPtr, b.outPtr, n, [&](int) { ++hookCalls; });
  SetSlot(plug, kPower, 1);
  for (int i = 0; i < n; ++i) ASSERT_TRUE(SameBits(b.out[0][i], b.in[0][i]));
  EXPECT_EQ(hookCalls, 0) << "no sample step in a block that starts with Power off";
}

// Silence with characters on: the detectors see only the offset, the gain change is 0 and each
// needle is fed 1.0 (and 0 for a stage with no character).
TEST(AudioCallback, SilenceGivesNoGainChange)
{
  Rig rig;
  VARNEL& plug = rig.plug();
  SetSlot(plug, kVCAInternal, 1);
  SetSlot(plug, kOptoInternal, 1);
  SetSlot(plug, kThresholdInt, -20.0);
  const int n = 24000;
  Buffers b(n);
  bool allZero = true;
  FrameByFrame(plug, b, n, [&](int) { allZero = allZero && plug.compressorInt.gainReductionDb == 0.0; });
  EXPECT_TRUE(allZero);
  EXPECT_LT(plug.compressorInt.envelope, 1e-16);
  EXPECT_NEAR(plug.meterValueInt.load(), 1.0, 1e-4);
  EXPECT_LT(plug.meterValueIntExt.load(), 0.01);
}

// Ratio 1: slope 0, so no gain change at any level; the needle stays at 1.
TEST(AudioCallback, RatioOneNeverCompresses)
{
  Rig rig;
  VARNEL& plug = rig.plug();
  SetSlot(plug, kFETInternal, 1);
  SetSlot(plug, kRatioInt, 1.0);
  SetSlot(plug, kThresholdInt, -20.0);
  SetSlot(plug, kMixInt, 50.0);
  SetSlot(plug, kMakeUpInt, 6.0);
  const int n = 4800;
  Buffers b(n);
  Fill(b, 0, Sine(n, 200.0, kRate, 2.0));
  Fill(b, 1, Sine(n, 300.0, kRate, 2.0));
  int nonZero = 0;
  FrameByFrame(plug, b, n, [&](int) { nonZero += plug.compressorInt.gainReductionDb != 0.0; });
  EXPECT_EQ(nonZero, 0);
  EXPECT_GT(plug.compressorInt.envelope, 0.1);
  EXPECT_NEAR(plug.meterValueInt.load(), 1.0, 1e-3);
}

// Threshold at the top (0 dB): no soft knee; the gain change is non-zero only while the
// detector level exceeds 0 dB.
TEST(AudioCallback, ThresholdAtTheTopHasAHardKnee)
{
  for (const double amplitude : {0.001, 6.0})
  {
    Rig rig;
    VARNEL& plug = rig.plug();
    // FET: its curve for negative samples reaches 1.38, times +2 dB: a loud tone goes over 0 dB.
    SetSlot(plug, kFETInternal, 1);
    SetSlot(plug, kAttackInt, 0.1); // the envelope follows the peaks
    SetSlot(plug, kReleaseInt, 2.0);
    SetSlot(plug, kThresholdInt, 10.0);
    SetSlot(plug, kRatioInt, 10.0);
    const int n = 9600;
    Buffers b(n);
    Fill(b, 0, Sine(n, 1500.0, kRate, amplitude));
    Fill(b, 1, Sine(n, 1500.0, kRate, amplitude));
    double lowest = 0.0;
    bool consistent = true;
    FrameByFrame(plug, b, n, [&](int frame) {
      if (frame < 2) return;
      const compressor& c = plug.compressorInt;
      lowest = std::min(lowest, c.gainReductionDb);
      // Compression exactly while the envelope is above 0 dB.
      const bool above = std::log(c.envelope) * 8.685889638065037 > 0.0;
      consistent = consistent && (c.gainReductionDb < 0.0) == above;
    });
    const compressor& c = plug.compressorInt;
    EXPECT_EQ(c.thresholdDb, 0.0);
    EXPECT_EQ(c.kneeWidthDb, 0.0);
    EXPECT_TRUE(std::signbit(c.kneeWidthDb)) << "-0.0 x knee factor";
    EXPECT_TRUE(consistent);
    if (amplitude < 1.0) { EXPECT_EQ(lowest, 0.0); }
    else { EXPECT_LT(lowest, -0.1); }
  }
}

// Threshold at the bottom (-50 dB), VCA, ratio 10: knee factor 10/19, width 500/19 dB,
// knee from -1200/19 to -700/19 dB, each within 2 units in the last place.
TEST(AudioCallback, ThresholdAtTheBottomKneeMap)
{
  Rig rig;
  VARNEL& plug = rig.plug();
  SetSlot(plug, kVCAInternal, 1);
  SetSlot(plug, kThresholdInt, -20.0);
  SetSlot(plug, kRatioInt, 10.0);
  Buffers b(4);
  Process(plug, b, 4);
  const compressor& c = plug.compressorInt;
  auto ulps = [](double a, double e) { return std::fabs(a - e) / (std::nextafter(std::fabs(e), kInf) - std::fabs(e)); };
  EXPECT_EQ(c.thresholdDb, -50.0);
  EXPECT_LE(ulps(plug.kneeMapInt.result(), 10.0 / 19.0), 2.0);
  EXPECT_LE(ulps(c.kneeFactor, 10.0 / 19.0), 2.0);
  EXPECT_LE(ulps(c.kneeWidthDb, 500.0 / 19.0), 2.0);
  EXPECT_LE(ulps(c.kneeStartDb, -1200.0 / 19.0), 2.0);
  EXPECT_LE(ulps(c.kneeEndDb, -700.0 / 19.0), 2.0);
  EXPECT_EQ(c.slope, 1.0 - 1.0 / 10.0);
  EXPECT_EQ(c.attackCoef, std::pow(0.01, 1.0 / ((100.0 * kRate) * 0.001)));
  EXPECT_EQ(c.releaseCoef, std::pow(0.01, 1.0 / ((200.0 * kRate) * 0.001)));
}

// The knee map follows the mode: one row per mode, checked at ratio 1 and 20.
TEST(AudioCallback, KneeMapRangeOfEveryMode)
{
  struct Row
  {
    int vca, fet, opto;
    double outMin, outMax;
  } rows[] = {{1, 0, 0, 1.0, 0.0}, {0, 1, 0, 0.8, 0.0}, {1, 1, 0, 0.8, 0.0}, {0, 0, 1, 0.9, 0.3},
              {1, 0, 1, 1.0, 0.3}, {0, 1, 1, 0.8, 0.3}, {1, 1, 1, 1.0, 0.1}};
  for (const Row& row : rows)
    for (const double ratio : {1.0, 20.0})
    {
      Rig rig;
      VARNEL& plug = rig.plug();
      SetSlot(plug, kVCAIntExt, row.vca);
      SetSlot(plug, kFETIntExt, row.fet);
      SetSlot(plug, kOptoIntExt, row.opto);
      SetSlot(plug, kRatioIntExt, ratio);
      Buffers b(2);
      Process(plug, b, 2);
      if (ratio == 1.0) { EXPECT_EQ(plug.kneeMapIntExt.result(), row.outMin) << row.vca << row.fet << row.opto; }
      else { EXPECT_NEAR(plug.kneeMapIntExt.result(), row.outMax, 1e-15) << row.vca << row.fet << row.opto; }
      EXPECT_EQ(plug.compressorIntExt.kneeFactor, plug.kneeMapIntExt.result());
      EXPECT_EQ(plug.kneeMapInt.result(), 0.0) << "the Int stage in mode 0 leaves its map alone";
    }
}

// A new mode: its first sample still runs with the knee factor of the previous mode (0 before
// any), the knee map and the refresh of that same sample take the new one.
TEST(AudioCallback, NewModeFirstSampleUsesThePreviousKneeFactor)
{
  Rig rig;
  VARNEL& plug = rig.plug();
  SetSlot(plug, kRatioInt, 10.0);
  const double vcaKnee = 1.0 + (10.0 - 1.0) / (20.0 - 1.0) * (0.0 - 1.0);
  const double optoKnee = 0.9 + (10.0 - 1.0) / (20.0 - 1.0) * (0.3 - 0.9);
  std::vector<double> kneeSeen;
  Buffers b(11);
  FrameByFrame(plug, b, 11, [&](int frame) {
    kneeSeen.push_back(plug.compressorInt.kneeFactor);
    if (frame == 2) SetSlot(plug, kVCAInternal, 1);
    if (frame == 5)
    {
      SetSlot(plug, kVCAInternal, 0);
      SetSlot(plug, kOptoInternal, 1);
    }
    if (frame == 8) SetSlot(plug, kOptoInternal, 0);
  });
  const std::vector<double> expected = {0.0, 0.0, 0.0, vcaKnee, vcaKnee, vcaKnee, optoKnee, optoKnee, optoKnee, optoKnee, optoKnee};
  EXPECT_EQ(kneeSeen, expected) << "mode 0 keeps the knee factor of the last non-zero mode";
}

// The first sample after a reset runs the detector with the reset settings; the refresh of
// that sample brings the stage's own settings.
TEST(AudioCallback, FirstSampleAfterResetUsesResetSettings)
{
  Rig rig(host::Layout::kStereo, 44100.0);
  VARNEL& plug = rig.plug();
  AllCharacters(plug);
  Buffers b(64);
  Fill(b, 0, Sine(64, 500.0, 44100.0, 1.0));
  Process(plug, b, 64);
  plug.OnReset();
  std::vector<compressor> seen;
  FrameByFrame(plug, b, 2, [&](int) { seen.push_back(plug.compressorInt); });
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].attackCoef, std::pow(0.01, 1.0 / ((44100.0 * 5.0) * 0.001)));
  EXPECT_EQ(seen[0].attackCoef, 0.9793314582608171);
  EXPECT_EQ(seen[0].releaseCoef, 0.9979136668688285);
  EXPECT_EQ(seen[0].ratio, 4.0);
  EXPECT_EQ(seen[0].thresholdDb, 0.0);
  EXPECT_EQ(seen[0].kneeFactor, 0.0);
  EXPECT_EQ(seen[0].envelope, 0.0);
  EXPECT_EQ(seen[1].ratio, 8.0);
  EXPECT_EQ(seen[1].thresholdDb, plug.thresholdMapInt.result());
  EXPECT_LT(seen[1].thresholdDb, -40.0);
  EXPECT_EQ(seen[1].attackCoef, std::pow(0.01, 1.0 / ((100.0 * 44100.0) * 0.001)));
  EXPECT_GT(seen[1].envelope, 0.0);
}

// The reset clears the compressors and the oversampling filters (their guard keeps its sign),
// and nothing else.
TEST(AudioCallback, ResetTouchesOnlyCompressorsAndOversamplingFilters)
{
  Rig rig;
  VARNEL& plug = rig.plug();
  AllCharacters(plug);
  SetSlot(plug, kOversampling, 1);
  const int n = 333;
  Buffers b(n);
  Fill(b, 0, Sine(n, 700.0, kRate, 3.0));
  Fill(b, 1, Sine(n, 900.0, kRate, 3.0));
  Process(plug, b, n);
  plug.oversampler[1].downsampler.process(0.0); // an odd number of calls: the guard is negative now
  const double guard = plug.oversampler[1].downsampler.denormGuard;
  ASSERT_EQ(guard, -1e-15);
  const double hp = plug.detectorHighpassIntExt[1].state1, dc = plug.dcBlocker[0].state1, level = plug.vuMeterIntExt.level;
  const double offset = plug.denormOffset, knee = plug.kneeMapInt.result(), meter = plug.meterValueInt.load();

  plug.OnReset();
  for (const compressor* c : {&plug.compressorInt, &plug.compressorIntExt})
  {
    EXPECT_EQ(c->sampleRate, kRate);
    EXPECT_EQ(c->attackCoef, std::pow(0.01, 1.0 / ((kRate * 5.0) * 0.001)));
    EXPECT_EQ(c->releaseCoef, std::pow(0.01, 1.0 / ((kRate * 50.0) * 0.001)));
    EXPECT_EQ(c->envelope, 0.0);
    EXPECT_EQ(c->gainReductionDb, 0.0);
    EXPECT_EQ(c->ratio, 4.0);
    EXPECT_EQ(c->thresholdDb, 0.0);
    EXPECT_EQ(c->kneeFactor, 0.0);
    EXPECT_TRUE(SameBits(c->kneeWidthDb, -0.0));
    EXPECT_EQ(c->kneeStartDb, 0.0);
    EXPECT_EQ(c->kneeEndDb, 0.0);
    EXPECT_EQ(c->slope, 0.75);
  }
  // A cleared filter: what a fresh one with the same guard gives.
  OSAA fresh0{};
  fresh0.denormGuard = guard;
  OSAA copy = plug.oversampler[1].downsampler;
  for (int k = 0; k < 200; ++k) ASSERT_TRUE(SameBits(copy.process(k == 3 ? 1.0 : 0.0), fresh0.process(k == 3 ? 1.0 : 0.0)));
  EXPECT_EQ(plug.oversampler[1].downsampler.denormGuard, guard);
  EXPECT_EQ(plug.detectorHighpassIntExt[1].state1, hp);
  EXPECT_EQ(plug.dcBlocker[0].state1, dc);
  EXPECT_EQ(plug.vuMeterIntExt.level, level);
  EXPECT_EQ(plug.denormOffset, offset);
  EXPECT_EQ(plug.kneeMapInt.result(), knee);
  EXPECT_EQ(plug.meterValueInt.load(), meter);
}

// The side-chain key: the Int/Ext stage listens to inputs[2] (and the silent inputs[3]) only,
// sample by sample; its audio is still the Int stage's output.
TEST(AudioCallback, SideChainKeysTheIntExtStage)
{
  const int n = 9600, half = n / 2;
  struct Case
  {
    const char* what;
    double mainAmplitude;
    double keyFirstHalf;
    double keySecondHalf;
  } cases[] = {
      {"loud main, silent key", 2.0, 0.0, 0.0},
      {"quiet main, key in the second half", 0.001, 0.0, 2.0},
  };
  for (const Case& c : cases)
  {
    Rig rig;
    VARNEL& plug = rig.plug();
    SetSlot(plug, kExternalSidechain, 1);
    SetSlot(plug, kVCAIntExt, 1);
    SetSlot(plug, kThresholdIntExt, -20.0);
    SetSlot(plug, kRatioIntExt, 10.0);
    Buffers b(n);
    Fill(b, 0, Sine(n, 1500.0, kRate, c.mainAmplitude));
    Fill(b, 1, Sine(n, 1500.0, kRate, c.mainAmplitude));
    const std::vector<double> key = Sine(n, 1500.0, kRate, 1.0);
    for (int i = 0; i < n; ++i) b.in[2][i] = key[i] * (i < half ? c.keyFirstHalf : c.keySecondHalf);
    b.in[3].assign(b.in[3].size(), 0.0);
    double firstHalf = 0.0, secondHalf = 0.0;
    FrameByFrame(plug, b, n, [&](int frame) {
      double& lowest = frame <= half ? firstHalf : secondHalf;
      lowest = std::min(lowest, plug.compressorIntExt.gainReductionDb);
    });
    EXPECT_EQ(firstHalf, 0.0) << c.what;
    if (c.keySecondHalf > 0.0) { EXPECT_LT(secondHalf, -10.0) << c.what; }
    else { EXPECT_EQ(secondHalf, 0.0) << c.what; }
    EXPECT_EQ(plug.compressorInt.envelope, 0.0) << "the Int stage is not affected";
  }
}

// With the side-chain off, the Int/Ext stage is keyed by the Int stage's output.
TEST(AudioCallback, InternalKeyIsTheIntStageOutput)
{
  Rig rig;
  VARNEL& plug = rig.plug();
  SetSlot(plug, kVCAIntExt, 1);
  SetSlot(plug, kThresholdIntExt, -20.0);
  const int n = 4800;
  Buffers b(n);
  Fill(b, 0, Sine(n, 1500.0, kRate, 1.0));
  Fill(b, 2, Sine(n, 1500.0, kRate, 5.0)); // ignored
  Process(plug, b, n);
  const double keyedByMain = plug.compressorIntExt.envelope;
  Rig other;
  SetSlot(other.plug(), kVCAIntExt, 1);
  SetSlot(other.plug(), kThresholdIntExt, -20.0);
  b.in[2].assign(b.in[2].size(), 0.0);
  Process(other.plug(), b, n);
  EXPECT_EQ(other.plug().compressorIntExt.envelope, keyedByMain);
  EXPECT_GT(keyedByMain, 0.1);
}

// Non-finite input samples: with Power on the outputs stay finite on both paths, and the
// detectors recover from the sample (their high-pass states restart), so compression goes on.
TEST(AudioCallback, NonFiniteInputsKeepOutputsFiniteAndDetectorsRecover)
{
  for (const double bad : {kNaN, kInf, -kInf, 1e300})
    for (const int oversampling : {0, 1})
    {
      Rig rig;
      VARNEL& plug = rig.plug();
      AllCharacters(plug);
      SetSlot(plug, kOversampling, oversampling);
      const int n = 9600;
      Buffers b(n);
      Fill(b, 0, Sine(n, 1500.0, kRate, 1.0));
      b.in[0][1000] = bad;
      b.in[1][1001] = bad;
      b.in[0][5000] = bad;
      Process(plug, b, n);
      for (int c = 0; c < 2; ++c)
        for (int i = 0; i < n; ++i) ASSERT_TRUE(std::isfinite(b.out[c][i])) << bad << " frame " << i;
      for (const Biquad* f : {&plug.detectorHighpassInt[0], &plug.detectorHighpassInt[1], &plug.detectorHighpassIntExt[0]})
        EXPECT_TRUE(std::isfinite(f->state1) && std::isfinite(f->state2));
      EXPECT_LT(plug.compressorInt.gainReductionDb, -3.0) << bad << ": the left detector still drives the stage";
      EXPECT_TRUE(std::isfinite(plug.meterValueInt.load()));
    }
}

// Blocks of 0 frames: with Power on the end-of-block step alone (meters back from 0.0, latency
// reported, no offset flip); with Power off the meters read 0.0.
TEST(AudioCallback, ZeroFrameBlocks)
{
  Rig rig;
  VARNEL& plug = rig.plug();
  AllCharacters(plug);
  Buffers b(100);
  Fill(b, 0, Sine(100, 1000.0, kRate, 1.0));
  Process(plug, b, 100);
  const double needle = plug.vuMeterInt.level;
  SetSlot(plug, kPower, 0);
  Process(plug, b, 0);
  EXPECT_EQ(plug.meterValueInt.load(), 0.0);
  SetSlot(plug, kPower, 1);
  SetSlot(plug, kOversampling, 1);
  const double offset = plug.denormOffset;
  Process(plug, b, 0);
  EXPECT_EQ(plug.meterValueInt.load(), needle);
  EXPECT_EQ(plug.meterValueIntExt.load(), plug.vuMeterIntExt.level);
  EXPECT_EQ(plug.GetLatency(), 64);
  EXPECT_EQ(plug.denormOffset, offset);
  Process(plug, b, -5);
  EXPECT_EQ(plug.denormOffset, offset);
  SetSlot(plug, kPower, 0);
  Process(plug, b, 0);
  EXPECT_EQ(plug.GetLatency(), 0);
  EXPECT_EQ(plug.meterValueIntExt.load(), 0.0);
}

// A fresh instance publishes 0.0 for a block without samples: no needle has been stepped.
TEST(AudioCallback, ZeroFrameBlockBeforeAnySample)
{
  Rig rig;
  Buffers b(1);
  Process(rig.plug(), b, 0);
  EXPECT_EQ(rig.plug().meterValueInt.load(), 0.0);
  EXPECT_EQ(rig.plug().meterValueIntExt.load(), 0.0);
}

// Oversampling switched on and off during play: the path changes at the next sample, the
// latency at that block's end; the histories were not cleared.
TEST(AudioCallback, OversamplingSwitchedDuringPlay)
{
  Rig rig;
  VARNEL& plug = rig.plug();
  const int n = 512;
  Buffers b(n);
  Fill(b, 0, Sine(n, 1000.0, kRate, 0.5));
  Fill(b, 1, Sine(n, 1000.0, kRate, 0.5));
  Process(plug, b, n);
  {
    ProcessWithHook(plug, b.inPtr, b.outPtr, n, [&](int frame) {
      if (frame == 100) SetSlot(plug, kOversampling, 1);
    });
  }
  EXPECT_EQ(plug.GetLatency(), 64);
  EXPECT_EQ(rig.instance.ReportedLatency(), 64);
  // The first 64 samples come out of empty histories: only the DC blocker's decay is left.
  for (int i = 100; i < 164; ++i) EXPECT_LT(std::fabs(b.out[0][i]), 0.05) << i;
  EXPECT_GT(std::fabs(b.out[0][170]) + std::fabs(b.out[0][180]), 0.05);
  {
    ProcessWithHook(plug, b.inPtr, b.outPtr, n, [&](int frame) {
      if (frame == 10) SetSlot(plug, kOversampling, 0);
    });
  }
  EXPECT_EQ(plug.GetLatency(), 0);
  EXPECT_EQ(rig.instance.ReportedLatency(), 0);
}

// Blocks longer than 512 through the framework: the reset runs first (envelopes restart from 0),
// once per new longest block, also with the master bypass on. A twin takes the same blocks
// directly, with the reset where the framework must make it, and must hold the same states.
TEST(AudioCallback, LongerBlockResetsFirst)
{
  Rig rig, twin;
  VARNEL& plug = rig.plug();
  AllCharacters(plug);
  AllCharacters(twin.plug());
  std::vector<float> left(2000), right(2000), outL(2000), outR(2000);
  for (size_t i = 0; i < left.size(); ++i) left[i] = right[i] = static_cast<float>(std::sin(i * 0.2));
  const float* in[2] = {left.data(), right.data()};
  float* out[2] = {outL.data(), outR.data()};
  Buffers b(2000);
  for (size_t i = 0; i < left.size(); ++i)
  {
    b.in[0][i] = left[i];
    b.in[1][i] = right[i];
  }
  const struct
  {
    int frames;
    bool resetFirst;
  } blocks[] = {{512, false}, {600, true}, {600, false}, {512, false}};
  for (const auto& block : blocks)
  {
    const double envelopeBefore = plug.compressorInt.envelope;
    rig.instance.Render(in, nullptr, out, block.frames);
    if (block.resetFirst) twin.plug().OnReset();
    Process(twin.plug(), b, block.frames);
    ASSERT_EQ(CompareAudioState(plug, twin.plug()), "") << block.frames;
    if (block.resetFirst)
    {
      EXPECT_GT(envelopeBefore, 0.1) << "the reset had an envelope to clear";
    }
  }
  EXPECT_EQ(plug.GetBlockCapacity(), 600);

  rig.instance.SetMasterBypass(true);
  rig.instance.Render(in, nullptr, out, 1000);
  // A processed block would have moved the envelope from 0 again.
  EXPECT_EQ(plug.compressorInt.envelope, 0.0) << "reset even though bypassed, and no ProcessBlock";
  EXPECT_EQ(plug.GetBlockCapacity(), 1000);
}

// Block invariance: with no parameter change, any block size gives the same output bits,
// directly and through the framework.
TEST(AudioCallback, BlockSizeDoesNotChangeTheOutput)
{
  const int total = 3000;
  std::mt19937_64 rng(11);
  const std::vector<double> left = Noise(rng, total, 1.5), right = Noise(rng, total, 1.5), key = Noise(rng, total, 1.0);
  for (const int oversampling : {0, 1})
  {
    std::vector<std::vector<double>> results;
    for (const int block : {1, 7, 64, 512, 3000})
    {
      Rig rig(host::Layout::kStereo, kRate, true);
      VARNEL& plug = rig.plug();
      AllCharacters(plug);
      SetSlot(plug, kOversampling, oversampling);
      SetSlot(plug, kExternalSidechain, 1);
      SetSlot(plug, kHPFIntExt, 300.0);
      std::vector<double> out;
      Buffers b(block);
      for (int start = 0; start < total; start += block)
      {
        const int n = std::min(block, total - start);
        for (int i = 0; i < n; ++i)
        {
          b.in[0][i] = left[start + i];
          b.in[1][i] = right[start + i];
          b.in[2][i] = key[start + i];
        }
        Process(plug, b, n);
        for (int i = 0; i < n; ++i)
        {
          out.push_back(b.out[0][i]);
          out.push_back(b.out[1][i]);
        }
      }
      out.push_back(plug.meterValueInt.load());
      out.push_back(plug.meterValueIntExt.load());
      results.push_back(out);
    }
    for (size_t r = 1; r < results.size(); ++r)
    {
      ASSERT_EQ(results[r].size(), results[0].size());
      for (size_t i = 0; i < results[0].size(); ++i) ASSERT_TRUE(SameBits(results[r][i], results[0][i])) << "run " << r << " value " << i;
    }
  }
}

// A mono instance: its output is the left output of a stereo instance fed a silent right input.
TEST(AudioCallback, MonoInstanceIsTheLeftOfASilentStereoPair)
{
  Rig mono(host::Layout::kMono), stereo(host::Layout::kStereo);
  for (Rig* rig : {&mono, &stereo})
  {
    AllCharacters(rig->plug());
    rig->Set("Oversampling", 1);
  }
  const int n = 2048;
  std::vector<float> in(n), silent(n, 0.0f), outMono(n), outL(n), outR(n);
  for (int i = 0; i < n; ++i) in[i] = static_cast<float>(0.9 * std::sin(i * 0.05) + 0.2 * std::sin(i * 0.31));
  const float* monoIn[1] = {in.data()};
  float* monoOut[1] = {outMono.data()};
  const float* stereoIn[2] = {in.data(), silent.data()};
  float* stereoOut[2] = {outL.data(), outR.data()};
  for (int start = 0; start < n; start += 256)
  {
    const float* mi[1] = {monoIn[0] + start};
    float* mo[1] = {monoOut[0] + start};
    const float* si[2] = {stereoIn[0] + start, stereoIn[1] + start};
    float* so[2] = {stereoOut[0] + start, stereoOut[1] + start};
    mono.instance.Render(mi, nullptr, mo, 256);
    stereo.instance.Render(si, nullptr, so, 256);
  }
  for (int i = 0; i < n; ++i) ASSERT_EQ(outMono[i], outL[i]) << i;
  EXPECT_EQ(mono.plug().meterValueInt.load(), stereo.plug().meterValueInt.load());
  EXPECT_LT(mono.plug().compressorInt.gainReductionDb, 0.0);
}

// The master bypass through the framework: the input delayed by the reported latency, and no
// audio callback (the needles stand still).
TEST(AudioCallback, MasterBypassIsADelayedCopyAndFreezesTheNeedles)
{
  Rig rig;
  VARNEL& plug = rig.plug();
  AllCharacters(plug);
  rig.Set("Oversampling", 1);
  const int n = 256;
  std::vector<float> l(n * 4), r(n * 4), ol(n), orr(n);
  for (int i = 0; i < n * 4; ++i)
  {
    l[i] = static_cast<float>(std::sin(i * 0.1));
    r[i] = static_cast<float>(std::cos(i * 0.07));
  }
  auto block = [&](int k) {
    const float* in[2] = {l.data() + k * n, r.data() + k * n};
    float* out[2] = {ol.data(), orr.data()};
    rig.instance.Render(in, nullptr, out, n);
  };
  block(0);
  block(1);
  ASSERT_EQ(rig.instance.ReportedLatency(), 64);
  const double meter = plug.meterValueInt.load(), level = plug.vuMeterInt.level, offset = plug.denormOffset;
  rig.instance.SetMasterBypass(true);
  block(2);
  for (int i = 0; i < n; ++i)
  {
    ASSERT_EQ(ol[i], l[2 * n + i - 64]) << i;
    ASSERT_EQ(orr[i], r[2 * n + i - 64]) << i;
  }
  EXPECT_EQ(plug.meterValueInt.load(), meter);
  EXPECT_EQ(plug.vuMeterInt.level, level);
  EXPECT_EQ(plug.denormOffset, offset);
  EXPECT_EQ(rig.instance.ReportedLatency(), 64);
  rig.instance.SetMasterBypass(false);
  block(3);
  EXPECT_NE(plug.vuMeterInt.level, level) << "processing again";
}
