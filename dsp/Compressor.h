#pragma once
// Peak envelope follower and the soft-knee gain computer derived from it.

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
