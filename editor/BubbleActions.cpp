/*
 * Both public functions work out an anchor point on the control's rectangle and hand it to one
 * shared helper, which reads the parameter's text and asks the control's graphics object to show
 * the bubble.
 */
#include "BubbleActions.h"

#include "IControl.h"
#include "IGraphics.h"
#include "IPlugParameter.h"
#include "wdlstring.h"

namespace iplug::igraphics
{
namespace
{
const IRECT kMinimumContentBox(0.f, 0.f, 50.f, 20.f);

void ShowBubble(IControl* pCaller, float x, float y, EDirection direction)
{
  WDL_String display;
  // A control without a parameter still gets a bubble, with empty text.
  if (const IParam* param = pCaller->GetParam()) param->GetDisplayWithLabel(display);
  pCaller->GetUI()->ShowBubbleControl(pCaller, x, y, display.Get(), direction, kMinimumContentBox);
}
} // namespace

void ShowBubbleVerticalActionFuncSTD(IControl* pCaller)
{
  const IRECT& r = pCaller->GetRECT();
  ShowBubble(pCaller, (r.L + r.R) * 0.5f, r.T, EDirection::Vertical);
}

void ShowBubbleHorizontalActionFuncSTD(IControl* pCaller)
{
  const IRECT& r = pCaller->GetRECT();
  ShowBubble(pCaller, r.R, (r.T + r.B) * 0.5f, EDirection::Horizontal);
}
} // namespace iplug::igraphics
