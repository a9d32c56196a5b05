#pragma once
// The value bubbles' action functions: the edited parameter's display text
// in a bubble of at least 50 x 20 points above (or beside) the control.
namespace iplug::igraphics
{
class IControl;

/** Bubble above the centre of the control's top edge. */
void ShowBubbleVerticalActionFuncSTD(IControl* pCaller);
/** Bubble beside the middle of the control's right edge. */
void ShowBubbleHorizontalActionFuncSTD(IControl* pCaller);
} // namespace iplug::igraphics
