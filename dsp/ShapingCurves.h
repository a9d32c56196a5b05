#pragma once
// The VCA, FET and Opto detector curves and their interpolated lookup.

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
