/*
 * Builds a plug-in instance: MakePlug lets one construction run at a time, and the constructor
 * hands the base class its configuration, gives the oversampler filters their starting state and
 * turns two tables into host parameters. Names, ranges and defaults live in those tables, so a
 * control is changed there and not in the constructor body. Once the parameters hold their
 * defaults, OnParamChange runs for every slot to fill the private copies that the audio path uses.
 * Last come the callbacks for the editor's graphics, its layout and the needle values.
 */
#include "VARNEL.h"

#include <algorithm>

#include "Config.h"
#include "Editor.h"
#include "mutex.h"

namespace
{
// A free function because its result goes to the base class constructor, which runs before any
// member of the plug-in exists.
iplug::Config MakeConfig()
{
  iplug::Config config;
  // Has to cover every slot index in the two tables below, since the constructor fetches each
  // parameter by that index.
  config.nParams = PLUG_NUM_PARAMS;
  config.nPresets = PLUG_NUM_PRESETS;
  config.channelIOStr = PLUG_CHANNEL_IO;
  config.pluginName = PLUG_NAME;
  config.productName = PLUG_PRODUCT_NAME;
  config.mfrName = PLUG_MFR;
  config.vendorVersion = PLUG_VERSION_HEX;
  config.uniqueID = PLUG_UNIQUE_ID;
  config.mfrID = PLUG_MFR_ID;
  config.latency = PLUG_LATENCY;
  config.plugDoesMidiIn = PLUG_DOES_MIDI_IN;
  config.plugDoesMidiOut = PLUG_DOES_MIDI_OUT;
  config.plugDoesMPE = PLUG_DOES_MPE;
  config.plugDoesChunks = PLUG_DOES_STATE_CHUNKS;
  config.plugType = PLUG_TYPE;
  config.plugHasUI = PLUG_HAS_UI;
  config.plugWidth = PLUG_WIDTH;
  config.plugHeight = PLUG_HEIGHT;
  config.plugMinWidth = PLUG_MIN_WIDTH;
  config.plugMaxWidth = PLUG_MAX_WIDTH;
  config.plugMinHeight = PLUG_MIN_HEIGHT;
  config.plugMaxHeight = PLUG_MAX_HEIGHT;
  config.plugHostResize = PLUG_HOST_RESIZE;
  config.bundleID = BUNDLE_ID;
  return config;
}

// The empty braces give the filter its initial state before the guard is set, so no channel starts
// from leftover memory.
OSAA ClearedOSAA()
{
  OSAA filter{};
  filter.denormGuard = 1e-15;
  return filter;
}

struct ContinuousSlot
{
  int index;
  const char* name;
  const char* label;
  double defaultValue, minValue, maxValue, step;
  double exponent; // 0: linear
};

// An exponent above 1 gives the low end more of the control's travel: HPF at half travel is 20 +
// 0.5^2 * 730, about 202 Hz, where a linear control would give 385 Hz.
constexpr ContinuousSlot kContinuousSlots[] = {
  {kThresholdInt, "Threshold Int", "dB", 10., -20., 10., 0.1, 0.},
  {kThresholdIntExt, "Threshold Int/Ext", "dB", 10., -20., 10., 0.1, 0.},
  {kRatioInt, "Ratio Int", ":1", 4., 1., 20., 0.1, 1.5},
  {kRatioIntExt, "Ratio Int/Ext", ":1", 4., 1., 20., 0.1, 1.5},
  {kAttackInt, "Attack Int", "ms", 10., 0.1, 50., 0.1, 1.5},
  {kAttackIntExt, "Attack Int/Ext", "ms", 10., 0.1, 50., 0.1, 1.5},
  {kReleaseInt, "Release Int", "sec", 0.1, 0.05, 2., 0.01, 1.75},
  {kReleaseIntExt, "Release Int/Ext", "sec", 0.1, 0.05, 2., 0.01, 1.75},
  {kMakeUpInt, "Make-Up Int", "dB", 0., -15., 15., 0.1, 0.},
  {kMakeUpIntExt, "Make-Up Int/Ext", "dB", 0., -15., 15., 0.1, 0.},
  {kInputInt, "Input Int", "dB", 0., -15., 15., 0.1, 0.},
  {kInputIntExt, "Input Int/Ext", "dB", 0., -15., 15., 0.1, 0.},
  {kMixInt, "Mix Int", "%", 100., 0., 100., 1., 0.},
  {kMixIntExt, "Mix Int/Ext", "%", 100., 0., 100., 1., 0.},
  {kHPFInt, "HPF Int", "Hz", 20., 20., 750., 1., 2.0},
  {kHPFIntExt, "HPF Int/Ext", "Hz", 20., 20., 750., 1., 2.0},
};

struct IntegerSlot
{
  int index;
  const char* name;
  int defaultValue;
};

constexpr IntegerSlot kIntegerSlots[] = {
  {kPower, "Power", 1},
  {kExternalSidechain, "External Sidechain", 0},
  {kVCAInternal, "VCA Internal", 0},
  {kFETInternal, "FET Internal", 0},
  {kOptoInternal, "Opto Internal", 0},
  {kVCAIntExt, "VCA Int/Ext", 0},
  {kFETIntExt, "FET Int/Ext", 0},
  {kOptoIntExt, "Opto Int/Ext", 0},
  {kOversampling, "Oversampling", 0},
};
} // namespace

namespace iplug
{
IPlugAAX* MakePlug(const InstanceInfo& info)
{
  // Instances are constructed one at a time, whatever thread creates them.
  static WDL_Mutex sMutex;
  // Held until the constructor has returned, because the new expression runs inside this scope.
  WDL_MutexLock lock(&sMutex);
  return new VARNEL(info);
}
} // namespace iplug

VARNEL::VARNEL(const iplug::InstanceInfo& info)
: iplug::IPlugAAX(info, MakeConfig())
, oversampler{{ClearedOSAA(), ClearedOSAA()}, {ClearedOSAA(), ClearedOSAA()}}
{
  // Slots 0 to 24; the meter slots 25 and 26 stay undefined.
  for (const ContinuousSlot& slot : kContinuousSlots)
  {
    // Found by the row's own index, so the order of the table's rows does not matter.
    iplug::IParam* param = GetParam(slot.index);
    if (slot.exponent > 0.)
      param->InitDouble(slot.name, slot.defaultValue, slot.minValue, slot.maxValue, slot.step, slot.label,
                        iplug::IParam::kFlagsNone, "", iplug::IParam::ShapePowCurve(slot.exponent),
                        iplug::IParam::kUnitCustom, nullptr);
    else
      param->InitDouble(slot.name, slot.defaultValue, slot.minValue, slot.maxValue, slot.step, slot.label,
                        iplug::IParam::kFlagsNone, "", iplug::IParam::ShapeLinear(), iplug::IParam::kUnitCustom,
                        nullptr);
  }
  for (const IntegerSlot& slot : kIntegerSlots)
    GetParam(slot.index)->InitInt(slot.name, slot.defaultValue, 0, 1, "", iplug::IParam::kFlagsNone, "");
  GetParam(kOversampling)->SetDisplayText(0., "Oversampling Off");
  GetParam(kOversampling)->SetDisplayText(1., "Oversampling On");

  // The audio path starts from the defaults even if the host sends no value before the first block.
  for (int i = 0; i < kNumParams; ++i) OnParamChange(i);

  mMakeGraphicsFunc = MakeEditorGraphics{this};
  mLayoutFunc = LayoutEditor;
  // The published needle values, for a host that asks for them.
  mMeterValuesFunc = [this](double* values, int maxValues) {
    // Each load is atomic by itself but the two are not read as a pair, so they may come from
    // different blocks.
    const double published[2] = {meterValueInt.load(std::memory_order_relaxed),
                                 meterValueIntExt.load(std::memory_order_relaxed)};
    // A caller with room for one value gets only the Int needle and a return of 1.
    const int n = std::min(maxValues, 2);
    std::copy(published, published + n, values);
    return n;
  };
}

VARNEL::~VARNEL() = default;
