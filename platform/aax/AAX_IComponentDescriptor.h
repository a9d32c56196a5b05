#pragma once
// One processing component of an effect: the fields of its process
// procedure's context, its properties and the procedure itself (implemented
// by the host). Every call returns AAX_SUCCESS or an error code.
#include "AAX.h"
#include "AAX_Callbacks.h"
#include "AAX_IPropertyMap.h"

enum AAX_EMIDINodeType : int32_t
{
  AAX_eMIDINodeType_LocalInput = 0,
  AAX_eMIDINodeType_LocalOutput = 1,
  AAX_eMIDINodeType_Global = 2,
  AAX_eMIDINodeType_Transport = 3
};

class AAX_IComponentDescriptor
{
public:
  virtual ~AAX_IComponentDescriptor() = default;

  /** Field holding `const float* const*`: the main input channels. */
  virtual AAX_Result AddAudioIn(AAX_CFieldIndex field) = 0;
  /** Field holding `float* const*`: the main output channels. */
  virtual AAX_Result AddAudioOut(AAX_CFieldIndex field) = 0;
  /** Field holding `const int32_t*`: the number of frames of the block. */
  virtual AAX_Result AddAudioBufferLength(AAX_CFieldIndex field) = 0;
  /** Field holding `const float* const*`: the side-chain channel, itself null while the host routes none. */
  virtual AAX_Result AddSideChainIn(AAX_CFieldIndex field) = 0;
  /** Field holding the host's MIDI node of this type (or its transport, for AAX_eMIDINodeType_Transport). */
  virtual AAX_Result AddMIDINode(AAX_CFieldIndex field, AAX_EMIDINodeType type, const char* name, uint32_t mask) = 0;
  /** Field holding `float* const*`: the channels of one auxiliary output stem. */
  virtual AAX_Result AddAuxOutputStem(AAX_CFieldIndex field, AAX_EStemFormat stemFormat, const char* name) = 0;
  /** Field holding `float*`: one value per meter, in the order of meterIDs. */
  virtual AAX_Result AddMeters(AAX_CFieldIndex field, const AAX_CTypeID* meterIDs, uint32_t numMeters) = 0;
  /** Field holding the instance's AAX_IEffectParameters, as its creation procedure returned it. */
  virtual AAX_Result AddPrivateData(AAX_CFieldIndex field) = 0;

  /** A new, empty property map owned by the host; null if none can be made. */
  virtual AAX_IPropertyMap* NewPropertyMap() = 0;
  /** The audio procedure with its properties; contextSize is the size of its context record in bytes. */
  virtual AAX_Result AddProcessProc(AAX_CProcessProc processProc, AAX_IPropertyMap* properties, uint32_t contextSize) = 0;
};
