#pragma once
// The framework's AAX description support: the setup record of one
// processing configuration, the describe step that turns it into a
// component of the effect, and the render context of that component.
#include <cstdint>

#include "AAX.h"
#include "AAX_Callbacks.h"

class AAX_IEffectDescriptor;
class AAX_IEffectParameters;

namespace iplug
{
/** Most MIDI inputs a component takes besides its input MIDI node. */
static constexpr int kMaxAdditionalMIDINodes = 15;
/** Most auxiliary output stems a component has. */
static constexpr int kMaxAuxOutputStems = 32;

/** Path of the describing source, named in the description's assertion reports. */
extern const char* const kAAXDescribeSourcePath;

/** What the describe step needs to know of one processing configuration. */
struct AAX_SIPlugSetupInfo
{
  AAX_SIPlugSetupInfo();

  bool mWantsGlobalMIDI = false;
  const char* mGlobalMIDINodeName = "GlobalMIDI";
  uint32_t mGlobalMIDIEventMask = 0xffff;

  bool mWantsInputMIDI = false;
  const char* mInputMIDINodeName = "InputMIDI";
  uint32_t mInputMIDIChannelMask = 0xffff;

  bool mWantsOutputMIDI = false;
  const char* mOutputMIDINodeName = "OutputMIDI";
  uint32_t mOutputMIDIChannelMask = 0xffff;

  /** Further MIDI inputs, named and masked as the input MIDI node; at most kMaxAdditionalMIDINodes. */
  int32_t mNumAdditionalInputMIDINodes = 0;

  bool mWantsTransport = false;
  const char* mTransportMemberName = "Transport";

  /** Host meters: mNumMeters identifiers at mMeterIDs. */
  int32_t mNumMeters = 0;
  const AAX_CTypeID* mMeterIDs = nullptr;

  /** At most kMaxAuxOutputStems; each named stem has its own format. */
  int32_t mNumAuxOutputStems = 0;
  const char* mAuxOutputStemNames[kMaxAuxOutputStems] = {};
  AAX_EStemFormat mAuxOutputStemFormats[kMaxAuxOutputStems];

  /** Both AAX_eStemFormat_None, or both set. */
  AAX_EStemFormat mHybridInputStemFormat = AAX_eStemFormat_None;
  AAX_EStemFormat mHybridOutputStemFormat = AAX_eStemFormat_None;

  AAX_EStemFormat mInputStemFormat = AAX_eStemFormat_Mono;
  AAX_EStemFormat mOutputStemFormat = AAX_eStemFormat_Mono;

  bool mCanBypass = true;
  bool mWantsSideChain = false;

  AAX_CTypeID mManufacturerID = AAX_FourCC("none");
  AAX_CTypeID mProductID = AAX_FourCC("none");
  /** The native plug-in type identifier. */
  AAX_CTypeID mPluginID = AAX_FourCC("none");
  /** The AudioSuite type identifier; "none" gives no AudioSuite variant. */
  AAX_CTypeID mAudiosuiteID = AAX_FourCC("none");

  int32_t mLatency = 0;
};

/**
 * The context of a component's process procedure: one pointer-sized field per
 * item, filled by the host as the describe step declared them. Fields the
 * component did not declare are null.
 */
struct AAX_SIPlugRenderInfo
{
  const float* const* mAudioInputs;
  float* const* mAudioOutputs;
  const int32_t* mNumSamples;
  /** Points at the side-chain channel, which is null while the host routes none. */
  const float* const* mSideChainP;
  void* mGlobalNode;
  void* mInputNode;
  void* mOutputNode;
  void* mTransportNode;
  void* mAdditionalInputMIDINodes[kMaxAdditionalMIDINodes];
  float* mMeters;
  float* const* mAuxOutputStems[kMaxAuxOutputStems];
  /** The instance: the object its creation procedure returned. */
  AAX_IEffectParameters* mPrivateData;
};

class AAX_CIPlugParameters
{
public:
  AAX_CIPlugParameters() = delete;

  /**
   * Adds one processing component, described by the setup record, to the
   * descriptor. Returns AAX_SUCCESS; a failing step raises
   * AAX::Exception::ResultError with that step's code, and a record outside
   * its limits is reported as an assertion and raised as
   * AAX_ERROR_INVALID_ARGUMENT before anything is described.
   */
  static AAX_Result StaticDescribe(AAX_IEffectDescriptor* descriptor, const AAX_SIPlugSetupInfo& setupInfo);

  /** The process procedure of every component: renders each instance through IPlugAAX::RenderAudio. */
  static void StaticRenderAudio(void* const instancesBegin[], const void* instancesEnd);
};
} // namespace iplug
