/*
 * Turns a NAME=VALUE text into a parameter change on an instance. ParseSetting splits and checks
 * the text without knowing the parameters; ApplySetting later finds the parameter in the given
 * list and hands the value to ApplyValue, which clamps it before the instance sees it. Bad text
 * and unknown names end in UsageError, a value the plug-in refuses in Fail.
 */
#include "Settings.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "ArgReader.h"
#include "Command.h"

namespace cli
{
namespace
{
// Compares byte by byte; the casts matter because tolower is undefined for negative char values.
bool SameIgnoringCase(const std::string& a, const std::string& b)
{
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

std::string Trimmed(const std::string& text)
{
  const size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string::npos) return {};
  return text.substr(begin, text.find_last_not_of(" \t") - begin + 1);
}
} // namespace

Setting ParseSetting(const std::string& text, const std::string& option)
{
  // The last '=' splits, so a name may contain one: "a=b=3" gives the name "a=b" and the value 3.
  const size_t eq = text.rfind('=');
  Setting setting;
  setting.text = text;
  if (eq != std::string::npos) setting.name = Trimmed(text.substr(0, eq));
  // An absent '=' also leaves the name empty and is caught here. The code below relies on
  // UsageError not returning, since eq + 1 would otherwise wrap to 0.
  if (setting.name.empty()) UsageError(option + " '" + text + "': expected NAME=VALUE");
  if (!ParseNumber(Trimmed(text.substr(eq + 1)), setting.value))
    UsageError(option + " '" + text + "': the value is not a number");
  return setting;
}

// The exact pass runs over the whole list first, so an exact match wins over an earlier entry that
// differs only in case. The result points into params and is valid only while that vector lives
// unchanged.
const host::HostParameter* FindParameter(const std::vector<host::HostParameter>& params, const std::string& idOrName)
{
  for (const host::HostParameter& p : params)
    if (p.id == idOrName || p.name == idOrName) return &p;
  for (const host::HostParameter& p : params)
    if (SameIgnoringCase(p.name, idOrName)) return &p;
  return nullptr;
}

std::string ParameterNames(const std::vector<host::HostParameter>& params)
{
  std::string names;
  for (const host::HostParameter& p : params)
  {
    if (!names.empty()) names += ", ";
    names += "\"" + p.name + "\" (" + p.id + ")";
  }
  return names;
}

const host::HostParameter& LookUpParameter(const std::vector<host::HostParameter>& params, const std::string& name)
{
  const host::HostParameter* p = FindParameter(params, name);
  if (!p) UsageError("unknown parameter '" + name + "'; the parameters are: " + ParameterNames(params));
  return *p;
}

void ApplyValue(host::HostedInstance& instance, const host::HostParameter& parameter, double value)
{
  if (value < parameter.minValue || value > parameter.maxValue)
  {
    // With a range of 0 to 10, a value of 12 becomes 10 and a value of -3 becomes 0.
    const double clamped = std::clamp(value, parameter.minValue, parameter.maxValue);
    char text[160];
    std::snprintf(text, sizeof text, "%s = %g is outside %g..%g; clamped to %g", parameter.name.c_str(), value,
                  parameter.minValue, parameter.maxValue, clamped);
    Warn(text);
    value = clamped;
  }
  if (instance.SetValue(parameter.id, value) != AAX_SUCCESS) Fail("the plug-in refused " + parameter.name);
}

void ApplySetting(host::HostedInstance& instance, const std::vector<host::HostParameter>& params, const Setting& setting)
{
  ApplyValue(instance, LookUpParameter(params, setting.name), setting.value);
}
} // namespace cli
