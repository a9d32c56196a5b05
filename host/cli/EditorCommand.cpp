#include <cstdio>

#include "Commands.h"

// Placeholder until the command lands.
int RunEditorCommand(int argc, char** argv)
{
  (void)argc;
  (void)argv;
  std::fputs("varnel editor: not built yet\n", stderr);
  return 1;
}
