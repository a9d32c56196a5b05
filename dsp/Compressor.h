#pragma once
// Peak envelope follower and the soft-knee gain computer derived from it.
#include <cmath>

class envFollower
{
public:
  virtual void init(double attackMs, double releaseMs, double sampleRate);
  virtual double process(double x);

  double attackCoef;
  double releaseCoef;
  double envelope;
  double sampleRate;
};

class compressor : public envFollower
{
public:
  compressor();

  double process(double x) override;
  inline double processStereo(double left, double right);

  double gainReductionDb;
  double kneeFactor;
  double ratio;
  double thresholdDb;
  double kneeWidthDb;
  double kneeStartDb;
  double kneeEndDb;
  double slope;
};

inline double envFollower::process(double x)
{
  const double level = std::fabs(x);
  // Equal levels and NaNs take the release branch.
  if (level > envelope)
    envelope = (envelope - level) * attackCoef + level;
  else
    envelope = (envelope - level) * releaseCoef + level;
  return envelope;
}

// Follows the larger of the two signed samples, not the larger magnitude; a
// NaN on the right loses the comparison and leaves the left.
inline double compressor::processStereo(double left, double right)
{
  const double level = std::fabs(right > left ? right : left);
  if (level > envelope)
    envelope = (envelope - level) * attackCoef + level;
  else
    envelope = (envelope - level) * releaseCoef + level;

  const double d = std::log(std::fabs(envelope)) * 8.685889638065037;
  slope = 1.0 - 1.0 / ratio;

  if (kneeWidthDb > 0.0 && kneeStartDb < d && d < kneeEndDb)
  {
    slope = slope * ((d - kneeStartDb) / kneeWidthDb * 0.5);
    const double g = (kneeStartDb - d) * slope;
    gainReductionDb = g;
    return g;
  }

  // NaN (silence at ratio 1, or a NaN envelope) fails the test and gives 0.
  const double g = (thresholdDb - d) * slope;
  const double result = g < 0.0 ? g : 0.0;
  gainReductionDb = result;
  return result;
}

inline double compressor::process(double x)
{
  // processStereo(x, x) follows exactly |x|.
  const double r = processStereo(x, x);
  return x * std::exp(r * 0.1151292546497);
}
