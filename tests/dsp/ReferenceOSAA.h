#pragma once
// The half-band filter written the plain way: a shifted line and all 65
// products in order, with its own copy of the coefficients. The oracle for
// OSAA's ring form.

struct ReferenceOSAA
{
  static constexpr double kOdd[32] = {
      -5e-06,   1.2e-05,   -2.5e-05,  4.5e-05,   -7.5e-05,  0.000118,  -0.00018,  0.000264,
      -0.000377, 0.000524, -0.000713, 0.000954,  -0.001255, 0.001627,  -0.002082, 0.002635,
      -0.003301, 0.004099, -0.005051, 0.006187,  -0.007542, 0.009163,  -0.011119, 0.013505,
      -0.01647,  0.020254, -0.025272, 0.032309,  -0.043056, 0.061915,  -0.105047, 0.317956};

  double denormGuard = 1e-15;
  double history[129] = {};
  double coefs[65] = {};

  double process(double in)
  {
    denormGuard = -denormGuard;
    for (int k = 0; k < 64; ++k)
      coefs[k] = (k % 2 == 1) ? kOdd[k / 2] : 0.0;
    coefs[64] = 0.5;
    for (int j = 128; j >= 1; --j)
      history[j] = history[j - 1];
    history[0] = in + denormGuard;
    double acc = (history[0] + history[128]) * coefs[0];
    for (int k = 1; k < 64; ++k)
      acc = acc + (history[k] + history[128 - k]) * coefs[k];
    acc = acc + history[64] * coefs[64];
    return acc - denormGuard;
  }

  // The plug-in's reset: clear the line and the coefficients, keep the guard.
  void clear()
  {
    for (double& h : history)
      h = 0.0;
    for (double& c : coefs)
      c = 0.0;
  }
};
