#pragma once
// A chunk in which some copy changes: every sample works with its own copies, its own modes and
// paths, and each stage's settings are refreshed after each of its samples.
#include <cmath>

#include "BiquadPair.h"
#include "Chunk.h"
#include "SoftClip.h"
#include "StageSteps.h"
#include "VARNEL.h"

namespace varnel::block_detail
{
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

/** Steps 1 to 7 of a stage step over n samples, each sub-step over all the samples before the
    next: detector input g from the key, high-pass, the chain, band-pass, gain computer with the
    knee map and the settings refresh. Gives the gain change per sample (0 in mode 0). */
template <class Math>
inline void detectorSteps(StageParts& s, const SampleCopies* copies, StageCopies SampleCopies::*stage,
                          const double* keyL, const double* keyR, int n, double* gL, double* gR, double* gainChange)
{
  auto copiesAt = [&](int i) -> const StageCopies& { return copies[i].*stage; };
  double hL[kChunk], hR[kChunk];
  {
    BiquadPair<Lanes> highpass(s.highpass[0], s.highpass[1]);
    for (int i = 0; i < n; ++i)
    {
      gL[i] = keyL[i] * copiesAt(i).inputGain;
      gR[i] = keyR[i] * copiesAt(i).inputGain;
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
    const int32_t code = copiesAt(i).mode;
    if (code != copiesAt(i + 1).mode) break;
    if (code == kModeNone) continue;
    Pair a = Lanes::make(hL[i], hR[i]), b = Lanes::make(hL[i + 1], hR[i + 1]);
    shapeChains(*findMode(code), a, b);
    hL[i] = Lanes::left(a);
    hR[i] = Lanes::right(a);
    hL[i + 1] = Lanes::left(b);
    hR[i + 1] = Lanes::right(b);
  }
  for (; i < n; ++i)
    if (copiesAt(i).mode != kModeNone)
    {
      const Pair v = shapeChain<Lanes>(*findMode(copiesAt(i).mode), Lanes::make(hL[i], hR[i]));
      hL[i] = Lanes::left(v);
      hR[i] = Lanes::right(v);
    }
  {
    BiquadPair<Lanes> bandpass(s.bandpass[0], s.bandpass[1]);
    for (int i = 0; i < n; ++i)
      if (copiesAt(i).mode != kModeNone)
      {
        const Pair y = bandpass.process(Lanes::make(hL[i], hR[i]));
        const double gain = findMode(copiesAt(i).mode)->detectorGain;
        hL[i] = gain == 1.0 ? Lanes::left(y) : Lanes::left(y) * gain;
        hR[i] = gain == 1.0 ? Lanes::right(y) : Lanes::right(y) * gain;
      }
    bandpass.store();
  }
  for (int i = 0; i < n; ++i)
  {
    const StageCopies& c = copiesAt(i);
    gainChange[i] = 0.0;
    if (c.mode != kModeNone)
    {
      compressor& comp = s.comp;
      comp.stepEnvelope(compressor::stereoLevel(hL[i], hR[i]));
      comp.gainReductionDb = comp.curve().gainChange(envelopeDb<Math>(comp.envelope), comp.slope);
      gainChange[i] = comp.gainReductionDb;
      fillKneeMap(s.kneeMap, c.ratio, findMode(c.mode)->knee);
    }
    refreshSettings<Math>(s, c);
  }
}

/** The chunk with each sample's own copies. */
template <class Probe>
inline void processChangingChunk(VARNEL& p, const ChunkFrame& f, const SampleCopies* copies, StageParts& intParts,
                                 StageParts& intExtParts)
{
  const int n = f.n;
  assumeSamples(n);
  AudioPathState& state = p.audioPath;
  double intOut[2][kChunk], intExtOut[2][kChunk];
  double meterInputInt[kChunk], meterInputIntExt[kChunk];
  double gL[kChunk], gR[kChunk], gainChange[kChunk];

  // Int stage, keyed by its own input.
  detectorSteps<Probe>(intParts, copies, &SampleCopies::intStage, f.xL, f.xR, n, gL, gR, gainChange);
  for (int i = 0; i < n; ++i)
  {
    const StageCopies& c = copies[i].intStage;
    if (c.mode == kModeNone)
    {
      intOut[0][i] = f.xL[i];
      intOut[1][i] = f.xR[i];
      meterInputInt[i] = 0.0;
    }
    else
    {
      const Pair out = intStageOutput(Lanes::make(gL[i], gR[i]), gainFactor<Probe>(gainChange[i]), c.inputGain, c.mix, c.makeUp);
      intOut[0][i] = Lanes::left(out);
      intOut[1][i] = Lanes::right(out);
      meterInputInt[i] = meterFactor<Probe>(gainChange[i]);
    }
  }

  // Int/Ext stage: compresses the Int stage's output, keyed by it or by the side-chain.
  double keyL[kChunk], keyR[kChunk];
  for (int i = 0; i < n; ++i)
  {
    keyL[i] = copies[i].external ? f.key0[i] : intOut[0][i];
    keyR[i] = copies[i].external ? f.key1[i] : intOut[1][i];
  }
  detectorSteps<Probe>(intExtParts, copies, &SampleCopies::intExtStage, keyL, keyR, n, gL, gR, gainChange);
  for (int i = 0; i < n; ++i)
  {
    const StageCopies& c = copies[i].intExtStage;
    if (c.mode == kModeNone)
    {
      intExtOut[0][i] = intOut[0][i];
      intExtOut[1][i] = intOut[1][i];
      meterInputIntExt[i] = 0.0;
    }
    else
    {
      const Pair out = intExtStageOutput(Lanes::make(intOut[0][i], intOut[1][i]), gainFactor<Probe>(gainChange[i]),
                                         c.inputGain, c.mix, c.makeUp);
      intExtOut[0][i] = Lanes::left(out);
      intExtOut[1][i] = Lanes::right(out);
      meterInputIntExt[i] = meterFactor<Probe>(gainChange[i]);
    }
  }

  // Output stage: the clipper (at twice the rate with Oversampling on), the DC blocker with
  // the offset added back, and the needles. Each oversampling filter is stepped over the
  // chunk in its own order of calls (per sample the signal, then the zero phase), then the
  // clippers run, then the decimation filters.
  auto clip = [](double v) { return clipFromSine(Probe::sin(clipAngle(v))); };
  double clipped[2][kChunk];
  double signalPhase[2][kChunk], zeroPhase[2][kChunk];
  for (int c = 0; c < 2; ++c)
  {
    OSAA& up = p.oversampler[c].upsampler;
    for (int i = 0; i < n; ++i)
      if (copies[i].oversampled)
      {
        signalPhase[c][i] = up.process(intExtOut[c][i]);
        zeroPhase[c][i] = up.process(0.0);
      }
  }
  for (int i = 0; i < n; ++i)
    for (int c = 0; c < 2; ++c)
    {
      if (copies[i].oversampled)
      {
        signalPhase[c][i] = clip((signalPhase[c][i] + signalPhase[c][i]) * kClipInputScale);
        zeroPhase[c][i] = clip((zeroPhase[c][i] + zeroPhase[c][i]) * kClipInputScale);
      }
      else
        clipped[c][i] = clip(intExtOut[c][i] * kClipInputScale);
    }
  for (int c = 0; c < 2; ++c)
  {
    OSAA& down = p.oversampler[c].downsampler;
    for (int i = 0; i < n; ++i)
      if (copies[i].oversampled)
      {
        clipped[c][i] = down.process(signalPhase[c][i]);
        down.process(zeroPhase[c][i]);
      }
  }

  BiquadPair<Lanes> dc(p.dcBlocker[0], p.dcBlocker[1]);
  for (int i = 0; i < n; ++i)
  {
    double needleInputInt = meterInputInt[i], needleInputIntExt = meterInputIntExt[i];
    if (copies[i].power != 0)
    {
      const Pair y = dc.process(Lanes::make(clipped[0][i], clipped[1][i]));
      f.out0[i] = Lanes::left(y) - f.offsetAfterFlip[i];
      f.out1[i] = Lanes::right(y) - f.offsetAfterFlip[i];
    }
    else
    {
      // Power switched off within the block: the input as delivered, and the needles fall.
      f.out0[i] = f.in0[i];
      f.out1[i] = f.in1[i];
      needleInputInt = 0.0;
      needleInputIntExt = 0.0;
    }
    state.latestNeedleInt = p.vuMeterInt.Process(needleInputInt, p.GetSampleRate());
    state.latestNeedleIntExt = p.vuMeterIntExt.Process(needleInputIntExt, p.GetSampleRate());
  }
  dc.store();
}
} // namespace varnel::block_detail
