#include <cstdio>

#include "Commands.h"

// Placeholder until the command lands.
int RunParamsCommand(int argc, char** argv)
{
  (void)argc;
  (void)argv;
  std::fputs("varnel params: not built yet\n", stderr);
  return 1;
}
