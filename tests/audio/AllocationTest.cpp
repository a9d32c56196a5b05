// Nothing in ProcessBlock or OnReset allocates: this binary replaces the global
// operator new and the C allocator with counting versions and runs blocks of
// every path between a start and a stop of the count.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <limits>
#include <new>

#include "AudioTestSupport.h"

extern "C" void* __libc_malloc(size_t);
extern "C" void* __libc_calloc(size_t, size_t);
extern "C" void* __libc_realloc(void*, size_t);
extern "C" void* __libc_memalign(size_t, size_t);
extern "C" void __libc_free(void*);

namespace
{
std::atomic<bool> gCounting{false};
std::atomic<long> gAllocations{0};

void Count()
{
  if (gCounting.load(std::memory_order_relaxed)) gAllocations.fetch_add(1, std::memory_order_relaxed);
}

void* NewOrThrow(size_t n)
{
  Count();
  if (void* p = __libc_malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}

void* AlignedNewOrThrow(size_t n, std::align_val_t align)
{
  Count();
  if (void* p = __libc_memalign(static_cast<size_t>(align), n ? n : 1)) return p;
  throw std::bad_alloc();
}

/** Counts the allocations made between its construction and Stop(). */
class AllocationCount
{
public:
  AllocationCount()
  {
    gAllocations.store(0);
    gCounting.store(true);
  }
  long Stop()
  {
    gCounting.store(false);
    return gAllocations.load();
  }
  ~AllocationCount() { gCounting.store(false); }
};
} // namespace

extern "C" void* malloc(size_t n)
{
  Count();
  return __libc_malloc(n);
}
extern "C" void* calloc(size_t n, size_t size)
{
  Count();
  return __libc_calloc(n, size);
}
extern "C" void* realloc(void* p, size_t n)
{
  Count();
  return __libc_realloc(p, n);
}
extern "C" void free(void* p) { __libc_free(p); }

void* operator new(size_t n) { return NewOrThrow(n); }
void* operator new[](size_t n) { return NewOrThrow(n); }
void* operator new(size_t n, const std::nothrow_t&) noexcept
{
  Count();
  return __libc_malloc(n ? n : 1);
}
void* operator new[](size_t n, const std::nothrow_t&) noexcept
{
  Count();
  return __libc_malloc(n ? n : 1);
}
void* operator new(size_t n, std::align_val_t a) { return AlignedNewOrThrow(n, a); }
void* operator new[](size_t n, std::align_val_t a) { return AlignedNewOrThrow(n, a); }
void operator delete(void* p) noexcept { __libc_free(p); }
void operator delete[](void* p) noexcept { __libc_free(p); }
void operator delete(void* p, size_t) noexcept { __libc_free(p); }
void operator delete[](void* p, size_t) noexcept { __libc_free(p); }
void operator delete(void* p, std::align_val_t) noexcept { __libc_free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { __libc_free(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { __libc_free(p); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { __libc_free(p); }

using namespace audiotest;

// The counter itself works: an allocation inside the count is seen.
TEST(Allocation, CounterSeesAllocations)
{
  AllocationCount count;
  std::vector<int>* v = new std::vector<int>(100);
  void* p = std::malloc(10);
  const long n = count.Stop();
  delete v;
  std::free(p);
  EXPECT_GE(n, 3);
}

// Every path of ProcessBlock and the reset, called as the framework calls them.
TEST(Allocation, ProcessBlockAndResetAllocateNothing)
{
  struct Path
  {
    const char* what;
    bool allCharacters;
    int oversampling;
    int power;
    bool sideChain;
    int powerOffAtFrame; // -1: none
    int frames;
    bool nonFinite;
  } paths[] = {
      {"no character", false, 0, 1, false, -1, 512, false},
      {"all characters", true, 0, 1, false, -1, 512, false},
      {"all characters, oversampled", true, 1, 1, false, -1, 512, false},
      {"side-chain key", true, 0, 1, true, -1, 256, false},
      {"power off", true, 1, 0, false, -1, 512, false},
      {"power off within the block", true, 1, 1, false, 100, 512, false},
      {"no frames", true, 1, 1, false, -1, 0, false},
      {"longer than the capacity, called directly", true, 1, 1, false, -1, 1500, false},
      {"non-finite samples", true, 1, 1, true, -1, 512, true},
  };
  for (const Path& path : paths)
  {
    Rig rig;
    VARNEL& plug = rig.plug();
    if (path.allCharacters)
      for (int slot : {kVCAInternal, kFETInternal, kOptoInternal, kVCAIntExt, kFETIntExt, kOptoIntExt}) SetSlot(plug, slot, 1);
    SetSlot(plug, kThresholdInt, -18.0);
    SetSlot(plug, kExternalSidechain, path.sideChain ? 1 : 0);
    std::mt19937_64 rng(5);
    Buffers b(path.frames);
    for (int c = 0; c < 3; ++c)
    {
      const std::vector<double> v = Noise(rng, path.frames, 1.0);
      for (int i = 0; i < path.frames; ++i) b.in[c][i] = v[static_cast<size_t>(i)];
    }
    if (path.nonFinite)
    {
      b.in[0][10] = std::numeric_limits<double>::quiet_NaN();
      b.in[1][20] = std::numeric_limits<double>::infinity();
      b.in[2][30] = -std::numeric_limits<double>::infinity();
    }
    // Power switched off at a frame needs a hook between samples; every other path is the
    // shipped ProcessBlock itself.
    const int offAt = path.powerOffAtFrame;
    const SampleHook hook = [&plug, offAt](int frame) {
      if (frame == offAt) SetSlot(plug, kPower, 0);
    };
    auto process = [&] {
      if (offAt >= 0)
        ProcessWithHook(plug, b.inPtr, b.outPtr, path.frames, hook);
      else
        plug.ProcessBlock(b.inPtr, b.outPtr, path.frames);
    };
    // Warm up (the first block changes the latency), then flip the settings that make the
    // block report a new latency, so both directions of SetLatency are counted.
    process();
    SetSlot(plug, kOversampling, path.oversampling);
    SetSlot(plug, kPower, path.power);

    AllocationCount count;
    process();
    process();
    plug.OnReset();
    process();
    const long n = count.Stop();
    EXPECT_EQ(n, 0) << path.what;
  }
}

// Through the framework: blocks within the capacity, bypassed or not, latency changes
// (which resize the bypass line) and the host side's render call allocate nothing.
TEST(Allocation, FrameworkRoadWithinTheCapacityAllocatesNothing)
{
  Rig rig(host::Layout::kStereo, 48000.0, true);
  VARNEL& plug = rig.plug();
  for (int slot : {kVCAInternal, kOptoInternal, kFETIntExt}) SetSlot(plug, slot, 1);
  std::vector<float> l(512, 0.25f), r(512, -0.5f), key(512, 0.75f), ol(512), orr(512);
  const float* in[2] = {l.data(), r.data()};
  float* out[2] = {ol.data(), orr.data()};
  rig.instance.Render(in, key.data(), out, 512);

  for (const bool oversampling : {true, false, true})
    for (const bool bypass : {false, true})
    {
      rig.instance.SetMasterBypass(bypass);
      SetSlot(plug, kOversampling, oversampling ? 1 : 0);
      AllocationCount count;
      for (const int n : {512, 100, 1, 0, 333}) rig.instance.Render(in, key.data(), out, n);
      const long allocations = count.Stop();
      EXPECT_EQ(allocations, 0) << "oversampling " << oversampling << " bypass " << bypass;
    }
}
