/*
 * Runs a host block through the shared block template, and on reset restarts the oversampling
 * filters and both compressors.
 */
#include <cmath>

#include "AudioBlock.h"
#include "AudioProbe.h"
#include "VARNEL.h"

void VARNEL::ProcessBlock(double** inputs, double** outputs, int nFrames)
{
  varnel::ShippedProbe probe;
  varnel::runAudioBlock(*this, inputs, outputs, nFrames, probe);
}

void VARNEL::OnReset()
{
  for (OversamplerChannel& os : oversampler)
    for (OSAA* f : {&os.upsampler, &os.downsampler})
    {
      // Carried across because assigning a fresh OSAA replaces every member.
      const double guard = f->denormGuard;
      *f = OSAA{};
      f->denormGuard = guard;
    }

  const double fs = GetSampleRate();
  // At 48000 Hz, 5 ms is 240 samples, and a to the power 240 is 0.01.
  const double a = std::pow(0.01, 1.0 / ((fs * 5.0) * 0.001));
  const double r = std::pow(0.01, 1.0 / ((fs * 50.0) * 0.001));
  for (compressor* c : {&compressorInt, &compressorIntExt})
  {
    c->sampleRate = fs;
    c->attackCoef = a;
    c->releaseCoef = r;
    c->envelope = 0.0;
    c->gainReductionDb = 0.0;
    c->kneeFactor = 0.0;
    c->ratio = 4.0;
    c->thresholdDb = 0.0;
    c->kneeWidthDb = -0.0;
    c->kneeStartDb = 0.0;
    c->kneeEndDb = 0.0;
    // Matches the ratio above: 1 - 1 / 4.
    c->slope = 0.75;
  }
  // The compressors no longer hold the settings of the last copies.
  audioPath.settled = false;
}
