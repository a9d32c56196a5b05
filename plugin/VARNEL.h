#pragma once
// The VARNEL plug-in: two compressor stages in series, a soft clipper with
// optional 2x oversampling, a DC blocker and two needle meters.
#include <atomic>
#include <cstdint>

#include "AudioPathState.h"
#include "Biquad.h"
#include "Compressor.h"
#include "IPlugAAX.h"
#include "OSAA.h"
#include "Params.h"
#include "RangeMap.h"
#include "VUClass.h"

class VARNEL final : public iplug::IPlugAAX
{
public:
  explicit VARNEL(const iplug::InstanceInfo& info);
  ~VARNEL() override;

  void OnParamChange(int paramIdx) override;
  bool SerializeState(iplug::IByteChunk& chunk) const override;
  int UnserializeState(const iplug::IByteChunk& chunk, int startPos) override;
  void ProcessBlock(double** inputs, double** outputs, int nFrames) override;
  void OnReset() override;

  // Private copies of the parameters, in the form the audio path uses them.
  // Written by OnParamChange on any thread, read by the audio callback; each
  // one is a single atomic word.
  std::atomic<double> ratioInt{4.0}, ratioIntExt{4.0};
  std::atomic<double> attackMsInt{100.0}, attackMsIntExt{100.0};
  std::atomic<double> releaseMsInt{200.0}, releaseMsIntExt{200.0};
  std::atomic<double> makeUpGainInt{1.0}, makeUpGainIntExt{1.0};
  std::atomic<double> inputGainInt{1.0}, inputGainIntExt{1.0};
  std::atomic<double> mixInt{1.0}, mixIntExt{1.0};
  std::atomic<int32_t> powerOn{1};
  std::atomic<int32_t> externalSidechainOn{0};
  std::atomic<int32_t> vcaCodeInt{0}, fetCodeInt{0}, optoCodeInt{0};
  std::atomic<int32_t> vcaCodeIntExt{0}, fetCodeIntExt{0}, optoCodeIntExt{0};
  RangeMap thresholdMapInt, thresholdMapIntExt;

  // Audio-thread state.
  RangeMap kneeMapInt, kneeMapIntExt;
  compressor compressorInt, compressorIntExt;
  VUClass vuMeterInt{1.0}, vuMeterIntExt{1.0};

  // Published after every block, read by the editor.
  std::atomic<double> meterValueInt{0.0}, meterValueIntExt{0.0};

  Biquad dcBlocker[2];
  Biquad detectorBandpassInt[2];
  Biquad detectorBandpassIntExt[2];
  Biquad detectorHighpassInt[2];
  Biquad detectorHighpassIntExt[2];

  // The 2x oversampler's filters, per channel: interpolation, then decimation.
  struct OversamplerChannel
  {
    OSAA upsampler;
    OSAA downsampler;
  };
  OversamplerChannel oversampler[2];

  std::atomic<double> oversamplingFactor{0.0};
  std::atomic<int32_t> oversamplingLatency{0};
  double denormOffset = 1e-15;
  std::atomic<double> hpfFreqInt{20.0}, hpfFreqIntExt{20.0};

  // The audio callback's own state beside the members above (audio thread only).
  varnel::AudioPathState audioPath;

  static_assert(std::atomic<double>::is_always_lock_free && std::atomic<int32_t>::is_always_lock_free);
};
