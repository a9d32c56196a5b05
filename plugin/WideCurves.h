#pragma once
// The shaping curves widened to doubles for the paired lookup, the two curves of a character
// in one row: samples 0 to 199 of the curve for a clear sign bit, then those for a set sign
// bit, then one zero so that the sample after the last can be read.
#include "ShapingCurves.h"

namespace varnel
{
struct WideCurves
{
  static constexpr int kSetSide = 200;
  static constexpr int kRow = 2 * kSetSide + 2;
  alignas(16) double rows[3][kRow];

  const double* of(Character character) const { return rows[static_cast<int>(character)]; }
};

/** Filled from the float curves (each value exactly its float) when the program starts. */
extern const WideCurves kWideCurves;
} // namespace varnel
