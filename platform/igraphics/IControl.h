#pragma once
// The base of every control of the drawing layer, and the bitmap control.
#include <string>

#include "IBitmap.h"
#include "IGraphicsStructs.h"
#include "IPlugConstants.h"

namespace iplug
{
class IParam;
}

namespace iplug::igraphics
{
class IGraphics;
class IGEditorDelegate;

class IControl
{
public:
  IControl(const IRECT& bounds, int paramIdx = kNoParameter, IActionFunction actionFunc = nullptr);
  virtual ~IControl() = default;
  IControl(const IControl&) = delete;
  IControl& operator=(const IControl&) = delete;

  virtual void Draw(IGraphics& g) = 0;

  virtual void OnMouseDown(float x, float y, const IMouseMod& mod);
  virtual void OnMouseUp(float x, float y, const IMouseMod& mod);
  virtual void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod);
  /** By default the second click of a double click counts as a click. */
  virtual void OnMouseDblClick(float x, float y, const IMouseMod& mod) { OnMouseDown(x, y, mod); }
  virtual void OnMouseWheel(float x, float y, const IMouseMod& mod, float d);
  virtual void OnMouseOver(float x, float y, const IMouseMod& mod);
  virtual void OnMouseOut();
  /** The editor's size or draw scale changed. */
  virtual void OnResize() {}
  /** The screen scale changed: reload what depends on it. */
  virtual void OnRescale() {}
  /** The control has just been attached to a graphics object. */
  virtual void OnAttached() {}

  int GetParamIdx() const { return mParamIdx; }
  const IParam* GetParam() const;

  /** The control's normalised value (0..1). */
  double GetValue() const { return mValue; }
  void SetValue(double value) { mValue = value; }
  /** A value from the plug-in side: taken unless the control holds it already or the mouse is held on it. */
  virtual void SetValueFromDelegate(double value);

  /** Marks the control for redrawing; with triggerAction the value also goes to the slot,
   *  the slot's other controls follow and the action function runs. */
  virtual void SetDirty(bool triggerAction = true);
  void SetClean() { mDirty = false; }
  bool IsDirty() const { return mDirty; }

  void Hide(bool hide);
  bool IsHidden() const { return mHide; }
  bool GetIgnoreMouse() const { return mIgnoreMouse; }
  void SetIgnoreMouse(bool ignore) { mIgnoreMouse = ignore; }
  bool GetMouseIsOver() const { return mMouseIsOver; }

  const IRECT& GetRECT() const { return mRECT; }
  void SetRECT(const IRECT& bounds) { mRECT = bounds; }

  void SetActionFunction(IActionFunction func) { mActionFunc = std::move(func); }
  const IActionFunction& GetActionFunction() const { return mActionFunc; }
  void SetAnimation(IAnimationFunction func) { mAnimationFunc = std::move(func); }
  const IAnimationFunction& GetAnimationFunction() const { return mAnimationFunc; }
  /** Runs the animation function, if the control has one. */
  void Animate();

  void SetDelegate(IGraphics& graphics) { mGraphics = &graphics; }
  IGraphics* GetUI() const { return mGraphics; }
  IGEditorDelegate* GetDelegate() const;

  void SetTag(int tag) { mTag = tag; }
  int GetTag() const { return mTag; }
  void SetGroup(const char* group) { mGroup = group ? group : ""; }
  const char* GetGroup() const { return mGroup.c_str(); }

protected:
  IGraphics* mGraphics = nullptr;
  IRECT mRECT;
  int mParamIdx = kNoParameter;
  int mTag = kNoTag;
  std::string mGroup;
  double mValue = 0.0;
  bool mDirty = true;
  bool mHide = false;
  bool mIgnoreMouse = false;
  bool mMouseIsOver = false;
  IActionFunction mActionFunc;
  IAnimationFunction mAnimationFunc;
};

/** Shows one frame of a multi-frame bitmap for its value; does nothing under the mouse. */
class IBitmapControl : public IControl
{
public:
  IBitmapControl(float x, float y, const IBitmap& bitmap, int paramIdx = kNoParameter, EBlend blend = EBlend::Default);

  void Draw(IGraphics& g) override;
  void OnRescale() override;

  const IBitmap& GetBitmap() const { return mBitmap; }
  /** The frame shown for the current value, counted from 1 (0 for an empty bitmap). */
  int GetFrame() const { return FrameForValue(mValue, mBitmap.N()); }

  /** 1 + int((frames - 1) x value + 0.5), limited to 1..frames. */
  static int FrameForValue(double value, int nFrames);

protected:
  IBitmap mBitmap;
  IBlend mBlend;
};
} // namespace iplug::igraphics
