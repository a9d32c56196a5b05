#include "IPlugProcessor.h"

namespace iplug
{
IPlugProcessor::IPlugProcessor(const Config& config) : mLatency(config.latency) {}

IPlugProcessor::~IPlugProcessor() = default;

void IPlugProcessor::SetLatency(int latency) { mLatency = latency; }
} // namespace iplug

namespace iplug
{
// Replaced by the audio road.
void IPlugProcessor::ProcessBuffersFromHost(const float* const*, const float*, float* const*, int, bool) {}
} // namespace iplug
