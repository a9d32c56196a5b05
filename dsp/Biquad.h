#pragma once
// One second-order filter section in transposed direct form II with its own
// coefficient calculator for seven filter types.

/** The filter types of Biquad::filterType. */
enum BiquadType : int
{
  kBiquadLowPass = 0,
  kBiquadHighPass = 1,
  kBiquadBandPass = 2,
  kBiquadNotch = 3,
  kBiquadPeak = 4,
  kBiquadLowShelf = 5,
  kBiquadHighShelf = 6,
};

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

// Transposed direct form II; the states keep their full 64 bits between calls.
inline float Biquad::process(float in)
{
  const double x = in;
  const double out = ff0 * x + state1;
  state1 = (ff1 * x + state2) - fb1 * out;
  state2 = ff2 * x - fb2 * out;
  return static_cast<float>(out);
}
