/*
 * Turns the standard exceptions a command throws into stderr lines and an exit status. RunCommand
 * records the command's name before running it, so that Warn and the error lines carry it; Fail
 * and UsageError unwind to its catch clauses. CommandError must be caught before std::exception,
 * its base, or kExitUsage would come out as kExitFailed.
 */
#include "Command.h"

#include <cstdio>
#include <new>

namespace cli
{
namespace
{
// The command that is running, for the prefix of its messages.
const char* gCommandName = nullptr;

void PrintLine(const char* kind, const std::string& message)
{
  // With no command recorded the prefix is plain "varnel:".
  std::fprintf(stderr, "varnel%s%s: %s%s\n", gCommandName ? " " : "", gCommandName ? gCommandName : "", kind,
               message.c_str());
}
} // namespace

void Fail(const std::string& message) { throw CommandError(kExitFailed, message); }

void UsageError(const std::string& message) { throw CommandError(kExitUsage, message); }

void Warn(const std::string& message) { PrintLine("warning: ", message); }

int RunCommand(const Command& command, int argc, char** argv)
{
  gCommandName = command.name;
  try
  {
    const int status = command.run(argc, argv);
    std::fflush(stdout);
    return status;
  }
  catch (const CommandError& e)
  {
    PrintLine("", e.what());
    if (e.Status() == kExitUsage) std::fprintf(stderr, "run 'varnel %s --help' for the options\n", command.name);
    return e.Status();
  }
  catch (const std::bad_alloc&)
  {
    PrintLine("", "out of memory");
    return kExitFailed;
  }
  catch (const std::exception& e)
  {
    PrintLine("", e.what());
    return kExitFailed;
  }
}
} // namespace cli
