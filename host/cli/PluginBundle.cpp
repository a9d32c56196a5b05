#include "PluginBundle.h"

namespace cli
{
std::shared_ptr<host::Bundle> LoadPluginBundle(const std::string& pluginPath, std::string& error)
{
  return host::Bundle::Load(pluginPath.empty() ? host::DefaultBundlePath() : pluginPath, error);
}
} // namespace cli
