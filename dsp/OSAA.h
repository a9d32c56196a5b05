#pragma once
// The 129-tap half-band low-pass filter of the 2x oversampler.
#include <cmath>

namespace osaa_detail
{
// coefs[k] weighs the pair of inputs k and 128 - k samples back; [64] the centre.
inline constexpr double kCoefs[65] = {
    0.0, -5e-06,    0.0, 1.2e-05,   0.0, -2.5e-05,  0.0, 4.5e-05,   0.0, -7.5e-05,  0.0, 0.000118,  0.0,
    -0.00018,  0.0, 0.000264,  0.0, -0.000377, 0.0, 0.000524,  0.0, -0.000713, 0.0, 0.000954,  0.0, -0.001255,
    0.0, 0.001627,  0.0, -0.002082, 0.0, 0.002635,  0.0, -0.003301, 0.0, 0.004099,  0.0, -0.005051, 0.0,
    0.006187,  0.0, -0.007542, 0.0, 0.009163,  0.0, -0.011119, 0.0, 0.013505,  0.0, -0.01647,  0.0, 0.020254,
    0.0, -0.025272, 0.0, 0.032309,  0.0, -0.043056, 0.0, 0.061915,  0.0, -0.105047, 0.0, 0.317956,  0.5,
};

inline constexpr int kTaps = 129;

// A stored value above DBL_MAX / 2 in magnitude can overflow a pair sum to
// infinity, and infinity times a zero coefficient is NaN.
inline constexpr double kLargestHarmless = 0x1.fffffffffffffp+1022;

inline bool mayPoisonZeroTap(double v)
{
  return !(std::fabs(v) <= kLargestHarmless);
}

// The pairs k = k0, k0 + 2, ... below k1 (k0 odd), read at history[offA + k]
// and history[offB - k], added in rising order.
inline double addPairs(const double* h, int offA, int offB, int k0, int k1, double acc)
{
  for (int k = k0; k < k1; k += 2)
    acc = acc + (h[offA + k] + h[offB - k]) * kCoefs[k];
  return acc;
}
} // namespace osaa_detail

class OSAA
{
public:
  inline double process(double in);

  double denormGuard;
  // A ring, not a shifted line: the newest input is history[newest], the one
  // j calls older history[(newest + j) % 129].
  double history[129];
  double coefs[65];

  // All-zero means a cleared filter (the ring's starting slot is arbitrary).
  int newest = 0;
  // How many stored values mayPoisonZeroTap; while none does, the 32 products
  // with zero coefficients are exact zeros and are skipped.
  int poisonCount = 0;
};

inline double OSAA::process(double in)
{
  using namespace osaa_detail;

  denormGuard = -denormGuard;
  // The sums read the constants; the field is only refilled after a clear.
  if (coefs[64] != 0.5)
  {
    for (int k = 0; k < 65; ++k)
      coefs[k] = kCoefs[k];
  }

  // Overwrite the oldest value with the new one.
  const int p = newest == 0 ? kTaps - 1 : newest - 1;
  const double stored = in + denormGuard;
  poisonCount += static_cast<int>(mayPoisonZeroTap(stored)) - static_cast<int>(mayPoisonZeroTap(history[p]));
  history[p] = stored;
  newest = p;

  double acc;
  if (poisonCount == 0 && denormGuard != 0.0)
  {
    // Only the odd taps and the centre, in the order of the full sum. The
    // skipped products are zeros, which change no nonzero partial sum; a zero
    // partial sum's sign is lost in the final subtraction of the nonzero guard.
    // history[p + 128 - k] wraps for k < p, history[p + k] for k >= 129 - p;
    // never both at once, so two straight runs cover the pairs.
    const int split = p < kTaps - p ? p : kTaps - p; // at most 64
    const int first = split < 1 ? 1 : split | 1;       // first odd k >= split
    acc = addPairs(history, p, p - 1, 1, first, 0.0);
    if (p > 64)
      acc = addPairs(history, p - kTaps, p - 1, first, 64, acc);
    else
      acc = addPairs(history, p, p + 128, first, 64, acc);
    const int c = p + 64 < kTaps ? p + 64 : p + 64 - kTaps;
    acc = acc + history[c] * kCoefs[64];
  }
  else
  {
    // Every product, in the exact order; recount the poisoned values on the
    // way so that a ring cleared from outside heals here.
    int count = 0;
    auto at = [&](int j) {
      const int s = p + j < kTaps ? p + j : p + j - kTaps;
      return history[s];
    };
    acc = (at(0) + at(128)) * kCoefs[0];
    for (int k = 1; k < 64; ++k)
      acc = acc + (at(k) + at(128 - k)) * kCoefs[k];
    acc = acc + at(64) * kCoefs[64];
    for (int j = 0; j < kTaps; ++j)
      count += static_cast<int>(mayPoisonZeroTap(history[j]));
    poisonCount = count;
  }
  return acc - denormGuard;
}
