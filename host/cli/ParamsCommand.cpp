// `varnel params`: the host parameters as a host lists them.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "Commands.h"
#include "HostSetup.h"

int RunParamsCommand(int argc, char** argv)
{
  for (int i = 0; i < argc; ++i)
  {
    if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h"))
    {
      std::puts("usage: varnel params\n"
                "\n"
                "Lists the host parameters of a stereo instance: identifier, name, default, range\n"
                "and unit. 'varnel render --set NAME=VALUE' takes a name or an identifier and a\n"
                "value in the unit shown.\n"
                "\n"
                "exit status: 0 listed; 1 the instance could not be created; 2 bad options.");
      return 0;
    }
    std::fprintf(stderr, "varnel params: unknown argument '%s'\n", argv[i]);
    return 2;
  }

  std::string error;
  std::unique_ptr<host::HostedInstance> instance = cli::CreateInstance(host::Layout::kStereo, 48000.0, false, error);
  if (!instance)
  {
    std::fprintf(stderr, "varnel params: %s\n", error.c_str());
    return 1;
  }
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
  return 0;
}
