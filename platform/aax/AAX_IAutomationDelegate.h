#pragma once
// The host's automation services (implemented by the host): what the effect
// posts when its own editor changes a parameter or when it restores a state.
#include "AAX.h"

class AAX_IAutomationDelegate
{
public:
  virtual ~AAX_IAutomationDelegate() = default;

  /** A gesture on the parameter begins. */
  virtual AAX_Result PostTouchRequest(AAX_CParamID parameterID) = 0;
  /** The effect asks the host to set the parameter; the host answers through SetParameterNormalizedValue. */
  virtual AAX_Result PostSetValueRequest(AAX_CParamID parameterID, double normalizedValue) = 0;
  /** The effect reports the parameter's current value (after a state restore). */
  virtual AAX_Result PostCurrentValue(AAX_CParamID parameterID, double normalizedValue) = 0;
  /** The gesture ends. */
  virtual AAX_Result PostReleaseRequest(AAX_CParamID parameterID) = 0;
};
