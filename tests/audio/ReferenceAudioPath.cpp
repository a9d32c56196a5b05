/*
 * Renders a block frame by frame on the plug-in's own filters, compressors, maps and meters.
 * ProcessBlock sends each frame through the Int stage, the Int/Ext stage, the soft clipper and the
 * DC blocker; both stages share RunDetector, which turns a key signal into a gain change that
 * ProcessBlock then applies and mixes. State carries over between samples and blocks, so two
 * instances stay comparable only while they get the same calls in the same order. The order of
 * arithmetic and the casts to float decide the last bits, so an algebraically equal rewrite can
 * break an exact match.
 */
#include "ReferenceAudioPath.h"

#include <cmath>

#include "ShapingCurves.h"

namespace reference
{
namespace
{
constexpr auto relaxed = std::memory_order_relaxed;

enum Shaper
{
  kNone,
  kVCA,
  kFET,
  kOpto
};

// One row per mode: the shaping steps from the high-pass output on (applied left to right),
// the detector gain (0 = none) and the knee map's output range.
struct ModeRow
{
  int mode;
  Shaper steps[3];
  double gain;
  // The output at ratio 1, while kneeOutMax is the output at ratio 20. The second is the smaller
  // in every row, so the knee factor falls as the ratio rises.
  double kneeOutMin;
  double kneeOutMax;
};

// A mode is the sum of the three character codes: 16 is 10 + 5 + 1, with all three on. Each step
// feeds the next, Opto before FET before VCA, so the order within a row is part of the result.
constexpr ModeRow kModes[] = {
    {1, {kVCA, kNone, kNone}, 0.0, 1.0, 0.0},
    {5, {kFET, kNone, kNone}, 1.2589254117941673, 0.8, 0.0},
    {6, {kFET, kVCA, kNone}, 1.7782794100389228, 0.8, 0.0},
    {10, {kOpto, kNone, kNone}, 0.0, 0.9, 0.3},
    {11, {kOpto, kVCA, kNone}, 1.333521432163324, 1.0, 0.3},
    {15, {kOpto, kFET, kNone}, 1.8836490894898006, 0.8, 0.3},
    {16, {kOpto, kFET, kVCA}, 2.2387211385683394, 1.0, 0.1},
};

const ModeRow* FindMode(int mode)
{
  for (const ModeRow& row : kModes)
    if (row.mode == mode) return &row;
  // Null covers 0 and any other sum without a row; RunDetector then reports mode 0 and the stage
  // passes its audio through.
  return nullptr;
}

double Shape(Shaper shaper, double u)
{
  switch (shaper)
  {
    case kVCA: return applyShaper(Character::VCA, u);
    case kFET: return applyShaper(Character::FET, u);
    // The factor belongs to the Opto step itself, so in combined modes the next shaper gets the
    // scaled value.
    case kOpto: return 3.9810717055349722 * applyShaper(Character::Opto, u);
    default: return u;
  }
}

// Holds references and pointers to the plug-in's members, so running a stage changes the plug-in's
// state directly. Each filter pointer leads to two filters, one per channel.
struct Stage
{
  std::atomic<double>& inputGain;
  std::atomic<int32_t>& vcaCode;
  std::atomic<int32_t>& fetCode;
  std::atomic<int32_t>& optoCode;
  Biquad* highpass;
  Biquad* bandpass;
  compressor& comp;
  RangeMap& kneeMap;
  std::atomic<double>& ratio;
  std::atomic<double>& attackMs;
  std::atomic<double>& releaseMs;
  RangeMap& thresholdMap;
  std::atomic<double>& makeUpGain;
  std::atomic<double>& mix;
};

// Steps 1 to 7 of a stage; returns the mode (0 when it made no detector step) and leaves
// the gain change, detector inputs and the values read for step 8.
struct StageResult
{
  int mode = 0;
  double gainChange = 0.0;
  double g[2] = {0.0, 0.0};
  // Kept so that the later division uses the same value as the multiplication before it, even if
  // the parameter changes in between.
  double inputGain = 1.0;
};

StageResult RunDetector(Stage& s, const double key[2])
{
  StageResult r;
  r.inputGain = s.inputGain.load(relaxed);
  r.g[0] = key[0] * r.inputGain;
  r.g[1] = key[1] * r.inputGain;
  const int mode = s.vcaCode.load(relaxed) + s.fetCode.load(relaxed) + s.optoCode.load(relaxed);
  double h[2];
  for (int c = 0; c < 2; ++c)
  {
    // The high-pass runs in every mode, so its state follows the signal even with no character on;
    // the band-pass runs only when a row is found.
    h[c] = static_cast<double>(s.highpass[c].process(static_cast<float>(r.g[c])));
    // A non-finite state restarts from zero (it would otherwise stay for good).
    if (!std::isfinite(s.highpass[c].state1) || !std::isfinite(s.highpass[c].state2))
    {
      s.highpass[c].state1 = 0.0;
      s.highpass[c].state2 = 0.0;
    }
  }
  const double ratio = s.ratio.load(relaxed);
  const ModeRow* row = FindMode(mode);
  if (row)
  {
    r.mode = mode;
    double y[2];
    for (int c = 0; c < 2; ++c)
    {
      double v = h[c];
      for (Shaper step : row->steps) v = Shape(step, v);
      y[c] = static_cast<double>(s.bandpass[c].process(static_cast<float>(v)));
      if (row->gain != 0.0) y[c] = y[c] * row->gain;
    }
    // The compressor still holds the settings stored by the previous call, because the refresh
    // comes below. A new ratio, threshold or attack time therefore acts one sample later, and
    // moving the refresh up would shift it.
    r.gainChange = s.comp.processStereo(y[0], y[1]);
    s.kneeMap.inValue = ratio;
    s.kneeMap.inMin = 1.0;
    s.kneeMap.inMax = 20.0;
    s.kneeMap.outMin = row->kneeOutMin;
    s.kneeMap.outMax = row->kneeOutMax;
    // Mode 5 at ratio 10.5 gives 0.8 + 9.5 / 19 * (0.0 - 0.8) = 0.4. Without a row the map keeps
    // its last output, which the refresh goes on reading.
    s.kneeMap.outValue = row->kneeOutMin + (ratio - 1.0) / (20.0 - 1.0) * (row->kneeOutMax - row->kneeOutMin);
  }

  // Settings refresh, in every mode.
  compressor& c = s.comp;
  // 5 ms at 48000 Hz is 240 samples, so the coefficient is the 240th root of 0.01: applied 240
  // times, it leaves 1 %.
  c.attackCoef = std::pow(0.01, 1.0 / ((s.attackMs.load(relaxed) * c.sampleRate) * 0.001));
  c.releaseCoef = std::pow(0.01, 1.0 / ((s.releaseMs.load(relaxed) * c.sampleRate) * 0.001));
  const double threshold = s.thresholdMap.outValue.load(relaxed);
  const double knee = s.kneeMap.outValue.load(relaxed);
  // Negated equalities make a NaN count as a change.
  const bool changed = !(ratio == c.ratio) || !(threshold == c.thresholdDb) || !(knee == c.kneeFactor);
  c.ratio = ratio;
  c.thresholdDb = threshold;
  c.kneeFactor = knee;
  if (changed)
  {
    // A threshold of -12 with a factor of 0.4 gives a width of 4.8 centred on the threshold, from
    // -14.4 to -9.6.
    c.kneeWidthDb = (-c.thresholdDb) * c.kneeFactor;
    c.kneeStartDb = c.thresholdDb - c.kneeWidthDb * 0.5;
    c.kneeEndDb = c.kneeWidthDb * 0.5 + c.thresholdDb;
  }
  c.slope = 1 - 1 / c.ratio;
  return r;
}
} // namespace

double SoftClip(double v)
{
  // NaN needs its own test because it fails every comparison and would pass both limits; it
  // becomes 1.0, full positive level. An input of 0.5 gives sin(0.3925) / 0.7068, about 0.541, and
  // so an output of about 3.83.
  if (std::isnan(v)) v = 1.0;
  else if (v > 1.0) v = 1.0;
  if (v < -1.0) v = -1.0;
  double q = std::sin(v * 0.785) / 0.706825181105366;
  if (q < -1.0) q = -1.0;
  if (q > 1.0) q = 1.0;
  return q * 7.079457843841379;
}

void ProcessBlock(VARNEL& p, double** inputs, double** outputs, int nFrames, const std::function<void(int)>& hook)
{
  const double fs = p.GetSampleRate();
  p.dcBlocker[0].setBiquad(2, 5000 / fs, 0.0005, 0);
  p.dcBlocker[1].setBiquad(2, 5000 / fs, 0.0005, 0);
  p.detectorBandpassInt[0].setBiquad(2, 1500 / fs, 0.05, 0);
  p.detectorBandpassInt[1].setBiquad(2, 1500 / fs, 0.05, 0);
  p.detectorBandpassIntExt[0].setBiquad(2, 1500 / fs, 0.05, 0);
  p.detectorBandpassIntExt[1].setBiquad(2, 1500 / fs, 0.05, 0);
  // Read once per block, so a frequency changed by the hook waits for the next block.
  const double hpfInt = p.hpfFreqInt.load(relaxed);
  const double hpfIntExt = p.hpfFreqIntExt.load(relaxed);
  p.detectorHighpassInt[0].setBiquad(1, hpfInt / fs, 0.707, 0);
  p.detectorHighpassInt[1].setBiquad(1, hpfInt / fs, 0.707, 0);
  p.detectorHighpassIntExt[0].setBiquad(1, hpfIntExt / fs, 0.707, 0);
  p.detectorHighpassIntExt[1].setBiquad(1, hpfIntExt / fs, 0.707, 0);

  // This path returns without calling the hook or stepping the filters, compressors and needles,
  // which keep their state for the next powered block.
  if (p.powerOn.load(relaxed) == 0)
  {
    const int nOut = p.NChannelsConnected(iplug::kOutput);
    for (int i = 0; i < nFrames; ++i)
      for (int c = 0; c < nOut && c < 2; ++c) outputs[c][i] = inputs[c][i];
    if (p.GetLatency() != 0) p.SetLatency(0);
    p.meterValueInt.store(0.0);
    p.meterValueIntExt.store(0.0);
    return;
  }

  Stage intStage{p.inputGainInt, p.vcaCodeInt, p.fetCodeInt, p.optoCodeInt, p.detectorHighpassInt,
                 p.detectorBandpassInt, p.compressorInt, p.kneeMapInt, p.ratioInt, p.attackMsInt,
                 p.releaseMsInt, p.thresholdMapInt, p.makeUpGainInt, p.mixInt};
  Stage intExtStage{p.inputGainIntExt, p.vcaCodeIntExt, p.fetCodeIntExt, p.optoCodeIntExt, p.detectorHighpassIntExt,
                    p.detectorBandpassIntExt, p.compressorIntExt, p.kneeMapIntExt, p.ratioIntExt, p.attackMsIntExt,
                    p.releaseMsIntExt, p.thresholdMapIntExt, p.makeUpGainIntExt, p.mixIntExt};

  for (int i = 0; i < nFrames; ++i)
  {
    if (hook) hook(i);

    // 1. Offset.
    const double d = p.denormOffset;
    // The output stage subtracts this flipped value, so a sample that enters with -d leaves with
    // +d.
    p.denormOffset = -d;
    double x[2];
    x[0] = inputs[0][i] - d;
    x[1] = inputs[1][i] - d;

    // 2. Int stage.
    double stageOutputInt[2];
    double meterInputInt;
    const StageResult ri = RunDetector(intStage, x);
    if (ri.mode == 0)
    {
      stageOutputInt[0] = x[0];
      stageOutputInt[1] = x[1];
      meterInputInt = 0;
    }
    else
    {
      const double mix = p.mixInt.load(relaxed);
      const double makeUp = p.makeUpGainInt.load(relaxed);
      // A gain change of -6 gives exp(-0.691), about 0.501; the meter input below doubles the
      // change and gets about 0.251.
      const double P = std::exp(ri.gainChange * 0.1151292546497);
      for (int c = 0; c < 2; ++c)
        stageOutputInt[c] = (1 - mix) * (ri.g[c] / ri.inputGain) + mix * (makeUp * ((P * ri.g[c]) / ri.inputGain));
      meterInputInt = std::exp((ri.gainChange + ri.gainChange) * 0.1151292546497);
    }

    // 3. Int/Ext stage.
    double key[2];
    if (p.externalSidechainOn.load(relaxed) == 1)
    {
      key[0] = inputs[2][i];
      key[1] = inputs[3][i];
    }
    else
    {
      key[0] = stageOutputInt[0];
      key[1] = stageOutputInt[1];
    }
    double stageOutputIntExt[2];
    double meterInputIntExt;
    const StageResult re = RunDetector(intExtStage, key);
    if (re.mode == 0)
    {
      stageOutputIntExt[0] = stageOutputInt[0];
      stageOutputIntExt[1] = stageOutputInt[1];
      meterInputIntExt = 0;
    }
    else
    {
      const double mix = p.mixIntExt.load(relaxed);
      const double makeUp = p.makeUpGainIntExt.load(relaxed);
      const double P = std::exp(re.gainChange * 0.1151292546497);
      for (int c = 0; c < 2; ++c)
      {
        const double s = stageOutputInt[c];
        // The input gain is applied to s afresh because re.g holds the key, which may be the
        // external signal and not the audio being processed.
        stageOutputIntExt[c] = (1 - mix) * s + mix * (makeUp * ((P * (s * re.inputGain)) / re.inputGain));
      }
      meterInputIntExt = std::exp((re.gainChange + re.gainChange) * 0.1151292546497);
    }

    // 4. Output stage.
    double toDcBlocker[2];
    const double factor = p.oversamplingFactor.load(relaxed);
    for (int c = 0; c < 2; ++c)
    {
      if (factor == 2.0)
      {
        OSAA& up = p.oversampler[c].upsampler;
        OSAA& down = p.oversampler[c].downsampler;
        const double u = up.process(stageOutputIntExt[c]);
        const double s = SoftClip((u + u) * 0.12589254117941673);
        const double y = down.process(s);
        // With a factor of 2 this runs once, for the zero inserted after the sample. Its output is
        // dropped, but both filters must take the step or their states fall out of line.
        for (int k = 1; k < factor; ++k)
        {
          const double z = up.process(0.0);
          const double t = SoftClip((z + z) * 0.12589254117941673);
          down.process(t);
        }
        toDcBlocker[c] = y;
      }
      else
      {
        toDcBlocker[c] = SoftClip(stageOutputIntExt[c] * 0.12589254117941673);
      }
    }

    // Read again for each sample because the hook may switch power off in mid-block. The stages
    // have already run by then, so their state advances even though the input is passed on.
    if (p.powerOn.load(relaxed) == 1)
    {
      for (int c = 0; c < 2; ++c)
        outputs[c][i] = static_cast<double>(p.dcBlocker[c].process(static_cast<float>(toDcBlocker[c]))) - p.denormOffset;
    }
    else
    {
      outputs[0][i] = inputs[0][i];
      outputs[1][i] = inputs[1][i];
      meterInputInt = 0;
      meterInputIntExt = 0;
    }

    p.audioPath.latestNeedleInt = p.vuMeterInt.Process(meterInputInt, p.GetSampleRate());
    p.audioPath.latestNeedleIntExt = p.vuMeterIntExt.Process(meterInputIntExt, p.GetSampleRate());
  }

  // Only the last sample's needles are published; a block of zero frames publishes the previous
  // ones again.
  p.meterValueInt.store(p.audioPath.latestNeedleInt);
  p.meterValueIntExt.store(p.audioPath.latestNeedleIntExt);
  const int wanted = p.powerOn.load(relaxed) * p.oversamplingLatency.load(relaxed);
  if (wanted != p.GetLatency()) p.SetLatency(wanted);
}

// What a reset must leave, stated as such rather than field by field: each filter of the
// oversampled path cleared, every member zero but its own alternating guard, which keeps its
// value and its sign; both gain computers as a compressor is when constructed, but initialised
// for the framework's current sample rate with a 5 ms attack and a 50 ms release (the envelope
// follower's own time-constant rule, which also empties the envelope); nothing else touched.
void OnReset(VARNEL& p)
{
  for (VARNEL::OversamplerChannel& channel : p.oversampler)
    for (OSAA* filter : {&channel.upsampler, &channel.downsampler})
    {
      OSAA cleared{};
      cleared.denormGuard = filter->denormGuard;
      *filter = cleared;
    }
  for (compressor* stage : {&p.compressorInt, &p.compressorIntExt})
  {
    compressor fresh;
    // The sample rate given here is the one RunDetector uses for its coefficients. The 5 and 50 ms
    // last only until its first refresh.
    fresh.init(5.0, 50.0, p.GetSampleRate());
    *stage = fresh;
  }
}
} // namespace reference
