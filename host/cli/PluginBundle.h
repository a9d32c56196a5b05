#pragma once
// The plug-in bundle a command works with: the one --plugin PATH names, else
// VARNEL.aaxplugin beside the program's folder, and the instances made from it.
#include <memory>
#include <string>

#include "Bundle.h"
#include "HostedInstance.h"

namespace cli
{
/** Loads the bundle at pluginPath (empty: the default one); fails with the loader's reason. */
std::shared_ptr<host::Bundle> LoadPluginBundle(const std::string& pluginPath);

/** A new instance of the bundle's effect, initialised as a host does; fails with the reason. */
std::unique_ptr<host::HostedInstance> CreateInstance(const std::shared_ptr<host::Bundle>& bundle, host::Layout layout,
                                                     double sampleRate, bool sideChain);
} // namespace cli
