#include <cstdio>

#include "Commands.h"

// Placeholder until the command lands.
int RunRenderCommand(int argc, char** argv)
{
  (void)argc;
  (void)argv;
  std::fputs("varnel render: not built yet\n", stderr);
  return 1;
}
