#include "PowerVisibility.h"

#include "IControl.h"
#include "IGraphics.h"
#include "LayoutTable.h"

void PowerVisibilityAnimationFunc::operator()(iplug::igraphics::IControl* pControl) const
{
  // Every tick sets all seven again, whatever changed Power (click, host, restore).
  const bool hide = pControl->GetValue() == 0.0;
  for (int slot : varnel_editor::kPowerHiddenSlots) graphics->HideControl(slot, hide);
}
