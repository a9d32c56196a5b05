#include "IPlugProcessor.h"

#include <algorithm>
#include <cstring>

namespace iplug
{
namespace
{
// The host's 32-bit samples and the plug-in's 64-bit ones, converted one by one; four at a time
// so that the compiler packs the conversions into vector instructions.
void Widen(const float* __restrict from, double* __restrict to, size_t n)
{
  size_t i = 0;
  for (; i + 4 <= n; i += 4)
    for (size_t k = 0; k < 4; ++k) to[i + k] = static_cast<double>(from[i + k]);
  for (; i < n; ++i) to[i] = static_cast<double>(from[i]);
}

void Narrow(const double* __restrict from, float* __restrict to, size_t n)
{
  size_t i = 0;
  for (; i + 4 <= n; i += 4)
    for (size_t k = 0; k < 4; ++k) to[i + k] = static_cast<float>(from[i + k]);
  for (; i < n; ++i) to[i] = static_cast<float>(from[i]);
}
} // namespace

IPlugProcessor::IPlugProcessor(const Config& config) : mLatency(config.latency)
{
  EnlargeBuffers(kDefaultBlockSize);
  for (std::vector<float>& line : mBypassDelay)
  {
    line.reserve(kBypassDelayReserve);
    line.assign(static_cast<size_t>(std::max(config.latency, 0)), 0.0f);
  }
}

IPlugProcessor::~IPlugProcessor() = default;

void IPlugProcessor::SetLatency(int latency)
{
  mLatency.store(latency, std::memory_order_relaxed);
  // Within the reserve this only moves the end and zeroes: no allocation on the audio thread.
  const size_t length = static_cast<size_t>(std::max(latency, 0));
  for (std::vector<float>& line : mBypassDelay) line.assign(length, 0.0f);
}

void IPlugProcessor::EnlargeBuffers(int nFrames)
{
  if (nFrames <= mBlockCapacity) return;
  mBlockCapacity = nFrames;
  const size_t size = static_cast<size_t>(nFrames);
  for (int c = 0; c < kNumProcessInputs; ++c)
  {
    mInputBuffers[c].assign(size, 0.0);
    mInputPtrs[c] = mInputBuffers[c].data();
    mSilentFrames[c] = nFrames;
  }
  for (int c = 0; c < kNumProcessOutputs; ++c)
  {
    mOutputBuffers[c].assign(size, 0.0);
    mOutputPtrs[c] = mOutputBuffers[c].data();
  }
}

int IPlugProcessor::NMainInputs() const { return std::clamp(mChannelsConnected[kInput], 0, kMaxMainChannels); }

int IPlugProcessor::NMainOutputs() const { return std::clamp(mChannelsConnected[kOutput], 0, kMaxMainChannels); }

void IPlugProcessor::ConvertInputs(const float* const* inputs, const float* sideChain, int nFrames)
{
  const int nIn = NMainInputs();
  const size_t n = static_cast<size_t>(nFrames);
  // Inputs 0 and 1: the main bus (a channel the host does not connect is silence);
  // input 2: the side-chain while routed; input 3: always silence.
  for (int c = 0; c < kNumProcessInputs; ++c)
  {
    const float* in = c < kMaxMainChannels ? (c < nIn && inputs ? inputs[c] : nullptr) : (c == 2 ? sideChain : nullptr);
    double* buffer = mInputPtrs[c];
    if (in)
    {
      Widen(in, buffer, n);
      mSilentFrames[c] = 0;
    }
    else if (mSilentFrames[c] < nFrames)
    {
      // Silence stays in place from block to block (nothing writes the input buffers).
      std::fill(buffer + mSilentFrames[c], buffer + n, 0.0);
      mSilentFrames[c] = nFrames;
    }
  }
}

void IPlugProcessor::WriteBypassedOutputs(float* const* outputs, int nFrames) const
{
  // Each output is the block's frames of (the delay line, then this block's input);
  // the input is read from the converted copy, so in-place host buffers are safe.
  const int nOut = NMainOutputs();
  const size_t n = static_cast<size_t>(nFrames);
  for (int c = 0; c < nOut; ++c)
  {
    float* out = outputs ? outputs[c] : nullptr;
    if (!out) continue;
    const std::vector<float>& line = mBypassDelay[c];
    const size_t fromLine = std::min(line.size(), n);
    std::copy(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(fromLine), out);
    const double* in = mInputPtrs[c];
    for (size_t i = fromLine; i < n; ++i) out[i] = static_cast<float>(in[i - fromLine]);
  }
}

void IPlugProcessor::FeedBypassDelay(int nFrames)
{
  const size_t n = static_cast<size_t>(nFrames);
  for (int c = 0; c < kMaxMainChannels; ++c)
  {
    std::vector<float>& line = mBypassDelay[c];
    const size_t length = line.size();
    if (length == 0 || n == 0) continue;
    const double* in = mInputPtrs[c];
    float* d = line.data();
    // Keep the last `length` samples of (line, block), oldest first.
    const size_t kept = n >= length ? 0 : length - n;
    std::memmove(d, d + (length - kept), kept * sizeof(float));
    const size_t firstNew = n - (length - kept);
    for (size_t i = 0; i < length - kept; ++i) d[kept + i] = static_cast<float>(in[firstNew + i]);
  }
}

void IPlugProcessor::ProcessBuffersFromHost(const float* const* inputs, const float* sideChain,
                                            float* const* outputs, int nFrames, bool bypassed)
{
  if (nFrames < 0) nFrames = 0;

  // A longer block than ever before: enlarge first (the framework's own allocation, outside
  // ProcessBlock), then reset the plug-in, bypassed or not. The capacity never shrinks.
  if (nFrames > mBlockCapacity)
  {
    EnlargeBuffers(nFrames);
    OnReset();
  }

  ConvertInputs(inputs, sideChain, nFrames);

  if (bypassed)
  {
    WriteBypassedOutputs(outputs, nFrames);
    FeedBypassDelay(nFrames);
    return;
  }

  ProcessBlock(mInputPtrs, mOutputPtrs, nFrames);
  // The line follows the input while the plug-in processes too, so that engaging the bypass
  // continues the input with the delay of the processed signal. It is fed after ProcessBlock,
  // whose latency report may have resized and cleared it.
  FeedBypassDelay(nFrames);

  const int nOut = NMainOutputs();
  const size_t n = static_cast<size_t>(nFrames);
  for (int c = 0; c < nOut; ++c)
  {
    float* out = outputs ? outputs[c] : nullptr;
    if (!out) continue;
    Narrow(mOutputPtrs[c], out, n);
  }
}
} // namespace iplug
