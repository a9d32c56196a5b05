#pragma once
// The drawing surface of the editor: logical size and scales, resources,
// the control list with its drawing order, mouse routing and the redraw
// tick. Drawing primitives and the view belong to the classes beneath it
// (IGraphicsCairo, IGraphicsLinux).
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "IBitmap.h"
#include "IGraphicsStructs.h"
#include "IPlugConstants.h"
#include "mutex.h"
#include "ptrlist.h"

namespace iplug::igraphics
{
class IControl;
class IBubbleControl;
class ICornerResizerControl;
class IGEditorDelegate;

class IGraphics
{
public:
  IGraphics(IGEditorDelegate& dlg, int w, int h, int fps = 0, float scale = 1.f);
  virtual ~IGraphics();
  IGraphics(const IGraphics&) = delete;
  IGraphics& operator=(const IGraphics&) = delete;

  // Size and scale. Width and height are logical points; the view is
  // (int)(width x draw scale) by (int)(height x draw scale) points, each
  // point screen scale pixels large.
  int Width() const { return mWidth; }
  int Height() const { return mHeight; }
  int FPS() const { return mFPS; }
  float GetDrawScale() const { return mDrawScale; }
  float GetScreenScale() const { return mScreenScale; }
  float GetTotalScale() const { return mDrawScale * mScreenScale; }
  int WindowWidth() const { return static_cast<int>(static_cast<float>(mWidth) * mDrawScale); }
  int WindowHeight() const { return static_cast<int>(static_cast<float>(mHeight) * mDrawScale); }
  IRECT GetBounds() const { return IRECT(0.f, 0.f, static_cast<float>(mWidth), static_cast<float>(mHeight)); }
  float GetMinScale() const { return mMinScale; }
  float GetMaxScale() const { return mMaxScale; }
  int GetMinWidth() const { return mMinWidth; }
  int GetMaxWidth() const { return mMaxWidth; }
  int GetMinHeight() const { return mMinHeight; }
  int GetMaxHeight() const { return mMaxHeight; }
  /** Limits of the logical size; each pair is kept ordered. */
  void SetSizeConstraints(int minW, int maxW, int minH, int maxH);
  /** Clamps to the limits; changes nothing if all three equal the current ones. */
  void Resize(int w, int h, float scale);
  /** The backing factor of the display showing the view; bitmaps reload for it. */
  void SetScreenScale(float scale);

  // Resources.
  void SetBundleID(const char* bundleID) { mBundleID = bundleID ? bundleID : ""; }
  const char* GetBundleID() const { return mBundleID.c_str(); }
  void SetSharedResourcesSubPath(const char* subPath) { mSharedResourcesSubPath = subPath ? subPath : ""; }
  const char* GetSharedResourcesSubPath() const { return mSharedResourcesSubPath.c_str(); }
  /** targetScale 0: the screen scale raised to the next whole number. Unknown files give an empty bitmap. */
  IBitmap LoadBitmap(const char* fileName, int nStates = 1, bool framesAreHorizontal = false, int targetScale = 0);
  bool LoadFont(const char* fontID, const char* fileName);
  /** Image files decoded by this object so far; every other load was served by the cache. */
  int NBitmapsDecoded() const { return mNDecoded; }

  // Controls.
  IControl* AttachControl(IControl* pControl, int ctrlTag = kNoTag, const char* group = "");
  /** Inserts a one-frame bitmap control of the file at (0, 0) as index 0. */
  void AttachBackground(const char* fileName);
  void AttachCornerResizer(EUIResizerMode sizeMode = EUIResizerMode::Scale, bool layoutOnResize = false,
                           const IColor& color = COLOR_TRANSLUCENT, const IColor& mouseOverColor = COLOR_BLACK,
                           const IColor& dragColor = COLOR_BLACK, float size = 20.f);
  void AttachBubbleControl(const IText& text = DEFAULT_TEXT);
  int NControls() const { return mControls.GetSize(); }
  IControl* GetControl(int idx) const { return mControls.Get(idx); }
  ICornerResizerControl* GetCornerResizer() const { return mCornerResizer.get(); }
  bool GetLayoutOnResize() const { return mLayoutOnResize; }
  int NBubbleControls() const { return static_cast<int>(mBubbleControls.size()); }
  IBubbleControl* GetBubbleControl(int i = 0) const;
  void RemoveAllControls();
  /** Hides or shows every control bound to the slot and marks it for redrawing. */
  void HideControl(int paramIdx, bool hide);
  void ShowBubbleControl(IControl* pCaller, float x, float y, const char* str, EDirection dir = EDirection::Horizontal,
                         IRECT minimumContentBounds = IRECT());
  /** Gives every other control bound to the caller's slot the caller's value. */
  void UpdatePeers(IControl* pCaller);
  void ForControlWithParam(int paramIdx, const std::function<void(IControl&)>& func);
  void SetAllControlsDirty();
  /** The control the mouse button is held on, if any. */
  IControl* GetMouseCapture() const { return mMouseCapture; }

  // Flags.
  void EnableMouseOver(bool enable) { mEnableMouseOver = enable; }
  bool MouseOverEnabled() const { return mEnableMouseOver; }
  void EnableMultiTouch(bool enable) { mEnableMultiTouch = enable; }
  bool MultiTouchEnabled() const { return mEnableMultiTouch; }
  virtual bool PlatformSupportsMultiTouch() const { return false; }

  // Mouse input, in logical points. The resizer takes the mouse first, then
  // the visible control with the highest index whose rectangle holds the point.
  void OnMouseDown(float x, float y, const IMouseMod& mod);
  void OnMouseUp(float x, float y, const IMouseMod& mod);
  void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod);
  void OnMouseDblClick(float x, float y, const IMouseMod& mod);
  void OnMouseWheel(float x, float y, const IMouseMod& mod, float delta);
  void OnMouseOver(float x, float y, const IMouseMod& mod);
  void OnMouseOut();
  /** A drag of the corner resizer with the pointer at (x, y) in view points. */
  void OnDragResize(float x, float y);
  /** The visible control under the point that takes the mouse, the resizer not counted. */
  IControl* GetMouseControl(float x, float y) const;

  // Cursor.
  ECursor SetMouseCursor(ECursor cursor);
  ECursor GetMouseCursor() const { return mCursor; }
  void HideMouseCursor(bool hide);
  bool IsCursorHidden() const { return mCursorHidden; }

  // Redraw tick.
  /** Called at every tick after the animation functions, before the redraw. */
  void SetTickFunction(std::function<void()> func) { mTickFunc = std::move(func); }
  /** Runs the animation functions and the tick function, then collects the areas to redraw
   *  (animated controls count as changed) and marks every control clean. */
  bool IsDirty(IRECTList& rects);
  /** Draws the controls that meet the areas, in list order, then the resizer and the bubbles. */
  void Draw(const IRECTList& rects);
  /** One tick of the 1/FPS timer: IsDirty, then Draw and present what changed. */
  void OnRedrawTick();
  long NTicks() const { return mNTicks; }

  // Drawing, in logical points.
  /** Draws frame (from 1) of the bitmap at its own size, centred in bounds. */
  void DrawBitmap(const IBitmap& bitmap, const IRECT& bounds, int frame, const IBlend* pBlend = nullptr);
  virtual void DrawBitmapRegion(const IBitmap& bitmap, const IRECT& dest, float srcX, float srcY, const IBlend* pBlend) = 0;
  virtual void FillRect(const IColor& color, const IRECT& bounds, const IBlend* pBlend = nullptr) = 0;
  virtual void FillRoundRect(const IColor& color, const IRECT& bounds, float radius, const IBlend* pBlend = nullptr) = 0;
  virtual void DrawRoundRect(const IColor& color, const IRECT& bounds, float radius, const IBlend* pBlend = nullptr,
                             float thickness = 1.f) = 0;
  virtual void FillTriangle(const IColor& color, float x1, float y1, float x2, float y2, float x3, float y3,
                            const IBlend* pBlend = nullptr) = 0;
  /** Draws the text centred in bounds. */
  virtual void DrawText(const IText& text, const char* str, const IRECT& bounds, const IBlend* pBlend = nullptr) = 0;
  /** Drawing between these two is composited at once with the given opacity. */
  virtual void StartLayer() = 0;
  virtual void EndLayer(float opacity) = 0;
  /** Width and height of the text's box, in points. */
  virtual void MeasureText(const IText& text, const char* str, float& width, float& height) = 0;

  // The view.
  /** Creates the view in the host's parent (or none) and starts the redraw tick; returns the view. */
  virtual void* OpenWindow(void* pParent) = 0;
  /** Stops the redraw tick and destroys the view. */
  virtual void CloseWindow() = 0;
  /** Shows the created view in the parent. */
  virtual void AddViewToParent() {}
  virtual bool WindowIsOpen() const = 0;

  IGEditorDelegate* GetDelegate() const { return &mDelegate; }

protected:
  /** Decodes an image file; null if it cannot be decoded. */
  virtual std::shared_ptr<APIBitmap> LoadAPIBitmap(const char* path, int scale) = 0;
  virtual bool LoadAPIFont(const char* fontID, const char* path) = 0;
  virtual bool HasFont(const char* fontID) const = 0;
  /** Prepares drawing into the given areas (clipping), and shows them afterwards. */
  virtual void BeginFrame(const IRECTList& rects) = 0;
  virtual void EndFrame(const IRECTList& rects) = 0;
  /** The size or one of the scales changed: the view and its pixels follow. */
  virtual void PlatformResize() = 0;
  virtual void PlatformSetCursor(ECursor cursor) { (void)cursor; }
  virtual void PlatformHideCursor(bool hide) { (void)hide; }

private:
  IControl* ControlForMouseOver(float x, float y) const;

  IGEditorDelegate& mDelegate;
  int mWidth;
  int mHeight;
  int mFPS;
  float mDrawScale;
  float mScreenScale = 1.f;
  float mMinScale;
  float mMaxScale;
  int mMinWidth;
  int mMaxWidth;
  int mMinHeight;
  int mMaxHeight;
  std::string mBundleID;
  std::string mSharedResourcesSubPath;

  WDL_PtrList<IControl> mControls;
  std::unique_ptr<ICornerResizerControl> mCornerResizer;
  std::vector<std::unique_ptr<IBubbleControl>> mBubbleControls;
  bool mLayoutOnResize = false;
  bool mEnableMouseOver = false;
  bool mEnableMultiTouch = false;
  IControl* mMouseCapture = nullptr;
  IControl* mMouseOver = nullptr;
  ECursor mCursor = ECursor::ARROW;
  bool mCursorHidden = false;
  std::function<void()> mTickFunc;
  long mNTicks = 0;

  WDL_Mutex mBitmapCacheMutex;
  std::map<std::pair<std::string, int>, std::shared_ptr<APIBitmap>> mBitmapCache;
  int mNDecoded = 0;
};

/** The graphics factory; defined by the program. */
IGraphics* MakeGraphics(IGEditorDelegate& dlg, int w, int h, int fps = 0, float scale = 1.f);
} // namespace iplug::igraphics
