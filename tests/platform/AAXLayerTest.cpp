// The framework's AAX layer, driven by the stand-in host: initialisation,
// the host road and the editor road of a parameter change, master bypass,
// latency, and the host's display of values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "AAX_CustomData.h"
#include "IPlugAAX.h"
#include "LinkedInstance.h"
#include "TestNames.h"

namespace
{
// The host knows a slot by its index plus one written as text, so kTime (1) is "2" and kMix (4) is
// "5". Moving or inserting an entry shifts every id the tests below spell out.
enum
{
  kGain,
  kTime,
  kSwitch,
  // This slot is counted in nParams but the constructor never defines it. The host therefore gets
  // no parameter "4", while the slot still takes its place in the chunk and still reaches
  // OnParamChange.
  kUnused,
  kMix,
  kNumTestParams
};

// A small plug-in that records what the framework calls on it.
class TestPlug final : public iplug::IPlugAAX
{
public:
  // Static because its result is an argument to the base class constructor, which runs before any
  // TestPlug member exists. nParams has to cover the whole enum, since the constructor body calls
  // GetParam with those indices straight afterwards.
  static iplug::Config MakeConfig()
  {
    iplug::Config config;
    config.nParams = kNumTestParams;
    config.nPresets = 1;
    config.pluginName = "Test";
    config.uniqueID = iplug::FourCC("Tst1");
    config.plugDoesChunks = true;
    return config;
  }

  explicit TestPlug(const iplug::InstanceInfo& info) : IPlugAAX(info, MakeConfig())
  {
    // The default 0 lies in the middle of -10 to 10, so its normalised form is 0.5.
    GetParam(kGain)->InitDouble("Gain", 0, -10, 10, 0.1, "dB");
    // With exponent 2 the value is 1 + 99 * n * n, so a normalised 0.5 gives 25.75 rather than the
    // linear midpoint 50.5. The curve makes a mix-up of real and normalised values visible.
    GetParam(kTime)->InitDouble("Time", 10, 1, 100, 0.01, "ms", iplug::IParam::kFlagsNone, "",
                                iplug::IParam::ShapePowCurve(2.0));
    GetParam(kSwitch)->InitInt("Switch", 1, 0, 1);
    GetParam(kMix)->InitDouble("Mix", 100, 0, 100, 1, "%");
  }

  // Reads the slot at the moment of the call instead of later, so the record shows whether the
  // framework had stored the new value before it called the handler. A missing parameter object is
  // recorded as 0.0.
  void OnParamChange(int paramIdx) override
  {
    const iplug::IParam* param = GetParam(paramIdx);
    changes.emplace_back(paramIdx, param ? param->Value() : 0.0);
  }
  // Keeps the sample rate seen during the call, which lets a test check that the rate was set
  // before the reset and not only after it.
  void OnReset() override
  {
    ++resets;
    sampleRateAtReset = GetSampleRate();
  }
  void ProcessBlock(double**, double**, int) override {}
  // Stands where an editor would receive the value. It stores the arguments unchanged and in order
  // of arrival, so tests can tell an immediate update from one that waits for
  // TransmitHostParamChangesToUI.
  void SendParameterValueFromDelegate(int paramIdx, double value, bool normalized) override
  {
    toControls.push_back({paramIdx, value, normalized});
  }

  struct ControlUpdate
  {
    int paramIdx;
    double value;
    bool normalized;
  };
  // Slot index and slot value for each OnParamChange call, oldest first. Tests that look at one
  // phase only must clear it beforehand.
  std::vector<std::pair<int, double>> changes;
  std::vector<ControlUpdate> toControls;
  int resets = 0;
  double sampleRateAtReset = 0.0;
};

class AAXLayer : public ::testing::Test
{
protected:
  // The lambda is the factory through which the instance obtains its plug-in. The cast names the
  // SDK base type, because a lambda's deduced return type would otherwise be TestPlug*.
  AAXLayer() : instance([] { return static_cast<AAX_CEffectParameters*>(new TestPlug(iplug::InstanceInfo())); }) {}
  // The unchecked downcast holds only because the factory above creates a TestPlug. A factory that
  // made another class would need a different accessor.
  TestPlug& plug() { return *static_cast<TestPlug*>(instance.Plugin()); }

  testsupport::LinkedInstance instance;
};

TEST_F(AAXLayer, InitialisationPublishesDefinedSlotsAndResetsOnce)
{
  // No channel counts as connected until Initialize has told the plug-in its layout.
  EXPECT_EQ(plug().NChannelsConnected(iplug::kInput), 0);
  ASSERT_EQ(instance.Initialize(host::Layout::kMono, 48000.0), AAX_SUCCESS);

  const std::vector<host::HostParameter> list = instance.ListParameters();
  // The id "4" is absent because slot 3 is undefined, yet Mix keeps "5": ids follow the slot
  // index, not the position in the list. The master bypass comes last and has an id of its own.
  const std::vector<std::pair<std::string, std::string>> expected = {
    {"1", "Gain"}, {"2", "Time"}, {"3", "Switch"}, {"5", "Mix"}, {kAAX_ParamID_MasterBypass, "Master Bypass"}};
  ASSERT_EQ(list.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i)
  {
    EXPECT_EQ(list[i].id, expected[i].first);
    EXPECT_EQ(list[i].name, expected[i].second);
    EXPECT_TRUE(list[i].automatable);
  }
  EXPECT_DOUBLE_EQ(list[0].defaultNormalized, 0.5);
  // Inverse of the squared curve: (10 - 1) / (100 - 1) is 9 / 99, and its square root is about
  // 0.3015.
  EXPECT_DOUBLE_EQ(list[1].defaultNormalized, std::sqrt(9.0 / 99.0));
  EXPECT_DOUBLE_EQ(list[1].defaultValue, 10.0);
  EXPECT_EQ(list[1].minValue, 1.0);
  EXPECT_EQ(list[1].maxValue, 100.0);
  EXPECT_EQ(list[1].label, "ms");
  // The count is of values, not of the intervals between them: a 0 to 1 switch has two.
  EXPECT_EQ(list[2].numberOfSteps, 2);
  EXPECT_EQ(list[2].defaultNormalized, 1.0);

  // One reset, made with the new rate already in place.
  EXPECT_EQ(plug().resets, 1);
  EXPECT_EQ(plug().sampleRateAtReset, 48000.0);
  EXPECT_EQ(plug().GetSampleRate(), 48000.0);
  EXPECT_EQ(plug().NChannelsConnected(iplug::kInput), 1);
  EXPECT_EQ(plug().NChannelsConnected(iplug::kOutput), 1);
  EXPECT_TRUE(plug().changes.empty()) << "initialisation calls no OnParamChange";
}

TEST_F(AAXLayer, StereoInitialisationConnectsTwoChannels)
{
  ASSERT_EQ(instance.Initialize(host::Layout::kStereo, 96000.0), AAX_SUCCESS);
  EXPECT_EQ(plug().NChannelsConnected(iplug::kInput), 2);
  EXPECT_EQ(plug().NChannelsConnected(iplug::kOutput), 2);
  EXPECT_EQ(plug().GetSampleRate(), 96000.0);
}

// One host change and its results. value and readBack are separate because stepping and clamping
// can make the host read back something other than what it sent.
struct HostChangeCase
{
  const char* id;
  int slot;
  double normalized;
  double value;           // the slot's real value afterwards
  double readBack;        // the normalised value the host reads back
};

class AAXHostChange : public AAXLayer, public ::testing::WithParamInterface<HostChangeCase>
{
};

// Follows one change from the host through the plug-in. The slot is written first, then
// OnParamChange runs once, and the editor gets the value only when the queue is emptied.
TEST_P(AAXHostChange, ReachesSlotThenOnParamChangeThenEditorQueue)
{
  const HostChangeCase& c = GetParam();
  ASSERT_EQ(instance.Initialize(host::Layout::kStereo, 44100.0), AAX_SUCCESS);
  ASSERT_EQ(instance.SetNormalized(c.id, c.normalized), AAX_SUCCESS);

  EXPECT_DOUBLE_EQ(plug().GetParam(c.slot)->Value(), c.value);
  ASSERT_EQ(plug().changes.size(), 1u);
  EXPECT_EQ(plug().changes[0].first, c.slot);
  // Compared exactly with the slot, not with the table's number, since the point is that both are
  // the same stored double.
  EXPECT_EQ(plug().changes[0].second, plug().GetParam(c.slot)->Value()) << "the slot holds the value when OnParamChange runs";
  EXPECT_NEAR(instance.GetNormalized(c.id), c.readBack, 1e-12);

  EXPECT_TRUE(plug().toControls.empty()) << "the editor picks host changes up on its own timer";
  // Called by hand here in place of the editor's timer. The queued entry carries the real value,
  // hence the false normalized flag below.
  plug().TransmitHostParamChangesToUI();
  ASSERT_EQ(plug().toControls.size(), 1u);
  EXPECT_EQ(plug().toControls[0].paramIdx, c.slot);
  EXPECT_EQ(plug().toControls[0].value, plug().GetParam(c.slot)->Value());
  EXPECT_FALSE(plug().toControls[0].normalized);
  // A second call with no change in between must add nothing, which shows that the first one
  // emptied the queue.
  plug().TransmitHostParamChangesToUI();
  EXPECT_EQ(plug().toControls.size(), 1u) << "each change is handed over once";
}

// The cases cover a linear slot, the squared curve (1 + 99 * 0.25 = 25.75), a switch on both sides
// of its rounding point, and input beyond each end. For example, 1.5 on Gain is held at 10 and
// reads back as 1.0, and 0.3 on Switch is stored as 0 and reads back as 0.0.
INSTANTIATE_TEST_SUITE_P(
  Slots, AAXHostChange,
  ::testing::Values(HostChangeCase{"1", kGain, 0.75, 5.0, 0.75}, HostChangeCase{"2", kTime, 0.5, 1 + 99 * 0.25, 0.5},
                    HostChangeCase{"3", kSwitch, 0.3, 0.0, 0.0}, HostChangeCase{"3", kSwitch, 0.5, 1.0, 1.0},
                    HostChangeCase{"5", kMix, 0.123, 12.3, 0.123}, HostChangeCase{"1", kGain, 1.5, 10.0, 1.0},
                    HostChangeCase{"2", kTime, -0.5, 1.0, 0.0}),
  [](const ::testing::TestParamInfo<HostChangeCase>& info) {
    // GoogleTest needs unique names made of letters, digits and underscores. The id alone would
    // repeat, as "3" occurs twice, so the normalised value is part of the name.
    return "Parameter" + testsupport::NamePart(std::string(info.param.id)) + "_at" +
           testsupport::NamePart(info.param.normalized);
  });

// The host may name a parameter by its id or by its display name. Both resolve to the id, and an
// unknown name resolves to an empty string.
TEST_F(AAXLayer, HostChangeByNameAndByRealValue)
{
  ASSERT_EQ(instance.Initialize(host::Layout::kStereo, 44100.0), AAX_SUCCESS);
  EXPECT_EQ(instance.ResolveParameter("Time"), "2");
  EXPECT_EQ(instance.ResolveParameter("2"), "2");
  EXPECT_EQ(instance.ResolveParameter("Nope"), "");
  ASSERT_EQ(instance.SetValue("Time", 50.0), AAX_SUCCESS);
  // On the squared curve 50 has the normalised form sqrt(49 / 99), about 0.7035, which has no
  // exact double. A small tolerance allows for the rounding on the way back.
  EXPECT_NEAR(plug().GetParam(kTime)->Value(), 50.0, 1e-9);
  EXPECT_NEAR(instance.GetValue("2"), 50.0, 1e-9);
  EXPECT_EQ(instance.GetDisplay("Time"), "50.00 ms");
}

// These calls go directly to the plug-in, so ids that match no parameter do reach its own checks.
// With ids one above the index, "0" would mean slot -1 and "4" the undefined slot 3.
TEST_F(AAXLayer, RejectedHostChangesChangeNothing)
{
  ASSERT_EQ(instance.Initialize(host::Layout::kStereo, 44100.0), AAX_SUCCESS);
  EXPECT_EQ(plug().SetParameterNormalizedValue("4", 0.5), AAX_ERROR_INVALID_PARAMETER_ID) << "slot 3 has no host parameter";
  EXPECT_EQ(plug().SetParameterNormalizedValue("0", 0.5), AAX_ERROR_INVALID_PARAMETER_ID);
  EXPECT_EQ(plug().SetParameterNormalizedValue(nullptr, 0.5), AAX_ERROR_INVALID_PARAMETER_ID);
  // Only the refusal is fixed here, not which error code a NaN yields.
  EXPECT_NE(plug().SetParameterNormalizedValue("1", std::nan("")), AAX_SUCCESS);
  EXPECT_EQ(plug().GetParam(kGain)->Value(), 0.0);
  EXPECT_TRUE(plug().changes.empty());
}

// The bypass has its own state outside the slots, so switching it on and off neither calls
// OnParamChange nor queues anything for the editor.
TEST_F(AAXLayer, MasterBypassBelongsToNoSlot)
{
  ASSERT_EQ(instance.Initialize(host::Layout::kStereo, 44100.0), AAX_SUCCESS);
  EXPECT_FALSE(plug().IsMasterBypassed());
  ASSERT_EQ(instance.SetMasterBypass(true), AAX_SUCCESS);
  EXPECT_TRUE(plug().IsMasterBypassed());
  EXPECT_EQ(instance.GetDisplay(kAAX_ParamID_MasterBypass), "on");
  ASSERT_EQ(instance.SetMasterBypass(false), AAX_SUCCESS);
  EXPECT_FALSE(plug().IsMasterBypassed());
  EXPECT_TRUE(plug().changes.empty());
  plug().TransmitHostParamChangesToUI();
  EXPECT_TRUE(plug().toControls.empty());
}

// An editor gesture is begin, value, end, and the host sees it as touch, set value, release in
// that order. The handler runs once for the edit and once more when the host sends the value back,
// both times with the same real value.
TEST_F(AAXLayer, EditorEditTellsHostUpdatesControlsAndRunsHandlerTwice)
{
  ASSERT_EQ(instance.Initialize(host::Layout::kStereo, 44100.0), AAX_SUCCESS);
  plug().BeginInformHostOfParamChangeFromUI(kTime);
  plug().SendParameterValueFromUI(kTime, 0.5);
  plug().EndInformHostOfParamChangeFromUI(kTime);

  const double value = 1 + 99 * 0.25;
  EXPECT_DOUBLE_EQ(plug().GetParam(kTime)->Value(), value);
  const std::vector<host::AutomationPost> posts = instance.TakeAutomationPosts();
  ASSERT_EQ(posts.size(), 3u);
  EXPECT_EQ(posts[0].kind, host::AutomationPost::kTouch);
  EXPECT_EQ(posts[1].kind, host::AutomationPost::kSetValue);
  EXPECT_EQ(posts[2].kind, host::AutomationPost::kRelease);
  for (const host::AutomationPost& post : posts) EXPECT_EQ(post.id, "2");
  EXPECT_DOUBLE_EQ(posts[1].normalizedValue, 0.5);

  // Only the first update is checked. The number of updates is left open because the host's answer
  // may add its own.
  ASSERT_FALSE(plug().toControls.empty());
  EXPECT_EQ(plug().toControls[0].paramIdx, kTime);
  EXPECT_DOUBLE_EQ(plug().toControls[0].value, value);

  // The edit itself and the host's answer through the host road.
  ASSERT_EQ(plug().changes.size(), 2u);
  for (const auto& change : plug().changes)
  {
    EXPECT_EQ(change.first, kTime);
    EXPECT_DOUBLE_EQ(change.second, value);
  }
}

TEST_F(AAXLayer, EditorEditOfIntegerSlotIsStepped)
{
  ASSERT_EQ(instance.Initialize(host::Layout::kStereo, 44100.0), AAX_SUCCESS);
  // Sent without begin and end, so the host gets a single post. The 0.2 rounds to 0 before it is
  // posted, which keeps host and slot in agreement.
  plug().SendParameterValueFromUI(kSwitch, 0.2);
  EXPECT_EQ(plug().GetParam(kSwitch)->Value(), 0.0);
  const std::vector<host::AutomationPost> posts = instance.TakeAutomationPosts();
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].normalizedValue, 0.0) << "the host hears the stored value";
  // The undefined slot spans 0 to 1 without stepping, so 0.7 is stored as it is. The earlier
  // TakeAutomationPosts call removed the Switch post, so the list checked next holds only what
  // this edit caused.
  plug().SendParameterValueFromUI(kUnused, 0.7);
  EXPECT_TRUE(instance.TakeAutomationPosts().empty()) << "a slot with no host parameter tells the host nothing";
  EXPECT_EQ(plug().GetParam(kUnused)->Value(), 0.7);
}

// Going back to 0 is checked as well, because a plug-in that drops its delay must be able to
// withdraw the latency it reported.
TEST_F(AAXLayer, LatencyReachesTheHost)
{
  ASSERT_EQ(instance.Initialize(host::Layout::kStereo, 44100.0), AAX_SUCCESS);
  EXPECT_EQ(instance.ReportedLatency(), 0);
  plug().SetLatency(64);
  EXPECT_EQ(plug().GetLatency(), 64);
  EXPECT_EQ(instance.ReportedLatency(), 64);
  plug().SetLatency(0);
  EXPECT_EQ(instance.ReportedLatency(), 0);
}

// The host asks for published meter values as custom data; the framework answers through the
// function the plug-in registered, as many values as fit, and answers no other type.
TEST_F(AAXLayer, MeterValuesReachTheHostThroughTheRegisteredFunction)
{
  ASSERT_EQ(instance.Initialize(host::Layout::kStereo, 48000.0), AAX_SUCCESS);
  // Negative start values cannot come from the published data, so they show whether a failed read
  // left the outputs alone.
  double first = -1.0, second = -1.0;
  EXPECT_FALSE(instance.ReadMeters(first, second)) << "a plug-in that registered nothing does not answer";
  EXPECT_EQ(first, -1.0);

  double published[3] = {0.25, 0.5, 0.75};
  // Captures the array by reference, so later writes to it show up in the next query. The array
  // has to outlive every call of the function, which holds as the function is replaced before the
  // test ends.
  plug().mMeterValuesFunc = [&published](double* values, int maxValues) {
    const int n = std::min(maxValues, 3);
    std::copy(published, published + n, values);
    return n;
  };
  ASSERT_TRUE(instance.ReadMeters(first, second));
  EXPECT_EQ(first, 0.25);
  EXPECT_EQ(second, 0.5);
  published[0] = 0.125; // read anew at every query
  ASSERT_TRUE(instance.ReadMeters(first, second));
  EXPECT_EQ(first, 0.125);

  const AAX_IEffectParameters& effect = *instance.Effect();
  // Zeroed so that block[3] reveals a write past the three published values.
  double block[5] = {};
  uint32_t written = 99;
  EXPECT_EQ(effect.GetCustomData(AAX_eCustomData_MeterValues, sizeof block, block, &written), AAX_SUCCESS);
  EXPECT_EQ(written, 3 * sizeof(double)) << "no more than the plug-in publishes";
  EXPECT_EQ(block[2], 0.75);
  EXPECT_EQ(block[3], 0.0);
  // Fifteen bytes hold one whole double. The remaining seven are not filled with part of a second
  // one.
  EXPECT_EQ(effect.GetCustomData(AAX_eCustomData_MeterValues, sizeof(double) + 7, block, &written), AAX_SUCCESS);
  EXPECT_EQ(written, sizeof(double)) << "no more than fits";
  // A null buffer is accepted when the room is zero, as nothing has to be written. The same null
  // with room for five values is an error further down.
  EXPECT_EQ(effect.GetCustomData(AAX_eCustomData_MeterValues, 0, nullptr, &written), AAX_SUCCESS);
  EXPECT_EQ(written, 0u);
  // An unknown type also sets the written count to 0, so a caller never sees the 8 or 40 bytes of
  // an earlier query.
  EXPECT_EQ(effect.GetCustomData(AAX_FourCC("othr"), sizeof block, block, &written), AAX_ERROR_UNIMPLEMENTED);
  EXPECT_EQ(written, 0u);
  EXPECT_EQ(effect.GetCustomData(AAX_eCustomData_MeterValues, sizeof block, nullptr, &written), AAX_ERROR_NULL_OBJECT);

  // A registered function that claims more than the room it was given writes no more than the room.
  plug().mMeterValuesFunc = [](double*, int maxValues) { return maxValues + 10; };
  // Room for two values and a claim of twelve: the count is held to 2 * 8 = 16 bytes.
  EXPECT_EQ(effect.GetCustomData(AAX_eCustomData_MeterValues, 2 * sizeof(double), block, &written), AAX_SUCCESS);
  EXPECT_EQ(written, 2 * sizeof(double));
}

// Saves with Gain at its maximum, moves Gain away, then restores. The saved value differs from
// both the default and the current value, so only a real restore can bring back 10.
TEST_F(AAXLayer, SetChunkTellsHostAndEditorEverySlotsValue)
{
  ASSERT_EQ(instance.Initialize(host::Layout::kStereo, 44100.0), AAX_SUCCESS);
  ASSERT_EQ(instance.SetNormalized("1", 1.0), AAX_SUCCESS);
  std::vector<uint8_t> saved;
  ASSERT_EQ(instance.GetChunk(saved), AAX_SUCCESS);
  // One eight-byte value per slot, the undefined one included: 5 * 8 = 40.
  EXPECT_EQ(saved.size(), 8u * kNumTestParams);
  ASSERT_EQ(instance.SetNormalized("1", 0.0), AAX_SUCCESS);
  // Empties all three records, so the counts below belong to SetChunk alone and not to the two
  // host changes before it.
  plug().changes.clear();
  plug().toControls.clear();
  instance.TakeAutomationPosts();

  ASSERT_EQ(instance.SetChunk(saved), AAX_SUCCESS);
  EXPECT_EQ(plug().GetParam(kGain)->Value(), 10.0);
  // Five handler calls but only four host posts, because the undefined slot has no host parameter
  // to post to.
  ASSERT_EQ(plug().changes.size(), size_t{kNumTestParams});
  for (int i = 0; i < kNumTestParams; ++i) EXPECT_EQ(plug().changes[static_cast<size_t>(i)].first, i) << "every slot, in order";

  const std::vector<host::AutomationPost> posts = instance.TakeAutomationPosts();
  const char* ids[] = {"1", "2", "3", "5"};
  ASSERT_EQ(posts.size(), 4u) << "every host parameter but the master bypass";
  for (size_t i = 0; i < posts.size(); ++i)
  {
    // A restore is posted as a current value, a different kind from the touch, set value and
    // release of an editor gesture.
    EXPECT_EQ(posts[i].kind, host::AutomationPost::kCurrentValue);
    EXPECT_EQ(posts[i].id, ids[i]);
  }
  EXPECT_EQ(posts[0].normalizedValue, 1.0);
  EXPECT_EQ(instance.GetNormalized("1"), 1.0);

  // The controls are updated within SetChunk itself. Unlike a single host change, a restore does
  // not wait for TransmitHostParamChangesToUI.
  ASSERT_EQ(plug().toControls.size(), size_t{kNumTestParams});
  for (int i = 0; i < kNumTestParams; ++i)
  {
    EXPECT_EQ(plug().toControls[static_cast<size_t>(i)].paramIdx, i);
    EXPECT_EQ(plug().toControls[static_cast<size_t>(i)].value, plug().GetParam(i)->Value());
  }
  // Two host changes and one restore have happened by now, and the count stands at one.
  EXPECT_EQ(instance.NumberOfChanges(), 1);
}

// ParamTest.cpp has a type of the same name with other fields. The unnamed namespaces keep the two
// apart when both files are linked into one program.
struct DisplayCase
{
  const char* id;
  double normalized;
  const char* text;
};

class AAXHostDisplay : public AAXLayer, public ::testing::WithParamInterface<DisplayCase>
{
};

// The host's text does not follow the parameter's step: Gain has a step of 0.1 and Mix one of 1,
// yet both show two decimals. Integer slots show none.
TEST_P(AAXHostDisplay, TwoDecimalsOrWholeNumberThenLabel)
{
  const DisplayCase& c = GetParam();
  ASSERT_EQ(instance.Initialize(host::Layout::kStereo, 44100.0), AAX_SUCCESS);
  ASSERT_EQ(instance.SetNormalized(c.id, c.normalized), AAX_SUCCESS);
  EXPECT_EQ(instance.GetDisplay(c.id), c.text);
}

// Gain at 0.25 is -10 + 20 * 0.25 = -5. Switch has no label, and its text ends without a trailing
// space.
INSTANTIATE_TEST_SUITE_P(Slots, AAXHostDisplay,
                         ::testing::Values(DisplayCase{"1", 0.25, "-5.00 dB"}, DisplayCase{"2", 0.5, "25.75 ms"},
                                           DisplayCase{"3", 1.0, "1"}, DisplayCase{"3", 0.0, "0"},
                                           DisplayCase{"5", 0.5, "50.00 %"}),
                         [](const ::testing::TestParamInfo<DisplayCase>& info) {
                           return "Parameter" + testsupport::NamePart(std::string(info.param.id)) + "_at" +
                                  testsupport::NamePart(info.param.normalized);
                         });

// Built without the fixture, so no host is attached. Initialize must refuse before it resets the
// plug-in or publishes parameters.
TEST(AAXLayerUninitialised, InitialiseNeedsAController)
{
  TestPlug plug{iplug::InstanceInfo()};
  EXPECT_EQ(plug.Initialize(nullptr, nullptr), AAX_ERROR_NULL_OBJECT);
  EXPECT_EQ(plug.resets, 0);
  // Starts at -1 so that the 0 must have been written by the call.
  int32_t count = -1;
  ASSERT_EQ(plug.GetNumberOfParameters(&count), AAX_SUCCESS);
  EXPECT_EQ(count, 0);
}
} // namespace

// The framework declares this factory and the program supplies its body, so it stands outside the
// unnamed namespace to be visible to the linker. The tests above construct TestPlug directly and
// do not go through it.
iplug::IPlugAAX* iplug::MakePlug(const iplug::InstanceInfo& info) { return new TestPlug(info); }
