#include "IPlugAAX.h"

namespace iplug
{
IPlugAAX::IPlugAAX(const InstanceInfo& info, const Config& config) : IPlugAPIBase(config), IPlugProcessor(config)
{
  (void)info;
}

IPlugAAX::~IPlugAAX() = default;

void IPlugAAX::SetLatency(int latency) { IPlugProcessor::SetLatency(latency); }
} // namespace iplug
