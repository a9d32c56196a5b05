/*
 * Loops the given input or synthesises a demo signal, renders it through the hosted instance in
 * blocks paced by the steady clock, and hands the result to another thread. In the loop, FillInput
 * fills the per-channel input buffers and Render produces the output buffers; when capturing, the
 * output is interleaved and pushed into the ring, which TakeRendered empties. While the loop runs,
 * the threads meet only in the ring and the atomics; the audio buffers and the position belong to
 * the loop.
 */
#include "AudioThread.h"

#include <chrono>
#include <cmath>

namespace hostgui
{
size_t SampleRing::Write(const float* data, size_t n)
{
  // Both counters only grow and are wrapped just for indexing, so w - r is the fill level and a
  // full ring differs from an empty one. With capacity 8, w = 10 and r = 4, six samples are held,
  // two more fit, and the first goes to slot 2.
  const size_t cap = mData.size();
  const size_t w = mWrite.load(std::memory_order_relaxed);
  // Pairs with the release in Read: a slot is reused only after its old sample was copied out.
  const size_t r = mRead.load(std::memory_order_acquire);
  const size_t room = cap - (w - r);
  if (n > room) n = room;
  for (size_t i = 0; i < n; ++i) mData[(w + i) % cap] = data[i];
  // Stored after the copy, so the reader cannot count samples that are not written yet.
  mWrite.store(w + n, std::memory_order_release);
  return n;
}

size_t SampleRing::Read(float* data, size_t n)
{
  const size_t cap = mData.size();
  const size_t r = mRead.load(std::memory_order_relaxed);
  const size_t w = mWrite.load(std::memory_order_acquire);
  if (n > w - r) n = w - r;
  for (size_t i = 0; i < n; ++i) data[i] = mData[(r + i) % cap];
  mRead.store(r + n, std::memory_order_release);
  return n;
}

float DemoSample(int channel, int64_t frame, double sampleRate)
{
  const double t = static_cast<double>(frame) / sampleRate;
  constexpr double kTwoPi = 6.283185307179586;
  // A hit every half second, louder on the beat, with a falling pitch.
  const double beat = std::fmod(t, 0.5);
  // Accents the first of every four hits: t = 2.2 leaves 0.2 and is loud, t = 2.6 leaves 0.6 and
  // is not.
  const bool accent = std::fmod(t, 2.0) < 0.5;
  // Instantaneous pitch 50 Hz + 50 Hz x exp(-20 t): a falling thump.
  const double hit = (accent ? 0.9 : 0.6) * std::exp(-beat * 9.0) *
                     std::sin(kTwoPi * (50.0 * beat + 2.5 * (1.0 - std::exp(-20.0 * beat))));
  // A held chord, slightly wider on the right.
  const double spread = channel == 0 ? 1.0 : 1.003;
  const double chord = 0.12 * (std::sin(kTwoPi * 220.0 * spread * t) + std::sin(kTwoPi * 277.18 * spread * t) +
                               std::sin(kTwoPi * 329.63 * spread * t));
  return static_cast<float>(hit + chord);
}

AudioThread::AudioThread(host::HostedInstance& instance, int channels, double sampleRate, std::vector<float> input,
                         bool capture)
: mInstance(instance), mChannels(channels), mSampleRate(sampleRate), mInput(std::move(input)), mCapture(capture),
  mRing(static_cast<size_t>(sampleRate) * static_cast<size_t>(channels) * 4)
{
  // Both buffers exist even for mono, so Run can always pass two valid pointers.
  for (int c = 0; c < 2; ++c)
  {
    mIn[c].assign(kBlockSize, 0.f);
    mOut[c].assign(kBlockSize, 0.f);
  }
  mInterleaved.assign(static_cast<size_t>(kBlockSize * channels), 0.f);
}

AudioThread::~AudioThread() { Stop(); }

void AudioThread::Start()
{
  // A second Start must not assign over a joinable thread, which would terminate the process.
  if (mRunning.exchange(true)) return;
  mThread = std::thread([this] { Run(); });
}

void AudioThread::Stop()
{
  mRunning.store(false);
  // Waits out the current block and its sleep; the destructor needs this before the loop's buffers
  // go.
  if (mThread.joinable()) mThread.join();
}

size_t AudioThread::TakeRendered(std::vector<float>& into)
{
  float buffer[4096];
  size_t total = 0;
  while (size_t n = mRing.Read(buffer, 4096))
  {
    into.insert(into.end(), buffer, buffer + n);
    total += n;
  }
  return total;
}

void AudioThread::FillInput(int nFrames)
{
  // Counts whole frames only: 5 samples in stereo loop as 2 frames.
  const int64_t inputFrames = mChannels > 0 ? static_cast<int64_t>(mInput.size()) / mChannels : 0;
  for (int i = 0; i < nFrames; ++i)
  {
    for (int c = 0; c < mChannels; ++c)
    {
      float s;
      if (inputFrames > 0)
        s = mInput[static_cast<size_t>((mPosition % inputFrames) * mChannels + c)];
      else
        s = DemoSample(c, mPosition, mSampleRate);
      mIn[c][static_cast<size_t>(i)] = s;
    }
    ++mPosition;
  }
}

void AudioThread::Run()
{
  using Clock = std::chrono::steady_clock;
  const auto blockTime = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kBlockSize / mSampleRate));
  auto next = Clock::now();
  const float* in[2] = {mIn[0].data(), mIn[1].data()};
  float* out[2] = {mOut[0].data(), mOut[1].data()};
  while (mRunning.load(std::memory_order_relaxed))
  {
    FillInput(kBlockSize);
    mInstance.Render(in, nullptr, out, kBlockSize);
    mFramesRendered.fetch_add(kBlockSize, std::memory_order_relaxed);
    if (mCapture)
    {
      for (int i = 0; i < kBlockSize; ++i)
        for (int c = 0; c < mChannels; ++c)
          mInterleaved[static_cast<size_t>(i * mChannels + c)] = mOut[c][static_cast<size_t>(i)];
      const size_t n = mInterleaved.size();
      const size_t written = mRing.Write(mInterleaved.data(), n);
      if (written < n) mDropped.fetch_add(static_cast<int64_t>(n - written), std::memory_order_relaxed);
    }
    // Each deadline follows from the last one, not from now, so oversleeping does not add up. A
    // block at 48000 Hz lasts about 5.33 ms; lag up to eight blocks, about 43 ms, is made up by
    // not sleeping.
    next += blockTime;
    const auto now = Clock::now();
    if (next < now - blockTime * 8) next = now; // fell far behind: do not race to catch up
    std::this_thread::sleep_until(next);
  }
}
} // namespace hostgui
