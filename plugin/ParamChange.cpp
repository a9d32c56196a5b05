#include <atomic>
#include <cmath>

#include "CharacterModes.h"
#include "VARNEL.h"

namespace
{
constexpr auto kRelaxed = std::memory_order_relaxed;

/** Truncates toward zero to a 32-bit integer; false when the value has no such integer. */
bool TruncateToInt32(double value, int32_t& result)
{
  if (!(value > -2147483649.0 && value < 2147483648.0)) return false;
  result = static_cast<int32_t>(value);
  return true;
}

/** A switch stores its code while on (1), 0 while off (0), and keeps anything else out. */
void ApplySwitch(std::atomic<int32_t>& member, double value, int32_t code)
{
  int32_t n = 0;
  if (!TruncateToInt32(value, n)) return;
  if (n == 1)
    member.store(code, kRelaxed);
  else if (n == 0)
    member.store(0, kRelaxed);
}
} // namespace

void VARNEL::OnParamChange(int paramIdx)
{
  if (paramIdx < 0 || paramIdx > kOversampling) return;
  const iplug::IParam& param = *GetParam(paramIdx);

  // A host thread and the main thread may convert the same slot at once; whoever finds the value
  // changed after its store converts again, so the copy ends up following the latest value. The
  // fences order the caller's store to the slot before our stores, and our stores before the
  // re-read: without the second, x86 may answer the re-read before its store is seen elsewhere,
  // and two callers both stop with the older value's copy stored last.
  std::atomic_thread_fence(std::memory_order_seq_cst);
  for (double v = param.Value();; )
  {
    switch (paramIdx)
    {
      case kThresholdInt: thresholdMapInt.fill(v, -20.0, 10.0, -50.0, 0.0); break;
      case kThresholdIntExt: thresholdMapIntExt.fill(v, -20.0, 10.0, -50.0, 0.0); break;
      case kRatioInt: ratioInt.store(v, kRelaxed); break;
      case kRatioIntExt: ratioIntExt.store(v, kRelaxed); break;
      case kAttackInt: attackMsInt.store(v * 10.0, kRelaxed); break;
      case kAttackIntExt: attackMsIntExt.store(v * 10.0, kRelaxed); break;
      case kReleaseInt: releaseMsInt.store(v * 2000.0, kRelaxed); break;
      case kReleaseIntExt: releaseMsIntExt.store(v * 2000.0, kRelaxed); break;
      case kMakeUpInt: makeUpGainInt.store(::exp10(v / 20.0), kRelaxed); break;
      case kMakeUpIntExt: makeUpGainIntExt.store(::exp10(v / 20.0), kRelaxed); break;
      case kInputInt: inputGainInt.store(::exp10(v / 20.0), kRelaxed); break;
      case kInputIntExt: inputGainIntExt.store(::exp10(v / 20.0), kRelaxed); break;
      case kMixInt: mixInt.store(v / 100.0, kRelaxed); break;
      case kMixIntExt: mixIntExt.store(v / 100.0, kRelaxed); break;
      case kPower: ApplySwitch(powerOn, v, 1); break;
      case kExternalSidechain: ApplySwitch(externalSidechainOn, v, 1); break;
      case kVCAInternal: ApplySwitch(vcaCodeInt, v, varnel::kVCACode); break;
      case kFETInternal: ApplySwitch(fetCodeInt, v, varnel::kFETCode); break;
      case kOptoInternal: ApplySwitch(optoCodeInt, v, varnel::kOptoCode); break;
      case kVCAIntExt: ApplySwitch(vcaCodeIntExt, v, varnel::kVCACode); break;
      case kFETIntExt: ApplySwitch(fetCodeIntExt, v, varnel::kFETCode); break;
      case kOptoIntExt: ApplySwitch(optoCodeIntExt, v, varnel::kOptoCode); break;
      case kHPFInt: hpfFreqInt.store(v, kRelaxed); break;
      case kHPFIntExt: hpfFreqIntExt.store(v, kRelaxed); break;
      case kOversampling:
      {
        int32_t n = 0;
        if (!TruncateToInt32(v, n)) break;
        if (n == 1)
        {
          oversamplingFactor.store(2.0, kRelaxed);
          oversamplingLatency.store(64, kRelaxed);
        }
        else if (n == 0)
        {
          oversamplingFactor.store(0.0, kRelaxed);
          oversamplingLatency.store(0, kRelaxed);
        }
        break;
      }
      default: break;
    }
    std::atomic_thread_fence(std::memory_order_seq_cst);
    const double latest = param.Value();
    if (latest == v) break;
    v = latest;
  }
}
