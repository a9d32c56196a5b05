#include "PluginBundle.h"

namespace cli
{
std::shared_ptr<host::Bundle> LoadPluginBundle(const std::string& pluginPath)
{
  return host::Bundle::Load(pluginPath.empty() ? host::DefaultBundlePath() : pluginPath);
}

std::string DefaultBundleHelp()
{
  const host::BundlePlaces places = host::DefaultBundlePlaces();
  return "Without --plugin, a command loads the build's bundle (beside the program's\n"
         "folder) if it is there, else the installed one:\n"
         "  " + places.built + "\n"
         "  " + places.installed + "\n";
}
} // namespace cli
