#pragma once
// Stopping a command cleanly on SIGINT, SIGTERM or SIGHUP: the handler only
// notes the signal; the command looks at it between two steps, removes what
// it has not finished and ends with the signal's exit status.
#include <string>

namespace cli
{
/** Notes SIGINT, SIGTERM and SIGHUP from now on instead of dying at once. */
void CatchInterrupts();

/** The signal that asked the command to stop, or 0. */
int InterruptSignal();

/** Ends the command (exit 128 + signal) with message if a signal asked it to stop. */
void StopIfInterrupted(const std::string& message);
} // namespace cli
