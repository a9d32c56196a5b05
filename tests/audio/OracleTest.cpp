// The plug-in's ProcessBlock and OnReset against the plain form of the audio
// path (ReferenceAudioPath.cpp): the same outputs, meters, latency and every
// state, bit for bit, over random sessions.
#include <gtest/gtest.h>

#include <limits>

#include "AudioTestSupport.h"
#include "ReferenceAudioPath.h"

using namespace audiotest;

namespace
{
struct Event
{
  int frame;
  int slot;
  double value;
};

/** A random value for a slot, in its range; switches mostly as a session would use them. */
double RandomValue(std::mt19937_64& rng, const VARNEL& plug, int slot)
{
  const iplug::IParam& p = *plug.GetParam(slot);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  if (slot == kPower) return unit(rng) < 0.85 ? 1.0 : 0.0;
  if (p.Type() == iplug::IParam::kTypeInt) return unit(rng) < 0.5 ? 1.0 : 0.0;
  // Ends of the range now and then: they are where formulas degenerate.
  const double u = unit(rng);
  if (u < 0.05) return p.GetMin();
  if (u < 0.10) return p.GetMax();
  return p.GetMin() + unit(rng) * (p.GetMax() - p.GetMin());
}

enum class Signal
{
  kNoise,
  kSilence,
  kSine,
  kTiny,
  kNonFinite,
  kHuge
};

void MakeInput(std::mt19937_64& rng, Signal kind, int n, Buffers& b)
{
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const double amplitude = std::pow(10.0, -4.0 + 5.3 * unit(rng));
  for (int c = 0; c < 3; ++c)
  {
    std::vector<double> v;
    switch (kind)
    {
      case Signal::kSilence: v.assign(static_cast<size_t>(n), 0.0); break;
      case Signal::kSine: v = Sine(n, 20.0 + 5000.0 * unit(rng), 48000.0, amplitude, unit(rng) * 6.0); break;
      case Signal::kTiny: v = Noise(rng, n, 1e-300); break; // subnormal territory after the gains
      case Signal::kHuge: v = Noise(rng, n, 1e12); break;
      default: v = Noise(rng, n, amplitude); break;
    }
    if (kind == Signal::kNonFinite)
      for (int k = 0; k < 1 + n / 100; ++k)
      {
        const double bad[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity(), 1e300, -0.0};
        v[static_cast<size_t>(rng() % static_cast<uint64_t>(n))] = bad[rng() % 5];
      }
    if (c == 2 && unit(rng) < 0.5) v.assign(static_cast<size_t>(n), 0.0); // side-chain not routed
    for (int i = 0; i < n; ++i) b.in[c][i] = v[static_cast<size_t>(i)];
  }
  for (int i = 0; i < n; ++i) b.in[3][i] = 0.0;
}

/** Runs one block on both instances with the same events and compares everything. */
::testing::AssertionResult RunBoth(VARNEL& fast, VARNEL& plain, Buffers& fb, Buffers& pb, int n,
                                   const std::vector<Event>& events)
{
  auto apply = [&events](VARNEL& plug) {
    return [&events, &plug](int frame) {
      for (const Event& e : events)
        if (e.frame == frame) SetSlot(plug, e.slot, e.value);
    };
  };
  // Without events the plug-in's own ProcessBlock runs: the shipped form, not only the hooked one.
  if (events.empty())
    fast.ProcessBlock(fb.inPtr, fb.outPtr, n);
  else
    ProcessWithHook(fast, fb.inPtr, fb.outPtr, n, apply(fast));
  reference::ProcessBlock(plain, pb.inPtr, pb.outPtr, n, apply(plain));
  for (int c = 0; c < 2; ++c)
    for (int i = 0; i < n; ++i)
      if (!SameBits(fb.out[c][i], pb.out[c][i]))
        return ::testing::AssertionFailure() << "output " << c << " frame " << i << ": " << fb.out[c][i] << " vs "
                                             << pb.out[c][i];
  const std::string diff = CompareAudioState(fast, plain);
  if (!diff.empty()) return ::testing::AssertionFailure() << diff;
  return ::testing::AssertionSuccess();
}

struct Session
{
  uint64_t seed;
  host::Layout layout;
  double sampleRate;
  bool midBlockChanges;
};

void RunSession(const Session& session)
{
  std::mt19937_64 rng(session.seed);
  Rig fastRig(session.layout, session.sampleRate), plainRig(session.layout, session.sampleRate);
  VARNEL& fast = fastRig.plug();
  VARNEL& plain = plainRig.plug();
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const int sizes[] = {0, 1, 2, 7, 31, 64, 128, 333, 512, 700};
  Buffers fb(700), pb(700);

  // Start from a random setting of every slot.
  for (int slot = 0; slot < kNumHostParams; ++slot)
  {
    const double v = slot == kPower ? 1.0 : RandomValue(rng, fast, slot);
    SetSlot(fast, slot, v);
    SetSlot(plain, slot, v);
  }

  for (int block = 0; block < 48; ++block)
  {
    const int n = sizes[rng() % std::size(sizes)];
    const Signal kind = static_cast<Signal>(rng() % 6);
    MakeInput(rng, kind, std::max(n, 1), fb);
    for (int c = 0; c < 4; ++c) pb.in[c] = fb.in[c];
    pb.Bind();

    if (unit(rng) < 0.4)
      for (int k = 0, count = 1 + static_cast<int>(rng() % 4); k < count; ++k)
      {
        const int slot = static_cast<int>(rng() % kNumHostParams);
        const double v = RandomValue(rng, fast, slot);
        SetSlot(fast, slot, v);
        SetSlot(plain, slot, v);
      }
    std::vector<Event> events;
    if (session.midBlockChanges && n > 1)
      for (int k = 0, count = static_cast<int>(rng() % 6); k < count; ++k)
      {
        const int slot = static_cast<int>(rng() % kNumHostParams);
        events.push_back({static_cast<int>(rng() % static_cast<uint64_t>(n)), slot, RandomValue(rng, fast, slot)});
      }
    if (unit(rng) < 0.06)
    {
      fast.OnReset();
      reference::OnReset(plain);
      ASSERT_EQ(CompareAudioState(fast, plain), "") << "after a reset, seed " << session.seed;
    }
    ASSERT_TRUE(RunBoth(fast, plain, fb, pb, n, events))
        << "seed " << session.seed << " block " << block << " frames " << n << " signal " << static_cast<int>(kind);
  }
}
} // namespace

// Random sessions: settings, block sizes, signals (silence, subnormal, huge and non-finite
// samples included), resets, and changes at random samples within blocks.
TEST(Oracle, RandomSessionsMatchThePlainForm)
{
  const Session sessions[] = {
      {1, host::Layout::kStereo, 48000.0, false},  {2, host::Layout::kStereo, 44100.0, true},
      {3, host::Layout::kMono, 48000.0, true},     {4, host::Layout::kStereo, 96000.0, true},
      {5, host::Layout::kStereo, 48000.0, true},   {6, host::Layout::kMono, 44100.0, false},
      {7, host::Layout::kStereo, 192000.0, true},  {8, host::Layout::kStereo, 22050.0, true},
      {9, host::Layout::kStereo, 48000.0, true},   {10, host::Layout::kStereo, 88200.0, true},
  };
  for (const Session& session : sessions) RunSession(session);
}

// Each fixed combination of characters and paths over a longer stretch of one steady signal:
// the paths a session at random visits only briefly.
TEST(Oracle, EveryModePairAndPathOverLongBlocks)
{
  const int codes[][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
  std::mt19937_64 rng(99);
  for (const auto& intCodes : codes)
    for (const int oversampling : {0, 1})
    {
      const auto& extCodes = codes[rng() % 8];
      Rig fastRig, plainRig;
      VARNEL& fast = fastRig.plug();
      VARNEL& plain = plainRig.plug();
      for (VARNEL* p : {&fast, &plain})
      {
        SetSlot(*p, kVCAInternal, intCodes[0]);
        SetSlot(*p, kFETInternal, intCodes[1]);
        SetSlot(*p, kOptoInternal, intCodes[2]);
        SetSlot(*p, kVCAIntExt, extCodes[0]);
        SetSlot(*p, kFETIntExt, extCodes[1]);
        SetSlot(*p, kOptoIntExt, extCodes[2]);
        SetSlot(*p, kThresholdInt, -12.0);
        SetSlot(*p, kThresholdIntExt, -4.0);
        SetSlot(*p, kRatioInt, 6.0);
        SetSlot(*p, kRatioIntExt, 2.5);
        SetSlot(*p, kOversampling, oversampling);
      }
      Buffers fb(2048), pb(2048);
      for (int block = 0; block < 6; ++block)
      {
        const std::vector<double> l = Sine(2048, 180.0 + block * 400.0, 48000.0, 0.05 + block * 0.6);
        const std::vector<double> r = Noise(rng, 2048, 0.3 * block);
        for (int i = 0; i < 2048; ++i)
        {
          fb.in[0][i] = pb.in[0][i] = l[static_cast<size_t>(i)];
          fb.in[1][i] = pb.in[1][i] = r[static_cast<size_t>(i)];
        }
        ASSERT_TRUE(RunBoth(fast, plain, fb, pb, 2048, {})) << intCodes[0] << intCodes[1] << intCodes[2] << " os " << oversampling;
      }
    }
}

// A change lands on the sample that reads it, wherever it falls in the block's chunks of 64
// samples: after chunks in which nothing changed, at the first and the last sample of a chunk
// and between, for every slot, and back again in the next block.
TEST(Oracle, ChangesLandOnTheirSampleAfterSteadyChunks)
{
  std::mt19937_64 rng(31);
  const int frames[] = {0, 1, 63, 64, 65, 100, 127, 128, 255};
  for (int slot = 0; slot < kNumHostParams; ++slot)
    for (const int frame : frames)
      for (const int oversampling : {0, 1})
      {
        Rig fastRig, plainRig;
        VARNEL& fast = fastRig.plug();
        VARNEL& plain = plainRig.plug();
        for (VARNEL* p : {&fast, &plain})
        {
          SetSlot(*p, kVCAInternal, 1);
          SetSlot(*p, kOptoIntExt, 1);
          SetSlot(*p, kThresholdInt, -14.0);
          SetSlot(*p, kThresholdIntExt, -6.0);
          SetSlot(*p, kOversampling, oversampling);
        }
        Buffers fb(256), pb(256);
        const double original = fast.GetParam(slot)->Value();
        double changed = RandomValue(rng, fast, slot);
        if (changed == original) changed = slot == kPower || fast.GetParam(slot)->Type() == iplug::IParam::kTypeInt
                                               ? 1.0 - original
                                               : fast.GetParam(slot)->GetMin();
        for (int block = 0; block < 4; ++block)
        {
          MakeInput(rng, Signal::kNoise, 256, fb);
          for (int c = 0; c < 4; ++c) pb.in[c] = fb.in[c];
          pb.Bind();
          std::vector<Event> events;
          if (block == 1) events.push_back({frame, slot, changed});
          if (block == 2) events.push_back({frame, slot, original});
          ASSERT_TRUE(RunBoth(fast, plain, fb, pb, 256, events))
              << "slot " << slot << " at frame " << frame << " block " << block << " oversampling " << oversampling;
        }
      }
}

// Needles that fall with no character on: through the subnormal numbers to the level where a
// step leaves them as they are, and on from there when a character comes back.
TEST(Oracle, NeedlesFallingToTheirLastLevel)
{
  const double levels[] = {0.0, 5e-324, 1e-321, 7.5e-321, 2e-320, 3.5e-320, 1e-318, 2.2250738585072014e-308, 1e-300};
  std::mt19937_64 rng(41);
  for (const double rate : {22050.0, 48000.0, 192000.0})
    for (const double level : levels)
    {
      Rig fastRig(host::Layout::kStereo, rate), plainRig(host::Layout::kStereo, rate);
      VARNEL& fast = fastRig.plug();
      VARNEL& plain = plainRig.plug();
      // Somewhere above the last level, then at it: the first block's steps take it there.
      for (VARNEL* p : {&fast, &plain})
      {
        p->vuMeterInt.level = level;
        p->vuMeterIntExt.level = level * 3.0;
      }
      Buffers fb(700), pb(700);
      for (int block = 0; block < 8; ++block)
      {
        MakeInput(rng, Signal::kNoise, 700, fb);
        for (int c = 0; c < 4; ++c) pb.in[c] = fb.in[c];
        pb.Bind();
        std::vector<Event> events;
        if (block == 5) events.push_back({300, kVCAIntExt, 1.0});
        if (block == 6) events.push_back({10, kVCAIntExt, 0.0});
        ASSERT_TRUE(RunBoth(fast, plain, fb, pb, 700, events)) << "rate " << rate << " level " << level << " block " << block;
      }
    }
}
