#pragma once
// How every `varnel` command ends: its exit statuses, the one error line on
// stderr, warnings, and the runner that turns a failure into both.
#include <stdexcept>
#include <string>

namespace cli
{
/** The exit statuses of every command. */
enum ExitStatus : int
{
  kExitDone = 0,
  /** The command could not do its work (a file, the bundle, the plug-in). */
  kExitFailed = 1,
  /** Bad options or arguments. */
  kExitUsage = 2,
};

/** The status after a signal stopped a command, as a shell reports it: 130 for SIGINT, 143 SIGTERM, 129 SIGHUP. */
constexpr int ExitStatusForSignal(int signal) { return 128 + signal; }

/** A command's failure: the message of its error line and the exit status. */
class CommandError : public std::runtime_error
{
public:
  CommandError(int status, const std::string& message) : std::runtime_error(message), mStatus(status) {}
  int Status() const { return mStatus; }

private:
  int mStatus;
};

/** Ends the command with kExitFailed. */
[[noreturn]] void Fail(const std::string& message);
/** Ends the command with kExitUsage; the error line is followed by a pointer to the command's --help. */
[[noreturn]] void UsageError(const std::string& message);
/** "varnel COMMAND: warning: message" on stderr; the command goes on. */
void Warn(const std::string& message);

struct Command
{
  const char* name;
  /** What follows the name in the overview ("INPUT OUTPUT [options]"). */
  const char* synopsis;
  const char* purpose;
  /** Takes the arguments after the command's name; returns the exit status or throws a CommandError. */
  int (*run)(int argc, char** argv);
};

/** Runs a command and returns its exit status; a failure becomes one line "varnel NAME: message" on stderr. */
int RunCommand(const Command& command, int argc, char** argv);
} // namespace cli
