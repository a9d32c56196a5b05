#pragma once
// The platform graphics class: the editor's view as an X11 child window of
// the host's window, or no window at all, drawing into the backing and
// presenting into the host's pixels if the host gave any. The program
// constructs it under the framework's macOS name IGraphicsMac.
#include "IGraphicsCairo.h"

struct AAX_SViewPixelBuffer;

namespace iplug::igraphics
{
/** The native parent view, as the framework's GUI object takes it from the
 *  host's view container. A null parent is a screen-less parent of backing scale 1. */
struct LinuxParentView
{
  unsigned long window = 0; // X11 window to open the editor in; 0: no window
  float backingScale = 1.f; // the backing factor of the screen showing it
  AAX_SViewPixelBuffer* pixels = nullptr; // without a window: the host's pixels to present into, if any
};

class IGraphicsLinux : public IGraphicsCairo
{
public:
  IGraphicsLinux(IGEditorDelegate& dlg, int w, int h, int fps, float scale);
  ~IGraphicsLinux() override;

  void* OpenWindow(void* pParent) override;
  void CloseWindow() override;
  void AddViewToParent() override;
  bool WindowIsOpen() const override { return mOpen; }

  /** The X11 window of the view, 0 when it has none. */
  unsigned long GetXWindow() const { return mWindow; }
  /** Reads and handles the view window's pending events (a source of the main run loop). */
  void ProcessEvents();

  /** A second press within this time and distance is a double click. */
  static constexpr long kDoubleClickMs = 400;
  static constexpr int kDoubleClickPixels = 4;

protected:
  void PlatformResize() override;
  void PresentRects(const int* rects, int nRects) override;
  void PlatformSetCursor(ECursor cursor) override;
  void PlatformHideCursor(bool hide) override;

private:
  /** The view's child window in the parent window; false without a display (or without X11 in the build). */
  bool OpenXWindow(const LinuxParentView& parent);
  void CloseXWindow();
  void PresentToXWindow(const int* rects, int nRects);
  void PresentToHostPixels(const int* rects, int nRects);
  void PresentAll();
  void DefineCursor();

  bool mOpen = false;
  AAX_SViewPixelBuffer* mHostPixels = nullptr;
  void* mDisplay = nullptr; // Display*
  unsigned long mWindow = 0;
  void* mGC = nullptr; // GC
  bool mDirectPixels = false;
  unsigned long mResizeCursor = 0;
  unsigned long mBlankCursor = 0;
  int mTimerId = 0;
  int mSourceId = 0;
  bool mLeftDown = false;
  int mLastX = 0;
  int mLastY = 0;
  unsigned long mLastPressTime = 0;
  int mLastPressX = -1000;
  int mLastPressY = -1000;
};

/** The name under which the program constructs the platform graphics class. */
using IGraphicsMac = IGraphicsLinux;
} // namespace iplug::igraphics
