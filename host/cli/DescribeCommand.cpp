#include <cstdio>

#include "Commands.h"

// Placeholder until the command lands.
int RunDescribeCommand(int argc, char** argv)
{
  (void)argc;
  (void)argv;
  std::fputs("varnel describe: not built yet\n", stderr);
  return 1;
}
