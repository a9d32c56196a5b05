#include "PluginBundle.h"

namespace cli
{
std::shared_ptr<host::Bundle> LoadPluginBundle(const std::string& pluginPath)
{
  return host::Bundle::Load(pluginPath.empty() ? host::DefaultBundlePath() : pluginPath);
}
} // namespace cli
