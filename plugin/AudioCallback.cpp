#include <cmath>

#include "AudioPath.h"
#include "VARNEL.h"

using namespace varnel;

namespace
{
constexpr auto relaxed = std::memory_order_relaxed;

/** The refresh of a compressor's settings from its stage's copies, after the detector step. */
inline void refreshSettings(compressor& c, double attackMs, double releaseMs, double ratio, double thresholdDb,
                            double kneeFactor)
{
  c.attackCoef = std::pow(0.01, 1.0 / ((attackMs * c.sampleRate) * 0.001));
  c.releaseCoef = std::pow(0.01, 1.0 / ((releaseMs * c.sampleRate) * 0.001));
  // != is true for a NaN on either side, which counts as a change.
  const bool changed = ratio != c.ratio || thresholdDb != c.thresholdDb || kneeFactor != c.kneeFactor;
  c.ratio = ratio;
  c.thresholdDb = thresholdDb;
  c.kneeFactor = kneeFactor;
  if (changed)
  {
    c.kneeWidthDb = (-c.thresholdDb) * c.kneeFactor;
    c.kneeStartDb = c.thresholdDb - c.kneeWidthDb * 0.5;
    c.kneeEndDb = c.kneeWidthDb * 0.5 + c.thresholdDb;
  }
  c.slope = 1.0 - 1.0 / c.ratio;
}
} // namespace

void VARNEL::ProcessBlock(double** inputs, double** outputs, int nFrames)
{
  // Block set-up: all ten sections re-tuned for the current rate, with Power on or off.
  const double fs = GetSampleRate();
  dcBlocker[0].setBiquad(2, 5000.0 / fs, 0.0005, 0.0);
  dcBlocker[1].setBiquad(2, 5000.0 / fs, 0.0005, 0.0);
  detectorBandpassInt[0].setBiquad(2, 1500.0 / fs, 0.05, 0.0);
  detectorBandpassInt[1].setBiquad(2, 1500.0 / fs, 0.05, 0.0);
  detectorBandpassIntExt[0].setBiquad(2, 1500.0 / fs, 0.05, 0.0);
  detectorBandpassIntExt[1].setBiquad(2, 1500.0 / fs, 0.05, 0.0);
  const double hpfInt = hpfFreqInt.load(relaxed);
  detectorHighpassInt[0].setBiquad(1, hpfInt / fs, 0.707, 0.0);
  detectorHighpassInt[1].setBiquad(1, hpfInt / fs, 0.707, 0.0);
  const double hpfIntExt = hpfFreqIntExt.load(relaxed);
  detectorHighpassIntExt[0].setBiquad(1, hpfIntExt / fs, 0.707, 0.0);
  detectorHighpassIntExt[1].setBiquad(1, hpfIntExt / fs, 0.707, 0.0);

  if (powerOn.load(relaxed) == 0)
  {
    // Power off: each connected output is its input, unchanged.
    const int nOut = std::min(NChannelsConnected(iplug::kOutput), 2);
    for (int i = 0; i < nFrames; ++i)
      for (int c = 0; c < nOut; ++c) outputs[c][i] = inputs[c][i];
    if (GetLatency() != 0) SetLatency(0);
    meterValueInt.store(0.0, relaxed);
    meterValueIntExt.store(0.0, relaxed);
    return;
  }

  for (int i = 0; i < nFrames; ++i)
  {
    if (audioPath.sampleHook) audioPath.sampleHook(audioPath.sampleHookContext, i);
    const double d = denormOffset;
    denormOffset = -d;
    const double x[2] = {inputs[0][i] - d, inputs[1][i] - d};

    // Int stage: keyed by its own input.
    double stageOutputInt[2];
    double meterInputInt = 0.0;
    {
      const double inputGain = inputGainInt.load(relaxed);
      const double g[2] = {x[0] * inputGain, x[1] * inputGain};
      int32_t mode = vcaCodeInt.load(relaxed) + fetCodeInt.load(relaxed) + optoCodeInt.load(relaxed);
      if (!isValidMode(mode)) mode = 0;
      const double h[2] = {detectorHighpassStep(detectorHighpassInt[0], g[0]),
                           detectorHighpassStep(detectorHighpassInt[1], g[1])};
      const double ratio = ratioInt.load(relaxed);
      double gainReduction = 0.0;
      if (mode != 0)
      {
        double y[2];
        for (int c = 0; c < 2; ++c)
        {
          const double v = characterChain(mode, h[c]);
          y[c] = detectorGain(mode, static_cast<double>(detectorBandpassInt[c].process(static_cast<float>(v))));
        }
        gainReduction = compressorInt.processStereo(y[0], y[1]);
        const KneeRange knee = kneeRangeOf(mode);
        kneeMapInt.fill(ratio, 1.0, 20.0, knee.outMin, knee.outMax);
      }
      refreshSettings(compressorInt, attackMsInt.load(relaxed), releaseMsInt.load(relaxed), ratio,
                      thresholdMapInt.result(), kneeMapInt.result());
      if (mode == 0)
      {
        stageOutputInt[0] = x[0];
        stageOutputInt[1] = x[1];
      }
      else
      {
        const double mix = mixInt.load(relaxed);
        const double makeUp = makeUpGainInt.load(relaxed);
        const double P = std::exp(gainReduction * kDbToExponent);
        for (int c = 0; c < 2; ++c)
          stageOutputInt[c] = (1.0 - mix) * (g[c] / inputGain) + mix * (makeUp * ((P * g[c]) / inputGain));
        meterInputInt = std::exp((gainReduction + gainReduction) * kDbToExponent);
      }
    }

    // Int/Ext stage: compresses the Int stage's output, keyed by it or by the side-chain.
    double stageOutputIntExt[2];
    double meterInputIntExt = 0.0;
    {
      const double* s = stageOutputInt;
      const bool external = externalSidechainOn.load(relaxed) != 0;
      const double k[2] = {external ? inputs[2][i] : s[0], external ? inputs[3][i] : s[1]};
      const double inputGain = inputGainIntExt.load(relaxed);
      const double g[2] = {k[0] * inputGain, k[1] * inputGain};
      int32_t mode = vcaCodeIntExt.load(relaxed) + fetCodeIntExt.load(relaxed) + optoCodeIntExt.load(relaxed);
      if (!isValidMode(mode)) mode = 0;
      const double h[2] = {detectorHighpassStep(detectorHighpassIntExt[0], g[0]),
                           detectorHighpassStep(detectorHighpassIntExt[1], g[1])};
      const double ratio = ratioIntExt.load(relaxed);
      double gainReduction = 0.0;
      if (mode != 0)
      {
        double y[2];
        for (int c = 0; c < 2; ++c)
        {
          const double v = characterChain(mode, h[c]);
          y[c] = detectorGain(mode, static_cast<double>(detectorBandpassIntExt[c].process(static_cast<float>(v))));
        }
        gainReduction = compressorIntExt.processStereo(y[0], y[1]);
        const KneeRange knee = kneeRangeOf(mode);
        kneeMapIntExt.fill(ratio, 1.0, 20.0, knee.outMin, knee.outMax);
      }
      refreshSettings(compressorIntExt, attackMsIntExt.load(relaxed), releaseMsIntExt.load(relaxed), ratio,
                      thresholdMapIntExt.result(), kneeMapIntExt.result());
      if (mode == 0)
      {
        stageOutputIntExt[0] = s[0];
        stageOutputIntExt[1] = s[1];
      }
      else
      {
        const double mix = mixIntExt.load(relaxed);
        const double makeUp = makeUpGainIntExt.load(relaxed);
        const double P = std::exp(gainReduction * kDbToExponent);
        for (int c = 0; c < 2; ++c)
          stageOutputIntExt[c] = (1.0 - mix) * s[c] + mix * (makeUp * ((P * (s[c] * inputGain)) / inputGain));
        meterInputIntExt = std::exp((gainReduction + gainReduction) * kDbToExponent);
      }
    }

    // Output stage: the clipper, at twice the rate with Oversampling on.
    double clipped[2];
    const double factor = oversamplingFactor.load(relaxed);
    if (factor != 0.0)
    {
      for (int c = 0; c < 2; ++c)
      {
        OversamplerChannel& os = oversampler[c];
        const double u = os.upsampler.process(stageOutputIntExt[c]);
        clipped[c] = os.downsampler.process(softClip((u + u) * kClipInputScale));
        for (double k = 1.0; k < factor; k += 1.0)
        {
          const double z = os.upsampler.process(0.0);
          os.downsampler.process(softClip((z + z) * kClipInputScale));
        }
      }
    }
    else
    {
      clipped[0] = softClip(stageOutputIntExt[0] * kClipInputScale);
      clipped[1] = softClip(stageOutputIntExt[1] * kClipInputScale);
    }

    // Output write: the DC blocker, and the offset added back (it was flipped above).
    if (powerOn.load(relaxed) != 0)
    {
      outputs[0][i] = static_cast<double>(dcBlocker[0].process(static_cast<float>(clipped[0]))) - denormOffset;
      outputs[1][i] = static_cast<double>(dcBlocker[1].process(static_cast<float>(clipped[1]))) - denormOffset;
    }
    else
    {
      // Power switched off within the block: the input as delivered, and the needles fall.
      outputs[0][i] = inputs[0][i];
      outputs[1][i] = inputs[1][i];
      meterInputInt = 0.0;
      meterInputIntExt = 0.0;
    }

    audioPath.latestNeedleInt = vuMeterInt.Process(meterInputInt, GetSampleRate());
    audioPath.latestNeedleIntExt = vuMeterIntExt.Process(meterInputIntExt, GetSampleRate());
  }

  // End of block: publish the needles, report a changed latency.
  meterValueInt.store(audioPath.latestNeedleInt, relaxed);
  meterValueIntExt.store(audioPath.latestNeedleIntExt, relaxed);
  const int wanted = powerOn.load(relaxed) * oversamplingLatency.load(relaxed);
  if (wanted != GetLatency()) SetLatency(wanted);
}

void VARNEL::OnReset()
{
  for (OversamplerChannel& os : oversampler)
    for (OSAA* f : {&os.upsampler, &os.downsampler})
    {
      const double guard = f->denormGuard;
      *f = OSAA{};
      f->denormGuard = guard;
    }

  const double fs = GetSampleRate();
  const double a = std::pow(0.01, 1.0 / ((fs * 5.0) * 0.001));
  const double r = std::pow(0.01, 1.0 / ((fs * 50.0) * 0.001));
  for (compressor* c : {&compressorInt, &compressorIntExt})
  {
    c->sampleRate = fs;
    c->attackCoef = a;
    c->releaseCoef = r;
    c->envelope = 0.0;
    c->gainReductionDb = 0.0;
    c->kneeFactor = 0.0;
    c->ratio = 4.0;
    c->thresholdDb = 0.0;
    c->kneeWidthDb = -0.0;
    c->kneeStartDb = 0.0;
    c->kneeEndDb = 0.0;
    c->slope = 0.75;
  }
}
