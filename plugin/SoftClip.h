#pragma once
// The output stage's sine soft clipper.
#include <algorithm>
#include <cmath>

namespace varnel
{
/** Input scale of the clipper: -18 dB. */
inline constexpr double kClipInputScale = 0.12589254117941673;
/** Output factor of the clipper: +17 dB, its ceiling. */
inline constexpr double kClipCeiling = 7.079457843841379;

/** The clipper's sine argument: v limited to -1..1, a NaN as +1. */
inline double clipAngle(double v)
{
  // The upper bound first, so that a NaN leaves as +1.
  v = std::isnan(v) ? 1.0 : std::min(v, 1.0);
  v = std::max(v, -1.0);
  return v * 0.785;
}

/** The clipper's result from the sine of its argument; sin(0.785) maps to the ceiling. */
inline double clipFromSine(double sine)
{
  double q = sine / 0.706825181105366;
  q = std::max(q, -1.0);
  q = std::min(q, 1.0);
  return q * kClipCeiling;
}

/** The sine soft clipper; finite for every input, NaN included, with magnitude at most the ceiling. */
inline double softClip(double v) { return clipFromSine(std::sin(clipAngle(v))); }

/** clipAngle on both lanes of a pair. */
template <class Lanes>
inline typename Lanes::Pair clipAngle(typename Lanes::Pair v)
{
  v = Lanes::replaceNaN(Lanes::min(v, Lanes::broadcast(1.0)), 1.0);
  v = Lanes::max(v, Lanes::broadcast(-1.0));
  return Lanes::mul(v, Lanes::broadcast(0.785));
}

/** clipFromSine on both lanes of a pair. */
template <class Lanes>
inline typename Lanes::Pair clipFromSine(typename Lanes::Pair sine)
{
  typename Lanes::Pair q = Lanes::div(sine, Lanes::broadcast(0.706825181105366));
  q = Lanes::max(q, Lanes::broadcast(-1.0));
  q = Lanes::min(q, Lanes::broadcast(1.0));
  return Lanes::mul(q, Lanes::broadcast(kClipCeiling));
}
} // namespace varnel
