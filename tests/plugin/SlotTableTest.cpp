// The configuration record, the 27 parameter slots and how the host sees them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Config.h"
#include "LinkedInstance.h"
#include "PluginTestUtil.h"

namespace
{
using iplug::IParam;

// How a slot is declared, which picks the checks in IsDefinedAsTheTableSays: kTypeDouble without
// steps, stepped kTypeInt, or kTypeNone for the two meter slots.
enum Kind
{
  kContinuous,
  kInteger,
  kUndefined
};

struct Slot
{
  int index;
  const char* name;
  const char* label;
  double defaultValue, minValue, maxValue, step;
  Kind kind;
  // The value at normalized position n is min + n^exponent * (max - min), so an exponent above 1
  // gives the low end of the range more travel. For HPF Int, n = 0.25 gives 20 + 0.0625 * 730 =
  // 65.625.
  double exponent; // 1: linear
};

// The rows stand in slot order with the two meter slots last, because the host test below reads
// row i as the parameter with id i + 1. A row too many does not compile, but a missing one would
// leave a zeroed entry with a null name at the end.
const Slot kSlots[kNumParams] = {
  {kThresholdInt, "Threshold Int", "dB", 10, -20, 10, 0.1, kContinuous, 1},
  {kThresholdIntExt, "Threshold Int/Ext", "dB", 10, -20, 10, 0.1, kContinuous, 1},
  {kRatioInt, "Ratio Int", ":1", 4, 1, 20, 0.1, kContinuous, 1.5},
  {kRatioIntExt, "Ratio Int/Ext", ":1", 4, 1, 20, 0.1, kContinuous, 1.5},
  {kAttackInt, "Attack Int", "ms", 10, 0.1, 50, 0.1, kContinuous, 1.5},
  {kAttackIntExt, "Attack Int/Ext", "ms", 10, 0.1, 50, 0.1, kContinuous, 1.5},
  {kReleaseInt, "Release Int", "sec", 0.1, 0.05, 2, 0.01, kContinuous, 1.75},
  {kReleaseIntExt, "Release Int/Ext", "sec", 0.1, 0.05, 2, 0.01, kContinuous, 1.75},
  {kMakeUpInt, "Make-Up Int", "dB", 0, -15, 15, 0.1, kContinuous, 1},
  {kMakeUpIntExt, "Make-Up Int/Ext", "dB", 0, -15, 15, 0.1, kContinuous, 1},
  {kInputInt, "Input Int", "dB", 0, -15, 15, 0.1, kContinuous, 1},
  {kInputIntExt, "Input Int/Ext", "dB", 0, -15, 15, 0.1, kContinuous, 1},
  {kMixInt, "Mix Int", "%", 100, 0, 100, 1, kContinuous, 1},
  {kMixIntExt, "Mix Int/Ext", "%", 100, 0, 100, 1, kContinuous, 1},
  {kPower, "Power", "", 1, 0, 1, 1, kInteger, 1},
  {kExternalSidechain, "External Sidechain", "", 0, 0, 1, 1, kInteger, 1},
  {kVCAInternal, "VCA Internal", "", 0, 0, 1, 1, kInteger, 1},
  {kFETInternal, "FET Internal", "", 0, 0, 1, 1, kInteger, 1},
  {kOptoInternal, "Opto Internal", "", 0, 0, 1, 1, kInteger, 1},
  {kVCAIntExt, "VCA Int/Ext", "", 0, 0, 1, 1, kInteger, 1},
  {kFETIntExt, "FET Int/Ext", "", 0, 0, 1, 1, kInteger, 1},
  {kOptoIntExt, "Opto Int/Ext", "", 0, 0, 1, 1, kInteger, 1},
  {kHPFInt, "HPF Int", "Hz", 20, 20, 750, 1, kContinuous, 2.0},
  {kHPFIntExt, "HPF Int/Ext", "Hz", 20, 20, 750, 1, kContinuous, 2.0},
  {kOversampling, "Oversampling", "", 0, 0, 1, 1, kInteger, 1},
  {kMeterInt, "", "", 0, 0, 1, 1, kUndefined, 1},
  {kMeterIntExt, "", "", 0, 0, 1, 1, kUndefined, 1},
};

class FreshPlugin : public ::testing::Test
{
protected:
  std::unique_ptr<VARNEL> plugin = plugtest::MakeVarnel();
};

// FreshPlugin already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class SlotTable : public FreshPlugin, public ::testing::WithParamInterface<Slot>
{
};

TEST_P(SlotTable, IsDefinedAsTheTableSays)
{
  const Slot& s = GetParam();
  const IParam& param = *plugin->GetParam(s.index);
  EXPECT_STREQ(param.GetName(), s.name);
  EXPECT_STREQ(param.GetLabel(), s.label);
  EXPECT_STREQ(param.GetGroup(), "");
  EXPECT_EQ(param.GetDefault(), s.defaultValue);
  EXPECT_EQ(param.Value(), s.defaultValue);
  EXPECT_EQ(param.GetMin(), s.minValue);
  EXPECT_EQ(param.GetMax(), s.maxValue);
  EXPECT_EQ(param.GetStep(), s.step);
  EXPECT_EQ(param.NDisplayTexts(), s.index == kOversampling ? 2 : 0);
  switch (s.kind)
  {
    case kContinuous:
      EXPECT_EQ(param.Type(), IParam::kTypeDouble);
      EXPECT_FALSE(param.GetStepped());
      EXPECT_TRUE(param.GetCanAutomate());
      break;
    case kInteger:
      EXPECT_EQ(param.Type(), IParam::kTypeInt);
      EXPECT_TRUE(param.GetStepped());
      break;
    case kUndefined:
      EXPECT_EQ(param.Type(), IParam::kTypeNone);
      EXPECT_FALSE(param.GetStepped());
      break;
  }
  // The shape: a quarter of the way along n.
  EXPECT_DOUBLE_EQ(param.FromNormalized(0.25), s.minValue + std::pow(0.25, s.exponent) * (s.maxValue - s.minValue));
  // The way back takes the inverse power, which rounds, hence a tolerance and not equality. For a
  // switch the mapping itself yields 0.25; rounding to a whole number shows up when the value is
  // set, as SlotNormalised expects.
  EXPECT_NEAR(param.ToNormalized(param.FromNormalized(0.25)), 0.25, 1e-12);
}

// Test names come from the slot index, and GoogleTest requires them to be unique, so two rows must
// not share an index.
INSTANTIATE_TEST_SUITE_P(AllSlots, SlotTable, ::testing::ValuesIn(kSlots),
                         [](const ::testing::TestParamInfo<Slot>& info) { return "Slot" + std::to_string(info.param.index); });

struct NormalisedCase
{
  int slot;
  double defaultNormalized;
  double valueAtHalf;
};

class SlotNormalised : public FreshPlugin, public ::testing::WithParamInterface<NormalisedCase>
{
};

TEST_P(SlotNormalised, DefaultAndHalfWay)
{
  const NormalisedCase& c = GetParam();
  IParam& param = *plugin->GetParam(c.slot);
  EXPECT_NEAR(param.GetDefault(true), c.defaultNormalized, 1e-12);
  // Setting rounds an integer slot: halfway between 0 and 1 lands on 1. Continuous slots are not
  // snapped to their step, so HPF Int gives 202.5 despite a step of 1.
  param.SetNormalized(0.5);
  EXPECT_DOUBLE_EQ(param.Value(), c.valueAtHalf);
}

// The expected numbers follow from range and exponent. Ratio Int defaults to 4 in 1 to 20, a
// fraction of 3/19, so its position is that fraction to the power 1/1.5; halfway is 1 + 19 *
// 0.5^1.5, about 7.72. A slot may appear only once here, since its index makes the test name.
INSTANTIATE_TEST_SUITE_P(
  Slots, SlotNormalised,
  ::testing::Values(NormalisedCase{kThresholdInt, 1.0, -5}, NormalisedCase{kThresholdIntExt, 1.0, -5},
                    NormalisedCase{kRatioInt, std::pow(3.0 / 19.0, 1 / 1.5), 1 + 19 * std::pow(0.5, 1.5)},
                    NormalisedCase{kAttackIntExt, std::pow(9.9 / 49.9, 1 / 1.5), 0.1 + 49.9 * std::pow(0.5, 1.5)},
                    NormalisedCase{kReleaseInt, std::pow(0.05 / 1.95, 1 / 1.75), 0.05 + 1.95 * std::pow(0.5, 1.75)},
                    NormalisedCase{kMakeUpInt, 0.5, 0}, NormalisedCase{kInputIntExt, 0.5, 0},
                    NormalisedCase{kMixInt, 1.0, 50}, NormalisedCase{kHPFInt, 0.0, 20 + 730 / 4.0},
                    NormalisedCase{kPower, 1.0, 1}, NormalisedCase{kExternalSidechain, 0.0, 1},
                    NormalisedCase{kOptoIntExt, 0.0, 1}, NormalisedCase{kOversampling, 0.0, 1}),
  [](const ::testing::TestParamInfo<NormalisedCase>& info) { return "Slot" + std::to_string(info.param.slot); });

TEST(Slots, DisplayTextsOfOversamplingAndBubbleTexts)
{
  auto plugin = plugtest::MakeVarnel();
  struct Case
  {
    int slot;
    double value;
    const char* text;
  };
  // The decimals follow the step: 0.1 shows one, 0.01 two and 1 none, so 0.6282 becomes 0.63 and
  // 202.4 becomes 202. A display text replaces the number, and an empty label adds no trailing
  // space, as Power shows.
  const Case cases[] = {{kOversampling, 0, "Oversampling Off"}, {kOversampling, 1, "Oversampling On"},
                        {kThresholdInt, -7.33, "-7.3 dB"},      {kReleaseInt, 0.6282, "0.63 sec"},
                        {kRatioInt, 7.72, "7.7 :1"},            {kHPFInt, 202.4, "202 Hz"},
                        {kMixInt, 100, "100 %"},                {kPower, 1, "1"}};
  for (const Case& c : cases)
  {
    plugin->GetParam(c.slot)->Set(c.value);
    WDL_String text;
    plugin->GetParam(c.slot)->GetDisplayWithLabel(text);
    EXPECT_STREQ(text.Get(), c.text) << c.slot;
  }
}

TEST(Slots, ConfigurationRecord)
{
  auto plugin = plugtest::MakeVarnel();
  const iplug::Config& c = plugin->GetConfig();
  EXPECT_EQ(c.nParams, 27);
  EXPECT_EQ(plugin->NParams(), 27);
  EXPECT_EQ(c.nPresets, 1);
  EXPECT_STREQ(c.channelIOStr, "1-1 1.1-1 1.2-1 1.2-2 2.1-1 2.1-2 2-2 2.2-2");
  EXPECT_STREQ(c.pluginName, "VARNEL");
  EXPECT_STREQ(c.productName, "VARNEL");
  EXPECT_STREQ(c.mfrName, "Tarnwick");
  EXPECT_EQ(c.vendorVersion, 0x00010100);
  // StateTest.cpp expects the same number as the identifier of the state chunk.
  EXPECT_EQ(c.uniqueID, 0x56524C31) << "'VRL1'";
  EXPECT_EQ(c.mfrID, 0x546E776B) << "'Tnwk'";
  EXPECT_EQ(c.latency, 0);
  EXPECT_FALSE(c.plugDoesMidiIn);
  EXPECT_FALSE(c.plugDoesMidiOut);
  EXPECT_FALSE(c.plugDoesMPE);
  EXPECT_TRUE(c.plugDoesChunks);
  EXPECT_EQ(c.plugType, 0);
  EXPECT_TRUE(c.plugHasUI);
  EXPECT_EQ(c.plugWidth, 998);
  EXPECT_EQ(c.plugHeight, 386);
  // The limits are half and double the default size: 998 gives 499 and 1996, 386 gives 193 and
  // 772.
  EXPECT_EQ(c.plugMinWidth, 499);
  EXPECT_EQ(c.plugMaxWidth, 1996);
  EXPECT_EQ(c.plugMinHeight, 193);
  EXPECT_EQ(c.plugMaxHeight, 772);
  EXPECT_FALSE(c.plugHostResize);
  EXPECT_STREQ(c.bundleID, "com.tarnwick.VARNEL");
  EXPECT_EQ(plugin->GetLatency(), 0);
  EXPECT_TRUE(plugin->mMakeGraphicsFunc) << "make-graphics function registered";
  EXPECT_TRUE(plugin->mLayoutFunc) << "layout function registered";
}

TEST(Slots, HostSeesTwentyFiveParametersAndMasterBypass)
{
  testsupport::LinkedInstance instance;
  ASSERT_EQ(instance.Initialize(host::Layout::kStereo, 44100.0), AAX_SUCCESS);
  const std::vector<host::HostParameter> list = instance.ListParameters();
  // Fatal, because the lines below index the list up to 25: the 25 slots the host sees, then
  // Master Bypass.
  ASSERT_EQ(list.size(), 26u);
  for (int i = 0; i < kNumHostParams; ++i)
  {
    const Slot& s = kSlots[i];
    // Host ids are text and count from 1 while slots count from 0, so slot 0 has the id "1".
    EXPECT_EQ(list[static_cast<size_t>(i)].id, std::to_string(i + 1));
    EXPECT_EQ(list[static_cast<size_t>(i)].name, s.name);
    EXPECT_EQ(list[static_cast<size_t>(i)].minValue, s.minValue);
    EXPECT_EQ(list[static_cast<size_t>(i)].maxValue, s.maxValue);
    EXPECT_DOUBLE_EQ(list[static_cast<size_t>(i)].defaultValue, s.defaultValue);
    EXPECT_TRUE(list[static_cast<size_t>(i)].automatable);
  }
  EXPECT_EQ(list[21].id, "22");
  EXPECT_EQ(list[21].name, "Opto Int/Ext");
  // Master Bypass takes the position after the last host slot, yet the id "26" does not lead to
  // it.
  EXPECT_EQ(list[25].name, "Master Bypass");
  EXPECT_EQ(instance.ResolveParameter("26"), "") << "no host parameter for the meter slots";

  // The host's texts: two decimals and the label, or a whole number (Oversampling shows 0 or 1).
  EXPECT_EQ(instance.GetDisplay("1"), "10.00 dB");
  EXPECT_EQ(instance.GetDisplay("7"), "0.10 sec");
  EXPECT_EQ(instance.GetDisplay("15"), "1");
  EXPECT_EQ(instance.GetDisplay("25"), "0");
  // This call goes by name and the next by id; both reach slot 24, so the shown text must follow
  // the set.
  ASSERT_EQ(instance.SetNormalized("Oversampling", 1.0), AAX_SUCCESS);
  EXPECT_EQ(instance.GetDisplay("25"), "1");
}
} // namespace
