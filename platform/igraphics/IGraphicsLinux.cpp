#include "IGraphicsLinux.h"

#include <X11/Xlib.h>
#include <X11/cursorfont.h>
#include <cairo-xlib.h>
#include <cairo.h>

#include <algorithm>

#include "IGraphicsRunLoop.h"

namespace iplug::igraphics
{
namespace
{
Display* Dpy(void* display) { return static_cast<Display*>(display); }

IMouseMod ModFromState(unsigned int state, bool left)
{
  return IMouseMod(left, false, (state & ShiftMask) != 0, (state & ControlMask) != 0, (state & Mod1Mask) != 0);
}
} // namespace

IGraphicsLinux::IGraphicsLinux(IGEditorDelegate& dlg, int w, int h, int fps, float scale)
: IGraphicsCairo(dlg, w, h, fps, scale)
{
}

IGraphicsLinux::~IGraphicsLinux() { IGraphicsLinux::CloseWindow(); }

void* IGraphicsLinux::OpenWindow(void* pParent)
{
  if (mOpen) return mWindow ? reinterpret_cast<void*>(mWindow) : static_cast<void*>(this);
  const auto* parent = static_cast<const LinuxParentView*>(pParent);

  if (parent && parent->window)
  {
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) return nullptr;
    mDisplay = dpy;
    XSetWindowAttributes attrs{};
    attrs.background_pixmap = None; // the backing paints every pixel
    attrs.bit_gravity = NorthWestGravity;
    attrs.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | LeaveWindowMask |
                       EnterWindowMask | StructureNotifyMask;
    const int pw = std::max(1, static_cast<int>(static_cast<float>(WindowWidth()) * parent->backingScale));
    const int ph = std::max(1, static_cast<int>(static_cast<float>(WindowHeight()) * parent->backingScale));
    mWindow = XCreateWindow(dpy, parent->window, 0, 0, static_cast<unsigned>(pw), static_cast<unsigned>(ph), 0,
                            CopyFromParent, InputOutput, CopyFromParent, CWBackPixmap | CWBitGravity | CWEventMask, &attrs);
    XStoreName(dpy, mWindow, "VARNEL editor view");
    mWindowSurface = cairo_xlib_surface_create(dpy, mWindow, DefaultVisual(dpy, DefaultScreen(dpy)), pw, ph);
    mResizeCursor = XCreateFontCursor(dpy, XC_bottom_right_corner);
    static const char blank[1] = {0};
    Pixmap pixmap = XCreateBitmapFromData(dpy, mWindow, blank, 1, 1);
    XColor black{};
    mBlankCursor = XCreatePixmapCursor(dpy, pixmap, pixmap, &black, &black, 0, 0);
    XFreePixmap(dpy, pixmap);
    mSourceId = RunLoop::Main().AddSource([this] { ProcessEvents(); });
  }

  mOpen = true;
  PlatformResize();
  mTimerId = RunLoop::Main().AddTimer(1.0 / std::max(1, FPS()), [this] { OnRedrawTick(); });
  SetScreenScale(parent ? parent->backingScale : 1.f);
  return mWindow ? reinterpret_cast<void*>(mWindow) : static_cast<void*>(this);
}

void IGraphicsLinux::AddViewToParent()
{
  if (!mDisplay) return;
  XMapWindow(Dpy(mDisplay), mWindow);
  XFlush(Dpy(mDisplay));
}

void IGraphicsLinux::CloseWindow()
{
  if (!mOpen) return;
  mOpen = false;
  if (mTimerId) RunLoop::Main().RemoveTimer(mTimerId);
  if (mSourceId) RunLoop::Main().RemoveSource(mSourceId);
  mTimerId = mSourceId = 0;
  if (mDisplay)
  {
    Display* dpy = Dpy(mDisplay);
    cairo_surface_destroy(mWindowSurface);
    mWindowSurface = nullptr;
    XFreeCursor(dpy, mResizeCursor);
    XFreeCursor(dpy, mBlankCursor);
    XDestroyWindow(dpy, mWindow);
    XCloseDisplay(dpy);
    mDisplay = nullptr;
    mWindow = 0;
  }
}

void IGraphicsLinux::PlatformResize()
{
  IGraphicsCairo::PlatformResize();
  if (!mDisplay) return;
  XResizeWindow(Dpy(mDisplay), mWindow, static_cast<unsigned>(BackingWidth()), static_cast<unsigned>(BackingHeight()));
  cairo_xlib_surface_set_size(mWindowSurface, BackingWidth(), BackingHeight());
  XFlush(Dpy(mDisplay));
}

void IGraphicsLinux::PresentRects(const int* rects, int nRects)
{
  if (!mWindowSurface || nRects <= 0) return;
  cairo_t* cr = cairo_create(mWindowSurface);
  for (int i = 0; i < nRects; ++i) cairo_rectangle(cr, rects[4 * i], rects[4 * i + 1], rects[4 * i + 2], rects[4 * i + 3]);
  cairo_clip(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, GetBacking(), 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(mWindowSurface);
  XFlush(Dpy(mDisplay));
}

void IGraphicsLinux::PresentAll()
{
  const int all[4] = {0, 0, BackingWidth(), BackingHeight()};
  PresentRects(all, 1);
}

void IGraphicsLinux::DefineCursor()
{
  if (!mDisplay) return;
  Display* dpy = Dpy(mDisplay);
  if (IsCursorHidden())
    XDefineCursor(dpy, mWindow, mBlankCursor);
  else if (GetMouseCursor() == ECursor::SIZENWSE)
    XDefineCursor(dpy, mWindow, mResizeCursor);
  else
    XUndefineCursor(dpy, mWindow);
  XFlush(dpy);
}

void IGraphicsLinux::PlatformSetCursor(ECursor) { DefineCursor(); }
void IGraphicsLinux::PlatformHideCursor(bool) { DefineCursor(); }

void IGraphicsLinux::ProcessEvents()
{
  if (!mDisplay) return;
  Display* dpy = Dpy(mDisplay);
  while (mOpen && XPending(dpy) > 0)
  {
    XEvent event;
    XNextEvent(dpy, &event);
    const float s = GetTotalScale();
    switch (event.type)
    {
      case Expose:
        if (event.xexpose.count == 0) PresentAll();
        break;
      case ButtonPress:
      {
        const XButtonEvent& b = event.xbutton;
        const float x = static_cast<float>(b.x) / s;
        const float y = static_cast<float>(b.y) / s;
        if (b.button == Button4 || b.button == Button5)
        {
          OnMouseWheel(x, y, ModFromState(b.state, false), b.button == Button4 ? 1.f : -1.f);
          break;
        }
        if (b.button != Button1) break; // the controls open no menus
        const bool dbl = b.time - mLastPressTime < static_cast<unsigned long>(kDoubleClickMs) &&
                         std::abs(b.x - mLastPressX) <= kDoubleClickPixels && std::abs(b.y - mLastPressY) <= kDoubleClickPixels;
        mLeftDown = true;
        mLastX = b.x;
        mLastY = b.y;
        if (dbl)
        {
          mLastPressTime = 0; // a third click starts anew
          OnMouseDblClick(x, y, ModFromState(b.state, true));
        }
        else
        {
          mLastPressTime = b.time;
          mLastPressX = b.x;
          mLastPressY = b.y;
          OnMouseDown(x, y, ModFromState(b.state, true));
        }
        break;
      }
      case ButtonRelease:
      {
        const XButtonEvent& b = event.xbutton;
        if (b.button != Button1 || !mLeftDown) break;
        mLeftDown = false;
        OnMouseUp(static_cast<float>(b.x) / s, static_cast<float>(b.y) / s, ModFromState(b.state, false));
        break;
      }
      case MotionNotify:
      {
        // Only the latest position of a burst matters.
        while (XCheckTypedWindowEvent(dpy, mWindow, MotionNotify, &event)) {}
        const XMotionEvent& m = event.xmotion;
        const float x = static_cast<float>(m.x) / s;
        const float y = static_cast<float>(m.y) / s;
        if (mLeftDown)
        {
          const float dX = static_cast<float>(m.x - mLastX) / s;
          const float dY = static_cast<float>(m.y - mLastY) / s;
          mLastX = m.x;
          mLastY = m.y;
          OnMouseDrag(x, y, dX, dY, ModFromState(m.state, true));
        }
        else
          OnMouseOver(x, y, ModFromState(m.state, false));
        break;
      }
      case LeaveNotify:
        if (!mLeftDown) OnMouseOut();
        break;
      default:
        break;
    }
  }
}
} // namespace iplug::igraphics
