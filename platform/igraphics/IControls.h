#pragma once
// The framework's ready-made controls: bitmap knob, bitmap switch, value
// bubble and corner resizer.
#include "IControl.h"

namespace iplug::igraphics
{
/** A knob drawn from a multi-frame bitmap: drag (with gearing) and wheel. */
class IBKnobControl : public IBitmapControl
{
public:
  IBKnobControl(float x, float y, const IBitmap& bitmap, int paramIdx = kNoParameter,
                EDirection direction = EDirection::Vertical, double gearing = 4.0);

  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseUp(float x, float y, const IMouseMod& mod) override;
  void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod) override;
  /** A double click starts no text entry and changes nothing. */
  void OnMouseDblClick(float x, float y, const IMouseMod& mod) override { OnMouseDown(x, y, mod); }
  void OnMouseWheel(float x, float y, const IMouseMod& mod, float d) override;

  double GetGearing() const { return mGearing; }
  EDirection GetDirection() const { return mDirection; }

private:
  EDirection mDirection;
  double mGearing;
};

/** A switch drawn from a multi-frame bitmap: every click steps to the next frame. */
class IBSwitchControl : public IBitmapControl
{
public:
  IBSwitchControl(float x, float y, const IBitmap& bitmap, int paramIdx = kNoParameter);

  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
};

/** The value bubble: a rounded box with a text beside an anchor, shown by an action function. */
class IBubbleControl : public IControl
{
public:
  /** Ticks the bubble stays fully visible after the last show, and ticks its fade takes. */
  static constexpr int kHoldTicks = 60;
  static constexpr int kFadeTicks = 15;
  static constexpr float kArrowSize = 6.f;
  static constexpr float kPadding = 4.f;

  IBubbleControl(const IText& text, const IColor& fillColor = COLOR_WHITE, const IColor& strokeColor = COLOR_BLACK,
                 float roundness = 5.f);

  void Draw(IGraphics& g) override;

  /** Places the bubble beside (x, y) with the text, growing its content to at least the minimum box. */
  void Show(IControl* pCaller, float x, float y, const char* text, EDirection dir, const IRECT& minimumContentBounds);
  /** One redraw tick: counts down while the edited control is not held, then fades and hides. */
  void Tick();

  bool IsShowing() const { return !mHide; }
  const std::string& GetText() const { return mStr; }
  /** The content area (text box) inside the outline. */
  const IRECT& GetContentRECT() const { return mContentRECT; }
  IControl* GetCaller() const { return mCaller; }
  EDirection GetDirection() const { return mDirection; }
  const IText& GetTextStyle() const { return mText; }
  float GetOpacity() const { return mOpacity; }
  /** Where the bubble was when last drawn (empty if hidden then): redrawn when it moves or hides. */
  const IRECT& GetDrawnRECT() const { return mDrawnRECT; }
  void MarkDrawn() { mDrawnRECT = mHide ? IRECT() : mRECT; }

private:
  IText mText;
  IColor mFillColor;
  IColor mStrokeColor;
  float mRoundness;
  std::string mStr;
  IRECT mContentRECT;
  IRECT mDrawnRECT;
  EDirection mDirection = EDirection::Vertical;
  float mAnchorX = 0.f;
  float mAnchorY = 0.f;
  bool mArrowDown = true;
  IControl* mCaller = nullptr;
  int mTicksLeft = 0;
  float mOpacity = 1.f;
};

/** The square handle in the bottom-right corner that rescales the editor. */
class ICornerResizerControl : public IControl
{
public:
  ICornerResizerControl(const IRECT& graphicsBounds, float size, const IColor& color = COLOR_TRANSLUCENT,
                        const IColor& mouseOverColor = COLOR_BLACK, const IColor& dragColor = COLOR_BLACK);

  void Draw(IGraphics& g) override;
  void OnAttached() override;
  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseUp(float x, float y, const IMouseMod& mod) override;
  void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod) override;
  void OnMouseDblClick(float x, float y, const IMouseMod& mod) override;
  void OnMouseOver(float x, float y, const IMouseMod& mod) override;
  void OnMouseOut() override;
  void OnResize() override;
  void OnRescale() override { OnResize(); }

  bool IsDragging() const { return mDragging; }
  /** The colour the triangle is filled with now. */
  const IColor& GetCurrentColor() const;

private:
  float mSize;
  IColor mColor;
  IColor mMouseOverColor;
  IColor mDragColor;
  int mInitialWidth = 0;
  int mInitialHeight = 0;
  bool mDragging = false;
  ECursor mPrevCursor = ECursor::ARROW;
  bool mCursorSet = false;
};
} // namespace iplug::igraphics
