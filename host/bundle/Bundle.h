#pragma once
// A plug-in bundle loaded the way an AAX host loads one: its metadata read,
// its shared object opened, its entry points resolved, the library started
// and the description registered into the host's own collection. Objects are
// created only through the creation procedures that the registration gave.
// The bundle stays loaded while anything made from it is alive (hold the
// shared pointer); the last holder shuts the library down and unloads it,
// unless the library says that objects it made are still alive (their code
// then stays mapped).
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "AAX_CHostServices.h"
#include "AAX_Entry.h"
#include "HostCollection.h"

class AAX_IEffectParameters;
class AAX_IEffectGUI;

namespace host
{
/** What the bundle's metadata file (Contents/Info.txt) says. */
struct BundleInfo
{
  std::string bundlePath;
  std::string identifier;
  std::string name;
  std::string version;
  /** The shared object, relative to Contents/. */
  std::string executable;
};

/** One assertion the library reported while it was started. */
struct AssertReport
{
  std::string file;
  int32_t line;
  std::string note;
  int32_t flags;
};

/** Reads <bundlePath>/Contents/Info.txt; false with a message in error if it is missing or unusable. */
bool ReadBundleInfo(const std::string& bundlePath, BundleInfo& info, std::string& error);

/** The bundle of a program: <directory of the executable>/../VARNEL.aaxplugin where the build
    leaves it, else where the install puts it (<prefix>/lib/aax/VARNEL.aaxplugin by default). */
std::string DefaultBundlePath();

class Bundle
{
public:
  /** Loads and registers a bundle; null with a message in error when any step fails (nothing stays loaded). */
  static std::shared_ptr<Bundle> Load(const std::string& bundlePath, std::string& error);

  ~Bundle();
  Bundle(const Bundle&) = delete;
  Bundle& operator=(const Bundle&) = delete;

  const BundleInfo& Info() const { return mInfo; }
  const HostCollection& Collection() const { return mCollection; }
  uint64_t SDKVersion() const { return mSDKVersion; }
  /** The effect registered under the bundle's identifier. */
  const HostEffectDescriptor& Effect() const { return *mEffect; }
  std::vector<AssertReport> AssertReports() const { return mServices.Reports(); }
  /** The library's own answer (ACFCanUnloadNow): true once no object it made is alive. */
  bool CanUnloadNow() const { return mEntry.canUnloadNow() == AAX_SUCCESS; }

  /** A new instance through the effect's creation procedure; null with a message in error if it fails. */
  std::unique_ptr<AAX_IEffectParameters> CreateEffectParameters(std::string& error) const;
  /** A new GUI object through the effect's GUI creation procedure; null with a message in error if it fails. */
  std::unique_ptr<AAX_IEffectGUI> CreateEffectGUI(std::string& error) const;

private:
  class Services final : public AAX_IHostServices
  {
  public:
    AAX_Result HandleAssertFailure(const char* file, int32_t line, const char* note, int32_t flags) const override;
    std::vector<AssertReport> Reports() const;

  private:
    mutable std::mutex mMutex;
    mutable std::vector<AssertReport> mReports;
  };

  struct EntryPoints
  {
    ACFStartupProc startup = nullptr;
    ACFShutdownProc shutdown = nullptr;
    ACFRegisterPluginProc registerPlugin = nullptr;
    ACFRegisterComponentProc registerComponent = nullptr;
    ACFGetClassFactoryProc getClassFactory = nullptr;
    ACFCanUnloadNowProc canUnloadNow = nullptr;
    ACFGetSDKVersionProc getSDKVersion = nullptr;
  };

  Bundle() = default;
  void* CreateObject(AAX_CProcPtrID procID, const char* what, std::string& error) const;

  BundleInfo mInfo;
  void* mHandle = nullptr;
  bool mStarted = false;
  EntryPoints mEntry;
  uint64_t mSDKVersion = 0;
  Services mServices;
  HostCollection mCollection;
  const HostEffectDescriptor* mEffect = nullptr;
};

/**
 * Carries blocks to one instance through the process procedure of the
 * component that matches its layout, filling the component's context as it
 * described it. Set up once; rendering allocates nothing.
 */
class ComponentRenderer
{
public:
  /** Chooses the component whose input and output stem formats have nChannels each; false if there is none. */
  bool Prepare(const HostEffectDescriptor& effect, AAX_IEffectParameters* instance, int nChannels);
  const HostComponentDescriptor* Component() const { return mComponent; }

  /** sideChain: the side-chain channel, or null while none is routed. */
  void Render(const float* const* inputs, const float* sideChain, float* const* outputs, int nFrames);

private:
  struct MIDINode
  {
  };

  const HostComponentDescriptor* mComponent = nullptr;
  std::vector<void*> mContext;
  int32_t mNumSamples = 0;
  const float* mSideChain = nullptr;
  MIDINode mMIDINode;
  std::vector<float> mMeterValues;
};
} // namespace host
