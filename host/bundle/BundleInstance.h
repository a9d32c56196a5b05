#pragma once
// Hosted instances of a loaded bundle: created through the effect's
// registered creation procedure and rendered through the process procedure of
// the component that matches the layout they are initialised for.
#include <memory>

#include "Bundle.h"
#include "HostedInstance.h"

namespace host
{
/** A new instance of the bundle's effect, initialised as a host does; it keeps the bundle loaded.
    Throws a HostError if creation or initialisation fails. */
std::unique_ptr<HostedInstance> CreateBundleInstance(const std::shared_ptr<const Bundle>& bundle, Layout layout,
                                                     double sampleRate, bool sideChain);

/** The renderer behind CreateBundleInstance, for a host that makes its instances itself. */
class BundleRenderer final : public HostedInstance::Renderer
{
public:
  explicit BundleRenderer(std::shared_ptr<const Bundle> bundle) : mBundle(std::move(bundle)) {}

  void Prepare(AAX_IEffectParameters* effect, Layout layout) override;
  void Render(const float* const* in, const float* sideChain, float* const* out, int nFrames) noexcept override;
  const HostComponentDescriptor* Component() const { return mRenderer.Component(); }

private:
  std::shared_ptr<const Bundle> mBundle;
  ComponentRenderer mRenderer;
};
} // namespace host
