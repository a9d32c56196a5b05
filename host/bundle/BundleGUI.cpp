#include "BundleGUI.h"

namespace host
{
BundleGUI::BundleGUI(std::shared_ptr<const Bundle> bundle, std::unique_ptr<AAX_IEffectGUI> gui)
: mBundle(std::move(bundle)), mGUI(std::move(gui))
{
}

BundleGUI::~BundleGUI()
{
  if (mGUI) mGUI->Uninitialize();
}

std::unique_ptr<BundleGUI> BundleGUI::Create(const std::shared_ptr<const Bundle>& bundle, HostedInstance& instance)
{
  if (!bundle) throw HostError("no bundle loaded");
  // Wrapped first, so that a refusal still uninitialises and frees it while the bundle is loaded.
  std::unique_ptr<BundleGUI> wrapped(new BundleGUI(bundle, bundle->CreateEffectGUI()));
  if (const AAX_Result result = wrapped->mGUI->Initialize(instance.Effect()); result != AAX_SUCCESS)
    throw FailedCall("the plug-in's editor object refused the instance", result);
  return wrapped;
}
} // namespace host
