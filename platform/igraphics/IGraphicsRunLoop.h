#pragma once
// The main thread's run loop of the drawing layer: repeating timers and
// event sources, driven by the host through the GUI object's timer wakeup.
// Main thread only.
#include <chrono>
#include <functional>
#include <vector>

namespace iplug::igraphics
{
class RunLoop
{
public:
  using Clock = std::chrono::steady_clock;

  /** The run loop of the main thread (one per loaded module). */
  static RunLoop& Main();

  /** A repeating timer; returns its id. */
  int AddTimer(double periodSeconds, std::function<void()> func);
  void RemoveTimer(int id);
  /** A function polled at every wakeup (e.g. reading a window's events); returns its id. */
  int AddSource(std::function<void()> poll);
  void RemoveSource(int id);

  /** Polls every source, then runs every timer that is due at now. */
  void Wakeup(Clock::time_point now = Clock::now());
  /** Time until the next timer is due (zero if one is due, one second if there is none). */
  Clock::duration TimeToNextTimer(Clock::time_point now = Clock::now()) const;
  int NTimers() const { return static_cast<int>(mTimers.size()); }

private:
  struct Timer
  {
    int id;
    Clock::duration period;
    Clock::time_point due;
    std::function<void()> func;
  };
  struct Source
  {
    int id;
    std::function<void()> poll;
  };

  std::vector<Timer> mTimers;
  std::vector<Source> mSources;
  int mNextId = 1;
};
} // namespace iplug::igraphics
