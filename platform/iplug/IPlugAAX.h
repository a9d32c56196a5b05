#pragma once
// The framework's AAX layer: the plug-in as the AAX host sees it.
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
};

/** The factory the creation procedure calls; defined by the plug-in. */
IPlugAAX* MakePlug(const InstanceInfo& info);
} // namespace iplug
