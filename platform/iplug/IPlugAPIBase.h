#pragma once
// The plug-in API base: the configuration record, the road of parameter
// changes from the host and from the editor.
#include <atomic>
#include <memory>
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

  // The editor's road: touch, value, release. The value sets the slot by the slot's rules, tells the
  // host, sets every control bound to the slot and runs OnParamChange (main thread).
  void BeginInformHostOfParamChangeFromUI(int paramIdx) override;
  void SendParameterValueFromUI(int paramIdx, double normalizedValue) override;
  void EndInformHostOfParamChangeFromUI(int paramIdx) override;

  void TransmitHostParamChangesToUI() override;

  /** Marks a slot as changed by the host, for the editor to pick up (any thread, lock-free). */
  void QueueParamChangeForUI(int paramIdx);
  /** Takes a slot's mark; true if it was set. */
  bool TakeParamChangeForUI(int paramIdx);

protected:
  // Format hooks: how the host hears of an edit in the editor (value normalised).
  virtual void BeginInformHostOfParamChange(int paramIdx) { (void)paramIdx; }
  virtual void InformHostOfParamChange(int paramIdx, double normalizedValue) { (void)paramIdx; (void)normalizedValue; }
  virtual void EndInformHostOfParamChange(int paramIdx) { (void)paramIdx; }

private:
  Config mConfig;
  // Owned copies of the record's texts.
  std::string mPluginName;
  std::string mProductName;
  std::string mMfrName;
  std::string mBundleID;
  std::string mChannelIOStr;
  // One mark per slot: changed by the host since the editor last looked.
  std::unique_ptr<std::atomic<bool>[]> mParamChangedFromHost;
};
} // namespace iplug
