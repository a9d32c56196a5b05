#pragma once
// Pieces of the audio callback shared by its fast form, the tests and the benchmarks:
// the output clipper, the detector chains of the eight character modes and the
// audio path's own state beside the plug-in's declared members.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <emmintrin.h>
#include <limits>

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

/** A left and right sample as one SSE2 pair: each lane is the same IEEE operation as the
    scalar form. */
struct Pair
{
  __m128d v;
};

inline Pair makePair(double left, double right) { return {_mm_set_pd(right, left)}; }
inline double leftOf(Pair p) { return _mm_cvtsd_f64(p.v); }
inline double rightOf(Pair p) { return _mm_cvtsd_f64(_mm_unpackhi_pd(p.v, p.v)); }

inline __m128d broadcast(double v) { return _mm_set1_pd(v); }

/** A left and a right Biquad section stepped as one pair (Biquad::process in each lane): each
    input is rounded to a 32-bit float and widened, out = ff0 x in + state1, state1 = (ff1 x in +
    state2) - fb1 x out, state2 = ff2 x in - fb2 x out, and out is rounded to 32 bits. The
    states are taken from the two sections and handed back by store(). */
class BiquadPair
{
public:
  BiquadPair(Biquad& left, Biquad& right)
  : mLeft(left), mRight(right), ff0(_mm_set_pd(right.ff0, left.ff0)), ff1(_mm_set_pd(right.ff1, left.ff1)),
    ff2(_mm_set_pd(right.ff2, left.ff2)), fb1(_mm_set_pd(right.fb1, left.fb1)), fb2(_mm_set_pd(right.fb2, left.fb2)),
    s1(_mm_set_pd(right.state1, left.state1)), s2(_mm_set_pd(right.state2, left.state2))
  {
  }
  BiquadPair(const BiquadPair&) = delete;
  BiquadPair& operator=(const BiquadPair&) = delete;

  [[gnu::always_inline]] Pair process(Pair x)
  {
    const __m128d in = _mm_cvtps_pd(_mm_cvtpd_ps(x.v));
    const __m128d out = _mm_add_pd(_mm_mul_pd(ff0, in), s1);
    s1 = _mm_sub_pd(_mm_add_pd(_mm_mul_pd(ff1, in), s2), _mm_mul_pd(fb1, out));
    s2 = _mm_sub_pd(_mm_mul_pd(ff2, in), _mm_mul_pd(fb2, out));
    return {_mm_cvtps_pd(_mm_cvtpd_ps(out))};
  }

  /** A lane whose state is no longer finite restarts from zero. Used for the detector
      high-passes: a non-finite key (or one beyond the 32-bit range) would stay in such a state
      for good and silence that detector channel, and no reset clears these sections. The
      result of the step that met it is passed on as it is. */
  [[gnu::always_inline]] void restartNonFinite()
  {
    const __m128d magnitude = _mm_set1_pd(-0.0);
    const __m128d inf = _mm_set1_pd(std::numeric_limits<double>::infinity());
    const __m128d finite = _mm_and_pd(_mm_cmplt_pd(_mm_andnot_pd(magnitude, s1), inf),
                                      _mm_cmplt_pd(_mm_andnot_pd(magnitude, s2), inf));
    s1 = _mm_and_pd(s1, finite);
    s2 = _mm_and_pd(s2, finite);
  }

  void store() const
  {
    mLeft.state1 = _mm_cvtsd_f64(s1);
    mRight.state1 = _mm_cvtsd_f64(_mm_unpackhi_pd(s1, s1));
    mLeft.state2 = _mm_cvtsd_f64(s2);
    mRight.state2 = _mm_cvtsd_f64(_mm_unpackhi_pd(s2, s2));
  }

private:
  Biquad& mLeft;
  Biquad& mRight;
  __m128d ff0, ff1, ff2, fb1, fb2, s1, s2;
};

/** The two curves of a character: the one for a clear sign bit, the one for a set sign bit. */
inline void curvesOf(Character character, const float*& clear, const float*& set)
{
  switch (character)
  {
    case Character::VCA: clear = VCA_table; set = VCA_neg_table; break;
    case Character::FET: clear = FET_neg_table; set = FET_table; break;
    default: clear = OPTO_table; set = OPTO_neg_table; break;
  }
}

/** applyShaper on both lanes of a pair, with the same result in each lane to the last bit:
    s = |x| x 142.14300537109375; 0 for s not below 2^31 (NaN included); the last sample for
    s >= 199; else T[i + 1] x f + (1 - f) x T[i] with f = s - i; then |y| with the sign of x. */
[[gnu::always_inline]] inline Pair applyShaperPair(Character character, Pair x)
{
  const float* clear;
  const float* set;
  curvesOf(character, clear, set);
  const __m128d signMask = _mm_set1_pd(-0.0);
  const __m128d s = _mm_mul_pd(_mm_andnot_pd(signMask, x.v), _mm_set1_pd(142.14300537109375));
  const __m128d inRange = _mm_cmplt_pd(s, _mm_set1_pd(2147483648.0)); // false for NaN
  const __m128i index = _mm_cvttpd_epi32(_mm_and_pd(s, inRange));      // an out-of-range lane reads 0
  const int signs = _mm_movemask_pd(x.v);
  const float* tl = signs & 1 ? set : clear;
  const float* tr = signs & 2 ? set : clear;
  const int il = _mm_cvtsi128_si32(index);
  const int ir = _mm_cvtsi128_si32(_mm_shuffle_epi32(index, 1));
  // Past sample 198 the curve holds its last sample; the loads stay within the table.
  const int jl = il > 198 ? 198 : il, jr = ir > 198 ? 198 : ir;
  const __m128d lower = _mm_set_pd(static_cast<double>(tr[jr]), static_cast<double>(tl[jl]));
  const __m128d upper = _mm_set_pd(static_cast<double>(tr[jr + 1]), static_cast<double>(tl[jl + 1]));
  const __m128d f = _mm_sub_pd(s, _mm_cvtepi32_pd(index));
  __m128d y = _mm_add_pd(_mm_mul_pd(upper, f), _mm_mul_pd(_mm_sub_pd(_mm_set1_pd(1.0), f), lower));
  const __m128d last = _mm_set_pd(static_cast<double>(tr[199]), static_cast<double>(tl[199]));
  const __m128d beyond = _mm_castsi128_pd(_mm_shuffle_epi32(_mm_cmpgt_epi32(index, _mm_set1_epi32(198)), 0x50));
  y = _mm_or_pd(_mm_and_pd(beyond, last), _mm_andnot_pd(beyond, y));
  y = _mm_and_pd(y, inRange);
  return {_mm_or_pd(_mm_andnot_pd(signMask, y), _mm_and_pd(signMask, x.v))};
}

/** One curve step on two pairs. */
[[gnu::always_inline]] inline void shapeBoth(Character character, Pair& a, Pair& b)
{
  a = applyShaperPair(character, a);
  b = applyShaperPair(character, b);
}

/** The Opto step with its +12 dB on two pairs. */
[[gnu::always_inline]] inline void optoBoth(Pair& a, Pair& b)
{
  shapeBoth(Character::Opto, a, b);
  a.v = _mm_mul_pd(_mm_set1_pd(kOptoGain), a.v);
  b.v = _mm_mul_pd(_mm_set1_pd(kOptoGain), b.v);
}

/** The character chain of a valid non-zero mode on two pairs (two samples), step by step side
    by side: the lookups of one sample do not wait for the other's. */
[[gnu::always_inline]] inline void characterChainPairs(int32_t mode, Pair& a, Pair& b)
{
  switch (mode)
  {
    case 1: shapeBoth(Character::VCA, a, b); break;
    case 5: shapeBoth(Character::FET, a, b); break;
    case 6: shapeBoth(Character::FET, a, b); shapeBoth(Character::VCA, a, b); break;
    case 10: optoBoth(a, b); break;
    case 11: optoBoth(a, b); shapeBoth(Character::VCA, a, b); break;
    case 15: optoBoth(a, b); shapeBoth(Character::FET, a, b); break;
    default: optoBoth(a, b); shapeBoth(Character::FET, a, b); shapeBoth(Character::VCA, a, b); break; // 16
  }
}

/** The character chain of a valid non-zero mode on one pair. */
inline Pair characterChainPair(int32_t mode, Pair h)
{
  Pair other = h;
  characterChainPairs(mode, h, other);
  return h;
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

/** The refresh's slope 1 - 1 / ratio, remembered for the last ratio. */
struct SlopeCache
{
  double operator()(double ratio)
  {
    if (!valid || std::bit_cast<uint64_t>(ratio) != ratioBits)
    {
      slope = 1.0 - 1.0 / ratio;
      ratioBits = std::bit_cast<uint64_t>(ratio);
      valid = true;
    }
    return slope;
  }

  bool valid = false;
  uint64_t ratioBits = 0;
  double slope = 0.0;
};

/** The audio path's state beside the plug-in's declared members. */
struct AudioPathState
{
  // Attack and release coefficients of the Int and the Int/Ext stage.
  CoefficientCache attackInt, releaseInt, attackIntExt, releaseIntExt;
  SlopeCache slopeInt, slopeIntExt;

  // The needle values of the last stepped sample; published again by a block without
  // samples. 0.0 until a sample has stepped the needles.
  double latestNeedleInt = 0.0;
  double latestNeedleIntExt = 0.0;

  // For tests: called for every sample of a block that starts with Power on, before that
  // sample reads any private copy, so a test can change copies between samples. It runs in
  // the pass that reads the copies of a chunk of samples, ahead of their processing: it is for
  // changing copies, not for looking at the processing state.
  using SampleHook = void (*)(void* context, int frame);
  SampleHook sampleHook = nullptr;
  void* sampleHookContext = nullptr;
};
} // namespace varnel
