/*
 * Draws a one-line bar on stderr that overwrites itself through a carriage return, with the
 * percentage and the speed against real time. The clock starts in the constructor, and Clear
 * erases the line only if Update has drawn it.
 */
#include "ProgressBar.h"

#include <algorithm>
#include <cstdio>

namespace cli
{
ProgressBar::ProgressBar(bool enabled, int64_t total, double sampleRate)
: mEnabled(enabled), mTotal(std::max<int64_t>(total, 1)), mSampleRate(sampleRate), mStarted(std::chrono::steady_clock::now())
{
}

// At least 1, as in the constructor, because Update divides by it.
void ProgressBar::SetTotal(int64_t total) { mTotal = std::max<int64_t>(total, 1); }

double ProgressBar::Elapsed() const
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - mStarted).count();
}

void ProgressBar::Update(int64_t done, bool force)
{
  if (!mEnabled) return;
  const auto now = std::chrono::steady_clock::now();
  if (!force && now - mLast < std::chrono::milliseconds(100)) return;
  mLast = now;
  const double fraction = std::min(1.0, static_cast<double>(done) / static_cast<double>(mTotal));
  const double wall = Elapsed();
  // With 480000 frames done at 48000 Hz after 2 s of wall time, audio is 10 s and the bar shows
  // 5.0x.
  const double audio = static_cast<double>(std::min(done, mTotal)) / mSampleRate;
  constexpr int kWidth = 30;
  const int filled = static_cast<int>(fraction * kWidth);
  char bar[kWidth + 1];
  for (int i = 0; i < kWidth; ++i) bar[i] = i < filled ? '#' : '.';
  bar[kWidth] = '\0';
  std::fprintf(stderr, "\r[%s] %3d%%  %.1fx realtime", bar, static_cast<int>(fraction * 100.0), wall > 0.0 ? audio / wall : 0.0);
  std::fflush(stderr);
  mShown = true;
}

void ProgressBar::Clear()
{
  if (mShown) std::fputs("\r\033[K", stderr);
  mShown = false;
}
} // namespace cli
