#pragma once
// The plug-in bundle a command works with: the one --plugin PATH names, else
// the build's beside the program's folder, else the installed one.
#include <memory>
#include <string>

#include "Bundle.h"

namespace cli
{
/** Loads the bundle at pluginPath (empty: the default one); a host::HostError says why it cannot. */
std::shared_ptr<host::Bundle> LoadPluginBundle(const std::string& pluginPath);

/** Lines for a --help text: which bundle a command loads without --plugin, with both paths. */
std::string DefaultBundleHelp();
} // namespace cli
