#pragma once
// Needle ballistics: 99 % of a step in 0.3 s.
#include <bit>
#include <cmath>
#include <cstdint>

#include "BranchlessSelect.h"

class VUClass
{
public:
  inline double Process(double in, double sampleRate);

  /** Process in two parts: the step factor for a sample rate (remembered), then the step. */
  inline double coefficientFor(double sampleRate);
  inline double step(double in, double c);
  /** The step on a level held elsewhere: the new level. */
  static inline double nextLevel(double level, double in, double c);

  double level;

  // The step factor for the last sample rate seen, keyed by its bit pattern so
  // that -0.0 and NaN rates are told apart. The zero state is a valid entry:
  // a rate of +0.0 gives exp(-inf) = 0.
  double cachedRate = 0.0;
  double cachedCoef = 0.0;
};

inline double VUClass::coefficientFor(double sampleRate)
{
  if (std::bit_cast<std::uint64_t>(sampleRate) != std::bit_cast<std::uint64_t>(cachedRate))
  {
    cachedCoef = std::exp(-4.60517018599 / (sampleRate * 0.3));
    cachedRate = sampleRate;
  }
  return cachedCoef;
}

inline double VUClass::nextLevel(double level, double in, double c)
{
  const double a = std::fabs(in);
  const double target = a * selectBranchless(level < a, 1.0125, 0.9875);
  return (level - target) * c + target;
}

inline double VUClass::step(double in, double c)
{
  level = nextLevel(level, in, c);
  return level;
}

inline double VUClass::Process(double in, double sampleRate) { return step(in, coefficientFor(sampleRate)); }
