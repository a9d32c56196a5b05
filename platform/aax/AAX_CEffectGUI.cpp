/*
 * Tracks the effect's data model and the current view container, and calls the create and delete
 * hooks as containers change.
 */
#include "AAX_CEffectGUI.h"

#include "AAX_IViewContainer.h"

AAX_CEffectGUI::AAX_CEffectGUI() = default;

AAX_CEffectGUI::~AAX_CEffectGUI() = default;

AAX_Result AAX_CEffectGUI::Initialize(AAX_IEffectParameters* effectParameters)
{
  if (!effectParameters) return AAX_ERROR_NULL_OBJECT;
  mEffectParameters = effectParameters;
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectGUI::Uninitialize()
{
  // Closes the editor while the effect parameters are still set, so the delete hook can use them.
  SetViewContainer(nullptr);
  mEffectParameters = nullptr;
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectGUI::SetViewContainer(AAX_IViewContainer* viewContainer)
{
  // Passing the current container again closes and reopens the editor.
  if (mViewContainer)
  {
    DeleteViewContainer();
    mViewContainer = nullptr;
  }
  if (viewContainer)
  {
    mViewContainer = viewContainer;
    CreateViewContainer();
  }
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectGUI::GetViewSize(AAX_Point* size) const
{
  if (!size) return AAX_ERROR_NULL_OBJECT;
  *size = AAX_Point{};
  return AAX_SUCCESS;
}
