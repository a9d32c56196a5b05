#pragma once
// The framework's AAX layer: the plug-in as the AAX host sees it.
#include <atomic>

#include "IPlugAPIBase.h"
#include "IPlugProcessor.h"

namespace iplug
{
class IPlugAAX : public IPlugAPIBase, public IPlugProcessor
{
public:
  IPlugAAX(const InstanceInfo& info, const Config& config);
  ~IPlugAAX() override;

  void SetLatency(int latency) override;

  /** The host's render call: one 32-bit buffer per connected channel; sideChain is null while the host routes none. */
  void RenderAudio(const float* const* inputs, const float* sideChain, float* const* outputs, int nFrames);

  /** State of the framework's own "Master Bypass" host parameter. */
  bool IsMasterBypassed() const { return mMasterBypass.load(std::memory_order_relaxed); }

protected:
  std::atomic<bool> mMasterBypass{false};
};

/** The factory the creation procedure calls; defined by the plug-in. */
IPlugAAX* MakePlug(const InstanceInfo& info);
} // namespace iplug
