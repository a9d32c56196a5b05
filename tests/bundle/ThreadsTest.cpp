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
} // namespace
