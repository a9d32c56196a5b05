// Bundles loaded and instances created on several threads at once.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "Bundle.h"
#include "BundleInstance.h"

namespace
{
TEST(BundleThreads, LoadsCreatesAndRendersOnSeveralThreads)
{
  std::string error;
  const std::shared_ptr<host::Bundle> shared = host::Bundle::Load(VARNEL_BUNDLE_PATH, error);
  ASSERT_NE(shared, nullptr) << error;

  constexpr int kThreads = 4;
  std::atomic<int> done{0};
  std::vector<std::string> errors(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      // Half the threads load the bundle again; all share the library.
      std::shared_ptr<host::Bundle> bundle = shared;
      if (t % 2) bundle = host::Bundle::Load(VARNEL_BUNDLE_PATH, errors[t]);
      if (!bundle) return;
      std::unique_ptr<host::HostedInstance> instance =
        host::CreateBundleInstance(bundle, host::Layout::kStereo, 48000.0, false, errors[t]);
      if (!instance) return;
      std::vector<float> left(256, 0.5f), right(256, -0.5f);
      const float* in[2] = {left.data(), right.data()};
      float* out[2] = {left.data(), right.data()};
      for (int block = 0; block < 4; ++block) instance->Render(in, nullptr, out, 256);
      ++done;
    });
  for (std::thread& thread : threads) thread.join();
  for (const std::string& e : errors) EXPECT_EQ(e, "");
  EXPECT_EQ(done.load(), kThreads);
}
// The host asks for the published meter values on its own thread while the audio thread renders.
TEST(BundleThreads, MetersAreReadWhileBlocksRun)
{
  std::string error;
  const std::shared_ptr<host::Bundle> bundle = host::Bundle::Load(VARNEL_BUNDLE_PATH, error);
  ASSERT_NE(bundle, nullptr) << error;
  std::unique_ptr<host::HostedInstance> instance =
    host::CreateBundleInstance(bundle, host::Layout::kStereo, 48000.0, false, error);
  ASSERT_NE(instance, nullptr) << error;
  ASSERT_EQ(instance->SetValue("VCA Internal", 1.0), AAX_SUCCESS);
  ASSERT_EQ(instance->SetValue("Threshold Int", -20.0), AAX_SUCCESS);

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
    double meterInt = -1.0, meterIntExt = -1.0;
    if (!instance->ReadMeters(meterInt, meterIntExt)) ++unanswered;
    if (!(meterInt >= 0.0 && meterInt <= 1.0) || !(meterIntExt >= 0.0 && meterIntExt <= 1.0)) ++outside;
    ++reads;
  }
  audio.join();
  EXPECT_GT(reads, 0);
  EXPECT_EQ(unanswered, 0);
  EXPECT_EQ(outside, 0);
  double meterInt = 1.0, meterIntExt = 1.0;
  ASSERT_TRUE(instance->ReadMeters(meterInt, meterIntExt));
  EXPECT_LT(meterInt, 1.0) << "the Int stage compresses";
}
} // namespace
