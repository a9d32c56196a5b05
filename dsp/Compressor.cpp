/*
 * Sets the follower's coefficients and the compressor's starting values for the inline per-sample
 * steps.
 */
#include "Compressor.h"

#include <cmath>

void envFollower::init(double attackMs, double releaseMs, double rate)
{
  sampleRate = rate;
  // Leaves 1% of the distance after attackMs: 5 ms at 44100 is 220.5 samples, giving about
  // 0.97933.
  attackCoef = std::pow(0.01, 1.0 / (attackMs * rate * 0.001));
  releaseCoef = std::pow(0.01, 1.0 / (releaseMs * rate * 0.001));
  envelope = 0.0;
}

// The state init(5, 50, 44100) leaves, then ratio 4, threshold 0 dB, knee 0.
compressor::compressor()
{
  attackCoef = 0.9793314582608171;
  releaseCoef = 0.9979136668688285;
  envelope = 0.0;
  sampleRate = 44100.0;
  gainReductionDb = 0.0;
  kneeFactor = 0.0;
  ratio = 4.0;
  thresholdDb = 0.0;
  kneeWidthDb = -0.0;
  kneeStartDb = 0.0;
  kneeEndDb = 0.0;
  slope = 0.75;
}
