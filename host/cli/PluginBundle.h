#pragma once
// The plug-in bundle a command works with: the one --plugin PATH names, else
// VARNEL.aaxplugin beside the program's folder.
#include <memory>
#include <string>

#include "Bundle.h"

namespace cli
{
/** Loads the bundle at pluginPath (empty: the default one); null with a message in error. */
std::shared_ptr<host::Bundle> LoadPluginBundle(const std::string& pluginPath, std::string& error);
} // namespace cli
