#pragma once
// The framework's processor services: sample rate, latency, channel
// connections and the audio road from the host's 32-bit buffers to
// ProcessBlock and back.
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
  explicit IPlugProcessor(const Config& config);
  virtual ~IPlugProcessor();
  IPlugProcessor(const IPlugProcessor&) = delete;
  IPlugProcessor& operator=(const IPlugProcessor&) = delete;

  /** The audio callback: four input channels, two output channels, nFrames frames. */
  virtual void ProcessBlock(double** inputs, double** outputs, int nFrames) = 0;
  /** Called at initialisation and before a block longer than the buffer capacity. */
  virtual void OnReset() {}

  double GetSampleRate() const { return mSampleRate; }
  int GetLatency() const { return mLatency; }
  /** Records the latency, resizes and clears the bypass delay line; the AAX layer also tells the host. */
  virtual void SetLatency(int latency);
  /** Number of connected channels in one direction. */
  int NChannelsConnected(ERoute direction) const { return mChannelsConnected[direction]; }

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

  /** The audio road of one host block (32-bit buffers). sideChain may be null (not routed). */
  void ProcessBuffersFromHost(const float* const* inputs, const float* sideChain, float* const* outputs,
                              int nFrames, bool bypassed);

private:
  double mSampleRate = kDefaultSampleRate;
  int mLatency = 0;
  int mChannelsConnected[2] = {0, 0};
  // The audio road's buffers and the bypass delay line are added with it.
};
} // namespace iplug
