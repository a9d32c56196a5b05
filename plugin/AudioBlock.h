#pragma once
// One block of the audio callback, written once as a template on its probe (AudioProbe.h):
// VARNEL::ProcessBlock runs it with the shipped probe, the tests and the benchmark with theirs.
// Included only where a block is run; VARNEL.h does not include it.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "AudioPathState.h"
#include "BiquadPair.h"
#include "CharacterModes.h"
#include "PairedLanes.h"
#include "SectionTuning.h"
#include "SoftClip.h"
#include "VARNEL.h"

namespace varnel
{
/** ln(10) / 20: a gain change in dB to a natural exponent. */
inline constexpr double kDbToExponent = 0.1151292546497;

namespace block_detail
{
constexpr auto relaxed = std::memory_order_relaxed;

using Lanes = NativeLanes;
using Pair = Lanes::Pair;

// Blocks are worked in chunks, stage by stage: first the reads of every copy of each sample
// (right after that sample's probe call), then the Int stage over the chunk, then the Int/Ext
// stage, then the output stage, each in steps over all the chunk's samples. Each state belongs
// to one step and sees its samples in order, and each sample uses the copies read for it, so
// the results are those of the sample-by-sample form to the last bit; the independent lookups,
// log, exp and sin calls of neighbouring samples overlap. Left and right go as pairs.
constexpr int kChunk = 64;

/** The copies of one stage, as atomics of the plug-in. */
struct StageCopySources
{
  const std::atomic<int32_t>& vca;
  const std::atomic<int32_t>& fet;
  const std::atomic<int32_t>& opto;
  const std::atomic<double>& inputGain;
  const std::atomic<double>& ratio;
  const std::atomic<double>& attackMs;
  const std::atomic<double>& releaseMs;
  const RangeMap& threshold;
  const std::atomic<double>& mix;
  const std::atomic<double>& makeUp;

  StageCopies read() const
  {
    StageCopies c;
    c.mode = vca.load(relaxed) + fet.load(relaxed) + opto.load(relaxed);
    if (!findMode(c.mode)) c.mode = kModeNone;
    c.inputGain = inputGain.load(relaxed);
    c.ratio = ratio.load(relaxed);
    c.attackMs = attackMs.load(relaxed);
    c.releaseMs = releaseMs.load(relaxed);
    c.thresholdDb = threshold.result();
    c.mix = mix.load(relaxed);
    c.makeUp = makeUp.load(relaxed);
    return c;
  }
};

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

/** The refresh of a compressor's settings from its stage's copies, after the detector step. */
template <class Math>
inline void refreshSettings(StageParts& s, const StageCopies& copies)
{
  compressor& c = s.comp;
  c.attackCoef = s.attack.get<Math>(copies.attackMs, c.sampleRate);
  c.releaseCoef = s.release.get<Math>(copies.releaseMs, c.sampleRate);
  const double kneeFactor = s.kneeMap.result();
  // != is true for a NaN on either side, which counts as a change.
  const bool changed = copies.ratio != c.ratio || copies.thresholdDb != c.thresholdDb || kneeFactor != c.kneeFactor;
  c.ratio = copies.ratio;
  c.thresholdDb = copies.thresholdDb;
  c.kneeFactor = kneeFactor;
  if (changed)
  {
    c.kneeWidthDb = (-c.thresholdDb) * c.kneeFactor;
    c.kneeStartDb = c.thresholdDb - c.kneeWidthDb * 0.5;
    c.kneeEndDb = c.kneeWidthDb * 0.5 + c.thresholdDb;
  }
  c.slope = s.slope.get(c.ratio);
}

/** exp(gainChange x ln(10) / 20); a zero gain change (of either sign) is exactly 1. */
template <class Math>
inline double gainFactor(double gainChangeDb)
{
  return gainChangeDb == 0.0 ? 1.0 : Math::exp(gainChangeDb * kDbToExponent);
}

/** The needle input exp((gainChange + gainChange) x ln(10) / 20); exactly 1 for a zero gain change. */
template <class Math>
inline double meterFactor(double gainChangeDb)
{
  return gainChangeDb == 0.0 ? 1.0 : Math::exp((gainChangeDb + gainChangeDb) * kDbToExponent);
}

/** Two samples' chains side by side while they share a mode: the lookups of one do not wait
    for the other's. */
[[gnu::always_inline]] inline void shapeChains(const CharacterMode& mode, Pair& a, Pair& b)
{
  for (int k = 0; k < mode.chainLength; ++k)
  {
    a = shapeStep<Lanes>(mode.chain[k], a);
    b = shapeStep<Lanes>(mode.chain[k], b);
  }
}

/** Steps 1 to 7 of a stage step over n samples of a chunk, each sub-step over all the samples
    before the next: detector input g from the key, high-pass, the chain, band-pass, gain
    computer with the knee map and the settings refresh. Gives the gain change per sample
    (0 in mode 0). */
template <class Math>
inline void detectorSteps(StageParts& s, const StageCopies* c, const double* keyL, const double* keyR, int n,
                          double* gL, double* gR, double* gainChange)
{
  double hL[kChunk], hR[kChunk];
  {
    BiquadPair<Lanes> highpass(s.highpass[0], s.highpass[1]);
    for (int i = 0; i < n; ++i)
    {
      gL[i] = keyL[i] * c[i].inputGain;
      gR[i] = keyR[i] * c[i].inputGain;
      const Pair h = highpass.process(Lanes::make(gL[i], gR[i]));
      highpass.restartNonFinite();
      hL[i] = Lanes::left(h);
      hR[i] = Lanes::right(h);
    }
    highpass.store();
  }
  // The chains are free of state: hL and hR become the band-pass inputs in place.
  // Two samples at a time while they share a mode.
  int i = 0;
  for (; i + 1 < n; i += 2)
  {
    const int32_t code = c[i].mode;
    if (code != c[i + 1].mode) break;
    if (code == kModeNone) continue;
    Pair a = Lanes::make(hL[i], hR[i]), b = Lanes::make(hL[i + 1], hR[i + 1]);
    shapeChains(*findMode(code), a, b);
    hL[i] = Lanes::left(a);
    hR[i] = Lanes::right(a);
    hL[i + 1] = Lanes::left(b);
    hR[i + 1] = Lanes::right(b);
  }
  for (; i < n; ++i)
    if (c[i].mode != kModeNone)
    {
      const Pair v = shapeChain<Lanes>(*findMode(c[i].mode), Lanes::make(hL[i], hR[i]));
      hL[i] = Lanes::left(v);
      hR[i] = Lanes::right(v);
    }
  {
    BiquadPair<Lanes> bandpass(s.bandpass[0], s.bandpass[1]);
    for (int i = 0; i < n; ++i)
      if (c[i].mode != kModeNone)
      {
        const Pair y = bandpass.process(Lanes::make(hL[i], hR[i]));
        const double gain = findMode(c[i].mode)->detectorGain;
        hL[i] = gain == 1.0 ? Lanes::left(y) : Lanes::left(y) * gain;
        hR[i] = gain == 1.0 ? Lanes::right(y) : Lanes::right(y) * gain;
      }
    bandpass.store();
  }
  for (int i = 0; i < n; ++i)
  {
    gainChange[i] = 0.0;
    if (c[i].mode != kModeNone)
    {
      compressor& comp = s.comp;
      comp.stepEnvelope(compressor::stereoLevel(hL[i], hR[i]));
      const double d = Math::log(std::fabs(comp.envelope)) * kNepersToDb;
      comp.gainReductionDb = comp.curve().gainChange(d, comp.slope);
      gainChange[i] = comp.gainReductionDb;
      fillKneeMap(s.kneeMap, c[i].ratio, findMode(c[i].mode)->knee);
    }
    refreshSettings<Math>(s, c[i]);
  }
}

template <class Probe>
class AudioBlock
{
public:
  AudioBlock(VARNEL& plug, Probe& probe) : p(plug), probe(probe) {}

  void run(double** inputs, double** outputs, int nFrames)
  {
    // Block set-up: all ten sections re-tuned for the current rate, with Power on or off.
    const double fs = p.GetSampleRate();
    tunePair(p.dcBlocker, kBiquadBandPass, kDcBlockerHz, kDcBlockerQ, fs);
    tunePair(p.detectorBandpassInt, kBiquadBandPass, kDetectorBandpassHz, kDetectorBandpassQ, fs);
    tunePair(p.detectorBandpassIntExt, kBiquadBandPass, kDetectorBandpassHz, kDetectorBandpassQ, fs);
    tunePair(p.detectorHighpassInt, kBiquadHighPass, p.hpfFreqInt.load(relaxed), kDetectorHighpassQ, fs);
    tunePair(p.detectorHighpassIntExt, kBiquadHighPass, p.hpfFreqIntExt.load(relaxed), kDetectorHighpassQ, fs);

    if (p.powerOn.load(relaxed) == 0)
    {
      // Power off: each connected output is its input, unchanged.
      const int nOut = std::min(p.NChannelsConnected(iplug::kOutput), 2);
      for (int i = 0; i < nFrames; ++i)
        for (int c = 0; c < nOut; ++c) outputs[c][i] = inputs[c][i];
      if (p.GetLatency() != 0) p.SetLatency(0);
      p.meterValueInt.store(0.0, relaxed);
      p.meterValueIntExt.store(0.0, relaxed);
      return;
    }

    for (int start = 0; start < nFrames; start += kChunk) chunk(inputs, outputs, start, std::min(kChunk, nFrames - start));

    // End of block: publish the needles, report a changed latency.
    AudioPathState& state = p.audioPath;
    p.meterValueInt.store(state.latestNeedleInt, relaxed);
    p.meterValueIntExt.store(state.latestNeedleIntExt, relaxed);
    const int wanted = p.powerOn.load(relaxed) * p.oversamplingLatency.load(relaxed);
    if (wanted != p.GetLatency()) p.SetLatency(wanted);
  }

private:
  /** Samples start to start + n - 1 of the block, 1 <= n <= kChunk. */
  void chunk(double** inputs, double** outputs, int start, int n)
  {
    if (n < 1) return;
    AudioPathState& state = p.audioPath;
    StageParts intParts{p.detectorHighpassInt, p.detectorBandpassInt, p.compressorInt, p.kneeMapInt,
                        state.attackInt,       state.releaseInt,        state.slopeInt};
    StageParts intExtParts{p.detectorHighpassIntExt, p.detectorBandpassIntExt, p.compressorIntExt, p.kneeMapIntExt,
                           state.attackIntExt,       state.releaseIntExt,        state.slopeIntExt};
    const StageCopySources intSources{p.vcaCodeInt, p.fetCodeInt,   p.optoCodeInt,     p.inputGainInt, p.ratioInt,
                                      p.attackMsInt, p.releaseMsInt, p.thresholdMapInt, p.mixInt,       p.makeUpGainInt};
    const StageCopySources intExtSources{p.vcaCodeIntExt,   p.fetCodeIntExt,      p.optoCodeIntExt,
                                         p.inputGainIntExt, p.ratioIntExt,        p.attackMsIntExt,
                                         p.releaseMsIntExt, p.thresholdMapIntExt, p.mixIntExt,
                                         p.makeUpGainIntExt};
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

    // The offset, and every copy of each sample, read right after that sample's probe call.
    for (int i = 0; i < n; ++i)
    {
      probe.beforeSample(start + i);
      const double d = p.denormOffset;
      p.denormOffset = -d;
      offsetAfterFlip[i] = p.denormOffset;
      xL[i] = in0[i] - d;
      xR[i] = in1[i] - d;
      intCopies[i] = intSources.read();
      external[i] = p.externalSidechainOn.load(relaxed) != 0;
      intExtCopies[i] = intExtSources.read();
      // The handler stores 2.0 (one zero phase per sample) or 0.0.
      oversampled[i] = p.oversamplingFactor.load(relaxed) == 2.0;
      power[i] = p.powerOn.load(relaxed);
    }

    // Int stage, keyed by its own input.
    detectorSteps<Probe>(intParts, intCopies, xL, xR, n, gL, gR, gainChange);
    for (int i = 0; i < n; ++i)
    {
      const StageCopies& c = intCopies[i];
      if (c.mode == kModeNone)
      {
        intOut[0][i] = xL[i];
        intOut[1][i] = xR[i];
        meterInputInt[i] = 0.0;
      }
      else
      {
        // (1 - mix) x (g / inputGain) + mix x (makeUp x ((P x g) / inputGain)), both channels at once.
        const Pair P = Lanes::broadcast(gainFactor<Probe>(gainChange[i])), ig = Lanes::broadcast(c.inputGain),
                   mix = Lanes::broadcast(c.mix);
        const Pair g = Lanes::make(gL[i], gR[i]);
        const Pair out = Lanes::add(
            Lanes::mul(Lanes::sub(Lanes::broadcast(1.0), mix), Lanes::div(g, ig)),
            Lanes::mul(mix, Lanes::mul(Lanes::broadcast(c.makeUp), Lanes::div(Lanes::mul(P, g), ig))));
        intOut[0][i] = Lanes::left(out);
        intOut[1][i] = Lanes::right(out);
        meterInputInt[i] = meterFactor<Probe>(gainChange[i]);
      }
    }

    // Int/Ext stage: compresses the Int stage's output, keyed by it or by the side-chain.
    double keyL[kChunk], keyR[kChunk];
    for (int i = 0; i < n; ++i)
    {
      keyL[i] = external[i] ? key0[i] : intOut[0][i];
      keyR[i] = external[i] ? key1[i] : intOut[1][i];
    }
    detectorSteps<Probe>(intExtParts, intExtCopies, keyL, keyR, n, gL, gR, gainChange);
    for (int i = 0; i < n; ++i)
    {
      const StageCopies& c = intExtCopies[i];
      const double sL = intOut[0][i], sR = intOut[1][i];
      if (c.mode == kModeNone)
      {
        intExtOut[0][i] = sL;
        intExtOut[1][i] = sR;
        meterInputIntExt[i] = 0.0;
      }
      else
      {
        // (1 - mix) x s + mix x (makeUp x ((P x (s x inputGain)) / inputGain)), both channels at once.
        const Pair P = Lanes::broadcast(gainFactor<Probe>(gainChange[i])), ig = Lanes::broadcast(c.inputGain),
                   mix = Lanes::broadcast(c.mix);
        const Pair sv = Lanes::make(sL, sR);
        const Pair out = Lanes::add(
            Lanes::mul(Lanes::sub(Lanes::broadcast(1.0), mix), sv),
            Lanes::mul(mix, Lanes::mul(Lanes::broadcast(c.makeUp), Lanes::div(Lanes::mul(P, Lanes::mul(sv, ig)), ig))));
        intExtOut[0][i] = Lanes::left(out);
        intExtOut[1][i] = Lanes::right(out);
        meterInputIntExt[i] = meterFactor<Probe>(gainChange[i]);
      }
    }

    // Output stage: the clipper (at twice the rate with Oversampling on), the DC blocker with
    // the offset added back, and the needles. Each oversampling filter is stepped over the
    // chunk in its own order of calls (per sample the signal, then the zero phases), then the
    // clippers run, then the decimation filters.
    double clipped[2][kChunk];
    double signalPhase[2][kChunk], zeroPhase[2][kChunk];
    OSAA& upL = p.oversampler[0].upsampler;
    OSAA& upR = p.oversampler[1].upsampler;
    OSAA& downL = p.oversampler[0].downsampler;
    OSAA& downR = p.oversampler[1].downsampler;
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
          signalPhase[c][i] = clip((signalPhase[c][i] + signalPhase[c][i]) * kClipInputScale);
          zeroPhase[c][i] = clip((zeroPhase[c][i] + zeroPhase[c][i]) * kClipInputScale);
        }
        else
          clipped[c][i] = clip(intExtOut[c][i] * kClipInputScale);
      }
    for (int i = 0; i < n; ++i)
      if (oversampled[i])
      {
        clipped[0][i] = downL.process(signalPhase[0][i]);
        clipped[1][i] = downR.process(signalPhase[1][i]);
        downL.process(zeroPhase[0][i]);
        downR.process(zeroPhase[1][i]);
      }

    BiquadPair<Lanes> dc(p.dcBlocker[0], p.dcBlocker[1]);
    for (int i = 0; i < n; ++i)
    {
      double needleInputInt = meterInputInt[i], needleInputIntExt = meterInputIntExt[i];
      if (power[i] != 0)
      {
        const Pair y = dc.process(Lanes::make(clipped[0][i], clipped[1][i]));
        outputs[0][start + i] = Lanes::left(y) - offsetAfterFlip[i];
        outputs[1][start + i] = Lanes::right(y) - offsetAfterFlip[i];
      }
      else
      {
        // Power switched off within the block: the input as delivered, and the needles fall.
        outputs[0][start + i] = in0[i];
        outputs[1][start + i] = in1[i];
        needleInputInt = 0.0;
        needleInputIntExt = 0.0;
      }
      state.latestNeedleInt = p.vuMeterInt.Process(needleInputInt, p.GetSampleRate());
      state.latestNeedleIntExt = p.vuMeterIntExt.Process(needleInputIntExt, p.GetSampleRate());
    }
    dc.store();
  }

  double clip(double v) { return clipFromSine(Probe::sin(clipAngle(v))); }

  VARNEL& p;
  Probe& probe;
};
} // namespace block_detail

/** Runs one block of the audio callback on the plug-in with the given probe. */
template <class Probe>
inline void runAudioBlock(VARNEL& plug, double** inputs, double** outputs, int nFrames, Probe& probe)
{
  block_detail::AudioBlock<Probe>(plug, probe).run(inputs, outputs, nFrames);
}
} // namespace varnel
