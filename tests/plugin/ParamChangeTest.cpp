// The parameter-change handler: every conversion into the audio path's
// private copies, the values after construction, and the ignored indices.
#include <gtest/gtest.h>

#include <cmath>
#include <bit>
#include <functional>
#include <set>
#include <string>

#include "PluginTestUtil.h"

namespace
{
using plugtest::MakeVarnel;
using plugtest::PrivateCopies;

// Each copy holds its slot's default in converted form, before any handler call from the test. The
// threshold 10 maps to (10 + 20) / 30 * 50 - 50 = 0, and gains of 0 dB become a factor of 1.
TEST(PrivateCopies, AfterConstruction)
{
  auto p = MakeVarnel();
  for (const RangeMap* map : {&p->thresholdMapInt, &p->thresholdMapIntExt})
  {
    EXPECT_EQ(map->inValue.load(), 10.0);
    EXPECT_EQ(map->inMin.load(), -20.0);
    EXPECT_EQ(map->inMax.load(), 10.0);
    EXPECT_EQ(map->outMin.load(), -50.0);
    EXPECT_EQ(map->outMax.load(), 0.0);
    EXPECT_EQ(map->result(), 0.0);
  }
  EXPECT_EQ(p->ratioInt.load(), 4.0);
  EXPECT_EQ(p->ratioIntExt.load(), 4.0);
  EXPECT_EQ(p->attackMsInt.load(), 100.0);
  EXPECT_EQ(p->attackMsIntExt.load(), 100.0);
  EXPECT_EQ(p->releaseMsInt.load(), 200.0);
  EXPECT_EQ(p->releaseMsIntExt.load(), 200.0);
  EXPECT_EQ(p->makeUpGainInt.load(), 1.0);
  EXPECT_EQ(p->makeUpGainIntExt.load(), 1.0);
  EXPECT_EQ(p->inputGainInt.load(), 1.0);
  EXPECT_EQ(p->inputGainIntExt.load(), 1.0);
  EXPECT_EQ(p->mixInt.load(), 1.0);
  EXPECT_EQ(p->mixIntExt.load(), 1.0);
  EXPECT_EQ(p->powerOn.load(), 1);
  EXPECT_EQ(p->externalSidechainOn.load(), 0);
  for (const std::atomic<int32_t>* code : {&p->vcaCodeInt, &p->fetCodeInt, &p->optoCodeInt, &p->vcaCodeIntExt,
                                           &p->fetCodeIntExt, &p->optoCodeIntExt})
    EXPECT_EQ(code->load(), 0);
  EXPECT_EQ(p->hpfFreqInt.load(), 20.0);
  EXPECT_EQ(p->hpfFreqIntExt.load(), 20.0);
  // With oversampling off the stored factor is 0, not 1, so code that reads it must treat 0 as the
  // off state.
  EXPECT_EQ(p->oversamplingFactor.load(), 0.0);
  EXPECT_EQ(p->oversamplingLatency.load(), 0);
}

// Covers state that is not a converted parameter. The knee maps start with all six fields at zero,
// ranges included, unlike the threshold maps, which have theirs from construction.
TEST(PrivateCopies, AudioStateAfterConstruction)
{
  auto p = MakeVarnel();
  for (const RangeMap* map : {&p->kneeMapInt, &p->kneeMapIntExt})
    for (const std::atomic<double>* field : {&map->inValue, &map->inMin, &map->inMax, &map->outMin, &map->outMax, &map->outValue})
      EXPECT_EQ(field->load(), 0.0);
  EXPECT_EQ(p->meterValueInt.load(), 0.0);
  EXPECT_EQ(p->meterValueIntExt.load(), 0.0);
  EXPECT_EQ(p->vuMeterInt.level, 1.0);
  EXPECT_EQ(p->vuMeterIntExt.level, 1.0);
  EXPECT_EQ(p->denormOffset, 1e-15);
  for (const auto& channel : p->oversampler)
    for (const OSAA* filter : {&channel.upsampler, &channel.downsampler})
    {
      // Every filter in both directions has its own guard value and an empty history, so the first
      // block starts from silence.
      EXPECT_EQ(filter->denormGuard, 1e-15);
      for (double h : filter->history) EXPECT_EQ(h, 0.0);
    }
}

// Ties the constructor to the handler: whatever a slot's default converts to must equal what
// construction stored. If a default or a conversion changes in one place only, the last comparison
// fails.
TEST(PrivateCopies, HandlerOverDefaultsGivesTheConstructedValues)
{
  auto fresh = MakeVarnel();
  auto p = MakeVarnel();
  const std::vector<double> other = plugtest::OtherValues();
  for (int i = 0; i < kNumParams; ++i)
  {
    // Set changes only the slot. The copies follow when OnParamChange runs, so each Set here is
    // paired with a call for the same index.
    p->GetParam(i)->Set(other[static_cast<size_t>(i)]);
    p->OnParamChange(i);
  }
  // Makes sure the copies really moved away from their defaults. Without it, a handler that did
  // nothing would pass the final comparison.
  ASSERT_NE(PrivateCopies(*p), PrivateCopies(*fresh));
  for (int i = 0; i < kNumParams; ++i)
  {
    p->GetParam(i)->SetToDefault();
    p->OnParamChange(i);
  }
  EXPECT_EQ(PrivateCopies(*p), PrivateCopies(*fresh));
}

// One slot value and the copy it should produce. read turns integer copies into double as well, so
// a single comparison serves all of them.
struct ConversionCase
{
  const char* what;
  int slot;
  double value;
  std::function<double(const VARNEL&)> read;
  // Because of the exact comparison, each expected expression has to use the same operations in
  // the same order as the conversion. An algebraically equal form may differ in the last bit.
  double expected; // compared bit for bit
};

// Decibels to a linear factor, 10 ^ (v / 20), so 0 gives 1. exp10 is a C library extension, and
// std::pow could round differently and break the bit comparison.
double Exp10(double v) { return ::exp10(v / 20.0); }

// Thresholds go from -20..10 to -50..0, so -5 gives 15 / 30 * 50 - 50 = -25. Attack is multiplied
// by 10, release by 2000, and mix divided by 100. The three mode switches store 1, 5 and 10 when
// on.
const ConversionCase kConversions[] = {
  {"ThresholdLow", kThresholdInt, -20, [](const VARNEL& p) { return p.thresholdMapInt.result(); }, -50.0},
  {"ThresholdHigh", kThresholdInt, 10, [](const VARNEL& p) { return p.thresholdMapInt.result(); }, 0.0},
  {"ThresholdMid", kThresholdInt, -5, [](const VARNEL& p) { return p.thresholdMapInt.result(); }, -25.0},
  {"ThresholdOffStep", kThresholdIntExt, -7.33, [](const VARNEL& p) { return p.thresholdMapIntExt.result(); },
   ((-7.33 + 20) / 30) * 50 + (-50)},
  {"RatioInt", kRatioInt, 12.25, [](const VARNEL& p) { return p.ratioInt.load(); }, 12.25},
  {"RatioIntExt", kRatioIntExt, 20, [](const VARNEL& p) { return p.ratioIntExt.load(); }, 20.0},
  {"AttackShortest", kAttackInt, 0.1, [](const VARNEL& p) { return p.attackMsInt.load(); }, 0.1 * 10.0},
  {"AttackLongest", kAttackIntExt, 50, [](const VARNEL& p) { return p.attackMsIntExt.load(); }, 500.0},
  {"ReleaseShortest", kReleaseInt, 0.05, [](const VARNEL& p) { return p.releaseMsInt.load(); }, 0.05 * 2000.0},
  {"ReleaseDefault", kReleaseIntExt, 0.1, [](const VARNEL& p) { return p.releaseMsIntExt.load(); }, 0.1 * 2000.0},
  {"ReleaseLongest", kReleaseInt, 2, [](const VARNEL& p) { return p.releaseMsInt.load(); }, 4000.0},
  {"MakeUpZero", kMakeUpInt, 0, [](const VARNEL& p) { return p.makeUpGainInt.load(); }, 1.0},
  {"MakeUpLow", kMakeUpInt, -15, [](const VARNEL& p) { return p.makeUpGainInt.load(); }, Exp10(-15)},
  {"MakeUpHigh", kMakeUpIntExt, 15, [](const VARNEL& p) { return p.makeUpGainIntExt.load(); }, Exp10(15)},
  {"InputLow", kInputInt, -15, [](const VARNEL& p) { return p.inputGainInt.load(); }, Exp10(-15)},
  {"InputOdd", kInputIntExt, 7.3, [](const VARNEL& p) { return p.inputGainIntExt.load(); }, Exp10(7.3)},
  {"MixNone", kMixInt, 0, [](const VARNEL& p) { return p.mixInt.load(); }, 0.0},
  {"MixAll", kMixIntExt, 100, [](const VARNEL& p) { return p.mixIntExt.load(); }, 1.0},
  {"MixPart", kMixInt, 42.5, [](const VARNEL& p) { return p.mixInt.load(); }, 42.5 / 100.0},
  {"HPFInt", kHPFInt, 202.5, [](const VARNEL& p) { return p.hpfFreqInt.load(); }, 202.5},
  {"HPFIntExt", kHPFIntExt, 750, [](const VARNEL& p) { return p.hpfFreqIntExt.load(); }, 750.0},
  {"PowerOff", kPower, 0, [](const VARNEL& p) { return double(p.powerOn.load()); }, 0},
  {"SidechainOn", kExternalSidechain, 1, [](const VARNEL& p) { return double(p.externalSidechainOn.load()); }, 1},
  {"VCAInt", kVCAInternal, 1, [](const VARNEL& p) { return double(p.vcaCodeInt.load()); }, 1},
  {"FETInt", kFETInternal, 1, [](const VARNEL& p) { return double(p.fetCodeInt.load()); }, 5},
  {"OptoInt", kOptoInternal, 1, [](const VARNEL& p) { return double(p.optoCodeInt.load()); }, 10},
  {"VCAIntExt", kVCAIntExt, 1, [](const VARNEL& p) { return double(p.vcaCodeIntExt.load()); }, 1},
  {"FETIntExt", kFETIntExt, 1, [](const VARNEL& p) { return double(p.fetCodeIntExt.load()); }, 5},
  {"OptoIntExt", kOptoIntExt, 1, [](const VARNEL& p) { return double(p.optoCodeIntExt.load()); }, 10},
  {"OversamplingFactor", kOversampling, 1, [](const VARNEL& p) { return p.oversamplingFactor.load(); }, 2.0},
  {"OversamplingLatency", kOversampling, 1, [](const VARNEL& p) { return double(p.oversamplingLatency.load()); }, 64},
};

class Conversion : public ::testing::TestWithParam<ConversionCase>
{
};

TEST_P(Conversion, StoresTheAudioPathForm)
{
  const ConversionCase& c = GetParam();
  auto p = MakeVarnel();
  p->GetParam(c.slot)->Set(c.value);
  // Taken after Set but before the handler, so any difference found later was made by
  // OnParamChange.
  const std::vector<double> before = PrivateCopies(*p);
  p->OnParamChange(c.slot);
  const double got = c.read(*p);
  // Comparing the bits is stricter than comparing doubles: 0.0 and -0.0 are equal as numbers but
  // not here.
  EXPECT_EQ(std::bit_cast<uint64_t>(got), std::bit_cast<uint64_t>(c.expected)) << got << " vs " << c.expected;

  // Nothing but the slot's own copies changes.
  const std::vector<double> after = PrivateCopies(*p);
  size_t changed = 0;
  for (size_t i = 0; i < after.size(); ++i) changed += after[i] != before[i];
  // An upper limit and not an exact count, because some cases convert to what construction already
  // stored. MakeUpZero, for example, leaves 1.0 in place and changes nothing.
  EXPECT_LE(changed, 2u) << "one copy, or a map's value and result, or the oversampling pair";
}

INSTANTIATE_TEST_SUITE_P(Slots, Conversion, ::testing::ValuesIn(kConversions),
                         [](const ::testing::TestParamInfo<ConversionCase>& info) { return std::string(info.param.what); });

// The handler replaces the map's input and result but leaves its four range limits as they were.
// Each of the two stages has its own map, so the other one still gives its default 0.
TEST(Conversion, ThresholdMapKeepsValueAndRanges)
{
  auto p = MakeVarnel();
  p->GetParam(kThresholdIntExt)->Set(-5);
  p->OnParamChange(kThresholdIntExt);
  const RangeMap& map = p->thresholdMapIntExt;
  EXPECT_EQ(map.inValue.load(), -5.0);
  EXPECT_EQ(map.inMin.load(), -20.0);
  EXPECT_EQ(map.inMax.load(), 10.0);
  EXPECT_EQ(map.outMin.load(), -50.0);
  EXPECT_EQ(map.outMax.load(), 0.0);
  EXPECT_EQ(map.result(), -25.0);
  EXPECT_EQ(p->thresholdMapInt.result(), 0.0) << "the other stage's map is untouched";
}

// The three codes of a stage are added to select a mode, so no two combinations may have the same
// sum. With 1, 5 and 10 the eight sums all differ.
TEST(Conversion, SwitchesOffStoreZeroAndCodesSumToDistinctModes)
{
  auto p = MakeVarnel();
  const int intSlots[3] = {kVCAInternal, kFETInternal, kOptoInternal};
  const int extSlots[3] = {kVCAIntExt, kFETIntExt, kOptoIntExt};
  auto modeInt = [&] { return p->vcaCodeInt.load() + p->fetCodeInt.load() + p->optoCodeInt.load(); };
  auto modeExt = [&] { return p->vcaCodeIntExt.load() + p->fetCodeIntExt.load() + p->optoCodeIntExt.load(); };
  std::set<int> modes;
  // Bit k of combo drives switch k, so 6 (binary 110) turns FET and Opto on and gives 5 + 10 = 15.
  // Both stages get the same combination and must agree after each round.
  for (int combo = 0; combo < 8; ++combo)
  {
    for (int k = 0; k < 3; ++k)
    {
      p->GetParam(intSlots[k])->Set((combo >> k) & 1);
      p->OnParamChange(intSlots[k]);
      p->GetParam(extSlots[k])->Set((combo >> k) & 1);
      p->OnParamChange(extSlots[k]);
    }
    EXPECT_EQ(modeInt(), modeExt());
    modes.insert(modeInt());
  }
  EXPECT_EQ(modes, (std::set<int>{0, 1, 5, 6, 10, 11, 15, 16}));
  // The loop ends with combo 7, so all switches are still on: 1 + 5 + 10 = 16.
  EXPECT_EQ(modeInt(), 16) << "all three on";

  // Each switch goes on before it goes off, so the zeros below must have been stored by the second
  // call and cannot be left over from construction.
  for (int slot : {kPower, kExternalSidechain, kOversampling})
  {
    p->GetParam(slot)->Set(1);
    p->OnParamChange(slot);
    p->GetParam(slot)->Set(0);
    p->OnParamChange(slot);
  }
  EXPECT_EQ(p->powerOn.load(), 0);
  EXPECT_EQ(p->externalSidechainOn.load(), 0);
  EXPECT_EQ(p->oversamplingFactor.load(), 0.0);
  EXPECT_EQ(p->oversamplingLatency.load(), 0);
}

// The two meter slots are real slots whose index the handler ignores. Negative indices and those
// from kNumParams upwards must be ignored too, before they are used to look up a slot.
TEST(Conversion, IndicesOutsideTheHostSlotsChangeNothing)
{
  auto p = MakeVarnel();
  p->GetParam(kMeterInt)->Set(0.7);
  p->GetParam(kMeterIntExt)->Set(0.2);
  // Slot values that differ from their copies, to see that no other slot is converted either.
  p->GetParam(kRatioInt)->Set(9);
  // The slot now says 0 while its copy still holds 1, and the ratio slot says 9 against a copy of
  // 4. A handler that converted everything on an unknown index would change both copies.
  p->GetParam(kPower)->Set(0);
  const std::vector<double> before = PrivateCopies(*p);
  for (int index : {-1, -1000, int(kMeterInt), int(kMeterIntExt), int(kNumParams), 1000})
  {
    p->OnParamChange(index);
    EXPECT_EQ(PrivateCopies(*p), before) << index;
  }
}
} // namespace
