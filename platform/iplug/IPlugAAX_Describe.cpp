/*
 * Describes an effect to the AAX host and receives the host's render calls for it. StaticDescribe
 * checks the setup record, registers the context fields it asks for, fills a property map and
 * hands the host StaticRenderAudio as the process procedure. Both sides share the layout of
 * AAX_SIPlugRenderInfo: fields are registered by their index in it, and the render call reads them
 * back through it. Errors during description leave as exceptions, so the caller has to catch them.
 */
#include "IPlugAAX_Describe.h"

#include <type_traits>

#include "AAX_CHostServices.h"
#include "AAX_Exception.h"
#include "AAX_IComponentDescriptor.h"
#include "AAX_IEffectDescriptor.h"
#include "AAX_IPropertyMap.h"
#include "IPlugAAX.h"

namespace iplug
{
const char* const kAAXDescribeSourcePath = __FILE__;

static_assert(std::is_standard_layout_v<AAX_SIPlugRenderInfo>);
// Field indices count pointer-sized slots: with 8-byte pointers, the field at byte offset 16 has
// index 2. A member of another width would shift the slots after it.
static_assert(sizeof(AAX_SIPlugRenderInfo) % sizeof(void*) == 0, "every context field is one pointer wide");

AAX_SIPlugSetupInfo::AAX_SIPlugSetupInfo()
{
  // Fills the whole array, whatever the stem count, so a stem whose format the plug-in leaves
  // unset is described as mono.
  for (AAX_EStemFormat& format : mAuxOutputStemFormats) format = AAX_eStemFormat_Mono;
}

namespace
{
/** A record outside its limits would describe more fields than the context holds: report it and fail. */
void CheckSetup(bool condition, int32_t line, const char* note)
{
  if (condition) return;
  AAX_CHostServices::HandleAssertFailure(kAAXDescribeSourcePath, line, note, AAX_eAssertFlags_Log);
  throw AAX::Exception::ResultError(AAX_ERROR_INVALID_ARGUMENT);
}

// A macro, so that the line number and condition text logged are those of the failed check, not of
// CheckSetup.
#define IPLUG_DESCRIBE_CHECK(condition) CheckSetup((condition), __LINE__, #condition)

template <class T>
T* Checked(T* object)
{
  if (!object) throw AAX::Exception::ResultError(AAX_ERROR_NULL_OBJECT);
  return object;
}

constexpr AAX_CPropertyValue PropertyValue(uint32_t value) { return static_cast<AAX_CPropertyValue>(value); }
} // namespace

AAX_Result AAX_CIPlugParameters::StaticDescribe(AAX_IEffectDescriptor* descriptor, const AAX_SIPlugSetupInfo& setupInfo)
{
  const AAX_SIPlugSetupInfo& s = setupInfo;
  // The counts are checked before anything is registered, because they become offsets from an
  // array's first field; one too many would name the field behind the array.
  IPLUG_DESCRIBE_CHECK(s.mNumAdditionalInputMIDINodes >= 0 && s.mNumAdditionalInputMIDINodes <= kMaxAdditionalMIDINodes);
  IPLUG_DESCRIBE_CHECK(s.mNumAuxOutputStems >= 0 && s.mNumAuxOutputStems <= kMaxAuxOutputStems);
  // Both hybrid formats or neither: the property code below tests only the input format before it
  // writes the pair.
  IPLUG_DESCRIBE_CHECK((s.mHybridInputStemFormat == AAX_eStemFormat_None) == (s.mHybridOutputStemFormat == AAX_eStemFormat_None));
  IPLUG_DESCRIBE_CHECK(s.mNumMeters >= 0 && (s.mNumMeters == 0 || s.mMeterIDs));

  // Assigning a failing result to this object throws, which is why err is never tested and a
  // failed step ends the description.
  AAX_CheckedResult err;
  AAX_IComponentDescriptor* component = Checked(Checked(descriptor)->NewComponentDescriptor());

  err = component->AddAudioIn(AAX_FIELD_INDEX(AAX_SIPlugRenderInfo, mAudioInputs));
  err = component->AddAudioOut(AAX_FIELD_INDEX(AAX_SIPlugRenderInfo, mAudioOutputs));
  err = component->AddAudioBufferLength(AAX_FIELD_INDEX(AAX_SIPlugRenderInfo, mNumSamples));
  if (s.mWantsSideChain) err = component->AddSideChainIn(AAX_FIELD_INDEX(AAX_SIPlugRenderInfo, mSideChainP));

  // Each optional node has a fixed field index, so leaving one out does not move the others.
  if (s.mWantsGlobalMIDI)
    err = component->AddMIDINode(AAX_FIELD_INDEX(AAX_SIPlugRenderInfo, mGlobalNode), AAX_eMIDINodeType_Global,
                                 s.mGlobalMIDINodeName, s.mGlobalMIDIEventMask);
  if (s.mWantsInputMIDI)
    err = component->AddMIDINode(AAX_FIELD_INDEX(AAX_SIPlugRenderInfo, mInputNode), AAX_eMIDINodeType_LocalInput,
                                 s.mInputMIDINodeName, s.mInputMIDIChannelMask);
  // Two additional nodes take the array's first slot and the next. They share the main input
  // node's name and channel mask, and are added even when mWantsInputMIDI is off.
  for (int32_t i = 0; i < s.mNumAdditionalInputMIDINodes; ++i)
    err = component->AddMIDINode(AAX_FIELD_INDEX(AAX_SIPlugRenderInfo, mAdditionalInputMIDINodes) + i,
                                 AAX_eMIDINodeType_LocalInput, s.mInputMIDINodeName, s.mInputMIDIChannelMask);
  if (s.mWantsOutputMIDI)
    err = component->AddMIDINode(AAX_FIELD_INDEX(AAX_SIPlugRenderInfo, mOutputNode), AAX_eMIDINodeType_LocalOutput,
                                 s.mOutputMIDINodeName, s.mOutputMIDIChannelMask);
  if (s.mWantsTransport)
    err = component->AddMIDINode(AAX_FIELD_INDEX(AAX_SIPlugRenderInfo, mTransportNode), AAX_eMIDINodeType_Transport,
                                 s.mTransportMemberName, 0xffff);

  if (s.mNumMeters > 0)
    err = component->AddMeters(AAX_FIELD_INDEX(AAX_SIPlugRenderInfo, mMeters), s.mMeterIDs,
                               static_cast<uint32_t>(s.mNumMeters));
  for (int32_t i = 0; i < s.mNumAuxOutputStems; ++i)
    err = component->AddAuxOutputStem(AAX_FIELD_INDEX(AAX_SIPlugRenderInfo, mAuxOutputStems) + i,
                                      s.mAuxOutputStemFormats[i], s.mAuxOutputStemNames[i]);

  // This field carries the instance pointer that StaticRenderAudio turns back into the plug-in.
  err = component->AddPrivateData(AAX_FIELD_INDEX(AAX_SIPlugRenderInfo, mPrivateData));

  AAX_IPropertyMap* properties = Checked(component->NewPropertyMap());
  err = properties->AddProperty(AAX_eProperty_ManufacturerID, PropertyValue(s.mManufacturerID));
  err = properties->AddProperty(AAX_eProperty_ProductID, PropertyValue(s.mProductID));
  err = properties->AddProperty(AAX_eProperty_PlugInID_Native, PropertyValue(s.mPluginID));
  // The ID 'none' means no AudioSuite version, so the property is left out rather than set to that
  // value.
  if (s.mAudiosuiteID != AAX_FourCC("none"))
    err = properties->AddProperty(AAX_eProperty_PlugInID_AudioSuite, PropertyValue(s.mAudiosuiteID));
  err = properties->AddProperty(AAX_eProperty_InputStemFormat, PropertyValue(s.mInputStemFormat));
  err = properties->AddProperty(AAX_eProperty_OutputStemFormat, PropertyValue(s.mOutputStemFormat));
  if (s.mHybridInputStemFormat != AAX_eStemFormat_None)
  {
    err = properties->AddProperty(AAX_eProperty_HybridInputStemFormat, PropertyValue(s.mHybridInputStemFormat));
    err = properties->AddProperty(AAX_eProperty_HybridOutputStemFormat, PropertyValue(s.mHybridOutputStemFormat));
  }
  err = properties->AddProperty(AAX_eProperty_LatencyContribution, s.mLatency);
  err = properties->AddProperty(AAX_eProperty_CanBypass, s.mCanBypass ? 1 : 0);
  if (s.mWantsSideChain) err = properties->AddProperty(AAX_eProperty_SupportsSideChainInput, 1);
  err = properties->AddProperty(AAX_eProperty_UsesClientGUI, 1);
  if (s.mWantsTransport) err = properties->AddProperty(AAX_eProperty_UsesTransport, 1);

  err = component->AddProcessProc(&AAX_CIPlugParameters::StaticRenderAudio, properties,
                                  static_cast<uint32_t>(sizeof(AAX_SIPlugRenderInfo)));
  err = descriptor->AddComponent(component);
  // Reached only when every step above succeeded.
  return AAX_SUCCESS;
}

void AAX_CIPlugParameters::StaticRenderAudio(void* const instancesBegin[], const void* instancesEnd)
{
  // The range is half-open: instancesEnd points just past the last context pointer and is not
  // read.
  for (void* const* instance = instancesBegin; instance < instancesEnd; ++instance)
  {
    const auto* info = static_cast<const AAX_SIPlugRenderInfo*>(*instance);
    // Skips just this instance, leaving its outputs unwritten; the others in the range are still
    // rendered.
    if (!info || !info->mPrivateData || !info->mAudioInputs || !info->mAudioOutputs || !info->mNumSamples) continue;
    const int32_t nFrames = *info->mNumSamples;
    // A length of zero passes and reaches RenderAudio.
    if (nFrames < 0) continue;
    // The void pointer must first return to AAX_CEffectParameters, the type it has to be stored
    // as. That base comes after two others in IPlugAAX, so the second cast adjusts the address;
    // casting straight to IPlugAAX would skip this.
    IPlugAAX* plug = static_cast<IPlugAAX*>(static_cast<AAX_CEffectParameters*>(info->mPrivateData));
    // Null either in the field or in what it points to means no side chain, and RenderAudio gets
    // null.
    const float* sideChain = info->mSideChainP ? *info->mSideChainP : nullptr;
    plug->RenderAudio(info->mAudioInputs, sideChain, info->mAudioOutputs, nFrames);
  }
}
} // namespace iplug
