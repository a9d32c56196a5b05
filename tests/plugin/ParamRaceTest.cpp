// Two roads change one slot at the same moment, trial after trial: a host
// set, a chunk restore, an edit in the editor. Whatever the interleaving, the
// audio path's copy and the value published to the host end on the slot's
// latest value. Run under ThreadSanitizer as well.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "LinkedInstance.h"
#include "PluginTestUtil.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace
{
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
// The sanitizers are here for the accesses, not the odds: each trial costs them far more.
constexpr int kTrials = 2000;
#else
constexpr int kTrials = 20000;
#endif

void Pause()
{
#if defined(__x86_64__)
  _mm_pause();
#else
  std::this_thread::yield();
#endif
}

/** Two threads meet here before and after every trial. */
class SpinBarrier
{
public:
  void Wait()
  {
    const int generation = mGeneration.load(std::memory_order_acquire);
    if (mArrived.fetch_add(1, std::memory_order_acq_rel) == 1)
    {
      mArrived.store(0, std::memory_order_relaxed);
      mGeneration.fetch_add(1, std::memory_order_release);
      return;
    }
    for (int spins = 0; mGeneration.load(std::memory_order_acquire) == generation; ++spins)
      if (spins < 4096) Pause();
      else std::this_thread::yield(); // the machine is busy: let the other thread run
  }

private:
  std::atomic<int> mArrived{0};
  std::atomic<int> mGeneration{0};
};

enum class Road
{
  /** What every road does for the audio path: set the slot, then run the handler. */
  kSlotAndHandler,
  kHostSet,
  kRestore,
  kEditor
};

/** How far, in pauses, a thread may start after the other: about as long as the other road takes
    to reach the slot's handler and its publishing, so that random starts sweep across both. */
uint32_t DelayRange(Road other)
{
  switch (other)
  {
    case Road::kSlotAndHandler: return 16;
    case Road::kHostSet: return 32;
    case Road::kEditor: return 64;
    case Road::kRestore: return 256;
  }
  return 1;
}

struct Race
{
  const char* name;
  Road first;
  Road second;

  /** Both roads tell the host. */
  bool Publishes() const { return first != Road::kSlotAndHandler && second != Road::kSlotAndHandler; }
};

struct Outcome
{
  int staleCopies = 0;
  int stalePublished = 0;
};

class SlotRace
{
public:
  SlotRace()
  {
    EXPECT_EQ(mInstance.Initialize(host::Layout::kStereo, 44100.0), AAX_SUCCESS);
    // Four values, two per thread: every trial changes the slot, and the two threads never agree.
    for (double normalized : {0.2, 0.4, 0.6, 0.8})
    {
      std::vector<double> values = plugtest::DefaultValues();
      values[kThresholdInt] = Slot().Constrain(Slot().FromNormalized(normalized));
      mNormalized.push_back(normalized);
      mBlobs.push_back(plugtest::Blob::Make(0, 0, 0.f, values).bytes);
    }
  }

  Outcome Run(const Race& race, int trials)
  {
    Outcome outcome;
    SpinBarrier barrier;
    auto side = [&](int thread, Road road) {
      const Road other = thread == 0 ? race.second : race.first;
      const uint32_t range = DelayRange(other);
      uint32_t random = 0x9e3779b9u * static_cast<uint32_t>(thread + 1);
      for (int trial = 0; trial < trials; ++trial)
      {
        barrier.Wait();
        // A small random offset sweeps one thread's accesses across the other's.
        random ^= random << 13;
        random ^= random >> 17;
        random ^= random << 5;
        for (uint32_t spin = random % range; spin > 0; --spin) Pause();
        Apply(road, 2 * (trial & 1) + thread);
        barrier.Wait();
        if (thread == 0)
        {
          const double value = Slot().Value();
          if (Plug().thresholdMapInt.inValue.load() != value) ++outcome.staleCopies;
          if (race.Publishes() && mInstance.GetNormalized("1") != Slot().ToNormalized(value)) ++outcome.stalePublished;
          mInstance.TakeAutomationPosts();
        }
      }
    };
    std::thread second(side, 1, race.second);
    side(0, race.first);
    second.join();
    return outcome;
  }

private:
  VARNEL& Plug() { return *static_cast<VARNEL*>(mInstance.Plugin()); }
  const iplug::IParam& Slot() { return *Plug().GetParam(kThresholdInt); }

  void Apply(Road road, int valueIdx)
  {
    const double normalized = mNormalized[static_cast<size_t>(valueIdx)];
    switch (road)
    {
      case Road::kSlotAndHandler:
        Plug().GetParam(kThresholdInt)->SetNormalized(normalized);
        Plug().OnParamChange(kThresholdInt);
        break;
      case Road::kHostSet: mInstance.Effect()->SetParameterNormalizedValue("1", normalized); break;
      case Road::kRestore: mInstance.SetChunk(mBlobs[static_cast<size_t>(valueIdx)]); break;
      case Road::kEditor: Plug().SendParameterValueFromUI(kThresholdInt, normalized); break;
    }
  }

  testsupport::LinkedInstance mInstance;
  std::vector<double> mNormalized;
  std::vector<std::vector<uint8_t>> mBlobs;
};

class ParameterRoadRace : public testing::TestWithParam<Race>
{
};

TEST_P(ParameterRoadRace, CopyAndPublishedValueEndOnTheLatestValue)
{
  SlotRace race;
  const Outcome outcome = race.Run(GetParam(), kTrials);
  EXPECT_EQ(outcome.staleCopies, 0) << "trials whose private copy ended on an older value, of " << kTrials;
  EXPECT_EQ(outcome.stalePublished, 0) << "trials whose published value ended on an older value, of " << kTrials;
  RecordProperty("stale_copies", outcome.staleCopies);
  RecordProperty("stale_published", outcome.stalePublished);
}

INSTANTIATE_TEST_SUITE_P(
  Roads, ParameterRoadRace,
  testing::Values(Race{"SlotAndHandlerTwice", Road::kSlotAndHandler, Road::kSlotAndHandler},
                  Race{"HostSetAgainstRestore", Road::kHostSet, Road::kRestore},
                  Race{"EditorAgainstHostSet", Road::kEditor, Road::kHostSet},
                  Race{"TwoHostSets", Road::kHostSet, Road::kHostSet},
                  Race{"EditorAgainstRestore", Road::kEditor, Road::kRestore}),
  [](const testing::TestParamInfo<Race>& info) { return info.param.name; });
} // namespace
