#pragma once
// Parameter slot indices.

enum EParams
{
  kThresholdInt = 0,
  kThresholdIntExt,
  kRatioInt,
  kRatioIntExt,
  kAttackInt,
  kAttackIntExt,
  kReleaseInt,
  kReleaseIntExt,
  kMakeUpInt,
  kMakeUpIntExt,
  kInputInt,
  kInputIntExt,
  kMixInt,
  kMixIntExt,
  kPower,
  kExternalSidechain,
  kVCAInternal,
  kFETInternal,
  kOptoInternal,
  kVCAIntExt,
  kFETIntExt,
  kOptoIntExt,
  kHPFInt,
  kHPFIntExt,
  kOversampling,
  kMeterInt,
  kMeterIntExt,
  kNumParams
};

/** Host parameters are the slots below this index; the rest are meter channels. */
constexpr int kNumHostParams = kMeterInt;
