#pragma once
// The host's services to one effect instance (implemented by the host).
#include "AAX.h"

class AAX_IController
{
public:
  virtual ~AAX_IController() = default;

  virtual AAX_Result GetSampleRate(AAX_CSampleRate* sampleRate) const = 0;
  virtual AAX_Result GetInputStemFormat(AAX_EStemFormat* stemFormat) const = 0;
  virtual AAX_Result GetOutputStemFormat(AAX_EStemFormat* stemFormat) const = 0;
  /** Whether the host routes a signal to the side-chain input. */
  virtual AAX_Result GetSideChainConnected(AAX_CBoolean* connected) const = 0;

  /** Tells the host the latency the effect now adds, in samples (may be called on the audio thread). */
  virtual AAX_Result SetSignalLatency(int32_t numSamples) = 0;
  virtual AAX_Result GetSignalLatency(int32_t* numSamples) const = 0;
};
