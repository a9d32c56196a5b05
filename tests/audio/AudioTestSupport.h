#pragma once
// Shared pieces of the audio-path tests: an instance initialised as a host does,
// 64-bit block buffers for calling ProcessBlock directly, signals and bitwise
// comparisons.
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "LinkedInstance.h"
#include "IPlugAAX.h"
#include "VARNEL.h"

namespace audiotest
{
/** One instance created and initialised through the host road. */
struct Rig
{
  explicit Rig(host::Layout layout = host::Layout::kStereo, double sampleRate = 48000.0, bool sideChain = false);

  VARNEL& plug() const { return *static_cast<VARNEL*>(instance.Plugin()); }
  /** A host parameter change by name or identifier, as a real value. */
  void Set(const std::string& name, double value);

  testsupport::LinkedInstance instance;
};

/** Sets a slot as the framework does after a change (value into the slot, then the handler). */
void SetSlot(VARNEL& plug, int slot, double value);

/** Four 64-bit inputs and two outputs for a direct ProcessBlock call. */
struct Buffers
{
  explicit Buffers(int nFrames = 0) { Resize(nFrames); }
  Buffers(const Buffers& other) : frames(other.frames)
  {
    for (int c = 0; c < 4; ++c) in[c] = other.in[c];
    for (int c = 0; c < 2; ++c) out[c] = other.out[c];
    Bind();
  }
  Buffers& operator=(const Buffers&) = delete;
  void Resize(int nFrames);
  void Bind()
  {
    for (int c = 0; c < 4; ++c) inPtr[c] = in[c].data();
    for (int c = 0; c < 2; ++c) outPtr[c] = out[c].data();
  }
  int frames = 0;
  std::vector<double> in[4];
  std::vector<double> out[2];
  double* inPtr[4] = {};
  double* outPtr[2] = {};
};

/** Called before each sample of a block reads its copies, with the sample's frame number. */
using SampleHook = std::function<void(int frame)>;

/** One block through the plug-in's audio block (what ProcessBlock runs) with a per-sample hook. */
void ProcessWithHook(VARNEL& plug, double** inputs, double** outputs, int nFrames, const SampleHook& hook);

/** Deterministic signals. */
std::vector<double> Noise(std::mt19937_64& rng, int n, double amplitude);
std::vector<double> Sine(int n, double frequency, double sampleRate, double amplitude, double phase = 0.0);

/** Bit patterns equal, or both NaN (whatever their payload). */
inline bool SameBits(double a, double b)
{
  return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b) || (std::isnan(a) && std::isnan(b));
}

/** Empty when every state of the audio path matches bit for bit, else the first difference. */
std::string CompareAudioState(const VARNEL& a, const VARNEL& b);

/** Gain reduction meter value to dB of gain. */
inline double MeterDb(double meter) { return 10.0 * std::log10(meter); }
} // namespace audiotest
