// The audio thread against the parameter and editor threads: host changes of
// every kind and meter reads while blocks run, with no lock between them.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "AudioTestSupport.h"

using namespace audiotest;

// The main thread changes parameters while one thread renders and another reads the meters. The
// workers only raise atomic flags, and the expectations run after both joins, when the results are
// final. The seed fixes the changes but not how the threads interleave.
TEST(AudioThreads, ParameterChangesAndMeterReadsWhileRendering)
{
  Rig rig(host::Layout::kStereo, 48000.0, true);
  VARNEL& plug = rig.plug();
  std::atomic<bool> stop{false};
  std::atomic<long> blocksDone{0};
  std::atomic<bool> badOutput{false}, badLatency{false}, badMeter{false};

  std::thread audio([&] {
    const int n = 256;
    std::vector<float> l(n), r(n), key(n), ol(n), orr(n);
    for (int i = 0; i < n; ++i)
    {
      l[i] = static_cast<float>(std::sin(i * 0.11));
      r[i] = static_cast<float>(std::sin(i * 0.07));
      key[i] = static_cast<float>(std::sin(i * 0.05));
    }
    const float* in[2] = {l.data(), r.data()};
    float* out[2] = {ol.data(), orr.data()};
    // Runs on past the stop flag until 200 blocks are done, so a quick main thread cannot end the
    // test with little rendered.
    while (!stop.load() || blocksDone.load() < 200)
    {
      rig.instance.Render(in, key.data(), out, n);
      for (int i = 0; i < n; ++i)
        if (!std::isfinite(ol[i]) || !std::isfinite(orr[i])) badOutput = true;
      const int latency = plug.GetLatency();
      if (latency != 0 && latency != 64) badLatency = true;
      blocksDone.fetch_add(1);
    }
  });

  std::thread editor([&] {
    while (!stop.load())
    {
      const double a = plug.meterValueInt.load(std::memory_order_relaxed);
      const double b = plug.meterValueIntExt.load(std::memory_order_relaxed);
      // Written as negated ranges so that a NaN reading fails too.
      if (!(a >= 0.0 && a < 1.1) || !(b >= 0.0 && b < 1.1)) badMeter = true;
      std::this_thread::yield();
    }
  });

  // Host changes: every parameter through its normalised value, the switches on and off.
  std::mt19937_64 rng(17);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const std::vector<host::HostParameter> params = rig.instance.ListParameters();
  for (int k = 0; k < 3000; ++k)
  {
    const host::HostParameter& p = params[rng() % params.size()];
    rig.instance.SetNormalized(p.id, unit(rng));
    if (k % 100 == 0) std::this_thread::yield();
  }
  // The random changes may have left power off or bypass on; blocks still to come after the stop
  // flag should run the full audio path.
  rig.instance.SetNormalized("Power", 1.0);
  rig.instance.SetMasterBypass(false);
  // Must come before the joins, since both loops wait for it.
  stop = true;
  audio.join();
  editor.join();
  EXPECT_FALSE(badOutput);
  EXPECT_FALSE(badLatency);
  EXPECT_FALSE(badMeter);
  EXPECT_GE(blocksDone.load(), 200);
}
