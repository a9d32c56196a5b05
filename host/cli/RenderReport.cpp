/*
 * Works out from the plug-in's parameters which stages are compressing and words the lowest meter
 * value of each for the summary. StageWatch looks up identifiers once and caches the flags, so
 * Refresh must follow a parameter change before the flags are read.
 */
#include "RenderReport.h"

#include <cmath>
#include <cstdio>

#include "Settings.h"

namespace cli
{
namespace
{
std::string IdOf(const std::vector<host::HostParameter>& params, const char* name)
{
  const host::HostParameter* p = FindParameter(params, name);
  return p ? p->id : std::string();
}
} // namespace

StageWatch::StageWatch(const host::HostedInstance& instance, const std::vector<host::HostParameter>& params)
: mInstance(instance), mBypass(IdOf(params, "Master Bypass")), mPower(IdOf(params, "Power")),
  mExternal(IdOf(params, "External Sidechain"))
{
  for (const char* name : {"VCA Internal", "FET Internal", "Opto Internal"}) mIntCharacters.push_back(IdOf(params, name));
  for (const char* name : {"VCA Int/Ext", "FET Int/Ext", "Opto Int/Ext"}) mIntExtCharacters.push_back(IdOf(params, name));
  Refresh();
}

// A parameter the plug-in lacks has an empty identifier and counts as off; otherwise 0.5 and above
// is on.
bool StageWatch::On(const std::string& id) const { return !id.empty() && mInstance.GetValue(id) >= 0.5; }

void StageWatch::Refresh()
{
  mBypassed = On(mBypass);
  mExternalSideChain = On(mExternal);
  const bool running = !mBypassed && On(mPower);
  const auto anyOn = [&](const std::vector<std::string>& ids) {
    for (const std::string& id : ids)
      if (On(id)) return true;
    return false;
  };
  mIntActive = running && anyOn(mIntCharacters);
  mIntExtActive = running && anyOn(mIntExtCharacters);
}

std::string StageMeter::Text(bool everUnbypassed) const
{
  if (!mRan) return everUnbypassed ? "off" : "bypassed";
  // The logarithm below needs a value above zero.
  if (!(mLowest > 0.0)) return "-inf dB";
  char text[32];
  // The value is taken as a power ratio: 0.5 gives -3.01 dB.
  std::snprintf(text, sizeof text, "%.2f dB", 10.0 * std::log10(mLowest));
  return text;
}
} // namespace cli
