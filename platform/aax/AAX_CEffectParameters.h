#pragma once
// Base of an effect's data model: keeps the host parameters, the host's
// controller and automation delegate, and the change count.
#include <atomic>
#include <memory>
#include <vector>

#include "AAX_CParameter.h"
#include "AAX_IEffectParameters.h"
#include "AAX_LiveObjects.h"

class AAX_CEffectParameters : public AAX_IEffectParameters
{
public:
  AAX_CEffectParameters();
  ~AAX_CEffectParameters() override;
  AAX_CEffectParameters(const AAX_CEffectParameters&) = delete;
  AAX_CEffectParameters& operator=(const AAX_CEffectParameters&) = delete;

  /** Keeps the host's services, then runs EffectInit. */
  AAX_Result Initialize(AAX_IController* controller, AAX_IAutomationDelegate* automation) override;
  AAX_Result Uninitialize() override;

  AAX_Result GetNumberOfParameters(int32_t* numParameters) const override;
  AAX_Result GetMasterBypassParameter(std::string* identifier) const override;
  AAX_Result GetParameterIDFromIndex(int32_t index, std::string* identifier) const override;
  AAX_Result GetParameterIndex(AAX_CParamID identifier, int32_t* index) const override;
  const AAX_IParameter* GetParameter(AAX_CParamID identifier) const override;
  AAX_Result GetParameterNormalizedValue(AAX_CParamID identifier, double* normalizedValue) const override;
  /** Rejects an unknown identifier or a value that is not a number, then runs UpdateParameterNormalizedValue. */
  AAX_Result SetParameterNormalizedValue(AAX_CParamID identifier, double normalizedValue) override;

  AAX_Result GetNumberOfChunks(int32_t* numChunks) const override;
  AAX_Result GetChunkIDFromIndex(int32_t index, AAX_CTypeID* chunkID) const override;
  AAX_Result GetChunkSize(AAX_CTypeID chunkID, uint32_t* size) const override;
  AAX_Result GetChunk(AAX_CTypeID chunkID, AAX_SPlugInChunk* chunk) const override;
  AAX_Result SetChunk(AAX_CTypeID chunkID, const AAX_SPlugInChunk* chunk) override;
  AAX_Result CompareActiveChunk(const AAX_SPlugInChunk* chunk, AAX_CBoolean* isEqual) const override;

  AAX_Result GetNumberOfChanges(int32_t* numChanges) const override;
  /** Answers no type: AAX_ERROR_UNIMPLEMENTED. */
  AAX_Result GetCustomData(AAX_CTypeID dataBlockID, uint32_t dataSize, void* data, uint32_t* dataWritten) const override;

protected:
  /** The effect's own initialisation: publish parameters, read the host's settings. */
  virtual AAX_Result EffectInit() { return AAX_SUCCESS; }
  /** Applies a host change that has passed the checks; by default stores it in the parameter. */
  virtual AAX_Result UpdateParameterNormalizedValue(AAX_CParamID identifier, double normalizedValue,
                                                    AAX_EUpdateSource source);

  /** Adds a host parameter (in publishing order) and returns it. */
  AAX_CParameter* AddParameter(std::unique_ptr<AAX_CParameter> parameter);
  void RemoveAllParameters() { mParameters.clear(); }
  AAX_CParameter* FindParameter(AAX_CParamID identifier) const;
  AAX_CParameter* ParameterAtIndex(int32_t index) const;
  int32_t NumParameters() const { return static_cast<int32_t>(mParameters.size()); }

  void RaiseNumberOfChanges() { mNumPlugInChanges.fetch_add(1, std::memory_order_relaxed); }

  AAX_IController* Controller() const { return mController; }
  AAX_IAutomationDelegate* AutomationDelegate() const { return mAutomationDelegate; }

private:
  AAX_IController* mController = nullptr;
  AAX_IAutomationDelegate* mAutomationDelegate = nullptr;
  std::vector<std::unique_ptr<AAX_CParameter>> mParameters;
  std::atomic<int32_t> mNumPlugInChanges{0};
  AAX_CLiveObject mLiveObject;
};
