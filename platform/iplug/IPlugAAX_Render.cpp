/*
 * Hands a host block to ProcessBuffersFromHost together with the current bypass state.
 */
#include "IPlugAAX.h"

namespace iplug
{
void IPlugAAX::RenderAudio(const float* const* inputs, const float* sideChain, float* const* outputs, int nFrames)
{
  ProcessBuffersFromHost(inputs, sideChain, outputs, nFrames, IsMasterBypassed());
}
} // namespace iplug
