#pragma once
// The framework's processor services: sample rate, latency, channel
// connections and the audio road from the host's 32-bit buffers to
// ProcessBlock and back.
#include <atomic>
#include <vector>

#include "IPlugConstants.h"
#include "IPlugStructs.h"
#include "ptrlist.h"

namespace iplug
{
/** One bus of a channel configuration: its direction and channel count. */
struct IBusInfo
{
  ERoute mDirection = kInput;
  int mNChans = 0;
};

/** One channel configuration parsed from the channel-I/O string. */
struct IOConfig
{
  std::vector<IBusInfo> mBusInfo[2];

  int NBuses(ERoute direction) const { return static_cast<int>(mBusInfo[direction].size()); }
  int NChansOnBusSAFE(ERoute direction, int busIdx) const
  {
    return busIdx >= 0 && busIdx < NBuses(direction) ? mBusInfo[direction][static_cast<size_t>(busIdx)].mNChans : 0;
  }
  int GetTotalNChannels(ERoute direction) const
  {
    int total = 0;
    for (const IBusInfo& bus : mBusInfo[direction]) total += bus.mNChans;
    return total;
  }
};

class IPlugProcessor
{
public:
  /** Input channel pointers ProcessBlock receives: main left, main right, side-chain, silent. */
  static constexpr int kNumProcessInputs = 4;
  /** Output channel pointers ProcessBlock receives: left, right. */
  static constexpr int kNumProcessOutputs = 2;
  /** Main channels the road carries (the host's mono or stereo bus). */
  static constexpr int kMaxMainChannels = 2;

  explicit IPlugProcessor(const Config& config);
  virtual ~IPlugProcessor();
  IPlugProcessor(const IPlugProcessor&) = delete;
  IPlugProcessor& operator=(const IPlugProcessor&) = delete;

  /** The audio callback: four input channels, two output channels, nFrames frames. */
  virtual void ProcessBlock(double** inputs, double** outputs, int nFrames) = 0;
  /** Called at initialisation and before a block longer than the buffer capacity. */
  virtual void OnReset() {}

  double GetSampleRate() const { return mSampleRate; }
  int GetLatency() const { return mLatency.load(std::memory_order_relaxed); }
  /** Records the latency, resizes and clears the bypass delay line; the AAX layer also tells the host. */
  virtual void SetLatency(int latency);
  /** Number of connected channels in one direction. */
  int NChannelsConnected(ERoute direction) const { return mChannelsConnected[direction]; }

  /** Frames the road's buffers hold; 512 at first, then the longest block so far. */
  int GetBlockCapacity() const { return mBlockCapacity; }

  /** Parses a channel-I/O string ("1-1 2-2 ..."); returns the number of configurations. */
  static int ParseChannelIOStr(const char* IOStr, WDL_PtrList<IOConfig>& channelIOList,
                               int& totalNInChans, int& totalNOutChans, int& totalNInBuses,
                               int& totalNOutBuses);

protected:
  void SetSampleRate(double sampleRate) { mSampleRate = sampleRate; }
  void SetChannelConnections(int nInputs, int nOutputs)
  {
    mChannelsConnected[kInput] = nInputs;
    mChannelsConnected[kOutput] = nOutputs;
  }

  /** The audio road of one host block: one 32-bit buffer per connected main channel in inputs
      and outputs (a null pointer reads as silence / is skipped); sideChain may be null (not
      routed). With bypassed set, the input is copied to the output delayed by the current
      latency and ProcessBlock is not called. */
  void ProcessBuffersFromHost(const float* const* inputs, const float* sideChain, float* const* outputs,
                              int nFrames, bool bypassed);

private:
  void EnlargeBuffers(int nFrames);
  int NMainInputs() const;
  int NMainOutputs() const;
  void ConvertInputs(const float* const* inputs, const float* sideChain, int nFrames);
  void WriteBypassedOutputs(float* const* outputs, int nFrames) const;
  void FeedBypassDelay(int nFrames);

  double mSampleRate = kDefaultSampleRate;
  std::atomic<int> mLatency{0};
  int mChannelsConnected[2] = {0, 0};

  // 64-bit buffers handed to ProcessBlock, mBlockCapacity frames each.
  int mBlockCapacity = 0;
  std::vector<double> mInputBuffers[kNumProcessInputs];
  std::vector<double> mOutputBuffers[kNumProcessOutputs];
  double* mInputPtrs[kNumProcessInputs] = {};
  double* mOutputPtrs[kNumProcessOutputs] = {};
  // Leading frames of each input buffer known to hold silence.
  int mSilentFrames[kNumProcessInputs] = {};

  // The master bypass: per main channel the last `latency` input samples, oldest first. It is
  // fed with every block, so engaging the bypass continues the input with the same delay as the
  // processed signal. Its capacity is reserved up front so that SetLatency, which runs on the
  // audio thread, allocates nothing for any latency up to kBypassDelayReserve.
  static constexpr int kBypassDelayReserve = 8192;
  std::vector<float> mBypassDelay[kMaxMainChannels];
};
} // namespace iplug
