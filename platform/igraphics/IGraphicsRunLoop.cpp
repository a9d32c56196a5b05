/*
 * Keeps a list of timers and a list of polled sources, which Wakeup walks on the main thread. Both
 * take ids from one counter, so a timer and a source never share one, and removing an unknown id
 * does nothing. TimeToNextTimer reads the same due times to bound the caller's wait.
 */
#include "IGraphicsRunLoop.h"

#include <algorithm>

namespace iplug::igraphics
{
RunLoop& RunLoop::Main()
{
  static RunLoop loop;
  return loop;
}

int RunLoop::AddTimer(double periodSeconds, std::function<void()> func)
{
  const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(periodSeconds));
  const int id = mNextId++;
  mTimers.push_back({id, std::max(period, Clock::duration(1)), Clock::now() + period, std::move(func)});
  return id;
}

void RunLoop::RemoveTimer(int id)
{
  std::erase_if(mTimers, [id](const Timer& t) { return t.id == id; });
}

int RunLoop::AddSource(std::function<void()> poll)
{
  const int id = mNextId++;
  mSources.push_back({id, std::move(poll)});
  return id;
}

void RunLoop::RemoveSource(int id)
{
  std::erase_if(mSources, [id](const Source& s) { return s.id == id; });
}

void RunLoop::Wakeup(Clock::time_point now)
{
  // A callback may add or remove timers and sources (closing a window does):
  // walk over ids and look each up again.
  std::vector<int> ids;
  for (const Source& s : mSources) ids.push_back(s.id);
  for (int id : ids)
  {
    auto it = std::find_if(mSources.begin(), mSources.end(), [id](const Source& s) { return s.id == id; });
    if (it == mSources.end()) continue;
    // The copy keeps the function alive if it removes its own source or adds one that reallocates
    // the vector.
    std::function<void()> poll = it->poll;
    poll();
  }

  ids.clear();
  for (const Timer& t : mTimers) ids.push_back(t.id);
  for (int id : ids)
  {
    auto it = std::find_if(mTimers.begin(), mTimers.end(), [id](const Timer& t) { return t.id == id; });
    if (it == mTimers.end() || it->due > now) continue;
    it->due += it->period;
    // With a 10 ms period, a timer due at 100 and woken at 135 moves to 110, still past, so it
    // goes to 145 and runs once.
    if (it->due <= now) it->due = now + it->period; // missed ticks are not made up
    std::function<void()> func = it->func;
    func();
  }
}

RunLoop::Clock::duration RunLoop::TimeToNextTimer(Clock::time_point now) const
{
  // Also a cap: a timer due in 5 s still gives 1 s.
  Clock::duration next = std::chrono::seconds(1);
  for (const Timer& t : mTimers) next = std::min(next, std::max(Clock::duration::zero(), t.due - now));
  return next;
}
} // namespace iplug::igraphics
