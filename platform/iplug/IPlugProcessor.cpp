#include "IPlugProcessor.h"

namespace iplug
{
IPlugProcessor::IPlugProcessor(const Config& config) : mLatency(config.latency) {}

IPlugProcessor::~IPlugProcessor() = default;

void IPlugProcessor::SetLatency(int latency) { mLatency = latency; }
} // namespace iplug
