#include <cmath>

#include "AudioPath.h"
#include "VARNEL.h"

using namespace varnel;

namespace
{
constexpr auto relaxed = std::memory_order_relaxed;

/** The refresh of a compressor's settings from its stage's copies, after the detector step. */
inline void refreshSettings(compressor& c, CoefficientCache& attack, CoefficientCache& release, double attackMs,
                            double releaseMs, double ratio, double thresholdDb, double kneeFactor)
{
  c.attackCoef = attack(attackMs, c.sampleRate);
  c.releaseCoef = release(releaseMs, c.sampleRate);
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
/** The copies one stage reads at one sample, each read once. */
struct StageCopies
{
  int32_t mode;
  double inputGain;
  double ratio;
  double attackMs;
  double releaseMs;
  double thresholdDb;
  double mix;
  double makeUp;
};

inline StageCopies readStageCopies(const std::atomic<int32_t>& vca, const std::atomic<int32_t>& fet,
                                   const std::atomic<int32_t>& opto, const std::atomic<double>& inputGain,
                                   const std::atomic<double>& ratio, const std::atomic<double>& attackMs,
                                   const std::atomic<double>& releaseMs, const RangeMap& threshold,
                                   const std::atomic<double>& mix, const std::atomic<double>& makeUp)
{
  StageCopies c;
  c.mode = vca.load(relaxed) + fet.load(relaxed) + opto.load(relaxed);
  if (!isValidMode(c.mode)) c.mode = 0;
  c.inputGain = inputGain.load(relaxed);
  c.ratio = ratio.load(relaxed);
  c.attackMs = attackMs.load(relaxed);
  c.releaseMs = releaseMs.load(relaxed);
  c.thresholdDb = threshold.result();
  c.mix = mix.load(relaxed);
  c.makeUp = makeUp.load(relaxed);
  return c;
}

/** The members of one stage's detector. */
struct StageParts
{
  Biquad* highpass;
  Biquad* bandpass;
  compressor& comp;
  RangeMap& kneeMap;
  CoefficientCache& attack;
  CoefficientCache& release;
};

/** Steps 1 to 7 of a stage step: detector input g from the key, high-pass, the chain, band-pass,
    gain computer, knee map and the settings refresh. Returns the gain change (0 in mode 0). */
inline double detectorStep(StageParts& s, const StageCopies& c, double keyL, double keyR, double& gL, double& gR)
{
  gL = keyL * c.inputGain;
  gR = keyR * c.inputGain;
  const double hL = detectorHighpassStep(s.highpass[0], gL);
  const double hR = detectorHighpassStep(s.highpass[1], gR);
  double gainChange = 0.0;
  if (c.mode != 0)
  {
    const double yL = detectorGain(c.mode, static_cast<double>(s.bandpass[0].process(static_cast<float>(characterChain(c.mode, hL)))));
    const double yR = detectorGain(c.mode, static_cast<double>(s.bandpass[1].process(static_cast<float>(characterChain(c.mode, hR)))));
    gainChange = s.comp.processStereo(yL, yR);
    const KneeRange knee = kneeRangeOf(c.mode);
    s.kneeMap.fill(c.ratio, 1.0, 20.0, knee.outMin, knee.outMax);
  }
  refreshSettings(s.comp, s.attack, s.release, c.attackMs, c.releaseMs, c.ratio, c.thresholdDb, s.kneeMap.result());
  return gainChange;
}

// Blocks are worked in chunks, stage by stage: first the Int stage over the chunk (which also
// reads every copy of each sample, right after that sample's hook), then the Int/Ext stage,
// then the output stage. Each state belongs to one stage and sees its samples in order, and
// each sample uses the copies read for it, so the results are those of the sample-by-sample
// form; the independent log, exp and sin calls of neighbouring samples overlap.
constexpr int kChunk = 64;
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

  StageParts intParts{detectorHighpassInt, detectorBandpassInt, compressorInt, kneeMapInt, audioPath.attackInt,
                      audioPath.releaseInt};
  StageParts intExtParts{detectorHighpassIntExt, detectorBandpassIntExt, compressorIntExt, kneeMapIntExt,
                         audioPath.attackIntExt, audioPath.releaseIntExt};

  for (int start = 0; start < nFrames; start += kChunk)
  {
    const int n = std::min(kChunk, nFrames - start);
    const double* in0 = inputs[0] + start;
    const double* in1 = inputs[1] + start;
    const double* key0 = inputs[2] + start;
    const double* key1 = inputs[3] + start;

    // Values of each sample's step, handed from stage to stage.
    double offsetAfterFlip[kChunk];
    double intOut[2][kChunk], intExtOut[2][kChunk];
    double meterInputInt[kChunk], meterInputIntExt[kChunk];
    StageCopies intExtCopies[kChunk];
    bool external[kChunk];
    double factor[kChunk];
    int32_t power[kChunk];

    // Int stage, keyed by its own input; every copy of the sample is read here.
    for (int i = 0; i < n; ++i)
    {
      if (audioPath.sampleHook) audioPath.sampleHook(audioPath.sampleHookContext, start + i);
      const double d = denormOffset;
      denormOffset = -d;
      offsetAfterFlip[i] = denormOffset;
      const double xL = in0[i] - d, xR = in1[i] - d;

      const StageCopies c = readStageCopies(vcaCodeInt, fetCodeInt, optoCodeInt, inputGainInt, ratioInt, attackMsInt,
                                            releaseMsInt, thresholdMapInt, mixInt, makeUpGainInt);
      external[i] = externalSidechainOn.load(relaxed) != 0;
      intExtCopies[i] = readStageCopies(vcaCodeIntExt, fetCodeIntExt, optoCodeIntExt, inputGainIntExt, ratioIntExt,
                                        attackMsIntExt, releaseMsIntExt, thresholdMapIntExt, mixIntExt, makeUpGainIntExt);
      factor[i] = oversamplingFactor.load(relaxed);
      power[i] = powerOn.load(relaxed);

      double gL, gR;
      const double gainChange = detectorStep(intParts, c, xL, xR, gL, gR);
      if (c.mode == 0)
      {
        intOut[0][i] = xL;
        intOut[1][i] = xR;
        meterInputInt[i] = 0.0;
      }
      else
      {
        const double P = std::exp(gainChange * kDbToExponent);
        intOut[0][i] = (1.0 - c.mix) * (gL / c.inputGain) + c.mix * (c.makeUp * ((P * gL) / c.inputGain));
        intOut[1][i] = (1.0 - c.mix) * (gR / c.inputGain) + c.mix * (c.makeUp * ((P * gR) / c.inputGain));
        meterInputInt[i] = std::exp((gainChange + gainChange) * kDbToExponent);
      }
    }

    // Int/Ext stage: compresses the Int stage's output, keyed by it or by the side-chain.
    for (int i = 0; i < n; ++i)
    {
      const StageCopies& c = intExtCopies[i];
      const double sL = intOut[0][i], sR = intOut[1][i];
      double gL, gR;
      const double gainChange = external[i] ? detectorStep(intExtParts, c, key0[i], key1[i], gL, gR)
                                            : detectorStep(intExtParts, c, sL, sR, gL, gR);
      if (c.mode == 0)
      {
        intExtOut[0][i] = sL;
        intExtOut[1][i] = sR;
        meterInputIntExt[i] = 0.0;
      }
      else
      {
        const double P = std::exp(gainChange * kDbToExponent);
        intExtOut[0][i] = (1.0 - c.mix) * sL + c.mix * (c.makeUp * ((P * (sL * c.inputGain)) / c.inputGain));
        intExtOut[1][i] = (1.0 - c.mix) * sR + c.mix * (c.makeUp * ((P * (sR * c.inputGain)) / c.inputGain));
        meterInputIntExt[i] = std::exp((gainChange + gainChange) * kDbToExponent);
      }
    }

    // Output stage: the clipper (at twice the rate with Oversampling on), the DC blocker with
    // the offset added back, and the needles.
    for (int i = 0; i < n; ++i)
    {
      double clipped[2];
      if (factor[i] != 0.0)
      {
        for (int c = 0; c < 2; ++c)
        {
          OversamplerChannel& os = oversampler[c];
          const double u = os.upsampler.process(intExtOut[c][i]);
          clipped[c] = os.downsampler.process(softClip((u + u) * kClipInputScale));
          for (double k = 1.0; k < factor[i]; k += 1.0)
          {
            const double z = os.upsampler.process(0.0);
            os.downsampler.process(softClip((z + z) * kClipInputScale));
          }
        }
      }
      else
      {
        clipped[0] = softClip(intExtOut[0][i] * kClipInputScale);
        clipped[1] = softClip(intExtOut[1][i] * kClipInputScale);
      }

      double needleInputInt = meterInputInt[i], needleInputIntExt = meterInputIntExt[i];
      if (power[i] != 0)
      {
        outputs[0][start + i] = static_cast<double>(dcBlocker[0].process(static_cast<float>(clipped[0]))) - offsetAfterFlip[i];
        outputs[1][start + i] = static_cast<double>(dcBlocker[1].process(static_cast<float>(clipped[1]))) - offsetAfterFlip[i];
      }
      else
      {
        // Power switched off within the block: the input as delivered, and the needles fall.
        outputs[0][start + i] = in0[i];
        outputs[1][start + i] = in1[i];
        needleInputInt = 0.0;
        needleInputIntExt = 0.0;
      }
      audioPath.latestNeedleInt = vuMeterInt.Process(needleInputInt, GetSampleRate());
      audioPath.latestNeedleIntExt = vuMeterIntExt.Process(needleInputIntExt, GetSampleRate());
    }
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
