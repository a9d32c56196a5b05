#pragma once
// Host parameter settings given on the command line (NAME=VALUE): the
// parameter a name stands for and the value applied through the host's road.
#include <functional>
#include <string>
#include <vector>

#include "HostedInstance.h"

namespace cli
{
struct Setting
{
  std::string name;
  double value = 0.0;
  std::string text; // as given, for messages
};

/** NAME=VALUE, split at the last '='; false with a message when it is not that or VALUE is no number. */
bool ParseSetting(const std::string& text, Setting& setting, std::string& error);

/** A host parameter by its identifier, its exact name, or its name in any letter case; null if none. */
const host::HostParameter* FindParameter(const std::vector<host::HostParameter>& params, const std::string& idOrName);

/** "\"Threshold Int\" (1), \"Threshold Int/Ext\" (2), ...": the names to choose from. */
std::string ParameterNames(const std::vector<host::HostParameter>& params);

/** As FindParameter; null with "unknown parameter ..." and the names to choose from in error. */
const host::HostParameter* LookUpParameter(const std::vector<host::HostParameter>& params, const std::string& name,
                                           std::string& error);

/** Sets the parameter a setting names, its value clamped to the parameter's range (told through warn). */
bool ApplySetting(host::HostedInstance& instance, const std::vector<host::HostParameter>& params, const Setting& setting,
                  const std::function<void(const std::string&)>& warn, std::string& error);
} // namespace cli
