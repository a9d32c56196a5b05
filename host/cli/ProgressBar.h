#pragma once
// The progress bar on stderr while a render runs on a terminal.
#include <chrono>
#include <cstdint>

namespace cli
{
class ProgressBar
{
public:
  /** A bar for total frames of audio at sampleRate; shown only if enabled. */
  ProgressBar(bool enabled, int64_t total, double sampleRate);

  /** Shows done frames of the total (at most every 100 ms unless forced). */
  void Update(int64_t done, bool force = false);
  /** Sets a new total (a file that turned out shorter). */
  void SetTotal(int64_t total);
  /** Removes the bar from the terminal. */
  void Clear();
  /** Seconds since the bar was made. */
  double Elapsed() const;

private:
  bool mEnabled;
  int64_t mTotal;
  double mSampleRate;
  bool mShown = false;
  std::chrono::steady_clock::time_point mStarted;
  std::chrono::steady_clock::time_point mLast{};
};
} // namespace cli
