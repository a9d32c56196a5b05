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

/** Shapes x through the character's curve; the result takes the sign of x. */
inline double applyShaper(Character character, double x);

inline double applyShaper(Character character, double x)
{
  const double s = std::fabs(x) * 142.14300537109375;

  // The table goes by the sign bit, so -0.0 reads the negative side. FET's
  // tables serve the opposite signs of their names.
  const bool negative = std::signbit(x);
  const float* table;
  switch (character)
  {
  case Character::VCA:
    table = negative ? VCA_neg_table : VCA_table;
    break;
  case Character::FET:
    table = negative ? FET_table : FET_neg_table;
    break;
  default:
    table = negative ? OPTO_neg_table : OPTO_table;
    break;
  }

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
