/*
 * Holds the behaviour that controls share: a value, a dirty flag and the ways a value comes in and
 * goes out. A value from the delegate is stored and only asks for a redraw, while SetDirty(true)
 * passes the control's value on to the delegate, the peers and the action function. The bitmap
 * control derives its frame from the value.
 */
#include "IControl.h"

#include <algorithm>
#include <cmath>

#include "IGraphics.h"
#include "IGraphicsEditorDelegate.h"

namespace iplug::igraphics
{
IControl::IControl(const IRECT& bounds, int paramIdx, IActionFunction actionFunc)
: mRECT(bounds), mParamIdx(paramIdx), mActionFunc(std::move(actionFunc))
{
}

void IControl::OnMouseDown(float, float, const IMouseMod&) {}
void IControl::OnMouseUp(float, float, const IMouseMod&) {}
void IControl::OnMouseDrag(float, float, float, float, const IMouseMod&) {}
void IControl::OnMouseWheel(float, float, const IMouseMod&, float) {}
void IControl::OnMouseOver(float, float, const IMouseMod&) { mMouseIsOver = true; }
void IControl::OnMouseOut() { mMouseIsOver = false; }

const IParam* IControl::GetParam() const
{
  IGEditorDelegate* dlg = GetDelegate();
  return dlg && mParamIdx != kNoParameter ? dlg->GetParam(mParamIdx) : nullptr;
}

IGEditorDelegate* IControl::GetDelegate() const { return mGraphics ? mGraphics->GetDelegate() : nullptr; }

void IControl::SetValueFromDelegate(double value)
{
  // A value from the plug-in side never fights the user's hand.
  if (mGraphics && mGraphics->GetMouseCapture() == this) return;
  if (value == mValue) return;
  mValue = value;
  // False, so that the value is not sent back to the side it came from.
  SetDirty(false);
}

void IControl::SetDirty(bool triggerAction)
{
  mDirty = true;
  if (!triggerAction) return;
  if (mParamIdx != kNoParameter)
    if (IGEditorDelegate* dlg = GetDelegate()) dlg->SendParameterValueFromUI(mParamIdx, mValue);
  // Peers are marked with SetDirty(false), so they do not send the value again.
  if (mGraphics) mGraphics->UpdatePeers(this);
  if (mActionFunc) mActionFunc(this);
}

void IControl::Hide(bool hide)
{
  mHide = hide;
  SetDirty(false);
}

void IControl::Animate()
{
  if (mAnimationFunc) mAnimationFunc(this);
}

IBitmapControl::IBitmapControl(float x, float y, const IBitmap& bitmap, int paramIdx, EBlend blend)
: IControl(IRECT(x, y, x + static_cast<float>(bitmap.FW()), y + static_cast<float>(bitmap.FH())), paramIdx),
  mBitmap(bitmap), mBlend(blend, 1.f)
{
  mIgnoreMouse = true;
}

int IBitmapControl::FrameForValue(double value, int nFrames)
{
  if (nFrames <= 0) return 0;
  // With 5 frames, value 0.5 gives f = 2.5 and so frame 3; value 1 gives 4.5 and frame 5.
  const double f = static_cast<double>(nFrames - 1) * value + 0.5;
  if (!(f >= 1.0)) return 1; // also a value that is not a number
  if (f >= static_cast<double>(nFrames)) return nFrames;
  return std::clamp(1 + static_cast<int>(f), 1, nFrames);
}

void IBitmapControl::Draw(IGraphics& g) { g.DrawBitmap(mBitmap, mRECT, GetFrame(), &mBlend); }

void IBitmapControl::OnRescale()
{
  if (!mGraphics) return;
  // NRequested, because N is 0 after a failed load and would make the next one empty too. Target 0
  // selects the current screen scale.
  mBitmap = mGraphics->LoadBitmap(mBitmap.GetResourceName(), mBitmap.NRequested(), mBitmap.GetFramesAreHorizontal(), 0);
}
} // namespace iplug::igraphics
