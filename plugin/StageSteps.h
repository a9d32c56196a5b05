#pragma once
// The pieces of a compressor stage's step that both roads of a chunk share (AudioBlock.h): the
// stage's members, the knee map fill, the settings refresh, the envelope, gain computer, gain
// and needle steps and the stage outputs.
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>

#include "AudioPathState.h"
#include "Chunk.h"
#include "CharacterModes.h"
#include "Compressor.h"
#include "PairedLanes.h"
#include "RangeMap.h"

namespace varnel
{
/** ln(10) / 20: a gain change in dB to a natural exponent. */
inline constexpr double kDbToExponent = 0.1151292546497;

namespace block_detail
{
using Lanes = NativeLanes;
using Pair = Lanes::Pair;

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
      map.inMin.load(relaxed) == kKneeLowRatio && map.inMax.load(relaxed) == kKneeHighRatio &&
      map.outMin.load(relaxed) == knee.outMin && map.outMax.load(relaxed) == knee.outMax)
    return;
  map.fill(ratio, kKneeLowRatio, kKneeHighRatio, knee.outMin, knee.outMax);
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

/** compressor::nextEnvelope with both candidates formed before the choice, so that the
    comparison is not on the envelope's chain of dependent steps. */
[[gnu::always_inline]] inline double nextEnvelope(double envelope, double level, double attackCoef, double releaseCoef)
{
  const double d = envelope - level;
  return Lanes::selectGreater(level, envelope, d * attackCoef + level, d * releaseCoef + level);
}

/** compressor::stereoLevel of a pair, the larger signed lane chosen without a branch. */
[[gnu::always_inline]] inline double stereoLevel(Pair y)
{
  const double left = Lanes::left(y), right = Lanes::right(y);
  return std::fabs(Lanes::selectGreater(right, left, right, left));
}

/** VUClass::nextLevel likewise: both targets, both steps, then the choice. */
[[gnu::always_inline]] inline double nextNeedleLevel(double level, double in, double c)
{
  const double a = std::fabs(in);
  const double rising = a * 1.0125, falling = a * 0.9875;
  return Lanes::selectGreater(a, level, (level - rising) * c + rising, (level - falling) * c + falling);
}

/** The detector's level in dB from its envelope. */
template <class Math>
inline double envelopeDb(double envelope)
{
  return Math::log(std::fabs(envelope)) * kNepersToDb;
}

/** The envelope at or below which the gain computer gives +0.0: its level in dB, d, lies at
    least 1 dB below where the curve starts to act (the knee's start, or the threshold without a
    knee), so the knee's test fails and (threshold - d) x slope is not below 0. d is formed from
    log, whose error (under one unit in the last place) is far below that 1 dB, so whatever
    value log gives for such an envelope, the result is the same +0.0. -1 (no envelope) while
    the curve's numbers leave room for doubt: a NaN, or a slope below 0 that would turn the sign. */
template <class Math>
inline double quietEnvelope(const GainCurve& curve)
{
  if (!(curve.slope >= 0.0)) return -1.0;
  const double startDb = curve.kneeWidthDb > 0.0 ? curve.kneeStartDb : curve.thresholdDb;
  if (!std::isfinite(startDb) || startDb > curve.thresholdDb) return -1.0;
  return Math::exp((startDb - 1.0) / kNepersToDb);
}

/** GainCurve::gainChange on two levels at once, both results formed and the one chosen by mask:
    the knee's test flips unpredictably while a detector follows a signal near the knee. */
[[gnu::always_inline]] inline Pair curveGainChanges(const GainCurve& curve, Pair d)
{
  const Pair kneeStart = Lanes::broadcast(curve.kneeStartDb), slope = Lanes::broadcast(curve.slope);
  const Pair inKnee = Lanes::both(Lanes::maskOf(curve.kneeWidthDb > 0.0),
                                  Lanes::both(Lanes::less(kneeStart, d), Lanes::less(d, Lanes::broadcast(curve.kneeEndDb))));
  const Pair kneeSlope = Lanes::mul(
      slope, Lanes::mul(Lanes::div(Lanes::sub(d, kneeStart), Lanes::broadcast(curve.kneeWidthDb)), Lanes::broadcast(0.5)));
  const Pair knee = Lanes::mul(Lanes::sub(kneeStart, d), kneeSlope);
  const Pair g = Lanes::mul(Lanes::sub(Lanes::broadcast(curve.thresholdDb), d), slope);
  const Pair hard = Lanes::select(Lanes::less(g, Lanes::broadcast(0.0)), g, Lanes::broadcast(0.0));
  return Lanes::select(inKnee, knee, hard);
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

/** The Int stage's output from its detector input g:
    (1 - mix) x (g / inputGain) + mix x (makeUp x ((P x g) / inputGain)). */
[[gnu::always_inline]] inline Pair intStageOutput(Pair g, double P, double inputGain, double mix, double makeUp)
{
  const Pair ig = Lanes::broadcast(inputGain), m = Lanes::broadcast(mix);
  return Lanes::add(Lanes::mul(Lanes::sub(Lanes::broadcast(1.0), m), Lanes::div(g, ig)),
                    Lanes::mul(m, Lanes::mul(Lanes::broadcast(makeUp), Lanes::div(Lanes::mul(Lanes::broadcast(P), g), ig))));
}

/** The Int/Ext stage's output from its audio input s:
    (1 - mix) x s + mix x (makeUp x ((P x (s x inputGain)) / inputGain)). */
[[gnu::always_inline]] inline Pair intExtStageOutput(Pair s, double P, double inputGain, double mix, double makeUp)
{
  const Pair ig = Lanes::broadcast(inputGain), m = Lanes::broadcast(mix);
  return Lanes::add(
      Lanes::mul(Lanes::sub(Lanes::broadcast(1.0), m), s),
      Lanes::mul(m, Lanes::mul(Lanes::broadcast(makeUp), Lanes::div(Lanes::mul(Lanes::broadcast(P), Lanes::mul(s, ig)), ig))));
}
} // namespace block_detail
} // namespace varnel
