// A host that uses no drawing library itself loads the bundle, renders
// through it and unloads it, again and again: the libraries that the bundle
// brought in stay behind in a state that does not grow (the sanitizers' leak
// check and, in a plain build, the heap's size).
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Bundle.h"
#include "BundleInstance.h"

namespace
{
namespace fs = std::filesystem;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kPlainHeap = false;
#else
constexpr bool kPlainHeap = true;
#endif

TEST(BareHostReload, LoadingRenderingAndUnloadingLeavesNothingGrowing)
{
  EXPECT_EQ(dlopen("libcairo.so.2", RTLD_NOW | RTLD_NOLOAD), nullptr) << "this host must not load cairo itself";
  constexpr int kWarmUp = 5, kCycles = 60;
  size_t heapAfterWarmUp = 0;
  std::vector<float> left(256, 0.5f), right(256, -0.5f);
  const float* in[2] = {left.data(), right.data()};
  float* out[2] = {left.data(), right.data()};
  for (int cycle = 0; cycle < kCycles; ++cycle)
  {
    std::string error;
    std::shared_ptr<host::Bundle> bundle = host::Bundle::Load(VARNEL_BUNDLE_PATH, error);
    ASSERT_NE(bundle, nullptr) << error;
    const fs::path object = fs::path(VARNEL_BUNDLE_PATH) / "Contents" / bundle->Info().executable;
    std::unique_ptr<host::HostedInstance> instance =
      host::CreateBundleInstance(bundle, host::Layout::kStereo, 48000.0, false, error);
    ASSERT_NE(instance, nullptr) << error;
    for (int block = 0; block < 4; ++block) instance->Render(in, nullptr, out, 256);
    instance.reset();
    bundle.reset();
    void* still = dlopen(object.c_str(), RTLD_NOW | RTLD_NOLOAD);
    EXPECT_EQ(still, nullptr) << "cycle " << cycle << ": the bundle's code stayed mapped";
    if (still) dlclose(still);
    if (cycle + 1 == kWarmUp) heapAfterWarmUp = mallinfo2().uordblks;
  }
  if (kPlainHeap)
  {
    const double perCycle =
      (static_cast<double>(mallinfo2().uordblks) - static_cast<double>(heapAfterWarmUp)) / (kCycles - kWarmUp);
    std::printf("%.1f bytes per cycle\n", perCycle);
    EXPECT_LT(perCycle, 256.0) << "the drawing libraries' tables, made anew at every load, came to some 12 kB a cycle";
  }
}
} // namespace
