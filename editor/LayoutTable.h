/*
 * Describes the editor's controls as constant data: a row gives a control's class, position,
 * bitmap, parameter slot and the function to attach. The layout code walks the rows in order and
 * turns each into a control, while the Power switch's animation walks the separate list of slots
 * to hide. That list refers to switches by their paramIdx, not by their row, so rows can move
 * without touching it.
 */
#pragma once
// The editor's control table: controls 1 to 28 of the control list, in the
// order the layout attaches them (the background, control 0, comes from
// AttachBackground). Positions are logical points of the 998 x 386 surface.
#include "Params.h"

namespace varnel_editor
{
enum class EControlClass
{
  kBitmap, // iplug::igraphics::IBitmapControl
  kKnob,   // iplug::igraphics::IBKnobControl
  kSwitch  // iplug::igraphics::IBSwitchControl
};

enum class EControlFunction
{
  kNone,
  kBubble,         // action function ShowBubbleVerticalActionFuncSTD
  kPowerVisibility // animation function PowerVisibilityAnimationFunc
};

struct ControlSpec
{
  // Names the row for readers; the layout code does not use it.
  const char* what;
  EControlClass cls;
  float x;
  float y;
  const char* bitmap;
  // Images stacked in the bitmap file, over which the 0..1 range is spread: 101 frames give steps
  // of 1 / 100 = 0.01, and 2 frames show off and on.
  int frames;
  // Rows may share a slot: kPower drives both the OFF indicator and the Power switch.
  int paramIdx;
  EControlFunction function;
};

using enum EControlClass;
using enum EControlFunction;

// Must equal the number of rows: a larger value would leave zeroed rows with null bitmap names at
// the end, and a smaller one does not compile.
inline constexpr int kNumLayoutControls = 28;

inline constexpr ControlSpec kLayoutControls[kNumLayoutControls] = {
  {"OFF indicator", kBitmap, 733, 29, "OFF.png", 2, kPower, kNone},
  {"Threshold knob, Int stage", kKnob, 86, 67, "KNOB.png", 101, kThresholdInt, kBubble},
  {"Threshold knob, Int/Ext stage", kKnob, 86, 239, "KNOB.png", 101, kThresholdIntExt, kBubble},
  {"Ratio knob, Int stage", kKnob, 209, 67, "KNOB.png", 101, kRatioInt, kBubble},
  {"Ratio knob, Int/Ext stage", kKnob, 209, 239, "KNOB.png", 101, kRatioIntExt, kBubble},
  {"Attack knob, Int stage", kKnob, 333, 67, "KNOB.png", 101, kAttackInt, kBubble},
  {"Attack knob, Int/Ext stage", kKnob, 333, 239, "KNOB.png", 101, kAttackIntExt, kBubble},
  {"Release knob, Int stage", kKnob, 457, 67, "KNOB.png", 101, kReleaseInt, kBubble},
  {"Release knob, Int/Ext stage", kKnob, 457, 239, "KNOB.png", 101, kReleaseIntExt, kBubble},
  {"Make-Up knob, Int stage", kKnob, 581, 67, "KNOB.png", 101, kMakeUpInt, kBubble},
  {"Make-Up knob, Int/Ext stage", kKnob, 581, 239, "KNOB.png", 101, kMakeUpIntExt, kBubble},
  {"Input knob, Int stage", kKnob, 535, 145, "SCREW.png", 101, kInputInt, kBubble},
  {"Input knob, Int/Ext stage", kKnob, 535, 317, "SCREW.png", 101, kInputIntExt, kBubble},
  {"Mix knob, Int stage", kKnob, 658, 145, "SCREW.png", 101, kMixInt, kBubble},
  {"Mix knob, Int/Ext stage", kKnob, 658, 317, "SCREW.png", 101, kMixIntExt, kBubble},
  {"HPF knob, Int stage", kKnob, 163, 145, "SCREW.png", 101, kHPFInt, kBubble},
  {"HPF knob, Int/Ext stage", kKnob, 163, 317, "SCREW.png", 101, kHPFIntExt, kBubble},
  {"External Sidechain switch", kSwitch, 285, 314, "SWITCH.png", 2, kExternalSidechain, kNone},
  {"VCA switch, Int stage", kSwitch, 736, 142, "SWITCH.png", 2, kVCAInternal, kNone},
  {"FET switch, Int stage", kSwitch, 786, 142, "SWITCH.png", 2, kFETInternal, kNone},
  {"Opto switch, Int stage", kSwitch, 836, 142, "SWITCH.png", 2, kOptoInternal, kNone},
  {"VCA switch, Int/Ext stage", kSwitch, 736, 314, "SWITCH.png", 2, kVCAIntExt, kNone},
  {"FET switch, Int/Ext stage", kSwitch, 786, 314, "SWITCH.png", 2, kFETIntExt, kNone},
  {"Opto switch, Int/Ext stage", kSwitch, 836, 314, "SWITCH.png", 2, kOptoIntExt, kNone},
  {"needle meter, Int stage", kBitmap, 744, 56, "NEEDLE.png", 101, kMeterInt, kNone},
  {"needle meter, Int/Ext stage", kBitmap, 744, 229, "NEEDLE.png", 101, kMeterIntExt, kNone},
  {"Power switch", kSwitch, 285, 142, "SWITCH.png", 2, kPower, kPowerVisibility},
  {"Oversampling switch", kSwitch, 63, 366, "OVER.png", 2, kOversampling, kBubble},
};

/** The slots whose switches hide while Power is off, in the order they are hidden. */
inline constexpr int kPowerHiddenSlots[7] = {kVCAInternal, kFETInternal, kOptoInternal, kVCAIntExt,
                                             kFETIntExt, kOptoIntExt, kExternalSidechain};
} // namespace varnel_editor
