/*
 * Holds an effect's parameters in the order they were added and answers the host's queries by
 * index or identifier. Lookups by identifier go through GetParameterIndex, and value changes end
 * in UpdateParameterNormalizedValue. Initialize stores the host's interfaces and then runs
 * EffectInit. Chunk contents and custom data are only stubbed here, so an effect with state to
 * save has to supply its own.
 */
#include "AAX_CEffectParameters.h"

#include <cmath>
#include <cstring>

AAX_CEffectParameters::AAX_CEffectParameters() = default;

AAX_CEffectParameters::~AAX_CEffectParameters() = default;

AAX_Result AAX_CEffectParameters::Initialize(AAX_IController* controller, AAX_IAutomationDelegate* automation)
{
  // Only the controller is required; a null automation delegate is accepted and stored.
  if (!controller) return AAX_ERROR_NULL_OBJECT;
  mController = controller;
  mAutomationDelegate = automation;
  // Runs last so that the effect's own setup finds both interfaces in place. Its result becomes
  // the result of Initialize, and on failure the pointers stay set until Uninitialize.
  return EffectInit();
}

AAX_Result AAX_CEffectParameters::Uninitialize()
{
  // Drops only the host's interfaces; the parameters and their values stay.
  mController = nullptr;
  mAutomationDelegate = nullptr;
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetNumberOfParameters(int32_t* numParameters) const
{
  if (!numParameters) return AAX_ERROR_NULL_OBJECT;
  *numParameters = NumParameters();
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetMasterBypassParameter(std::string* identifier) const
{
  if (!identifier) return AAX_ERROR_NULL_OBJECT;
  *identifier = kAAX_ParamID_MasterBypass;
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetParameterIDFromIndex(int32_t index, std::string* identifier) const
{
  if (!identifier) return AAX_ERROR_NULL_OBJECT;
  const AAX_CParameter* parameter = ParameterAtIndex(index);
  if (!parameter) return AAX_ERROR_INVALID_PARAMETER_INDEX;
  *identifier = parameter->Identifier();
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetParameterIndex(AAX_CParamID identifier, int32_t* index) const
{
  // Set to -1 before the search, so every failure past the null check leaves an index that
  // ParameterAtIndex refuses.
  if (!index) return AAX_ERROR_NULL_OBJECT;
  *index = -1;
  if (!identifier) return AAX_ERROR_INVALID_PARAMETER_ID;
  // A linear search by text, not by address. If two parameters share an identifier, the one added
  // first is found and the later one is reachable by index only.
  for (int32_t i = 0; i < NumParameters(); ++i)
    if (!std::strcmp(mParameters[static_cast<size_t>(i)]->Identifier(), identifier))
    {
      *index = i;
      return AAX_SUCCESS;
    }
  return AAX_ERROR_INVALID_PARAMETER_ID;
}

const AAX_IParameter* AAX_CEffectParameters::GetParameter(AAX_CParamID identifier) const
{
  return FindParameter(identifier);
}

AAX_Result AAX_CEffectParameters::GetParameterNormalizedValue(AAX_CParamID identifier, double* normalizedValue) const
{
  if (!normalizedValue) return AAX_ERROR_NULL_OBJECT;
  const AAX_CParameter* parameter = FindParameter(identifier);
  if (!parameter) return AAX_ERROR_INVALID_PARAMETER_ID;
  *normalizedValue = parameter->GetNormalizedValue();
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::SetParameterNormalizedValue(AAX_CParamID identifier, double normalizedValue)
{
  // The identifier is checked before the value, so an unknown one is reported as such even when
  // the value is NaN.
  if (!FindParameter(identifier)) return AAX_ERROR_INVALID_PARAMETER_ID;
  // A value that is not a number has no place on any scale; nothing is changed.
  if (std::isnan(normalizedValue)) return AAX_ERROR_INVALID_ARGUMENT;
  return UpdateParameterNormalizedValue(identifier, normalizedValue, AAX_eUpdateSource_Parameter);
}

AAX_Result AAX_CEffectParameters::UpdateParameterNormalizedValue(AAX_CParamID identifier, double normalizedValue,
                                                                 AAX_EUpdateSource source)
{
  (void)source;
  AAX_CParameter* parameter = FindParameter(identifier);
  // Looked up again because this can be called without going through SetParameterNormalizedValue.
  // Such a caller also bypasses the NaN test there.
  if (!parameter) return AAX_ERROR_INVALID_PARAMETER_ID;
  parameter->SetNormalizedValue(normalizedValue);
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetNumberOfChunks(int32_t* numChunks) const
{
  // The base announces one chunk although its chunk calls below all answer unimplemented and leave
  // their output arguments untouched.
  if (!numChunks) return AAX_ERROR_NULL_OBJECT;
  *numChunks = 1;
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetChunkIDFromIndex(int32_t, AAX_CTypeID*) const { return AAX_ERROR_UNIMPLEMENTED; }
AAX_Result AAX_CEffectParameters::GetChunkSize(AAX_CTypeID, uint32_t*) const { return AAX_ERROR_UNIMPLEMENTED; }
AAX_Result AAX_CEffectParameters::GetChunk(AAX_CTypeID, AAX_SPlugInChunk*) const { return AAX_ERROR_UNIMPLEMENTED; }
AAX_Result AAX_CEffectParameters::SetChunk(AAX_CTypeID, const AAX_SPlugInChunk*) { return AAX_ERROR_UNIMPLEMENTED; }
AAX_Result AAX_CEffectParameters::CompareActiveChunk(const AAX_SPlugInChunk*, AAX_CBoolean*) const { return AAX_ERROR_UNIMPLEMENTED; }

AAX_Result AAX_CEffectParameters::GetNumberOfChanges(int32_t* numChanges) const
{
  // Relaxed order is enough for the number itself, but reading it does not make other data written
  // by another thread visible.
  if (!numChanges) return AAX_ERROR_NULL_OBJECT;
  *numChanges = mNumPlugInChanges.load(std::memory_order_relaxed);
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetCustomData(AAX_CTypeID, uint32_t, void*, uint32_t* dataWritten) const
{
  // Reports zero bytes even though the call fails, so a caller that looks only at the count sees
  // no data. The count pointer may be null.
  if (dataWritten) *dataWritten = 0;
  return AAX_ERROR_UNIMPLEMENTED;
}

AAX_CParameter* AAX_CEffectParameters::AddParameter(std::unique_ptr<AAX_CParameter> parameter)
{
  // Takes ownership. The returned pointer stays valid as the vector grows, because only the owning
  // pointers move, not the parameters. The order of these calls sets each parameter's index.
  mParameters.push_back(std::move(parameter));
  return mParameters.back().get();
}

AAX_CParameter* AAX_CEffectParameters::FindParameter(AAX_CParamID identifier) const
{
  int32_t index = -1;
  // A null or unknown identifier gives null, which callers turn into an invalid identifier error.
  return GetParameterIndex(identifier, &index) == AAX_SUCCESS ? ParameterAtIndex(index) : nullptr;
}

AAX_CParameter* AAX_CEffectParameters::ParameterAtIndex(int32_t index) const
{
  // The sign is tested before the cast, which would turn -1 into a huge index. With three
  // parameters, 0 to 2 are found and 3 gives null.
  return index >= 0 && index < NumParameters() ? mParameters[static_cast<size_t>(index)].get() : nullptr;
}
