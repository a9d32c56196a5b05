#include <cstdio>
#include <cstring>

#include "Commands.h"

namespace
{
void PrintUsage(std::FILE* out)
{
  std::fputs("usage: varnel <command> [options]\n"
             "commands:\n"
             "  render INPUT OUTPUT [options]   render an audio file through the plug-in\n"
             "  params [--plugin PATH]          list the host parameters\n"
             "  describe [--plugin PATH]        print what the host registered from the bundle\n"
             "  editor [options]                open the editor (window or screenshot)\n"
             "each command loads the plug-in bundle VARNEL.aaxplugin beside the program's\n"
             "folder, or the one --plugin PATH names\n"
             "run 'varnel <command> --help' for a command's options\n"
             "exit status: 0 done; 1 the command failed (one line on stderr says why: a missing,\n"
             "unreadable, empty or non-audio file, an unsupported channel count or sample rate,\n"
             "an output that cannot be written, a missing or broken plug-in bundle); 2 bad usage\n"
             "(unknown command, option or parameter, a malformed value); 130 interrupted (no\n"
             "partial output is left)\n",
             out);
}
} // namespace

int main(int argc, char** argv)
{
  if (argc < 2 || !std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h"))
  {
    PrintUsage(argc < 2 ? stderr : stdout);
    return argc < 2 ? 2 : 0;
  }
  const char* command = argv[1];
  if (!std::strcmp(command, "render")) return RunRenderCommand(argc - 2, argv + 2);
  if (!std::strcmp(command, "params")) return RunParamsCommand(argc - 2, argv + 2);
  if (!std::strcmp(command, "describe")) return RunDescribeCommand(argc - 2, argv + 2);
  if (!std::strcmp(command, "editor")) return RunEditorCommand(argc - 2, argv + 2);
  std::fprintf(stderr, "varnel: unknown command '%s'\n", command);
  PrintUsage(stderr);
  return 2;
}
