#include "Settings.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "ArgReader.h"

namespace cli
{
namespace
{
bool SameIgnoringCase(const std::string& a, const std::string& b)
{
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}
} // namespace

bool ParseSetting(const std::string& text, Setting& setting, std::string& error)
{
  const size_t eq = text.rfind('=');
  if (eq == std::string::npos || eq == 0)
  {
    error = "'" + text + "' is not NAME=VALUE";
    return false;
  }
  setting.name = text.substr(0, eq);
  setting.text = text;
  if (!ParseNumber(text.substr(eq + 1), setting.value))
  {
    error = "'" + text + "': the value is not a number";
    return false;
  }
  return true;
}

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

const host::HostParameter* LookUpParameter(const std::vector<host::HostParameter>& params, const std::string& name,
                                           std::string& error)
{
  const host::HostParameter* p = FindParameter(params, name);
  if (!p) error = "unknown parameter '" + name + "'; the parameters are: " + ParameterNames(params);
  return p;
}

bool ApplySetting(host::HostedInstance& instance, const std::vector<host::HostParameter>& params, const Setting& setting,
                  const std::function<void(const std::string&)>& warn, std::string& error)
{
  const host::HostParameter* p = LookUpParameter(params, setting.name, error);
  if (!p) return false;
  double value = setting.value;
  if (value < p->minValue || value > p->maxValue)
  {
    const double clamped = std::clamp(value, p->minValue, p->maxValue);
    char text[160];
    std::snprintf(text, sizeof text, "%s = %g is outside %g..%g; clamped to %g", p->name.c_str(), value, p->minValue,
                  p->maxValue, clamped);
    if (warn) warn(text);
    value = clamped;
  }
  if (instance.SetValue(p->id, value) != AAX_SUCCESS)
  {
    error = "the plug-in refused " + p->name;
    return false;
  }
  return true;
}
} // namespace cli
