/*
 * Carries parameter changes both ways between host and editor. An edit in the editor is stored in
 * its slot first, then told to the host, the bound controls and OnParamChange. A change from the
 * host travels as one atomic mark per slot, which a later pass takes and turns into a control
 * update.
 */
#include "IPlugAPIBase.h"

#include <utility>

namespace iplug
{
IPlugAPIBase::IPlugAPIBase(const Config& config)
: IPluginBase(config.nParams, config.nPresets)
, mConfig(config)
, mPluginName(config.pluginName ? config.pluginName : "")
, mProductName(config.productName ? config.productName : "")
, mMfrName(config.mfrName ? config.mfrName : "")
, mBundleID(config.bundleID ? config.bundleID : "")
, mChannelIOStr(config.channelIOStr ? config.channelIOStr : "")
, mParamChangedFromHost(std::make_unique<std::atomic<bool>[]>(static_cast<size_t>(NParams())))
{
  // The copied record still points at the caller's texts; these lines point it at the owned
  // strings, so a null text also becomes an empty one.
  mConfig.pluginName = mPluginName.c_str();
  mConfig.productName = mProductName.c_str();
  mConfig.mfrName = mMfrName.c_str();
  mConfig.bundleID = mBundleID.c_str();
  mConfig.channelIOStr = mChannelIOStr.c_str();
  // The framework keeps each limit pair ordered.
  if (mConfig.plugMinWidth > mConfig.plugMaxWidth) std::swap(mConfig.plugMinWidth, mConfig.plugMaxWidth);
  if (mConfig.plugMinHeight > mConfig.plugMaxHeight) std::swap(mConfig.plugMinHeight, mConfig.plugMaxHeight);
  for (int i = 0; i < NParams(); ++i) mParamChangedFromHost[static_cast<size_t>(i)].store(false, std::memory_order_relaxed);
}

IPlugAPIBase::~IPlugAPIBase() = default;

void IPlugAPIBase::BeginInformHostOfParamChangeFromUI(int paramIdx)
{
  if (GetParam(paramIdx)) BeginInformHostOfParamChange(paramIdx);
}

void IPlugAPIBase::SendParameterValueFromUI(int paramIdx, double normalizedValue)
{
  IParam* param = GetParam(paramIdx);
  if (!param) return;
  param->SetNormalized(normalizedValue);
  // The value is read back because the slot may have stepped it: in a linear slot of 0 to 10 with
  // step 1, 0.26 becomes 2.6, is stored as 3, and the host hears 0.3.
  InformHostOfParamChange(paramIdx, param->GetNormalized());
  SendParameterValueFromDelegate(paramIdx, param->Value(), false);
  OnParamChange(paramIdx);
}

void IPlugAPIBase::EndInformHostOfParamChangeFromUI(int paramIdx)
{
  if (GetParam(paramIdx)) EndInformHostOfParamChange(paramIdx);
}

void IPlugAPIBase::TransmitHostParamChangesToUI()
{
  // Several changes between two passes collapse into one update. The mark is taken before the
  // value is read, so a change queued after that sets it again for the next pass.
  for (int i = 0; i < NParams(); ++i)
    if (TakeParamChangeForUI(i)) SendParameterValueFromDelegate(i, GetParam(i)->Value(), false);
}

void IPlugAPIBase::QueueParamChangeForUI(int paramIdx)
{
  if (paramIdx >= 0 && paramIdx < NParams()) mParamChangedFromHost[static_cast<size_t>(paramIdx)].store(true, std::memory_order_release);
}

bool IPlugAPIBase::TakeParamChangeForUI(int paramIdx)
{
  if (paramIdx < 0 || paramIdx >= NParams()) return false;
  return mParamChangedFromHost[static_cast<size_t>(paramIdx)].exchange(false, std::memory_order_acquire);
}
} // namespace iplug
