#pragma once
// Base of an effect's editor object: keeps the data model and the view
// container, and opens or closes the editor when the container comes or goes.
#include "AAX_IEffectGUI.h"
#include "AAX_LiveObjects.h"

class AAX_CEffectGUI : public AAX_IEffectGUI
{
public:
  AAX_CEffectGUI();
  ~AAX_CEffectGUI() override;
  AAX_CEffectGUI(const AAX_CEffectGUI&) = delete;
  AAX_CEffectGUI& operator=(const AAX_CEffectGUI&) = delete;

  AAX_Result Initialize(AAX_IEffectParameters* effectParameters) override;
  AAX_Result Uninitialize() override;
  /** A container replaces the previous one: DeleteViewContainer first, then CreateViewContainer for a non-null one. */
  AAX_Result SetViewContainer(AAX_IViewContainer* viewContainer) override;
  AAX_Result GetViewSize(AAX_Point* size) const override;
  AAX_Result TimerWakeup() override { return AAX_SUCCESS; }

  AAX_IEffectParameters* GetEffectParameters() const { return mEffectParameters; }
  AAX_IViewContainer* GetViewContainer() const { return mViewContainer; }

protected:
  virtual void CreateViewContainer() {}
  virtual void DeleteViewContainer() {}

private:
  AAX_IEffectParameters* mEffectParameters = nullptr;
  AAX_IViewContainer* mViewContainer = nullptr;
  AAX_CLiveObject mLiveObject;
};
