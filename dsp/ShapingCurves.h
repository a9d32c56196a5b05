#pragma once
// The VCA, FET and Opto detector curves and their interpolated lookup.
#include <cmath>

enum class Character
{
  VCA,
  FET,
  Opto
};

extern const float VCA_table[200];
extern const float VCA_neg_table[200];
extern const float FET_table[200];
extern const float FET_neg_table[200];
extern const float OPTO_table[200];
extern const float OPTO_neg_table[200];

/** Table samples per unit of input magnitude: sample i lies at |x| = i / kShaperInputScale. */
inline constexpr double kShaperInputScale = 142.14300537109375;

/** The two curves of a character: the one read for a clear sign bit, the one for a set sign bit. */
struct CurvePair
{
  const float* clear;
  const float* set;
};

/** FET's tables serve the opposite signs of their names. */
inline CurvePair curvesOf(Character character)
{
  switch (character)
  {
  case Character::VCA: return {VCA_table, VCA_neg_table};
  case Character::FET: return {FET_neg_table, FET_table};
  default: return {OPTO_table, OPTO_neg_table};
  }
}

/** Shapes x through the character's curve; the result takes the sign of x. */
inline double applyShaper(Character character, double x);

inline double applyShaper(Character character, double x)
{
  const double s = std::fabs(x) * kShaperInputScale;

  // The table goes by the sign bit, so -0.0 reads the set side.
  const CurvePair curves = curvesOf(character);
  const float* table = std::signbit(x) ? curves.set : curves.clear;

  double y;
  if (!(s < 2147483648.0))
  {
    // Infinite, NaN, or too large to index: the value of sample 0.
    y = 0.0;
  }
  else
  {
    const int i = static_cast<int>(s);
    if (i > 198)
    {
      y = table[199];
    }
    else
    {
      const double f = s - i;
      y = static_cast<double>(table[i + 1]) * f + (1.0 - f) * static_cast<double>(table[i]);
    }
  }
  return std::copysign(std::fabs(y), x);
}
