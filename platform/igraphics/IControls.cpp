/*
 * Turns mouse input into values for a bitmap knob and switch, and runs the value bubble and the
 * resize handle. The knob and the switch change mValue first and then call SetDirty(true), which
 * sends it out. The bubble is placed by Show, counted down by Tick and painted by Draw from the
 * geometry that Show stored. The handle passes drags to the graphics object, whose Resize calls
 * OnResize to put it back into the corner.
 */
#include "IControls.h"

#include <algorithm>

#include "IGraphics.h"

namespace iplug::igraphics
{
IBKnobControl::IBKnobControl(float x, float y, const IBitmap& bitmap, int paramIdx, EDirection direction, double gearing)
: IBitmapControl(x, y, bitmap, paramIdx), mDirection(direction), mGearing(gearing)
{
  // The bitmap base ignores the mouse; without this line GetMouseControl would pass the knob over.
  mIgnoreMouse = false;
}

void IBKnobControl::OnMouseDown(float, float, const IMouseMod&)
{
  if (mGraphics) mGraphics->HideMouseCursor(true);
}

void IBKnobControl::OnMouseUp(float, float, const IMouseMod&)
{
  if (mGraphics) mGraphics->HideMouseCursor(false);
}

void IBKnobControl::OnMouseDrag(float, float, float dX, float dY, const IMouseMod& mod)
{
  // A larger gearing turns more slowly. On a knob 50 high with gearing 4, a drag of 20 adds 20 /
  // 50 / 4 = 0.1, or 0.01 with mod.S or mod.C.
  const double gearing = (mod.S || mod.C) ? mGearing * 10.0 : mGearing;
  const bool vertical = mDirection == EDirection::Vertical;
  const double extent = vertical ? mRECT.H() : mRECT.W();
  if (!(extent > 0.0) || !(gearing > 0.0)) return; // a control without artwork does not turn
  // y grows downwards, so dY is negated to make an upward drag raise the value.
  const double movement = vertical ? -static_cast<double>(dY) : static_cast<double>(dX);
  mValue = std::clamp(mValue + movement / extent / gearing, 0.0, 1.0);
  SetDirty(true);
}

void IBKnobControl::OnMouseWheel(float, float, const IMouseMod& mod, float d)
{
  const double step = (mod.S || mod.C) ? 0.001 : 0.01;
  mValue = std::clamp(mValue + step * static_cast<double>(d), 0.0, 1.0);
  SetDirty(true);
}

IBSwitchControl::IBSwitchControl(float x, float y, const IBitmap& bitmap, int paramIdx)
: IBitmapControl(x, y, bitmap, paramIdx)
{
  mIgnoreMouse = false;
}

void IBSwitchControl::OnMouseDown(float, float, const IMouseMod&)
{
  const int n = mBitmap.N();
  // Three frames give a step of 0.5, so clicks go 0, 0.5, 1 and back to 0. With one frame or none
  // the value switches between 0 and 1.
  const double step = n > 1 ? 1.0 / static_cast<double>(n - 1) : 1.0;
  mValue += step;
  // The margin keeps a sum of rounded steps that lands just above 1 on the last frame instead of
  // wrapping early.
  if (mValue > 1.001) mValue = 0.0;
  SetDirty(true);
}

IBubbleControl::IBubbleControl(const IText& text, const IColor& fillColor, const IColor& strokeColor, float roundness)
: IControl(IRECT()), mText(text), mFillColor(fillColor), mStrokeColor(strokeColor), mRoundness(roundness)
{
  // Starts hidden and clean, so nothing is redrawn for the bubble until Show.
  mHide = true;
  mIgnoreMouse = true;
  mDirty = false;
}

void IBubbleControl::Show(IControl* pCaller, float x, float y, const char* text, EDirection dir,
                          const IRECT& minimumContentBounds)
{
  if (!mGraphics) return;
  mStr = text ? text : "";
  mCaller = pCaller;
  mDirection = dir;
  mAnchorX = x;
  mAnchorY = y;

  float textW = 0.f;
  float textH = 0.f;
  mGraphics->MeasureText(mText, mStr.c_str(), textW, textH);
  const float w = std::max(minimumContentBounds.W(), textW + 2.f * kPadding);
  const float h = std::max(minimumContentBounds.H(), textH);
  const IRECT bounds = mGraphics->GetBounds();

  IRECT content;
  if (dir == EDirection::Vertical)
  {
    // Above the anchor if the box fits there, otherwise below. With bounds.T = 0 and h = 20, y =
    // 100 puts the top at 74; y = 20 would give -6, so the box starts at 26.
    mArrowDown = y - kArrowSize - h >= bounds.T;
    const float top = mArrowDown ? y - kArrowSize - h : y + kArrowSize;
    // The inner max keeps the upper limit from falling below the lower one, which std::clamp
    // requires; a box wider than the editor starts at its left edge.
    const float left = std::clamp(x - w * 0.5f, bounds.L, std::max(bounds.L, bounds.R - w));
    content = IRECT(left, top, left + w, top + h);
  }
  else
  {
    mArrowDown = x + kArrowSize + w <= bounds.R; // here: the arrow points left, the box is to the right
    const float left = mArrowDown ? x + kArrowSize : x - kArrowSize - w;
    const float top = std::clamp(y - h * 0.5f, bounds.T, std::max(bounds.T, bounds.B - h));
    content = IRECT(left, top, left + w, top + h);
  }
  mContentRECT = content;
  IRECT all = content;
  // The redraw area must also cover the arrow, which reaches from the box to the anchor; the
  // padding below leaves room for the outline.
  all = all.Union(IRECT(x - kArrowSize, y - kArrowSize, x + kArrowSize, y + kArrowSize));
  mRECT = all.GetPadded(2.f);

  mTicksLeft = kHoldTicks + kFadeTicks;
  mOpacity = 1.f;
  mHide = false;
  mDirty = true;
}

void IBubbleControl::Tick()
{
  if (mHide) return;
  if (mCaller && mGraphics && mGraphics->GetMouseCapture() == mCaller)
  {
    // While the caller holds the mouse the count goes back to 75, so the bubble cannot run out
    // during a drag.
    mTicksLeft = kHoldTicks + kFadeTicks;
    return;
  }
  if (--mTicksLeft <= 0)
  {
    mHide = true;
    mCaller = nullptr;
    // Marked dirty although hidden, so that IGraphics::IsDirty adds the area where the bubble was
    // last drawn and it disappears.
    SetDirty(false);
    return;
  }
  // Counts from 74 down to 15 give full opacity; 14 gives 14/15, and 1 gives 1/15.
  const float opacity = std::min(1.f, static_cast<float>(mTicksLeft) / static_cast<float>(kFadeTicks));
  if (opacity != mOpacity)
  {
    mOpacity = opacity;
    SetDirty(false);
  }
}

void IBubbleControl::Draw(IGraphics& g)
{
  if (mHide) return;
  const IRECT& c = mContentRECT;
  // The arrow's base sits on the box edge nearest the anchor.
  float x1, y1, x2, y2, x3, y3;
  if (mDirection == EDirection::Vertical)
  {
    const float baseY = mArrowDown ? c.B : c.T;
    const float ax = std::clamp(mAnchorX, c.L + mRoundness + kArrowSize, c.R - mRoundness - kArrowSize);
    x1 = ax - kArrowSize; y1 = baseY;
    x2 = ax + kArrowSize; y2 = baseY;
    x3 = mAnchorX; y3 = mArrowDown ? baseY + kArrowSize : baseY - kArrowSize;
  }
  else
  {
    const float baseX = mArrowDown ? c.L : c.R;
    const float ay = std::clamp(mAnchorY, c.T + mRoundness + kArrowSize, c.B - mRoundness - kArrowSize);
    x1 = baseX; y1 = ay - kArrowSize;
    x2 = baseX; y2 = ay + kArrowSize;
    x3 = mArrowDown ? baseX - kArrowSize : baseX + kArrowSize; y3 = mAnchorY;
  }

  // Outline, fill and text share one layer, and the opacity is given once at its end, so the
  // overlapping shapes fade together.
  g.StartLayer();
  // Outline first, one point wider, then the fill over it.
  g.FillRoundRect(mStrokeColor, c.GetPadded(1.f), mRoundness + 1.f);
  const float grow = 1.5f;
  if (mDirection == EDirection::Vertical)
    g.FillTriangle(mStrokeColor, x1 - grow, y1, x2 + grow, y2, x3, mArrowDown ? y3 + grow : y3 - grow);
  else
    g.FillTriangle(mStrokeColor, x1, y1 - grow, x2, y2 + grow, mArrowDown ? x3 - grow : x3 + grow, y3);
  g.FillRoundRect(mFillColor, c, mRoundness);
  g.FillTriangle(mFillColor, x1, y1, x2, y2, x3, y3);
  g.DrawText(mText, mStr.c_str(), c);
  g.EndLayer(mOpacity);
}

ICornerResizerControl::ICornerResizerControl(const IRECT& graphicsBounds, float size, const IColor& color,
                                             const IColor& mouseOverColor, const IColor& dragColor)
: IControl(IRECT(graphicsBounds.R - size, graphicsBounds.B - size, graphicsBounds.R, graphicsBounds.B)), mSize(size),
  mColor(color), mMouseOverColor(mouseOverColor), mDragColor(dragColor)
{
}

void ICornerResizerControl::OnAttached()
{
  // The size at attachment, which a double click brings back later.
  mInitialWidth = mGraphics->Width();
  mInitialHeight = mGraphics->Height();
  OnResize();
}

void ICornerResizerControl::OnResize()
{
  if (!mGraphics) return;
  // 20 points on screen at every draw scale.
  const float side = mSize / mGraphics->GetDrawScale();
  const float w = static_cast<float>(mGraphics->Width());
  const float h = static_cast<float>(mGraphics->Height());
  // With mSize 20 and draw scale 2 the side is 10 logical points, which is 20 on the view.
  mRECT = IRECT(w - side, h - side, w, h);
  SetDirty(false);
}

const IColor& ICornerResizerControl::GetCurrentColor() const
{
  if (mDragging) return mDragColor;
  if (mMouseIsOver) return mMouseOverColor;
  return mColor;
}

void ICornerResizerControl::Draw(IGraphics& g)
{
  g.FillTriangle(GetCurrentColor(), mRECT.L, mRECT.B, mRECT.R, mRECT.T, mRECT.R, mRECT.B);
}

void ICornerResizerControl::OnMouseDown(float, float, const IMouseMod&)
{
  mDragging = true;
  SetDirty(false);
}

void ICornerResizerControl::OnMouseUp(float, float, const IMouseMod&)
{
  mDragging = false;
  SetDirty(false);
}

void ICornerResizerControl::OnMouseDrag(float x, float y, float, float, const IMouseMod&)
{
  // Logical points times the draw scale are view points, which do not move with the scale.
  const float scale = mGraphics->GetDrawScale();
  mGraphics->OnDragResize(x * scale, y * scale);
}

void ICornerResizerControl::OnMouseDblClick(float, float, const IMouseMod&)
{
  // Resize applies its own limits to these values and moves the handle through OnResize.
  mGraphics->Resize(mInitialWidth, mInitialHeight, 1.f);
}

void ICornerResizerControl::OnMouseOver(float, float, const IMouseMod&)
{
  // Hover calls repeat while the pointer moves. Without this test the second one would save the
  // resize cursor as the previous cursor, and OnMouseOut could not restore the real one.
  if (mMouseIsOver) return;
  mMouseIsOver = true;
  mPrevCursor = mGraphics->SetMouseCursor(ECursor::SIZENWSE);
  SetDirty(false);
}

void ICornerResizerControl::OnMouseOut()
{
  if (!mMouseIsOver) return;
  mMouseIsOver = false;
  mGraphics->SetMouseCursor(mPrevCursor);
  SetDirty(false);
}
} // namespace iplug::igraphics
