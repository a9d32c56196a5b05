#pragma once
// The host's container for the effect's editor view (implemented by the host).
#include "AAX.h"

class AAX_IViewContainer
{
public:
  virtual ~AAX_IViewContainer() = default;

  /** The native parent view to put the editor's view into; may be null (no native window). */
  virtual void* GetPtr() = 0;
  /** The effect tells the host its view's new size. */
  virtual AAX_Result SetViewSize(const AAX_Point& size) = 0;
};
