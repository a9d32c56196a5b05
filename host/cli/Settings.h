#pragma once
// Host parameter settings given on the command line (NAME=VALUE): the
// parameter a name stands for and the value applied through the host's road.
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

/** NAME=VALUE (spaces around either part allowed), split at the last '='; a usage error naming option otherwise. */
Setting ParseSetting(const std::string& text, const std::string& option);

/** A host parameter by its identifier, its exact name, or its name in any letter case; null if none. */
const host::HostParameter* FindParameter(const std::vector<host::HostParameter>& params, const std::string& idOrName);

/** "\"Threshold Int\" (1), \"Threshold Int/Ext\" (2), ...": the names to choose from. */
std::string ParameterNames(const std::vector<host::HostParameter>& params);

/** As FindParameter; a usage error "unknown parameter ..." with the names to choose from if there is none. */
const host::HostParameter& LookUpParameter(const std::vector<host::HostParameter>& params, const std::string& name);

/** Sets a parameter to value in its unit, clamped to its range with a warning; fails if the plug-in refuses it. */
void ApplyValue(host::HostedInstance& instance, const host::HostParameter& parameter, double value);

/** Looks up the parameter a setting names and applies its value. */
void ApplySetting(host::HostedInstance& instance, const std::vector<host::HostParameter>& params, const Setting& setting);
} // namespace cli
