#pragma once
// Peak envelope follower and the soft-knee gain computer derived from it.
#include <cmath>

#include "BranchlessSelect.h"

/** ln(x) x 20 / ln(10): a natural logarithm of a level to dB. */
inline constexpr double kNepersToDb = 8.685889638065037;

/** The gain computer's settings as one sample's processStereo uses them. */
struct GainCurve
{
  double slope; // 1 - 1 / ratio
  double kneeWidthDb;
  double kneeStartDb;
  double kneeEndDb;
  double thresholdDb;

  /** Steps 5 and 6 of processStereo at the level d in dB: the gain change (zero or negative);
      slopeLeft gets the slope the step leaves in the compressor (knee-scaled inside the knee). */
  inline double gainChange(double d, double& slopeLeft) const;
};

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

  /** The detector's level from a left and a right sample: the magnitude of the larger signed one. */
  static double stereoLevel(double left, double right) { return std::fabs(right > left ? right : left); }
  /** The detector step with the level L; gives the new envelope. */
  inline double stepEnvelope(double level);
  /** The detector step on an envelope held elsewhere. */
  static inline double nextEnvelope(double envelope, double level, double attackCoef, double releaseCoef);
  /** The gain computer's settings now, with step 4's slope. */
  GainCurve curve() const { return {1.0 - 1.0 / ratio, kneeWidthDb, kneeStartDb, kneeEndDb, thresholdDb}; }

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

inline double GainCurve::gainChange(double d, double& slopeLeft) const
{
  if (kneeWidthDb > 0.0 && kneeStartDb < d && d < kneeEndDb)
  {
    slopeLeft = slope * ((d - kneeStartDb) / kneeWidthDb * 0.5);
    return (kneeStartDb - d) * slopeLeft;
  }
  // NaN (silence at ratio 1, or a NaN envelope) fails the test and gives 0.
  slopeLeft = slope;
  const double g = (thresholdDb - d) * slope;
  return g < 0.0 ? g : 0.0;
}

// Equal levels and NaNs take the release coefficient.
inline double compressor::nextEnvelope(double envelope, double level, double attackCoef, double releaseCoef)
{
  return (envelope - level) * selectBranchless(level > envelope, attackCoef, releaseCoef) + level;
}

inline double compressor::stepEnvelope(double level)
{
  envelope = nextEnvelope(envelope, level, attackCoef, releaseCoef);
  return envelope;
}

// Follows the larger of the two signed samples, not the larger magnitude; a
// NaN on the right loses the comparison and leaves the left.
inline double compressor::processStereo(double left, double right)
{
  stepEnvelope(stereoLevel(left, right));
  const double d = std::log(std::fabs(envelope)) * kNepersToDb;
  const double g = curve().gainChange(d, slope);
  gainReductionDb = g;
  return g;
}

inline double compressor::process(double x)
{
  // processStereo(x, x) follows exactly |x|.
  const double r = processStereo(x, x);
  return x * std::exp(r * 0.1151292546497);
}
