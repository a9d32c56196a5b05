/*
 * Builds the editor's surface: first the resizer, background, mouse settings, bubble and font,
 * then one pass over the control table that loads each bitmap, makes the matching control and
 * attaches it. The row's function field then decides whether the control gets the bubble action,
 * the Power animation or neither. Table order is attach order, so later controls lie above earlier
 * ones.
 */
#include <memory>

#include "BubbleActions.h"
#include "Editor.h"
#include "IControls.h"
#include "IGraphics.h"
#include "LayoutTable.h"
#include "PowerVisibility.h"

using namespace iplug::igraphics;

namespace
{
std::unique_ptr<IControl> MakeControl(const varnel_editor::ControlSpec& spec, const IBitmap& bitmap)
{
  switch (spec.cls)
  {
    case varnel_editor::kKnob:
      return std::make_unique<IBKnobControl>(spec.x, spec.y, bitmap, spec.paramIdx, EDirection::Vertical, 4.0);
    case varnel_editor::kSwitch:
      return std::make_unique<IBSwitchControl>(spec.x, spec.y, bitmap, spec.paramIdx);
    case varnel_editor::kBitmap:
      break;
  }
  return std::make_unique<IBitmapControl>(spec.x, spec.y, bitmap, spec.paramIdx, EBlend::Default);
}
} // namespace

void LayoutEditor(IGraphics* pGraphics)
{
  pGraphics->AttachCornerResizer(EUIResizerMode::Scale, false, COLOR_TRANSLUCENT, COLOR_BLACK, COLOR_BLACK, 20.f);
  pGraphics->AttachBackground("BG.png");
  pGraphics->EnableMouseOver(true);
  pGraphics->EnableMultiTouch(pGraphics->PlatformSupportsMultiTouch());
  // ShowBubbleControl shows its text through the control attached here, so the bubble action
  // depends on this call.
  pGraphics->AttachBubbleControl(DEFAULT_TEXT);
  pGraphics->LoadFont("Roboto-Regular", "Roboto-Regular.ttf");

  for (const varnel_editor::ControlSpec& spec : varnel_editor::kLayoutControls)
  {
    // A file that cannot be loaded gives an empty bitmap: the control then has an
    // empty rectangle, draws nothing and takes no mouse; the others are unaffected.
    const IBitmap bitmap = pGraphics->LoadBitmap(spec.bitmap, spec.frames, false, 0);
    std::unique_ptr<IControl> control = MakeControl(spec, bitmap);
    IControl* attached = pGraphics->AttachControl(control.get(), iplug::kNoTag, "");
    // The graphics object owns the control once it is attached, so the unique_ptr must let go or
    // the control would be deleted twice.
    control.release();
    if (spec.function == varnel_editor::kBubble)
      attached->SetActionFunction(ShowBubbleVerticalActionFuncSTD);
    else if (spec.function == varnel_editor::kPowerVisibility)
      attached->SetAnimation(PowerVisibilityAnimationFunc{pGraphics});
  }
}
