#pragma once
// The effect's editor object as the host calls it.
#include "AAX.h"

class AAX_IEffectParameters;
class AAX_IViewContainer;

class AAX_IEffectGUI
{
public:
  virtual ~AAX_IEffectGUI() = default;

  /** Connects the editor object to the instance's data model. */
  virtual AAX_Result Initialize(AAX_IEffectParameters* effectParameters) = 0;
  virtual AAX_Result Uninitialize() = 0;
  /** The host gives a view container to open the editor in, or null to close it. */
  virtual AAX_Result SetViewContainer(AAX_IViewContainer* viewContainer) = 0;
  virtual AAX_Result GetViewSize(AAX_Point* size) const = 0;
  /** Called by the host periodically on its main thread while the editor is open. */
  virtual AAX_Result TimerWakeup() = 0;
};
