#pragma once
// A linear map of one value from one range onto another. Each field is one
// atomic word, so a reader on another thread sees either the old or the new
// result, never a torn one; writers store outValue last.
#include <atomic>

struct RangeMap
{
  std::atomic<double> inValue{0.0};
  std::atomic<double> inMin{0.0};
  std::atomic<double> inMax{0.0};
  std::atomic<double> outMin{0.0};
  std::atomic<double> outMax{0.0};
  std::atomic<double> outValue{0.0};

  /** Writes all six fields, outValue last: outMin + ((value - inMin) / (inMax - inMin)) x (outMax - outMin). */
  void fill(double value, double inLow, double inHigh, double outLow, double outHigh)
  {
    constexpr auto relaxed = std::memory_order_relaxed;
    inValue.store(value, relaxed);
    inMin.store(inLow, relaxed);
    inMax.store(inHigh, relaxed);
    outMin.store(outLow, relaxed);
    outMax.store(outHigh, relaxed);
    outValue.store(outLow + ((value - inLow) / (inHigh - inLow)) * (outHigh - outLow), std::memory_order_release);
  }

  double result() const { return outValue.load(std::memory_order_relaxed); }
};
