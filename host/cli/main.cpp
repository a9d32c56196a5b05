/*
 * Picks the command named by the first argument and returns its exit status. Help and version
 * requests are answered before the command table is searched. An unknown command prints the usage
 * to stderr and returns the usage status.
 */
#include <cstdio>
#include <cstring>
#include <string>

#include "Command.h"
#include "Commands.h"

namespace
{
// Both the usage text and the dispatch in main walk this table, so a new row is listed and
// callable without further changes here.
const cli::Command kCommands[] = {
    {"render", "INPUT OUTPUT [options]", "render an audio file through the plug-in", RunRenderCommand},
    {"params", "[--plugin PATH]", "list the host parameters", RunParamsCommand},
    {"describe", "[--plugin PATH]", "print what the host registered from the bundle", RunDescribeCommand},
    {"editor", "[options]", "open the editor (window or screenshot)", RunEditorCommand},
};

void PrintUsage(std::FILE* out)
{
  std::fputs("usage: varnel <command> [options]\n"
             "       varnel --version\n"
             "commands:\n",
             out);
  for (const cli::Command& command : kCommands)
  {
    const std::string call = std::string(command.name) + " " + command.synopsis;
    // Pads the call to 31 columns so the purposes line up; the longest, "render INPUT OUTPUT
    // [options]", takes 29.
    std::fprintf(out, "  %-31s %s\n", call.c_str(), command.purpose);
  }
  std::fputs("each command loads the plug-in bundle VARNEL.aaxplugin beside the program's\n"
             "folder, or the one --plugin PATH names\n"
             "run 'varnel <command> --help' for a command's options\n"
             "exit status: 0 done; 1 the command failed (one line on stderr says why: a missing,\n"
             "unreadable, empty or non-audio file, an unsupported channel count or sample rate,\n"
             "an output that cannot be written, a missing or broken plug-in bundle); 2 bad usage\n"
             "(unknown command, option or parameter, a malformed value); 130, 143, 129 stopped\n"
             "by SIGINT, SIGTERM, SIGHUP (no partial output is left)\n",
             out);
}
} // namespace

int main(int argc, char** argv)
{
  // The argc test comes first so that argv[1] is not read when absent. Help that was asked for
  // goes to stdout with success, while a missing command is a usage error on stderr.
  if (argc < 2 || !std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h"))
  {
    PrintUsage(argc < 2 ? stderr : stdout);
    return argc < 2 ? cli::kExitUsage : cli::kExitDone;
  }
  if (!std::strcmp(argv[1], "--version"))
  {
    std::printf("varnel %s\n", VARNEL_VERSION);
    return cli::kExitDone;
  }
  // The command gets only its own arguments: "varnel render a.wav b.wav" has argc 4 and passes on
  // 2, starting at a.wav.
  for (const cli::Command& command : kCommands)
    if (!std::strcmp(argv[1], command.name)) return cli::RunCommand(command, argc - 2, argv + 2);
  std::fprintf(stderr, "varnel: unknown command '%s'\n", argv[1]);
  PrintUsage(stderr);
  return cli::kExitUsage;
}
