// Bundles loaded and instances created on several threads at once.
#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Bundle.h"
#include "BundleInstance.h"

namespace
{
TEST(BundleThreads, LoadsCreatesAndRendersOnSeveralThreads)
{
  const std::shared_ptr<host::Bundle> shared = host::Bundle::Load(VARNEL_BUNDLE_PATH);

  constexpr int kThreads = 4;
  std::atomic<int> done{0};
  std::vector<std::string> errors(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      try
      {
        // Half the threads load the bundle again; all share the library.
        std::shared_ptr<host::Bundle> bundle = t % 2 ? host::Bundle::Load(VARNEL_BUNDLE_PATH) : shared;
        std::unique_ptr<host::HostedInstance> instance =
          host::CreateBundleInstance(bundle, host::Layout::kStereo, 48000.0, false);
        std::vector<float> left(256, 0.5f), right(256, -0.5f);
        const float* in[2] = {left.data(), right.data()};
        float* out[2] = {left.data(), right.data()};
        for (int block = 0; block < 4; ++block) instance->Render(in, nullptr, out, 256);
        ++done;
      }
      catch (const host::HostError& e)
      {
        errors[t] = e.what();
      }
    });
  for (std::thread& thread : threads) thread.join();
  for (const std::string& e : errors) EXPECT_EQ(e, "");
  EXPECT_EQ(done.load(), kThreads);
}
// The host asks for the published meter values on its own thread while the audio thread renders.
TEST(BundleThreads, MetersAreReadWhileBlocksRun)
{
  const std::shared_ptr<host::Bundle> bundle = host::Bundle::Load(VARNEL_BUNDLE_PATH);
  std::unique_ptr<host::HostedInstance> instance =
    host::CreateBundleInstance(bundle, host::Layout::kStereo, 48000.0, false);
  instance->SetValue("VCA Internal", 1.0);
  instance->SetValue("Threshold Int", -20.0);

  std::atomic<bool> done{false};
  std::thread audio([&] {
    std::vector<float> left(256), right(256);
    for (size_t i = 0; i < left.size(); ++i) left[i] = right[i] = 0.9f * static_cast<float>(i % 64) / 64.f;
    const float* in[2] = {left.data(), right.data()};
    std::vector<float> outLeft(256), outRight(256);
    float* out[2] = {outLeft.data(), outRight.data()};
    for (int block = 0; block < 400; ++block) instance->Render(in, nullptr, out, 256);
    done = true;
  });
  int reads = 0, unanswered = 0, outside = 0;
  while (!done)
  {
    const std::optional<host::MeterValues> meters = instance->ReadMeters();
    if (!meters) ++unanswered;
    else if (!(meters->intStage >= 0.0 && meters->intStage <= 1.0) ||
             !(meters->intExtStage >= 0.0 && meters->intExtStage <= 1.0))
      ++outside;
    ++reads;
  }
  audio.join();
  EXPECT_GT(reads, 0);
  EXPECT_EQ(unanswered, 0);
  EXPECT_EQ(outside, 0);
  const std::optional<host::MeterValues> last = instance->ReadMeters();
  ASSERT_TRUE(last);
  EXPECT_LT(last->intStage, 1.0) << "the Int stage compresses";
}
} // namespace
