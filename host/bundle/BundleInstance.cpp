/*
 * Builds a hosted instance from a loaded bundle and passes its preparation and rendering on to a
 * component renderer, turning the layout into a channel count of 1 or 2.
 */
#include "BundleInstance.h"

#include "AAX_IEffectParameters.h"

namespace host
{
void BundleRenderer::Prepare(AAX_IEffectParameters* effect, Layout layout)
{
  mRenderer.Prepare(mBundle->Effect(), effect, layout == Layout::kMono ? 1 : 2);
}

void BundleRenderer::Render(const float* const* in, const float* sideChain, float* const* out, int nFrames) noexcept
{
  mRenderer.Render(in, sideChain, out, nFrames);
}

std::unique_ptr<HostedInstance> CreateBundleInstance(const std::shared_ptr<const Bundle>& bundle, Layout layout,
                                                     double sampleRate, bool sideChain)
{
  if (!bundle) throw HostError("no bundle loaded");
  // The lambda and the renderer each hold a share of the bundle, so neither can outlive it;
  // release() gives up ownership, which the caller must take over.
  auto create = [bundle]() { return bundle->CreateEffectParameters().release(); };
  auto instance = std::make_unique<HostedInstance>(create, std::make_unique<BundleRenderer>(bundle));
  instance->Initialize(layout, sampleRate, sideChain);
  return instance;
}
} // namespace host
