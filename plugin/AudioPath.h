#pragma once
// Pieces of the audio callback shared by its fast form, the tests and the benchmarks:
// the output clipper, the detector chains of the eight character modes and the
// audio path's own state beside the plug-in's declared members.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "Biquad.h"
#include "ShapingCurves.h"

namespace varnel
{
/** Input scale of the clipper: -18 dB. */
inline constexpr double kClipInputScale = 0.12589254117941673;
/** Output factor of the clipper: +17 dB, its ceiling. */
inline constexpr double kClipCeiling = 7.079457843841379;
/** ln(10) / 20: a gain change in dB to a natural exponent. */
inline constexpr double kDbToExponent = 0.1151292546497;
/** +12 dB on the Opto curve's result. */
inline constexpr double kOptoGain = 3.9810717055349722;

/** The sine soft clipper; finite for every input, NaN included, with magnitude at most the ceiling. */
inline double softClip(double v)
{
  // The upper bound first, so that a NaN leaves as +1.
  v = std::isnan(v) ? 1.0 : std::min(v, 1.0);
  v = std::max(v, -1.0);
  double q = std::sin(v * 0.785) / 0.706825181105366;
  q = std::max(q, -1.0);
  q = std::min(q, 1.0);
  return q * kClipCeiling;
}

/** Knee factor range of a mode: the result at ratio 1 and at ratio 20. */
struct KneeRange
{
  double outMin;
  double outMax;
};

/** The knee range of a valid non-zero mode (1, 5, 6, 10, 11, 15, 16). */
inline KneeRange kneeRangeOf(int32_t mode)
{
  switch (mode)
  {
    case 1: return {1.0, 0.0};
    case 5: return {0.8, 0.0};
    case 6: return {0.8, 0.0};
    case 10: return {0.9, 0.3};
    case 11: return {1.0, 0.3};
    case 15: return {0.8, 0.3};
    default: return {1.0, 0.1}; // 16
  }
}

/** The character chain of a valid non-zero mode, from the high-pass output h to the band-pass input. */
inline double characterChain(int32_t mode, double h)
{
  switch (mode)
  {
    case 1: return applyShaper(Character::VCA, h);
    case 5: return applyShaper(Character::FET, h);
    case 6: return applyShaper(Character::VCA, applyShaper(Character::FET, h));
    case 10: return kOptoGain * applyShaper(Character::Opto, h);
    case 11: return applyShaper(Character::VCA, kOptoGain * applyShaper(Character::Opto, h));
    case 15: return applyShaper(Character::FET, kOptoGain * applyShaper(Character::Opto, h));
    default: return applyShaper(Character::VCA, applyShaper(Character::FET, kOptoGain * applyShaper(Character::Opto, h))); // 16
  }
}

/** Applies the fixed detector gain of a valid non-zero mode to the band-pass output y. */
inline double detectorGain(int32_t mode, double y)
{
  switch (mode)
  {
    case 5: return y * 1.2589254117941673;  // +2 dB
    case 6: return y * 1.7782794100389228;  // +5 dB
    case 11: return y * 1.333521432163324;  // +2.5 dB
    case 15: return y * 1.8836490894898006; // +5.5 dB
    case 16: return y * 2.2387211385683394; // +7 dB
    default: return y;                      // 1 and 10 have none
  }
}

/** One step of a detector high-pass. A non-finite key (or one beyond the 32-bit range) would
    stay in the section's state for good and silence that detector channel, and no reset clears
    these sections; so a state that has become non-finite restarts from zero. The result of
    this one step is passed on as it is. */
inline double detectorHighpassStep(Biquad& section, double g)
{
  const double h = static_cast<double>(section.process(static_cast<float>(g)));
  if (!std::isfinite(section.state1) || !std::isfinite(section.state2))
  {
    section.state1 = 0.0;
    section.state2 = 0.0;
  }
  return h;
}

/** True for the sums the character codes can make, 0 included. */
inline bool isValidMode(int32_t mode)
{
  return mode == 0 || mode == 1 || mode == 5 || mode == 6 || mode == 10 || mode == 11 || mode == 15 || mode == 16;
}

/** The time-constant coefficient pow(0.01, 1 / ((ms x rate) x 0.001)), remembered for the last
    inputs: the copies rarely change, and pow is the dearest call of the sample step. */
struct CoefficientCache
{
  double operator()(double ms, double rate)
  {
    if (!valid || std::bit_cast<uint64_t>(ms) != msBits || std::bit_cast<uint64_t>(rate) != rateBits)
    {
      coef = std::pow(0.01, 1.0 / ((ms * rate) * 0.001));
      msBits = std::bit_cast<uint64_t>(ms);
      rateBits = std::bit_cast<uint64_t>(rate);
      valid = true;
    }
    return coef;
  }

  bool valid = false;
  uint64_t msBits = 0;
  uint64_t rateBits = 0;
  double coef = 0.0;
};

/** The audio path's state beside the plug-in's declared members. */
struct AudioPathState
{
  // Attack and release coefficients of the Int and the Int/Ext stage.
  CoefficientCache attackInt, releaseInt, attackIntExt, releaseIntExt;

  // The needle values of the last stepped sample; published again by a block without
  // samples. 0.0 until a sample has stepped the needles.
  double latestNeedleInt = 0.0;
  double latestNeedleIntExt = 0.0;

  // For tests: called at the start of every sample of a block that starts with Power on,
  // before that sample reads any private copy, so a test can change copies between samples.
  using SampleHook = void (*)(void* context, int frame);
  SampleHook sampleHook = nullptr;
  void* sampleHookContext = nullptr;
};
} // namespace varnel
