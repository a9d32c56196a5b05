/*
 * Loads a plug-in bundle and makes instances from it, turning the host library's null result and
 * error text into a command failure through Fail. Callers therefore get a non-null pointer and
 * need no check of their own.
 */
#include "PluginBundle.h"

#include "BundleInstance.h"
#include "Command.h"

namespace cli
{
std::shared_ptr<host::Bundle> LoadPluginBundle(const std::string& pluginPath)
{
  std::string error;
  std::shared_ptr<host::Bundle> bundle = host::Bundle::Load(pluginPath.empty() ? host::DefaultBundlePath() : pluginPath, error);
  if (!bundle) Fail(error);
  return bundle;
}

std::unique_ptr<host::HostedInstance> CreateInstance(const std::shared_ptr<host::Bundle>& bundle, host::Layout layout,
                                                     double sampleRate, bool sideChain)
{
  std::string error;
  std::unique_ptr<host::HostedInstance> instance = host::CreateBundleInstance(bundle, layout, sampleRate, sideChain, error);
  if (!instance) Fail(error);
  return instance;
}
} // namespace cli
