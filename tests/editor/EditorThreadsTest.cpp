// The threads of the open editor: host threads change parameters and restore
// state while the main thread runs the editor's ticks and timer, and the
// audio thread publishes meter values that the ticks read.
#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "EditorTestSupport.h"

namespace editortest
{
namespace
{
class EditorThreadsTest : public EditorFixture
{
};

TEST_F(EditorThreadsTest, HostChangesFromAnotherThreadReachTheControlsAtTheTimer)
{
  Open();
  std::thread host([&] {
    HostSet(kPower, 0.0);
    HostSet(kRatioIntExt, 20.0);
  });
  host.join();
  // Nothing touched the controls from the host thread.
  EXPECT_EQ(Control(27)->GetValue(), 1.0);
  Timer();
  EXPECT_EQ(Control(27)->GetValue(), 0.0);
  EXPECT_EQ(Editor(kRatioIntExt)->GetValue(), 1.0);
  Tick();
  EXPECT_TRUE(Control(18)->IsHidden());
}

TEST_F(EditorThreadsTest, ARestoreOnAnotherThreadResizesTheOpenEditorAtTheTimer)
{
  IGraphicsCairo* ui = Open();
  std::vector<uint8_t> chunk;
  ASSERT_EQ(instance->GetChunk(chunk), AAX_SUCCESS);
  const float scale = 1.5f;
  const double off = 0.0;
  std::memcpy(chunk.data() + 8, &scale, 4);
  std::memcpy(chunk.data() + 12 + 8 * kPower, &off, 8);
  std::vector<uint8_t> saved;
  std::thread host([&] {
    instance->SetChunk(chunk);
    instance->GetChunk(saved);
  });
  host.join();
  EXPECT_EQ(ui->GetDrawScale(), 1.f);
  float savedScale = 0.f;
  std::memcpy(&savedScale, saved.data() + 8, 4);
  EXPECT_EQ(savedScale, 1.5f); // what the editor is about to become
  Timer();
  EXPECT_EQ(ui->GetDrawScale(), 1.5f);
  EXPECT_EQ(Control(27)->GetValue(), 0.0);
  Tick();
  EXPECT_TRUE(Control(19)->IsHidden());
  // Closing right after a restore from elsewhere remembers the restored size.
  std::thread again([&] {
    std::vector<uint8_t> c = chunk;
    const float s = 0.75f;
    std::memcpy(c.data() + 8, &s, 4);
    instance->SetChunk(c);
  });
  again.join();
  Close();
  EXPECT_EQ(plug->GetRememberedScale(), 0.75f);
}

// A restore on a host thread only asks the timer to refresh the knob: the timer shows the slot's
// value as it is then, never the restored copy over a newer host change or the user's edit.
TEST_F(EditorThreadsTest, TheTimerShowsTheSlotsLatestValueNotAnOlderRestore)
{
  Open();
  const iplug::IParam* threshold = plug->GetParam(kThresholdInt);
  IControl* knob = Editor(kThresholdInt);
  std::vector<uint8_t> chunk;
  ASSERT_EQ(instance->GetChunk(chunk), AAX_SUCCESS);
  const double restored = -10.0;
  std::memcpy(chunk.data() + 12 + 8 * kThresholdInt, &restored, 8);

  std::thread host([&] {
    instance->SetChunk(chunk);
    HostSet(kThresholdInt, 5.0);
  });
  host.join();
  Timer();
  EXPECT_DOUBLE_EQ(knob->GetValue(), threshold->ToNormalized(5.0));

  // A restore waiting for the timer, then the user drags the same knob.
  std::thread again([&] { instance->SetChunk(chunk); });
  again.join();
  Drag(knob, 40.f);
  const double edited = knob->GetValue();
  ASSERT_GT(std::abs(edited - threshold->ToNormalized(restored)), 0.05);
  ASSERT_DOUBLE_EQ(threshold->GetNormalized(), edited);
  Timer();
  EXPECT_DOUBLE_EQ(knob->GetValue(), edited);
  EXPECT_DOUBLE_EQ(threshold->GetNormalized(), edited);
}

TEST_F(EditorThreadsTest, EditsTicksHostChangesAndAudioRunTogether)
{
  HostSet(kVCAInternal, 1.0);
  HostSet(kFETIntExt, 1.0);
  Open();
  std::atomic<bool> stop{false};
  std::thread audio([&] {
    std::vector<float> l(256), r(256), ol(256), orr(256);
    for (size_t i = 0; i < l.size(); ++i) l[i] = r[i] = 0.8f * static_cast<float>(std::sin(0.03 * static_cast<double>(i)));
    const float* in[2] = {l.data(), r.data()};
    float* out[2] = {ol.data(), orr.data()};
    while (!stop.load()) instance->Render(in, nullptr, out, 256);
  });
  std::thread host([&] {
    for (int i = 0; !stop.load(); ++i)
    {
      HostSet(kThresholdInt, -20.0 + (i % 30));
      HostSet(kPower, (i % 7) ? 1.0 : 0.0);
      std::vector<uint8_t> chunk;
      instance->GetChunk(chunk);
      if (i % 50 == 0) instance->SetChunk(chunk);
      std::this_thread::yield();
    }
  });
  IControl* knob = Editor(kMakeUpInt);
  for (int gesture = 0; gesture < 300; ++gesture)
  {
    Drag(knob, -3.f, 3);
    Timer();
    Tick();
  }
  stop.store(true);
  audio.join();
  host.join();
  Timer();
  Tick();
  // The editor ends up with the slots' values.
  HostSet(kPower, 1.0);
  Timer();
  EXPECT_EQ(Control(27)->GetValue(), 1.0);
  EXPECT_NEAR(knob->GetValue(), plug->GetParam(kMakeUpInt)->GetNormalized(), 1e-9);
  const double meter = plug->meterValueInt.load();
  Tick();
  EXPECT_EQ(Control(25)->GetValue(), std::clamp(meter, 0.0, 1.0));
}
} // namespace
} // namespace editortest
