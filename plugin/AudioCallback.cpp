#include <bit>
#include <cmath>

#include "AudioPath.h"
#include "VARNEL.h"

using namespace varnel;

namespace
{
constexpr auto relaxed = std::memory_order_relaxed;

/** The refresh of a compressor's settings from its stage's copies, after the detector step. */
inline void refreshSettings(compressor& c, CoefficientCache& attack, CoefficientCache& release, SlopeCache& slope,
                            double attackMs, double releaseMs, double ratio, double thresholdDb, double kneeFactor)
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
  c.slope = slope(c.ratio);
}

/** Fills a stage's knee map for its ratio and mode; a map that holds exactly these already is
    left as it is (the fill would write the same six values). */
inline void fillKneeMap(RangeMap& map, double ratio, const KneeRange& knee)
{
  if (std::bit_cast<uint64_t>(map.inValue.load(relaxed)) == std::bit_cast<uint64_t>(ratio) &&
      map.inMin.load(relaxed) == 1.0 && map.inMax.load(relaxed) == 20.0 && map.outMin.load(relaxed) == knee.outMin &&
      map.outMax.load(relaxed) == knee.outMax)
    return;
  map.fill(ratio, 1.0, 20.0, knee.outMin, knee.outMax);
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
  SlopeCache& slope;
};

// Blocks are worked in chunks, stage by stage: first the reads of every copy of each sample
// (right after that sample's hook), then the Int stage over the chunk, then the Int/Ext stage,
// then the output stage, each in steps over all the chunk's samples. Each state belongs to
// one step and sees its samples in order, and each sample uses the copies read for it, so the
// results are those of the sample-by-sample form to the last bit; the independent lookups,
// log, exp and sin calls of neighbouring samples overlap. Left and right go as SSE2 pairs.
constexpr int kChunk = 64;

/** Steps 1 to 7 of a stage step over n samples of a chunk, each sub-step over all the samples
    before the next: detector input g from the key, high-pass, the chain, band-pass, gain
    computer with the knee map and the settings refresh. Gives the gain change per sample
    (0 in mode 0). */
inline void detectorSteps(StageParts& s, const StageCopies* c, const double* keyL, const double* keyR, int n,
                          double* gL, double* gR, double* gainChange)
{
  double hL[kChunk], hR[kChunk];
  {
    BiquadPair highpass(s.highpass[0], s.highpass[1]);
    for (int i = 0; i < n; ++i)
    {
      gL[i] = keyL[i] * c[i].inputGain;
      gR[i] = keyR[i] * c[i].inputGain;
      const Pair h = highpass.process(makePair(gL[i], gR[i]));
      highpass.restartNonFinite();
      hL[i] = leftOf(h);
      hR[i] = rightOf(h);
    }
    highpass.store();
  }
  // The chains are free of state: hL and hR become the band-pass inputs in place.
  // Two samples at a time while they share a mode.
  int i = 0;
  for (; i + 1 < n; i += 2)
  {
    const int32_t mode = c[i].mode;
    if (mode != c[i + 1].mode) break;
    if (mode == 0) continue;
    Pair a = makePair(hL[i], hR[i]), b = makePair(hL[i + 1], hR[i + 1]);
    characterChainPairs(mode, a, b);
    hL[i] = leftOf(a);
    hR[i] = rightOf(a);
    hL[i + 1] = leftOf(b);
    hR[i + 1] = rightOf(b);
  }
  for (; i < n; ++i)
    if (c[i].mode != 0)
    {
      const Pair v = characterChainPair(c[i].mode, makePair(hL[i], hR[i]));
      hL[i] = leftOf(v);
      hR[i] = rightOf(v);
    }
  {
    BiquadPair bandpass(s.bandpass[0], s.bandpass[1]);
    for (int i = 0; i < n; ++i)
      if (c[i].mode != 0)
      {
        const Pair y = bandpass.process(makePair(hL[i], hR[i]));
        hL[i] = detectorGain(c[i].mode, leftOf(y));
        hR[i] = detectorGain(c[i].mode, rightOf(y));
      }
    bandpass.store();
  }
  for (int i = 0; i < n; ++i)
  {
    gainChange[i] = 0.0;
    if (c[i].mode != 0)
    {
      gainChange[i] = s.comp.processStereo(hL[i], hR[i]);
      fillKneeMap(s.kneeMap, c[i].ratio, kneeRangeOf(c[i].mode));
    }
    refreshSettings(s.comp, s.attack, s.release, s.slope, c[i].attackMs, c[i].releaseMs, c[i].ratio, c[i].thresholdDb,
                    s.kneeMap.result());
  }
}

/** exp(gainChange x ln(10) / 20); a zero gain change (of either sign) is exactly 1. */
inline double gainFactor(double gainChangeDb)
{
  return gainChangeDb == 0.0 ? 1.0 : std::exp(gainChangeDb * kDbToExponent);
}

/** The needle input exp((gainChange + gainChange) x ln(10) / 20); exactly 1 for a zero gain change. */
inline double meterFactor(double gainChangeDb)
{
  return gainChangeDb == 0.0 ? 1.0 : std::exp((gainChangeDb + gainChangeDb) * kDbToExponent);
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

  StageParts intParts{detectorHighpassInt, detectorBandpassInt, compressorInt, kneeMapInt, audioPath.attackInt,
                      audioPath.releaseInt, audioPath.slopeInt};
  StageParts intExtParts{detectorHighpassIntExt, detectorBandpassIntExt, compressorIntExt, kneeMapIntExt,
                         audioPath.attackIntExt, audioPath.releaseIntExt, audioPath.slopeIntExt};

  for (int start = 0; start < nFrames; start += kChunk)
  {
    const int n = std::min(kChunk, nFrames - start);
    const double* in0 = inputs[0] + start;
    const double* in1 = inputs[1] + start;
    const double* key0 = inputs[2] + start;
    const double* key1 = inputs[3] + start;

    // Values of each sample's step, handed from stage to stage.
    double offsetAfterFlip[kChunk];
    double xL[kChunk], xR[kChunk];
    double intOut[2][kChunk], intExtOut[2][kChunk];
    double meterInputInt[kChunk], meterInputIntExt[kChunk];
    StageCopies intCopies[kChunk], intExtCopies[kChunk];
    bool external[kChunk];
    bool oversampled[kChunk];
    int32_t power[kChunk];
    double gL[kChunk], gR[kChunk], gainChange[kChunk];

    // The offset, and every copy of each sample, read right after that sample's hook.
    for (int i = 0; i < n; ++i)
    {
      if (audioPath.sampleHook) audioPath.sampleHook(audioPath.sampleHookContext, start + i);
      const double d = denormOffset;
      denormOffset = -d;
      offsetAfterFlip[i] = denormOffset;
      xL[i] = in0[i] - d;
      xR[i] = in1[i] - d;
      intCopies[i] = readStageCopies(vcaCodeInt, fetCodeInt, optoCodeInt, inputGainInt, ratioInt, attackMsInt,
                                     releaseMsInt, thresholdMapInt, mixInt, makeUpGainInt);
      external[i] = externalSidechainOn.load(relaxed) != 0;
      intExtCopies[i] = readStageCopies(vcaCodeIntExt, fetCodeIntExt, optoCodeIntExt, inputGainIntExt, ratioIntExt,
                                        attackMsIntExt, releaseMsIntExt, thresholdMapIntExt, mixIntExt, makeUpGainIntExt);
      // The handler stores 2.0 (one zero phase per sample) or 0.0.
      oversampled[i] = oversamplingFactor.load(relaxed) == 2.0;
      power[i] = powerOn.load(relaxed);
    }

    // Int stage, keyed by its own input.
    detectorSteps(intParts, intCopies, xL, xR, n, gL, gR, gainChange);
    for (int i = 0; i < n; ++i)
    {
      const StageCopies& c = intCopies[i];
      if (c.mode == 0)
      {
        intOut[0][i] = xL[i];
        intOut[1][i] = xR[i];
        meterInputInt[i] = 0.0;
      }
      else
      {
        // (1 - mix) x (g / inputGain) + mix x (makeUp x ((P x g) / inputGain)), both channels at once.
        const __m128d P = broadcast(gainFactor(gainChange[i])), ig = broadcast(c.inputGain), mix = broadcast(c.mix);
        const __m128d g = _mm_set_pd(gR[i], gL[i]);
        const __m128d out = _mm_add_pd(_mm_mul_pd(_mm_sub_pd(broadcast(1.0), mix), _mm_div_pd(g, ig)),
                                       _mm_mul_pd(mix, _mm_mul_pd(broadcast(c.makeUp), _mm_div_pd(_mm_mul_pd(P, g), ig))));
        intOut[0][i] = leftOf({out});
        intOut[1][i] = rightOf({out});
        meterInputInt[i] = meterFactor(gainChange[i]);
      }
    }

    // Int/Ext stage: compresses the Int stage's output, keyed by it or by the side-chain.
    double keyL[kChunk], keyR[kChunk];
    for (int i = 0; i < n; ++i)
    {
      keyL[i] = external[i] ? key0[i] : intOut[0][i];
      keyR[i] = external[i] ? key1[i] : intOut[1][i];
    }
    detectorSteps(intExtParts, intExtCopies, keyL, keyR, n, gL, gR, gainChange);
    for (int i = 0; i < n; ++i)
    {
      const StageCopies& c = intExtCopies[i];
      const double sL = intOut[0][i], sR = intOut[1][i];
      if (c.mode == 0)
      {
        intExtOut[0][i] = sL;
        intExtOut[1][i] = sR;
        meterInputIntExt[i] = 0.0;
      }
      else
      {
        // (1 - mix) x s + mix x (makeUp x ((P x (s x inputGain)) / inputGain)), both channels at once.
        const __m128d P = broadcast(gainFactor(gainChange[i])), ig = broadcast(c.inputGain), mix = broadcast(c.mix);
        const __m128d sv = _mm_set_pd(sR, sL);
        const __m128d out = _mm_add_pd(_mm_mul_pd(_mm_sub_pd(broadcast(1.0), mix), sv),
                                       _mm_mul_pd(mix, _mm_mul_pd(broadcast(c.makeUp), _mm_div_pd(_mm_mul_pd(P, _mm_mul_pd(sv, ig)), ig))));
        intExtOut[0][i] = leftOf({out});
        intExtOut[1][i] = rightOf({out});
        meterInputIntExt[i] = meterFactor(gainChange[i]);
      }
    }

    // Output stage: the clipper (at twice the rate with Oversampling on), the DC blocker with
    // the offset added back, and the needles. Each oversampling filter is stepped over the
    // chunk in its own order of calls (per sample the signal, then the zero phases), then the
    // clippers run, then the decimation filters.
    double clipped[2][kChunk];
    double signalPhase[2][kChunk], zeroPhase[2][kChunk];
    OSAA& upL = oversampler[0].upsampler;
    OSAA& upR = oversampler[1].upsampler;
    OSAA& downL = oversampler[0].downsampler;
    OSAA& downR = oversampler[1].downsampler;
    for (int i = 0; i < n; ++i)
      if (oversampled[i])
      {
        signalPhase[0][i] = upL.process(intExtOut[0][i]);
        signalPhase[1][i] = upR.process(intExtOut[1][i]);
        zeroPhase[0][i] = upL.process(0.0);
        zeroPhase[1][i] = upR.process(0.0);
      }
    for (int i = 0; i < n; ++i)
      for (int c = 0; c < 2; ++c)
      {
        if (oversampled[i])
        {
          signalPhase[c][i] = softClip((signalPhase[c][i] + signalPhase[c][i]) * kClipInputScale);
          zeroPhase[c][i] = softClip((zeroPhase[c][i] + zeroPhase[c][i]) * kClipInputScale);
        }
        else
          clipped[c][i] = softClip(intExtOut[c][i] * kClipInputScale);
      }
    for (int i = 0; i < n; ++i)
      if (oversampled[i])
      {
        clipped[0][i] = downL.process(signalPhase[0][i]);
        clipped[1][i] = downR.process(signalPhase[1][i]);
        downL.process(zeroPhase[0][i]);
        downR.process(zeroPhase[1][i]);
      }

    BiquadPair dc(dcBlocker[0], dcBlocker[1]);
    for (int i = 0; i < n; ++i)
    {
      double needleInputInt = meterInputInt[i], needleInputIntExt = meterInputIntExt[i];
      if (power[i] != 0)
      {
        const Pair y = dc.process(makePair(clipped[0][i], clipped[1][i]));
        outputs[0][start + i] = leftOf(y) - offsetAfterFlip[i];
        outputs[1][start + i] = rightOf(y) - offsetAfterFlip[i];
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
    dc.store();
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
