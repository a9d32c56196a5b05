#pragma once
// The math-library calls the audio path makes per sample, as one type: the audio block takes
// them from its probe (AudioProbe.h), so that a benchmark can list the calls a path makes.
#include <cmath>

namespace varnel
{
struct LibraryMath
{
  static double sin(double x) { return std::sin(x); }
  static double log(double x) { return std::log(x); }
  static double exp(double x) { return std::exp(x); }
  static double pow(double x, double y) { return std::pow(x, y); }
};
} // namespace varnel
