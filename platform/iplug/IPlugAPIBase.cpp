#include "IPlugAPIBase.h"

namespace iplug
{
IPlugAPIBase::IPlugAPIBase(const Config& config)
: IPluginBase(config.nParams, config.nPresets)
, mConfig(config)
, mPluginName(config.pluginName)
, mProductName(config.productName)
, mMfrName(config.mfrName)
, mBundleID(config.bundleID)
, mChannelIOStr(config.channelIOStr)
{
  mConfig.pluginName = mPluginName.c_str();
  mConfig.productName = mProductName.c_str();
  mConfig.mfrName = mMfrName.c_str();
  mConfig.bundleID = mBundleID.c_str();
  mConfig.channelIOStr = mChannelIOStr.c_str();
}

IPlugAPIBase::~IPlugAPIBase() = default;
} // namespace iplug
