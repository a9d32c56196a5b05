/*
 * Computes the coefficients that the inline process step in the header applies. Each setter stores
 * its parameters and recalculates at once, leaving state1 and state2 alone, so a change in
 * mid-signal carries on from the old states. Only the constructors clear them.
 */
#include "Biquad.h"

#include <math.h>

// Passes samples through unchanged until a setter runs, since the stored Fc and Q have not been
// turned into coefficients yet.
Biquad::Biquad()
    : filterType(0), ff0(1.0), ff1(0.0), ff2(0.0), fb1(0.0), fb2(0.0), Fc(0.5), Q(0.707), peakGain(0.0),
      state1(0.0), state2(0.0)
{
}

Biquad::Biquad(int type, double Fc, double Q, double peakGain)
    // A type outside 0..6 computes no coefficients, so start from a pass-through.
    : filterType(type), ff0(1.0), ff1(0.0), ff2(0.0), fb1(0.0), fb2(0.0), Fc(Fc), Q(Q), peakGain(peakGain),
      state1(0.0), state2(0.0)
{
  calcBiquad();
  state2 = 0.0;
  state1 = 0.0;
}

Biquad::~Biquad() = default;

void Biquad::setType(int type)
{
  filterType = type;
  calcBiquad();
}

void Biquad::setQ(double q)
{
  Q = q;
  calcBiquad();
}

void Biquad::setFc(double fc)
{
  Fc = fc;
  calcBiquad();
}

void Biquad::setPeakGain(double peakGainDB)
{
  peakGain = peakGainDB;
  calcBiquad();
}

void Biquad::setBiquad(int type, double fc, double q, double gainDB)
{
  filterType = type;
  Fc = fc;
  Q = q;
  peakGain = gainDB;
  calcBiquad();
}

// Every bracket below is deliberate: the grouping fixes the last bit of each
// coefficient.
void Biquad::calcBiquad()
{
  // Linear gain of the magnitude only: 20 dB and -20 dB both give 10. The sign is handled by the
  // boost and cut branches below.
  const double V = ::exp10(fabs(peakGain) / 20.0);
  // Fc is a fraction of the sample rate, so 0.25 gives K = 1. Keep it above 0 and below 0.5, where
  // the tangent grows without bound; Q must not be zero, as it divides below.
  const double K = ::tan(Fc * 3.141592653589793);
  const double K2 = K * K;

  switch (filterType)
  {
  case kBiquadLowPass:
  case kBiquadHighPass:
  case kBiquadBandPass:
  case kBiquadNotch: {
    const double a = K / Q;
    const double D0 = (a + 1.0) + K2;
    const double D1 = 2.0 * (K2 - 1.0);
    const double D2 = (1.0 - a) + K2;
    const double norm = 1.0 / D0;
    switch (filterType)
    {
    case kBiquadLowPass:
      // At DC both the numerator and denominator sums come to 4 * K2 * norm, which gives unity
      // gain.
      ff0 = K2 * norm;
      ff1 = ff0 + ff0;
      ff2 = ff0;
      break;
    case kBiquadHighPass:
      ff0 = norm;
      ff1 = -2.0 * norm;
      ff2 = norm;
      break;
    case kBiquadBandPass:
      ff0 = a * norm;
      ff1 = 0.0;
      ff2 = -(a * norm);
      break;
    // Only the notch gets here, because the outer switch admits just four types.
    default:
      ff0 = (K2 + 1.0) * norm;
      ff1 = D1 * norm;
      ff2 = ff0;
      break;
    }
    fb1 = D1 * norm;
    fb2 = D2 * norm;
    break;
  }
  case kBiquadPeak:
  case kBiquadLowShelf:
  case kBiquadHighShelf: {
    const double b = (1.0 / Q) * K;
    const double w = (V / Q) * K;
    const double D0 = (b + 1.0) + K2;
    const double D1 = 2.0 * (K2 - 1.0);
    const double D2 = (1.0 - b) + K2;
    double N0, N1, N2;
    if (filterType == kBiquadPeak)
    {
      N0 = (w + 1.0) + K2;
      N1 = 2.0 * (K2 - 1.0);
      N2 = (1.0 - w) + K2;
    }
    else if (filterType == kBiquadLowShelf)
    {
      const double VK2 = (V * K) * K;
      N0 = (w + 1.0) + VK2;
      N1 = 2.0 * (VK2 - 1.0);
      N2 = (1.0 - w) + VK2;
    }
    else
    {
      N0 = (V + w) + K2;
      N1 = 2.0 * (K2 - V);
      N2 = (V - w) + K2;
    }
    // A NaN gain takes the cut branch, where norm is NaN: every coefficient NaN.
    if (peakGain >= 0.0)
    {
      const double norm = 1.0 / D0;
      ff0 = N0 * norm;
      ff1 = N1 * norm;
      ff2 = N2 * norm;
      fb1 = D1 * norm;
      fb2 = D2 * norm;
    }
    else
    {
      // A cut swaps numerator and denominator, making it the inverse of the boost with the same
      // magnitude: a low shelf at 20 dB has a DC gain of 10, at -20 dB 0.1.
      const double norm = 1.0 / N0;
      ff0 = D0 * norm;
      ff1 = D1 * norm;
      ff2 = D2 * norm;
      fb1 = N1 * norm;
      fb2 = N2 * norm;
    }
    break;
  }
  default:
    // Unknown type: the previous coefficients stay.
    break;
  }
}
