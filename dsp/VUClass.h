#pragma once
// Needle ballistics: 99 % of a step in 0.3 s.
#include <bit>
#include <cmath>
#include <cstdint>

class VUClass
{
public:
  inline double Process(double in, double sampleRate);

  double level;

  // The step factor for the last sample rate seen, keyed by its bit pattern so
  // that -0.0 and NaN rates are told apart. The zero state is a valid entry:
  // a rate of +0.0 gives exp(-inf) = 0.
  double cachedRate = 0.0;
  double cachedCoef = 0.0;
};

inline double VUClass::Process(double in, double sampleRate)
{
  if (std::bit_cast<std::uint64_t>(sampleRate) != std::bit_cast<std::uint64_t>(cachedRate))
  {
    cachedCoef = std::exp(-4.60517018599 / (sampleRate * 0.3));
    cachedRate = sampleRate;
  }
  const double c = cachedCoef;
  const double a = std::fabs(in);
  const double target = level < a ? a * 1.0125 : a * 0.9875;
  level = (level - target) * c + target;
  return level;
}
