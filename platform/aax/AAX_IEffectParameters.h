#pragma once
// The effect's data model as the host calls it: initialisation, host
// parameters by identifier, state chunks and the change count.
#include <string>

#include "AAX.h"
#include "AAX_Chunk.h"

class AAX_IController;
class AAX_IAutomationDelegate;
class AAX_IParameter;

class AAX_IEffectParameters
{
public:
  virtual ~AAX_IEffectParameters() = default;

  /** The host's initialisation of the instance; the automation delegate may be null. */
  virtual AAX_Result Initialize(AAX_IController* controller, AAX_IAutomationDelegate* automation) = 0;
  virtual AAX_Result Uninitialize() = 0;

  // Host parameters.
  virtual AAX_Result GetNumberOfParameters(int32_t* numParameters) const = 0;
  virtual AAX_Result GetMasterBypassParameter(std::string* identifier) const = 0;
  virtual AAX_Result GetParameterIDFromIndex(int32_t index, std::string* identifier) const = 0;
  virtual AAX_Result GetParameterIndex(AAX_CParamID identifier, int32_t* index) const = 0;
  /** The parameter's description (name, default, taper, display), or null for an unknown identifier. */
  virtual const AAX_IParameter* GetParameter(AAX_CParamID identifier) const = 0;
  virtual AAX_Result GetParameterNormalizedValue(AAX_CParamID identifier, double* normalizedValue) const = 0;
  /** A host change (automation, the host's own controls, or its answer to a request of the effect). */
  virtual AAX_Result SetParameterNormalizedValue(AAX_CParamID identifier, double normalizedValue) = 0;

  // State chunks.
  virtual AAX_Result GetNumberOfChunks(int32_t* numChunks) const = 0;
  virtual AAX_Result GetChunkIDFromIndex(int32_t index, AAX_CTypeID* chunkID) const = 0;
  virtual AAX_Result GetChunkSize(AAX_CTypeID chunkID, uint32_t* size) const = 0;
  virtual AAX_Result GetChunk(AAX_CTypeID chunkID, AAX_SPlugInChunk* chunk) const = 0;
  virtual AAX_Result SetChunk(AAX_CTypeID chunkID, const AAX_SPlugInChunk* chunk) = 0;
  virtual AAX_Result CompareActiveChunk(const AAX_SPlugInChunk* chunk, AAX_CBoolean* isEqual) const = 0;

  /** Raised by the effect whenever its state changed in a way the host should notice (a restored chunk). */
  virtual AAX_Result GetNumberOfChanges(int32_t* numChanges) const = 0;

  /**
   * A block of data of a type that the host and the effect agree on (AAX_CustomData.h): at most
   * dataSize bytes into data, the number written into *dataWritten. A type the effect does not
   * answer gives AAX_ERROR_UNIMPLEMENTED and writes nothing.
   */
  virtual AAX_Result GetCustomData(AAX_CTypeID dataBlockID, uint32_t dataSize, void* data, uint32_t* dataWritten) const = 0;
};
