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
  std::printf("%-*s %-*s %10s %10s %10s  %s\n", idWidth, "id", nameWidth, "name", "default", "min", "max", "unit");
  for (const host::HostParameter& p : params)
    std::printf("%-*s %-*s %10g %10g %10g  %s\n", idWidth, p.id.c_str(), nameWidth, p.name.c_str(), p.defaultValue,
                p.minValue, p.maxValue, p.label.c_str());
  return 0;
}
