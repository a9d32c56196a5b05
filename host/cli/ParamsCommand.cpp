// `varnel params [--plugin PATH]`: the host parameters as a host lists them.
#include <algorithm>
#include <cstdio>
#include <string>

#include "ArgReader.h"
#include "BundleInstance.h"
#include "Command.h"
#include "Commands.h"
#include "PluginBundle.h"

int RunParamsCommand(int argc, char** argv)
{
  const cli::PluginOnlyOptions options = cli::ParsePluginOnlyOptions(argc, argv);
  if (options.help)
  {
    std::fputs("usage: varnel params [--plugin PATH]\n"
               "\n"
               "Lists the host parameters of a stereo instance: identifier, name, default, range\n"
               "and unit. 'varnel render --set NAME=VALUE' takes a name or an identifier and a\n"
               "value in the unit shown.\n"
               "\n"
               "options:\n"
               "  --plugin PATH   the plug-in bundle to load (default: below)\n"
               "\n"
               "exit status: 0 listed; 1 the bundle could not be loaded or the instance could not\n"
               "be created; 2 bad options.\n"
               "\n",
               stdout);
    std::fputs(cli::DefaultBundleHelp().c_str(), stdout);
    return cli::kExitDone;
  }

  const std::shared_ptr<host::Bundle> bundle = cli::LoadPluginBundle(options.plugin);
  const std::unique_ptr<host::HostedInstance> instance =
    host::CreateBundleInstance(bundle, host::Layout::kStereo, 48000.0, false);
  const std::vector<host::HostParameter> params = instance->ListParameters();
  int idWidth = 4, nameWidth = 20;
  for (const host::HostParameter& p : params)
  {
    idWidth = std::max(idWidth, static_cast<int>(p.id.size()));
    nameWidth = std::max(nameWidth, static_cast<int>(p.name.size()));
  }
  auto row = [&](const char* id, const char* name, const std::string& def, const std::string& min,
                 const std::string& max, const char* unit) {
    char line[256];
    std::snprintf(line, sizeof line, "%-*s %-*s %10s %10s %10s  %s", idWidth, id, nameWidth, name, def.c_str(), min.c_str(),
                  max.c_str(), unit);
    std::string text = line;
    text.erase(text.find_last_not_of(' ') + 1);
    std::puts(text.c_str());
  };
  auto number = [](double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return std::string(text);
  };
  row("id", "name", "default", "min", "max", "unit");
  for (const host::HostParameter& p : params)
    row(p.id.c_str(), p.name.c_str(), number(p.defaultValue), number(p.minValue), number(p.maxValue), p.label.c_str());
  return cli::kExitDone;
}
