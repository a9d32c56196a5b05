// Threads: instances constructed one at a time under the factory's mutex,
// and the lock-free road from parameter changes to the audio path's copies.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <thread>
#include <vector>

#include "LinkedInstance.h"
#include "PluginTestUtil.h"

// Allocation hook: the factory's allocation of a VARNEL marks where a construction starts.
namespace
{
std::atomic<bool> gHookOn{false};
std::atomic<int> gObjectAllocations{0};   // allocations of a VARNEL's storage so far
std::atomic<int> gInsideFirst{0};         // 1 while the first construction waits inside its allocation
std::atomic<bool> gOverlap{false};        // a second construction began while the first was inside
// The n-th allocation after a VARNEL's storage throws; 0: that storage itself; -1: none.
std::atomic<int> gFailAllocation{-1};
thread_local int tAllocationsSinceObject = -1;

void* Allocate(std::size_t size)
{
  if (gHookOn.load())
  {
    if (size == sizeof(VARNEL))
    {
      if (gFailAllocation.load() == 0) throw std::bad_alloc();
      const int n = gObjectAllocations.fetch_add(1);
      if (gInsideFirst.load()) gOverlap = true;
      tAllocationsSinceObject = 0;
      if (n == 0)
      {
        // Hold the first construction here long enough for an unguarded second one to arrive.
        gInsideFirst = 1;
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        gInsideFirst = 0;
      }
    }
    else if (tAllocationsSinceObject >= 0 && ++tAllocationsSinceObject == gFailAllocation.load())
    {
      tAllocationsSinceObject = -1;
      throw std::bad_alloc();
    }
  }
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
} // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace
{
class HookScope
{
public:
  HookScope(int failAllocation = -1)
  {
    gObjectAllocations = 0;
    gInsideFirst = 0;
    gOverlap = false;
    gFailAllocation = failAllocation;
    gHookOn = true;
  }
  ~HookScope()
  {
    gHookOn = false;
    gFailAllocation = -1;
  }
};

TEST(Construction, TwoInstancesAtOnceAreConstructedOneAfterTheOther)
{
  std::unique_ptr<iplug::IPlugAAX> first, second;
  {
    HookScope hook;
    std::thread a([&] { first.reset(iplug::MakePlug(iplug::InstanceInfo())); });
    while (!gInsideFirst.load() && gObjectAllocations.load() == 0) std::this_thread::yield();
    std::thread b([&] { second.reset(iplug::MakePlug(iplug::InstanceInfo())); });
    a.join();
    b.join();
  }
  EXPECT_FALSE(gOverlap.load()) << "the second construction started while the first was running";
  ASSERT_TRUE(first && second);
  EXPECT_EQ(plugtest::PrivateCopies(*static_cast<VARNEL*>(first.get())),
            plugtest::PrivateCopies(*static_cast<VARNEL*>(second.get())));
}

/** Creates an instance on a thread of its own; counts the allocations its construction made. */
std::unique_ptr<iplug::IPlugAAX> CreateOnThread(bool& threw, int& allocations)
{
  std::unique_ptr<iplug::IPlugAAX> plug;
  threw = false;
  std::thread t([&] {
    try
    {
      plug.reset(iplug::MakePlug(iplug::InstanceInfo()));
    }
    catch (const std::bad_alloc&)
    {
      threw = true;
    }
    allocations = tAllocationsSinceObject;
    tAllocationsSinceObject = -1;
  });
  t.join();
  return plug;
}

TEST(Construction, AFailedConstructionReleasesTheMutexAndTheNextOneProceeds)
{
  bool threw = false;
  int allocations = 0;
  {
    HookScope hook;
    ASSERT_TRUE(CreateOnThread(threw, allocations));
  }
  ASSERT_GT(allocations, 2) << "the construction allocates inside the framework";

  for (int failAt : {0, 1, allocations / 2, allocations})
  {
    {
      HookScope hook(failAt);
      int ignored = 0;
      EXPECT_FALSE(CreateOnThread(threw, ignored)) << failAt;
      EXPECT_TRUE(threw) << failAt;
    }
    // Another thread creates the next instance: it must not wait on a mutex left locked.
    int ignored = 0;
    std::unique_ptr<iplug::IPlugAAX> next = CreateOnThread(threw, ignored);
    ASSERT_TRUE(next) << failAt;
    EXPECT_EQ(static_cast<VARNEL*>(next.get())->ratioInt.load(), 4.0);
  }
}

// One thread changes parameters through the host road, one restores chunks, one reads the private
// copies as the audio callback does. Every read is one of the values the writers can store; at the
// end every copy follows its slot's latest value. Run under ThreadSanitizer as well.
TEST(Concurrency, ParameterChangesWhileTheAudioThreadReads)
{
  testsupport::LinkedInstance instance;
  ASSERT_EQ(instance.Initialize(host::Layout::kStereo, 44100.0), AAX_SUCCESS);
  VARNEL& p = *static_cast<VARNEL*>(instance.Plugin());

  std::vector<double> low = plugtest::DefaultValues();
  low[kThresholdInt] = -20;
  std::vector<double> high = plugtest::DefaultValues();
  const std::vector<uint8_t> lowBlob = plugtest::Blob::Make(0, 0, 0.f, low).bytes;
  const std::vector<uint8_t> highBlob = plugtest::Blob::Make(0, 0, 0.f, high).bytes;

  constexpr int kRounds = 3000;
  std::atomic<bool> done{false};
  std::atomic<int> badReads{0};

  std::thread hostThread([&] {
    for (int i = 0; i < kRounds; ++i)
    {
      const double n = i & 1 ? 1.0 : 0.0;
      instance.SetNormalized("1", n);        // threshold
      instance.SetNormalized("15", n);       // power
      instance.SetNormalized("18", n);       // FET internal
      instance.SetNormalized("25", n);       // oversampling
      instance.SetNormalized("3", i & 1 ? 0.5 : 0.25);
    }
  });
  std::thread restoreThread([&] {
    for (int i = 0; i < kRounds / 10; ++i) instance.SetChunk(i & 1 ? highBlob : lowBlob);
  });
  std::thread audioThread([&] {
    const double ratios[3] = {1 + 19 * std::pow(0.5, 1.5), 1 + 19 * std::pow(0.25, 1.5), 4.0};
    while (!done.load(std::memory_order_relaxed))
    {
      const double threshold = p.thresholdMapInt.result();
      const int power = p.powerOn.load(std::memory_order_relaxed);
      const int fet = p.fetCodeInt.load(std::memory_order_relaxed);
      const double factor = p.oversamplingFactor.load(std::memory_order_relaxed);
      const int latency = p.oversamplingLatency.load(std::memory_order_relaxed);
      const double ratio = p.ratioInt.load(std::memory_order_relaxed);
      bool ok = (threshold == -50.0 || threshold == 0.0) && (power == 0 || power == 1) && (fet == 0 || fet == 5) &&
                (factor == 0.0 || factor == 2.0) && (latency == 0 || latency == 64);
      bool ratioOk = false;
      for (double r : ratios) ratioOk |= std::fabs(ratio - r) < 1e-9;
      if (!(ok && ratioOk)) badReads.fetch_add(1);
    }
  });

  hostThread.join();
  restoreThread.join();
  done = true;
  audioThread.join();

  EXPECT_EQ(badReads.load(), 0);
  EXPECT_EQ(plugtest::PrivateCopies(p), plugtest::PrivateCopiesFromValues(p));
}
} // namespace
