#include "BundleInstance.h"

#include <stdexcept>
#include <string>

#include "AAX_IEffectParameters.h"

namespace host
{
bool BundleRenderer::Prepare(AAX_IEffectParameters* effect, Layout layout)
{
  return mRenderer.Prepare(mBundle->Effect(), effect, layout == Layout::kMono ? 1 : 2);
}

void BundleRenderer::Render(const float* const* in, const float* sideChain, float* const* out, int nFrames)
{
  mRenderer.Render(in, sideChain, out, nFrames);
}

std::unique_ptr<HostedInstance> CreateBundleInstance(const std::shared_ptr<const Bundle>& bundle)
{
  if (!bundle) throw std::runtime_error("no bundle loaded");
  auto create = [bundle]() -> AAX_IEffectParameters* {
    std::string error;
    std::unique_ptr<AAX_IEffectParameters> effect = bundle->CreateEffectParameters(error);
    if (!effect) throw std::runtime_error(error);
    return effect.release();
  };
  return std::make_unique<HostedInstance>(create, std::make_unique<BundleRenderer>(bundle));
}

std::unique_ptr<HostedInstance> CreateBundleInstance(const std::shared_ptr<const Bundle>& bundle, Layout layout,
                                                     double sampleRate, bool sideChain, std::string& error)
{
  std::unique_ptr<HostedInstance> instance;
  try
  {
    instance = CreateBundleInstance(bundle);
  }
  catch (const std::exception& e)
  {
    error = std::string("cannot create the plug-in instance: ") + e.what();
    return nullptr;
  }
  const AAX_Result result = instance->Initialize(layout, sampleRate, sideChain);
  if (result != AAX_SUCCESS)
  {
    error = "the plug-in failed to initialise (AAX result " + std::to_string(result) + ")";
    return nullptr;
  }
  return instance;
}
} // namespace host
