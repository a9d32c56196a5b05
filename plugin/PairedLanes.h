#pragma once
// A left and a right sample worked as one pair. Two forms with one interface: the SSE2 form
// (one register, both lanes at once) and the scalar form (two doubles, the plain operations).
// In both, each lane is exactly the IEEE operation of the scalar code. The audio path uses
// NativeLanes; the tests hold the two forms against each other.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "ShapingCurves.h"
#include "WideCurves.h"

#if defined(__SSE2__) && defined(__x86_64__)
#include <emmintrin.h>
#define VARNEL_HAVE_SSE2_LANES 1
#endif

namespace varnel
{
/** The scalar form. */
struct ScalarLanes
{
  struct Pair
  {
    double l, r;
  };

  static Pair make(double left, double right) { return {left, right}; }
  static Pair broadcast(double v) { return {v, v}; }
  static double left(Pair p) { return p.l; }
  static double right(Pair p) { return p.r; }

  static Pair add(Pair a, Pair b) { return {a.l + b.l, a.r + b.r}; }
  static Pair sub(Pair a, Pair b) { return {a.l - b.l, a.r - b.r}; }
  static Pair mul(Pair a, Pair b) { return {a.l * b.l, a.r * b.r}; }
  static Pair div(Pair a, Pair b) { return {a.l / b.l, a.r / b.r}; }

  /** True when both lanes hold the same bits in a and b. */
  static bool sameBits(Pair a, Pair b) { return ((bits(a.l) ^ bits(b.l)) | (bits(a.r) ^ bits(b.r))) == 0; }
  /** True when |a| <= limit in both lanes (false for a NaN). */
  static bool magnitudesAtMost(Pair a, double limit) { return std::fabs(a.l) <= limit && std::fabs(a.r) <= limit; }

  /** std::min(a, b) and std::max(a, b) in each lane, NaNs included. */
  static Pair min(Pair a, Pair b) { return {std::min(a.l, b.l), std::min(a.r, b.r)}; }
  static Pair max(Pair a, Pair b) { return {std::max(a.l, b.l), std::max(a.r, b.r)}; }
  /** v in each lane that holds a NaN, a elsewhere. */
  static Pair replaceNaN(Pair a, double v) { return {std::isnan(a.l) ? v : a.l, std::isnan(a.r) ? v : a.r}; }

  /** Comparison masks (all bits set where true, false for a NaN), their conjunction, and the
      choice by mask. */
  static Pair less(Pair a, Pair b) { return {mask(a.l < b.l), mask(a.r < b.r)}; }
  static Pair both(Pair a, Pair b) { return {fromBits(bits(a.l) & bits(b.l)), fromBits(bits(a.r) & bits(b.r))}; }
  static Pair select(Pair m, Pair ifSet, Pair otherwise)
  {
    return {fromBits((bits(m.l) & bits(ifSet.l)) | (~bits(m.l) & bits(otherwise.l))),
            fromBits((bits(m.r) & bits(ifSet.r)) | (~bits(m.r) & bits(otherwise.r)))};
  }
  static Pair maskOf(bool condition) { return {mask(condition), mask(condition)}; }

  /** a > b ? ifGreater : otherwise, for single doubles (false for a NaN). */
  static double selectGreater(double a, double b, double ifGreater, double otherwise)
  {
    return a > b ? ifGreater : otherwise;
  }

  /** Each lane to the nearest 32-bit float and back. */
  static Pair roundToFloat(Pair p)
  {
    return {static_cast<double>(static_cast<float>(p.l)), static_cast<double>(static_cast<float>(p.r))};
  }

  /** True when every lane of a and b is finite. */
  static bool allFinite(Pair a, Pair b)
  {
    return std::isfinite(a.l) && std::isfinite(a.r) && std::isfinite(b.l) && std::isfinite(b.r);
  }

  /** In each lane where a or b is not finite, both become +0.0 there. */
  static void zeroUnlessBothFinite(Pair& a, Pair& b)
  {
    const double inf = std::numeric_limits<double>::infinity();
    if (!(std::fabs(a.l) < inf && std::fabs(b.l) < inf)) a.l = b.l = 0.0;
    if (!(std::fabs(a.r) < inf && std::fabs(b.r) < inf)) a.r = b.r = 0.0;
  }

  /** applyShaper on each lane. */
  static Pair shape(Character character, Pair x) { return {applyShaper(character, x.l), applyShaper(character, x.r)}; }

private:
  static uint64_t bits(double v) { return std::bit_cast<uint64_t>(v); }
  static double fromBits(uint64_t v) { return std::bit_cast<double>(v); }
  static double mask(bool condition) { return fromBits(uint64_t{0} - static_cast<uint64_t>(condition)); }
};

#if VARNEL_HAVE_SSE2_LANES
/** The SSE2 form: the left sample in the low lane. */
struct Sse2Lanes
{
  struct Pair
  {
    __m128d v;
  };

  static Pair make(double left, double right) { return {_mm_set_pd(right, left)}; }
  static Pair broadcast(double v) { return {_mm_set1_pd(v)}; }
  static double left(Pair p) { return _mm_cvtsd_f64(p.v); }
  static double right(Pair p) { return _mm_cvtsd_f64(_mm_unpackhi_pd(p.v, p.v)); }

  static Pair add(Pair a, Pair b) { return {_mm_add_pd(a.v, b.v)}; }
  static Pair sub(Pair a, Pair b) { return {_mm_sub_pd(a.v, b.v)}; }
  static Pair mul(Pair a, Pair b) { return {_mm_mul_pd(a.v, b.v)}; }
  static Pair div(Pair a, Pair b) { return {_mm_div_pd(a.v, b.v)}; }

  static bool sameBits(Pair a, Pair b)
  {
    return _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_castpd_si128(a.v), _mm_castpd_si128(b.v))) == 0xffff;
  }
  static bool magnitudesAtMost(Pair a, double limit)
  {
    const __m128d magnitude = _mm_andnot_pd(_mm_set1_pd(-0.0), a.v);
    return _mm_movemask_pd(_mm_cmple_pd(magnitude, _mm_set1_pd(limit))) == 3;
  }

  // std::min(a, b) is b < a ? b : a, which MINPD(b, a) gives; std::max(a, b) is a < b ? b : a,
  // which MAXPD(b, a) gives.
  static Pair min(Pair a, Pair b) { return {_mm_min_pd(b.v, a.v)}; }
  static Pair max(Pair a, Pair b) { return {_mm_max_pd(b.v, a.v)}; }
  static Pair replaceNaN(Pair a, double v)
  {
    const __m128d nan = _mm_cmpunord_pd(a.v, a.v);
    return {_mm_or_pd(_mm_and_pd(nan, _mm_set1_pd(v)), _mm_andnot_pd(nan, a.v))};
  }

  static Pair less(Pair a, Pair b) { return {_mm_cmplt_pd(a.v, b.v)}; }
  static Pair both(Pair a, Pair b) { return {_mm_and_pd(a.v, b.v)}; }
  static Pair select(Pair m, Pair ifSet, Pair otherwise)
  {
    return {_mm_or_pd(_mm_and_pd(m.v, ifSet.v), _mm_andnot_pd(m.v, otherwise.v))};
  }
  static Pair maskOf(bool condition) { return {_mm_castsi128_pd(_mm_set1_epi32(-static_cast<int>(condition)))}; }

  /** A choice by mask, without a branch: the comparisons of a detector or a needle that follows
      a signal flip unpredictably. */
  static double selectGreater(double a, double b, double ifGreater, double otherwise)
  {
    const __m128d greater = _mm_cmpgt_sd(_mm_set_sd(a), _mm_set_sd(b));
    return _mm_cvtsd_f64(_mm_or_pd(_mm_and_pd(greater, _mm_set_sd(ifGreater)), _mm_andnot_pd(greater, _mm_set_sd(otherwise))));
  }

  static Pair roundToFloat(Pair p) { return {_mm_cvtps_pd(_mm_cvtpd_ps(p.v))}; }

  static bool allFinite(Pair a, Pair b)
  {
    const __m128d magnitude = _mm_set1_pd(-0.0);
    const __m128d inf = _mm_set1_pd(std::numeric_limits<double>::infinity());
    const __m128d finite = _mm_and_pd(_mm_cmplt_pd(_mm_andnot_pd(magnitude, a.v), inf),
                                      _mm_cmplt_pd(_mm_andnot_pd(magnitude, b.v), inf));
    return _mm_movemask_pd(finite) == 3;
  }

  static void zeroUnlessBothFinite(Pair& a, Pair& b)
  {
    const __m128d magnitude = _mm_set1_pd(-0.0);
    const __m128d inf = _mm_set1_pd(std::numeric_limits<double>::infinity());
    const __m128d finite = _mm_and_pd(_mm_cmplt_pd(_mm_andnot_pd(magnitude, a.v), inf),
                                      _mm_cmplt_pd(_mm_andnot_pd(magnitude, b.v), inf));
    a.v = _mm_and_pd(a.v, finite);
    b.v = _mm_and_pd(b.v, finite);
  }

  /** applyShaper on each lane, to the last bit: s = |x| x kShaperInputScale; 0 for s not below
      2^31 (NaN included); the last sample for s >= 199; else T[i + 1] x f + (1 - f) x T[i] with
      f = s - i; then |y| with the sign of x. The curve pair is one row of doubles, the side
      picked by adding 200 to the index where the sign bit is set. Past sample 198 the index
      stays at 199 and f becomes 0, which gives T[199] exactly: T[200] x 0 adds a zero to the
      non-zero T[199] x 1. */
  [[gnu::always_inline]] static Pair shape(Character character, Pair x)
  {
    const double* row = kWideCurves.of(character);
    const __m128d signMask = _mm_set1_pd(-0.0);
    const __m128d s = _mm_mul_pd(_mm_andnot_pd(signMask, x.v), _mm_set1_pd(kShaperInputScale));
    const __m128d inRange = _mm_cmplt_pd(s, _mm_set1_pd(2147483648.0)); // false for NaN
    __m128i index = _mm_cvttpd_epi32(_mm_and_pd(s, inRange));            // an out-of-range lane reads 0
    const __m128i beyond = _mm_cmpgt_epi32(index, _mm_set1_epi32(198));
    index = _mm_or_si128(_mm_and_si128(beyond, _mm_set1_epi32(199)), _mm_andnot_si128(beyond, index));
    // The high word of each lane carries its sign: 200 where it is set.
    const __m128i side = _mm_and_si128(_mm_shuffle_epi32(_mm_srai_epi32(_mm_castpd_si128(x.v), 31), 0xfd),
                                       _mm_set1_epi32(WideCurves::kSetSide));
    const __m128i at = _mm_add_epi32(index, side);
    // Both indices (0 to 399) in one move: the low and the high half of the low 64 bits.
    const uint64_t both = static_cast<uint64_t>(_mm_cvtsi128_si64(at));
    const double* left = row + static_cast<uint32_t>(both);
    const double* right = row + (both >> 32);
    const __m128d lower = _mm_loadh_pd(_mm_load_sd(left), right);
    const __m128d upper = _mm_loadh_pd(_mm_load_sd(left + 1), right + 1);
    const __m128d f = _mm_andnot_pd(_mm_castsi128_pd(_mm_shuffle_epi32(beyond, 0x50)),
                                    _mm_sub_pd(s, _mm_cvtepi32_pd(index)));
    __m128d y = _mm_add_pd(_mm_mul_pd(upper, f), _mm_mul_pd(_mm_sub_pd(_mm_set1_pd(1.0), f), lower));
    y = _mm_and_pd(y, inRange);
    return {_mm_or_pd(_mm_andnot_pd(signMask, y), _mm_and_pd(signMask, x.v))};
  }
};
using NativeLanes = Sse2Lanes;
#else
using NativeLanes = ScalarLanes;
#endif
} // namespace varnel
