// `varnel params [--plugin PATH]`: the host parameters as a host lists them.
#include <algorithm>
#include <cstdio>
#include <string>

#include "ArgReader.h"
#include "Command.h"
#include "Commands.h"
#include "PluginBundle.h"

// Parses the options, loads the bundle, creates a stereo instance at 48000 Hz without a side chain
// and prints its parameters as an aligned table. Help returns before anything is loaded, and
// unknown arguments are usage errors. The parameters are gone through twice: first to measure the
// columns, then to print them.
int RunParamsCommand(int argc, char** argv)
{
  std::string plugin;
  cli::ArgReader args(argc, argv);
  while (args.Next())
  {
    const std::string& arg = args.Arg();
    if (!args.IsOption()) cli::UsageError("unknown argument '" + arg + "'");
    if (arg == "--help" || arg == "-h")
    {
      std::puts("usage: varnel params [--plugin PATH]\n"
                "\n"
                "Lists the host parameters of a stereo instance: identifier, name, default, range\n"
                "and unit. 'varnel render --set NAME=VALUE' takes a name or an identifier and a\n"
                "value in the unit shown.\n"
                "\n"
                "options:\n"
                "  --plugin PATH   the plug-in bundle to load (default: VARNEL.aaxplugin beside the\n"
                "                  program's folder)\n"
                "\n"
                "exit status: 0 listed; 1 the bundle could not be loaded or the instance could not\n"
                "be created; 2 bad options.");
      return cli::kExitDone;
    }
    if (arg == "--plugin")
      plugin = cli::PluginPathValue(args);
    else
      cli::UsageError("unknown argument '" + arg + "'");
  }

  const std::shared_ptr<host::Bundle> bundle = cli::LoadPluginBundle(plugin);
  const std::unique_ptr<host::HostedInstance> instance = cli::CreateInstance(bundle, host::Layout::kStereo, 48000.0, false);
  const std::vector<host::HostParameter> params = instance->ListParameters();
  // These are minimum widths. A longest name of 26 characters widens the name column to 26, while
  // one of 12 leaves it at 20.
  int idWidth = 4, nameWidth = 20;
  for (const host::HostParameter& p : params)
  {
    idWidth = std::max(idWidth, static_cast<int>(p.id.size()));
    nameWidth = std::max(nameWidth, static_cast<int>(p.name.size()));
  }
  // The heading and the parameters share this one format, so the columns line up. It captures the
  // widths by reference and must be called after they are measured.
  auto row = [&](const char* id, const char* name, const std::string& def, const std::string& min,
                 const std::string& max, const char* unit) {
    char line[256];
    std::snprintf(line, sizeof line, "%-*s %-*s %10s %10s %10s  %s", idWidth, id, nameWidth, name, def.c_str(), min.c_str(),
                  max.c_str(), unit);
    std::string text = line;
    // Cuts the padding that an empty unit would leave at the end of the line. Were the text all
    // spaces, npos + 1 wraps to 0 and the line becomes empty.
    text.erase(text.find_last_not_of(' ') + 1);
    std::puts(text.c_str());
  };
  auto number = [](double v) {
    char text[32];
    // %g gives up to six significant digits and drops trailing zeros: 0.5 prints as "0.5" and
    // -20.0 as "-20".
    std::snprintf(text, sizeof text, "%g", v);
    return std::string(text);
  };
  row("id", "name", "default", "min", "max", "unit");
  for (const host::HostParameter& p : params)
    row(p.id.c_str(), p.name.c_str(), number(p.defaultValue), number(p.minValue), number(p.maxValue), p.label.c_str());
  return cli::kExitDone;
}
