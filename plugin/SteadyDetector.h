#pragma once
// A stage's detector over a steady chunk (SteadyChunk.h), specialised on its mode: high-pass,
// curve steps, band-pass, envelope and gain computer, each step over the chunk's samples.
#include <cmath>
#include <limits>

#include "BiquadPair.h"
#include "CharacterModes.h"
#include "Chunk.h"
#include "Compressor.h"
#include "StageSteps.h"

namespace varnel::block_detail
{
// The detector high-passes restart a state that is no longer finite (BiquadPair::
// restartNonFinite). Such a state stays non-finite at every later step, so a chunk is first
// stepped without the restarts, which are on the recurrence's chain: when its last states are
// finite, no restart would have done anything; otherwise the chunk's high-pass steps are made
// again from the states before it, with the restarts.

/** The high-pass of a stage without a character: its only step, run beside another loop. */
class HighpassBeside
{
public:
  HighpassBeside(Biquad* sections, const double* keyL, const double* keyR, double inputGain, int n)
  : mSections(sections), mHighpass(sections[0], sections[1]), mKeyL(keyL), mKeyR(keyR),
    mInputGain(Lanes::broadcast(inputGain)), mN(n)
  {
  }
  [[gnu::always_inline]] void step(int i) { mHighpass.process(Lanes::mul(Lanes::make(mKeyL[i], mKeyR[i]), mInputGain)); }
  [[gnu::always_inline]] void finish()
  {
    if (mHighpass.statesFinite())
    {
      mHighpass.store();
      return;
    }
    BiquadPair<Lanes> highpass(mSections[0], mSections[1]);
    for (int i = 0; i < mN; ++i)
    {
      highpass.process(Lanes::mul(Lanes::make(mKeyL[i], mKeyR[i]), mInputGain));
      highpass.restartNonFinite();
    }
    highpass.store();
  }

private:
  Biquad* mSections;
  BiquadPair<Lanes> mHighpass;
  const double* mKeyL;
  const double* mKeyR;
  Pair mInputGain;
  int mN;
};

/** The high-pass of a stage with a character and the first curve step of its chain (none for
    a chain of one step: the last pass makes it). Gives false, storing nothing, when restarts
    were left out and a state is no longer finite. */
template <bool withRestarts, class Mode, class... Beside>
[[gnu::always_inline]] inline bool highpassAndFirstStep(StageParts& s, const StageCopies& c, const double* keyL,
                                                        const double* keyR, int n, Pair* v, Beside&... beside)
{
  constexpr const CharacterMode& mode = Mode::row;
  BiquadPair<Lanes> highpass(s.highpass[0], s.highpass[1]);
  const Pair inputGain = Lanes::broadcast(c.inputGain);
  for (int i = 0; i < n; ++i)
  {
    const Pair h = highpass.process(Lanes::mul(Lanes::make(keyL[i], keyR[i]), inputGain));
    if constexpr (withRestarts) highpass.restartNonFinite();
    v[i] = mode.chainLength == 1 ? h : shapeStep<Lanes>(mode.chain[0], h);
    (beside.step(i), ...);
  }
  if (!withRestarts && !highpass.statesFinite()) return false;
  highpass.store();
  return true;
}

/** Detector steps of a stage with a character, up to the envelope: high-pass, chain,
    band-pass, detector gain and envelope step. A curve step is a long chain of dependent
    operations, so each runs over the whole chunk in its own pass, where the processor works on
    several samples at once; the first shares its pass with the high-pass (and each beside's
    step), the last with the band-pass and the envelope. Leaves each sample's envelope. */
template <class Mode, class... Beside>
[[gnu::always_inline]] inline void detectorToEnvelope(StageParts& s, const StageCopies& c, const double* keyL,
                                                      const double* keyR, int n, double* envelope, Beside&... beside)
{
  constexpr const CharacterMode& mode = Mode::row;
  constexpr int last = mode.chainLength - 1;
  Pair v[kChunk];
  if (!highpassAndFirstStep<false, Mode>(s, c, keyL, keyR, n, v, beside...))
    highpassAndFirstStep<true, Mode>(s, c, keyL, keyR, n, v);
  (beside.finish(), ...);
  for (int k = 1; k <= last; ++k)
    for (int i = 0; i < n; ++i) v[i] = shapeStep<Lanes>(mode.chain[k], v[i]);
  BiquadPair<Lanes> bandpass(s.bandpass[0], s.bandpass[1]);
  const double attack = s.comp.attackCoef, release = s.comp.releaseCoef;
  double e = s.comp.envelope;
  for (int i = 0; i < n; ++i)
  {
    Pair y = bandpass.process(last == 0 ? shapeStep<Lanes>(mode.chain[0], v[i]) : v[i]);
    if constexpr (mode.detectorGain != 1.0) y = Lanes::mul(y, Lanes::broadcast(mode.detectorGain));
    e = nextEnvelope(e, stereoLevel(y), attack, release);
    envelope[i] = e;
  }
  s.comp.envelope = e;
  bandpass.store();
}

/** The gain computer over the envelopes of a chunk; the compressor keeps the last result. An
    envelope at or below the curve's quiet envelope gives its +0.0 without the log. */
template <class Math>
inline void gainChanges(compressor& comp, const double* envelope, int n, double* gainChange)
{
  assumeSamples(n);
  const GainCurve curve = comp.curve();
  const double quiet = quietEnvelope<Math>(curve);
  // A quiet envelope stands for a level of -infinity, where the curve gives +0.0 too.
  double d[kChunk + 1];
  for (int i = 0; i < n; ++i)
    d[i] = envelope[i] <= quiet ? -std::numeric_limits<double>::infinity() : envelopeDb<Math>(envelope[i]);
  d[n] = d[n - 1];
  for (int i = 0; i < n; i += 2)
  {
    const Pair g = curveGainChanges(curve, Lanes::make(d[i], d[i + 1]));
    gainChange[i] = Lanes::left(g);
    if (i + 1 < n) gainChange[i + 1] = Lanes::right(g);
  }
  comp.gainReductionDb = gainChange[n - 1];
}

} // namespace varnel::block_detail
