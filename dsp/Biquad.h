#pragma once
// One second-order filter section in transposed direct form II with its own
// coefficient calculator for seven filter types.

class Biquad
{
public:
  Biquad();
  Biquad(int type, double Fc, double Q, double peakGain);
  ~Biquad();

  void setType(int type);
  void setQ(double Q);
  void setFc(double Fc);
  void setPeakGain(double peakGainDB);
  void setBiquad(int type, double Fc, double Q, double peakGain);
  void calcBiquad();

  /** The per-sample step: a 32-bit sample in, computed in 64 bits, a 32-bit sample out. */
  inline float process(float in);

  int filterType;
  double ff0, ff1, ff2;
  double fb1, fb2;
  double Fc, Q, peakGain;
  double state1, state2;
};

// Biquad::process is defined inline below the class (with the blocks).
