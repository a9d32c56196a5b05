#pragma once
// The editor object of a hosted instance as a host makes it: through the
// bundle's GUI creation procedure, connected to the instance's data model.
// It keeps the bundle loaded while it lives.
#include <memory>

#include "AAX_IEffectGUI.h"
#include "Bundle.h"
#include "HostedInstance.h"

namespace host
{
class BundleGUI
{
public:
  /** Throws a HostError if the bundle makes no GUI object or the object refuses the instance. */
  static std::unique_ptr<BundleGUI> Create(const std::shared_ptr<const Bundle>& bundle, HostedInstance& instance);
  /** Disconnects the object from the instance, then lets it go; the instance must still be alive. */
  ~BundleGUI();
  BundleGUI(const BundleGUI&) = delete;
  BundleGUI& operator=(const BundleGUI&) = delete;

  AAX_IEffectGUI& GUI() const { return *mGUI; }

private:
  BundleGUI(std::shared_ptr<const Bundle> bundle, std::unique_ptr<AAX_IEffectGUI> gui);

  // Declared first: the library outlives the object made from it.
  std::shared_ptr<const Bundle> mBundle;
  std::unique_ptr<AAX_IEffectGUI> mGUI;
};
} // namespace host
