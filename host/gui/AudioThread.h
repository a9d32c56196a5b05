#pragma once
// The host's audio thread for a live editor: renders the input (looped, or a
// demo signal) through the instance block by block, paced in real time, and
// hands what it rendered to the main thread through a lock-free ring.
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "HostedInstance.h"

namespace hostgui
{
/** One writer and one reader, each on its own thread. */
class SampleRing
{
public:
  explicit SampleRing(size_t capacity) : mData(capacity) {}
  /** Writes what fits; returns the number written. */
  size_t Write(const float* data, size_t n);
  /** Reads up to n; returns the number read. */
  size_t Read(float* data, size_t n);

private:
  std::vector<float> mData;
  std::atomic<size_t> mWrite{0};
  std::atomic<size_t> mRead{0};
};

/** A few seconds of drum-like hits and a held chord, so both stages have something to compress. */
float DemoSample(int channel, int64_t frame, double sampleRate);

class AudioThread
{
public:
  static constexpr int kBlockSize = 256;

  /** input: interleaved frames of `channels` channels, looped; empty for the demo signal. */
  AudioThread(host::HostedInstance& instance, int channels, double sampleRate, std::vector<float> input, bool capture);
  ~AudioThread();
  AudioThread(const AudioThread&) = delete;
  AudioThread& operator=(const AudioThread&) = delete;

  void Start();
  void Stop();
  /** Main thread: takes rendered interleaved samples (only when capturing). */
  size_t TakeRendered(std::vector<float>& into);
  int64_t FramesRendered() const { return mFramesRendered.load(std::memory_order_relaxed); }
  /** Samples the main thread was too slow to take. */
  int64_t DroppedSamples() const { return mDropped.load(std::memory_order_relaxed); }

private:
  void Run();
  void FillInput(int nFrames);

  host::HostedInstance& mInstance;
  int mChannels;
  double mSampleRate;
  std::vector<float> mInput;
  bool mCapture;
  SampleRing mRing;
  std::thread mThread;
  std::atomic<bool> mRunning{false};
  std::atomic<int64_t> mFramesRendered{0};
  std::atomic<int64_t> mDropped{0};
  int64_t mPosition = 0;
  std::vector<float> mIn[2];
  std::vector<float> mOut[2];
  std::vector<float> mInterleaved;
};
} // namespace hostgui
