// The host description: what the AAX host learns of the effect when it loads
// the bundle, before any instance exists.
#include <cstring>
#include <iterator>
#include <string>
#include <type_traits>

#include "AAX_CHostServices.h"
#include "AAX_ICollection.h"
#include "AAX_IEffectDescriptor.h"
#include "AAX_StemFormats.h"
#include "Config.h"
#include "IPlugAAX.h"
#include "IPlugAAX_GUI.h"
#include "IPlugAAX_Describe.h"
#include "IPlugProcessor.h"

namespace
{
/** Frees the parsed configurations however the description ends. */
struct OwnedIOConfigs
{
  WDL_PtrList<iplug::IOConfig> list;
  OwnedIOConfigs() = default;
  // Copying is barred because the destructor deletes the entries: two holders of the same pointers
  // would delete them twice.
  OwnedIOConfigs(const OwnedIOConfigs&) = delete;
  OwnedIOConfigs& operator=(const OwnedIOConfigs&) = delete;
  // The true argument deletes the configurations themselves, not just the list's pointers to them.
  ~OwnedIOConfigs() { list.Empty(true); }
};

// Logs and returns, so the description carries on after a failed step; the result reaches the host
// through err. The callers pass line as a fixed number.
void ReportFailedStep(int32_t line)
{
  AAX_CHostServices::HandleAssertFailure(iplug::kAAXDescribeSourcePath, line, "err == AAX_SUCCESS", AAX_eAssertFlags_Log);
}

// The casts to AAX_CProcPtr further down would accept a function of any signature; these checks
// stop the build if a Create function no longer matches the type the host calls it by.
static_assert(std::is_same_v<decltype(&iplug::IPlugAAX::Create), AAX_CCreateEffectParametersProc>);
static_assert(std::is_same_v<decltype(&iplug::AAX_CEffectGUI_IPLUG::Create), AAX_CCreateEffectGUIProc>);
} // namespace

AAX_Result GetEffectDescriptions(AAX_ICollection* pC)
{
  // Results are gathered with |=, so one failure keeps err nonzero to the end. Several failures
  // can mix their bits, so compare it with AAX_SUCCESS and not with a particular code.
  AAX_Result err = AAX_SUCCESS;
  AAX_IEffectDescriptor* pDesc = pC->NewDescriptor();
  if (!pDesc) return AAX_ERROR_NULL_OBJECT;

  // One name per line of the name string, each also a package name.
  const char* name = AAX_PLUG_NAME_STR;
  // With "VARNEL\nVRL1" the first pass finds the newline at index 6 and adds "VARNEL"; the second
  // finds none, adds the four characters "VRL1" and leaves.
  while (true)
  {
    const char* newline = std::strchr(name, '\n');
    const size_t length = newline ? static_cast<size_t>(newline - name) : std::strlen(name);
    // An empty line ends the list, so a trailing newline adds no empty name.
    if (length == 0) break;
    // The piece ends at a newline, not at a terminator, so it is copied to get a C string.
    const std::string oneName(name, length);
    err |= pDesc->AddName(oneName.c_str());
    pC->AddPackageName(oneName.c_str());
    if (!newline) break;
    name = newline + 1;
  }

  err |= pDesc->AddCategory(AAX_PLUG_CATEGORY);

  auto SetupInfoForConfig = [](const iplug::IOConfig* pConfig, int typeID, int audiosuiteID,
                               iplug::AAX_SIPlugSetupInfo& setupInfo) {
    setupInfo.mInputStemFormat = AAX_StemFormatForChannelCount(pConfig->NChansOnBusSAFE(iplug::kInput, 0));
    setupInfo.mOutputStemFormat = AAX_StemFormatForChannelCount(pConfig->NChansOnBusSAFE(iplug::kOutput, 0));

    // Bus 0 is the main output, hence the - 1 here and the i + 1 below. The layouts in
    // PLUG_CHANNEL_IO have one output bus, which gives 0 and skips the loop.
    setupInfo.mNumAuxOutputStems = pConfig->NBuses(iplug::kOutput) - 1;
    for (int32_t i = 0; i < setupInfo.mNumAuxOutputStems && i < iplug::kMaxAuxOutputStems; ++i)
    {
      setupInfo.mAuxOutputStemNames[i] = "Aux Out";
      setupInfo.mAuxOutputStemFormats[i] = AAX_StemFormatForChannelCount(pConfig->NChansOnBusSAFE(iplug::kOutput, i + 1));
    }

    setupInfo.mManufacturerID = static_cast<AAX_CTypeID>(PLUG_MFR_ID);
    setupInfo.mProductID = static_cast<AAX_CTypeID>(PLUG_UNIQUE_ID);
    setupInfo.mPluginID = static_cast<AAX_CTypeID>(typeID);
    setupInfo.mAudiosuiteID = static_cast<AAX_CTypeID>(audiosuiteID);

    setupInfo.mCanBypass = true;
    setupInfo.mWantsInputMIDI = false;
    setupInfo.mInputMIDINodeName = AAX_MIDI_NODE_NAME;
    setupInfo.mInputMIDIChannelMask = 0x0001;
    setupInfo.mWantsOutputMIDI = false;
    setupInfo.mOutputMIDINodeName = AAX_MIDI_NODE_NAME;
    setupInfo.mOutputMIDIChannelMask = 0x0001;
    setupInfo.mWantsTransport = true;
    setupInfo.mLatency = PLUG_LATENCY;
  };

  OwnedIOConfigs channelIO;
  int totalNInChans = 0, totalNOutChans = 0, totalNInBuses = 0, totalNOutBuses = 0;
  iplug::IPlugProcessor::ParseChannelIOStr(PLUG_CHANNEL_IO, channelIO.list, totalNInChans, totalNOutChans,
                                           totalNInBuses, totalNOutBuses);

  // With a second input bus in the string, the one-bus configurations are the
  // ones the host sees, each given a side-chain input.
  if (totalNInBuses > 1)
  {
    size_t described = 0;
    for (int i = 0; i < channelIO.list.GetSize() && described < std::size(AAX_TYPE_IDS); ++i)
    {
      const iplug::IOConfig* pConfig = channelIO.list.Get(i);
      // Of the eight layouts this keeps 1-1 and 2-2, which take the type identifiers at index 0
      // and 1. Their order in the string therefore decides which identifiers each gets.
      if (pConfig->NBuses(iplug::kInput) != 1) continue;

      iplug::AAX_SIPlugSetupInfo setupInfo;
      SetupInfoForConfig(pConfig, AAX_TYPE_IDS[described], AAX_TYPE_IDS_AUDIOSUITE[described], setupInfo);
      setupInfo.mWantsSideChain = true;
      err |= iplug::AAX_CIPlugParameters::StaticDescribe(pDesc, setupInfo);
      // err also carries earlier failures, so a report here can stem from a step before this one.
      if (err != AAX_SUCCESS) ReportFailedStep(198);
      ++described;
    }
  }

  err |= pDesc->AddProcPtr(reinterpret_cast<AAX_CProcPtr>(&iplug::IPlugAAX::Create),
                           AAX_eProcPtrID_Create_EffectParameters);
  err |= pDesc->AddProcPtr(reinterpret_cast<AAX_CProcPtr>(&iplug::AAX_CEffectGUI_IPLUG::Create),
                           AAX_eProcPtrID_Create_EffectGUI);

  // The effect is registered only if every gathered result was a success.
  if (err == AAX_SUCCESS) err = pC->AddEffect(BUNDLE_ID, pDesc);
  if (err != AAX_SUCCESS) ReportFailedStep(251);

  pC->SetManufacturerName(AAX_PLUG_MFR_STR);
  pC->SetPackageVersion(static_cast<uint32_t>(PLUG_VERSION_HEX));
  return err;
}
