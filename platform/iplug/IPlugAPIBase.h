#pragma once
// The plug-in API base: the configuration record, the road of parameter
// changes from the host and from the editor.
#include <string>

#include "IPlugPluginBase.h"

namespace iplug
{
class IPlugAPIBase : public IPluginBase
{
public:
  explicit IPlugAPIBase(const Config& config);
  ~IPlugAPIBase() override;

  const Config& GetConfig() const { return mConfig; }
  const char* GetPluginName() const { return mPluginName.c_str(); }
  const char* GetProductName() const { return mProductName.c_str(); }
  const char* GetMfrName() const { return mMfrName.c_str(); }
  const char* GetBundleID() const { return mBundleID.c_str(); }
  const char* GetChannelIOStr() const { return mChannelIOStr.c_str(); }
  int GetPluginVersion(bool decimal) const { (void)decimal; return mConfig.vendorVersion; }
  int GetUniqueID() const { return mConfig.uniqueID; }
  int GetMfrID() const { return mConfig.mfrID; }

private:
  Config mConfig;
  // Owned copies of the record's texts.
  std::string mPluginName;
  std::string mProductName;
  std::string mMfrName;
  std::string mBundleID;
  std::string mChannelIOStr;
};
} // namespace iplug
