// The framework's road of one audio block: 32-bit host buffers to the four
// inputs and two outputs of ProcessBlock and back, the buffer capacity with its
// reset, and the master bypass with its delay line.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "IPlugProcessor.h"

namespace
{
/** A processor that records what the road hands it and writes a known function of it. */
class Probe : public iplug::IPlugProcessor
{
public:
  Probe(int nIn, int nOut) : iplug::IPlugProcessor(iplug::Config{})
  {
    SetChannelConnections(nIn, nOut);
    SetSampleRate(48000.0);
  }

  void ProcessBlock(double** inputs, double** outputs, int nFrames) override
  {
    ++blocks;
    lastFrames = nFrames;
    resetsBeforeBlock.push_back(resets);
    for (int c = 0; c < 4; ++c) seen[c].assign(inputs[c], inputs[c] + nFrames);
    if (!given[0].empty())
    {
      for (int c = 0; c < 2; ++c) std::copy(given[c].begin(), given[c].begin() + nFrames, outputs[c]);
      return;
    }
    for (int i = 0; i < nFrames; ++i)
    {
      // Values that are not 32-bit floats, so the conversion back shows its rounding.
      outputs[0][i] = inputs[0][i] / 3.0 + inputs[2][i];
      outputs[1][i] = inputs[1][i] / 7.0 + inputs[3][i];
    }
    if (latencyToReport >= 0) SetLatency(latencyToReport);
  }
  void OnReset() override
  {
    ++resets;
    capacityAtReset = GetBlockCapacity();
  }

  using iplug::IPlugProcessor::ProcessBuffersFromHost;

  int blocks = 0, lastFrames = -1, resets = 0, capacityAtReset = 0, latencyToReport = -1;
  std::vector<int> resetsBeforeBlock;
  std::vector<double> seen[4];
  /** Outputs to write as they are, instead of the function of the inputs. */
  std::vector<double> given[2];
};

std::vector<float> Ramp(int n, float start, float step)
{
  std::vector<float> v(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) v[static_cast<size_t>(i)] = start + step * static_cast<float>(i);
  return v;
}
} // namespace

// Inputs 0 and 1 carry the main bus (1 silent in mono), 2 the side-chain while routed, 3 is
// silent; outputs come back rounded to 32 bits, output 1 of a mono instance is not written.
TEST(FrameworkRoad, ChannelsAndConversions)
{
  struct Case
  {
    int channels;
    bool sideChain;
  } cases[] = {{2, true}, {2, false}, {1, true}, {1, false}};
  for (const Case& c : cases)
  {
    Probe probe(c.channels, c.channels);
    const int n = 100;
    std::vector<float> l = Ramp(n, 0.1f, 0.013f), r = Ramp(n, -0.7f, 0.011f), key = Ramp(n, 0.3f, -0.005f);
    std::vector<float> outL(n, 9.0f), outR(n, 9.0f);
    const float* in[2] = {l.data(), r.data()};
    float* out[2] = {outL.data(), outR.data()};
    probe.ProcessBuffersFromHost(in, c.sideChain ? key.data() : nullptr, out, n, false);
    ASSERT_EQ(probe.blocks, 1);
    for (int i = 0; i < n; ++i)
    {
      EXPECT_EQ(probe.seen[0][i], static_cast<double>(l[i]));
      EXPECT_EQ(probe.seen[1][i], c.channels == 2 ? static_cast<double>(r[i]) : 0.0);
      EXPECT_EQ(probe.seen[2][i], c.sideChain ? static_cast<double>(key[i]) : 0.0);
      EXPECT_EQ(probe.seen[3][i], 0.0);
      EXPECT_EQ(outL[i], static_cast<float>(probe.seen[0][i] / 3.0 + probe.seen[2][i]));
      if (c.channels == 2) { EXPECT_EQ(outR[i], static_cast<float>(probe.seen[1][i] / 7.0)); }
      else { EXPECT_EQ(outR[i], 9.0f) << "output 1 of a mono instance is discarded"; }
    }
  }
}

// Each sample is converted on its own, whatever the block's length: 32-bit inputs widened and
// 64-bit outputs rounded exactly as a plain conversion of that sample, for any bit pattern
// (non-finite, subnormal, beyond the 32-bit range) and for silence.
TEST(FrameworkRoad, EverySampleConvertsAsOnItsOwn)
{
  std::mt19937_64 rng(7);
  for (int n : {1, 2, 3, 4, 5, 7, 8, 13, 64, 509})
    for (bool silent : {false, true})
    {
      Probe probe(2, 2);
      std::vector<float> in[3];
      for (std::vector<float>& channel : in)
        for (int i = 0; i < n; ++i) channel.push_back(silent ? 0.0f : std::bit_cast<float>(static_cast<uint32_t>(rng())));
      for (std::vector<double>& channel : probe.given)
        for (int i = 0; i < n; ++i) channel.push_back(silent ? 0.0 : std::bit_cast<double>(rng()));
      std::vector<float> outL(static_cast<size_t>(n)), outR(static_cast<size_t>(n));
      const float* ins[2] = {in[0].data(), in[1].data()};
      float* outs[2] = {outL.data(), outR.data()};
      probe.ProcessBuffersFromHost(ins, in[2].data(), outs, n, false);
      for (int i = 0; i < n; ++i)
      {
        for (int c = 0; c < 3; ++c)
          ASSERT_EQ(std::bit_cast<uint64_t>(probe.seen[c][i]), std::bit_cast<uint64_t>(static_cast<double>(in[c][i])))
            << "input " << c << ", frame " << i << " of " << n;
        ASSERT_EQ(std::bit_cast<uint32_t>(outL[i]), std::bit_cast<uint32_t>(static_cast<float>(probe.given[0][i]))) << i;
        ASSERT_EQ(std::bit_cast<uint32_t>(outR[i]), std::bit_cast<uint32_t>(static_cast<float>(probe.given[1][i]))) << i;
      }
    }
}

// A routed side-chain followed by blocks without one: input 2 is silence again.
TEST(FrameworkRoad, SideChainSilentWhenNoLongerRouted)
{
  Probe probe(2, 2);
  std::vector<float> l(64, 0.5f), r(64, 0.25f), key(64, 1.0f), outL(64), outR(64);
  const float* in[2] = {l.data(), r.data()};
  float* out[2] = {outL.data(), outR.data()};
  probe.ProcessBuffersFromHost(in, key.data(), out, 64, false);
  probe.ProcessBuffersFromHost(in, nullptr, out, 64, false);
  for (double v : probe.seen[2]) EXPECT_EQ(v, 0.0);
}

// The capacity: 512 at first; a longer block enlarges it and resets first (bypassed or not);
// it never shrinks; 0-frame blocks still reach ProcessBlock.
TEST(FrameworkRoad, CapacityGrowsWithAResetBeforeTheBlock)
{
  Probe probe(2, 2);
  EXPECT_EQ(probe.GetBlockCapacity(), 512);
  std::vector<float> buf(5000, 0.1f), outL(5000), outR(5000);
  const float* in[2] = {buf.data(), buf.data()};
  float* out[2] = {outL.data(), outR.data()};
  struct Step
  {
    int frames;
    bool bypassed;
    int capacity;
    int resets;
  } steps[] = {{512, false, 512, 0}, {513, false, 513, 1}, {513, false, 513, 1}, {100, false, 513, 1},
               {0, false, 513, 1},   {2000, true, 2000, 2}, {1500, false, 2000, 2}, {4096, false, 4096, 3}};
  for (const Step& s : steps)
  {
    const int blocksBefore = probe.blocks;
    probe.ProcessBuffersFromHost(in, nullptr, out, s.frames, s.bypassed);
    EXPECT_EQ(probe.GetBlockCapacity(), s.capacity) << s.frames;
    EXPECT_EQ(probe.resets, s.resets) << s.frames;
    EXPECT_EQ(probe.blocks, blocksBefore + (s.bypassed ? 0 : 1)) << s.frames;
    if (!s.bypassed)
    {
      EXPECT_EQ(probe.lastFrames, s.frames);
      EXPECT_EQ(probe.resetsBeforeBlock.back(), s.resets) << "the reset runs before the block";
    }
  }
  EXPECT_EQ(probe.capacityAtReset, 4096) << "buffers are enlarged before the reset";
}

// The master bypass: the input delayed by the current latency, fed with every block, so the
// bypass continues the input seamlessly; SetLatency resizes and clears the line; in-place
// host buffers and blocks shorter than the latency work.
TEST(FrameworkRoad, MasterBypassDelaysByTheLatency)
{
  Probe probe(2, 2);
  probe.latencyToReport = 64;
  const int total = 1000;
  const std::vector<float> l = Ramp(total, 1.0f, 1.0f), r = Ramp(total, -1.0f, -1.0f);
  std::vector<float> outL(total), outR(total);
  const int blocks[] = {300, 10, 5, 90, 200, 17, 378};
  const bool bypassed[] = {false, true, true, true, false, true, true};
  int start = 0;
  for (size_t k = 0; k < std::size(blocks); ++k)
  {
    // In place: the host's output buffers are its input buffers.
    for (int i = 0; i < blocks[k]; ++i)
    {
      outL[start + i] = l[start + i];
      outR[start + i] = r[start + i];
    }
    float* io[2] = {outL.data() + start, outR.data() + start};
    probe.ProcessBuffersFromHost(io, nullptr, io, blocks[k], bypassed[k]);
    if (bypassed[k])
      for (int i = start; i < start + blocks[k]; ++i)
      {
        ASSERT_EQ(outL[i], i >= 64 ? l[i - 64] : 0.0f) << i;
        ASSERT_EQ(outR[i], i >= 64 ? r[i - 64] : 0.0f) << i;
      }
    start += blocks[k];
  }
  EXPECT_EQ(probe.GetLatency(), 64);

  // A new latency clears the line: the next bypassed block starts with that many zeros.
  probe.SetLatency(3);
  std::vector<float> a = Ramp(8, 5.0f, 1.0f), oa(8), ob(8);
  const float* in[2] = {a.data(), a.data()};
  float* out[2] = {oa.data(), ob.data()};
  probe.ProcessBuffersFromHost(in, nullptr, out, 8, true);
  const std::vector<float> expected = {0, 0, 0, 5, 6, 7, 8, 9};
  EXPECT_EQ(oa, expected);
  EXPECT_EQ(ob, expected);
  probe.SetLatency(0);
  probe.ProcessBuffersFromHost(in, nullptr, out, 8, true);
  EXPECT_EQ(oa, a);
}

// Channels the host does not pass read as silence and are not written.
TEST(FrameworkRoad, NullChannelPointers)
{
  Probe probe(2, 2);
  std::vector<float> l(32, 0.5f), outL(32, 2.0f);
  const float* in[2] = {l.data(), nullptr};
  float* out[2] = {outL.data(), nullptr};
  probe.ProcessBuffersFromHost(in, nullptr, out, 32, false);
  for (double v : probe.seen[1]) EXPECT_EQ(v, 0.0);
  probe.ProcessBuffersFromHost(in, nullptr, out, 32, true);
  EXPECT_EQ(outL[5], 0.5f);
  probe.ProcessBuffersFromHost(nullptr, nullptr, out, 32, false);
  for (double v : probe.seen[0]) EXPECT_EQ(v, 0.0);
}
