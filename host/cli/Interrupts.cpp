#include "Interrupts.h"

#include <csignal>

#include "Command.h"

namespace cli
{
namespace
{
volatile std::sig_atomic_t gSignal = 0;

void NoteSignal(int signal) { gSignal = signal; }
} // namespace

void CatchInterrupts()
{
  // Without SA_RESTART: a call that waits (opening a FIFO nobody reads, reading a terminal) returns
  // with EINTR, so the command can stop instead of waiting on.
  struct sigaction action{};
  action.sa_handler = NoteSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
  // A reader that goes away makes the write fail with EPIPE: reported, and the temporaries removed.
  std::signal(SIGPIPE, SIG_IGN);
}

int InterruptSignal() { return gSignal; }

void StopIfInterrupted(const std::string& message)
{
  if (const int signal = gSignal) throw CommandError(ExitStatusForSignal(signal), message);
}
} // namespace cli
