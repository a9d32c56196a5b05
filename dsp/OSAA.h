#pragma once
// The 129-tap half-band low-pass filter of the 2x oversampler.

class OSAA
{
public:
  inline double process(double in);

  double denormGuard;
  double history[129];
  double coefs[65];
};
