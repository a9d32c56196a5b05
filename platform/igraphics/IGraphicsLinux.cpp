/*
 * Runs the editor view in one of three settings: an X11 child window, a pixel buffer lent by the
 * host, or neither. OpenWindow picks the setting and starts the redraw timer; drawing goes to the
 * cairo backing, and PresentRects copies the changed areas to the window or the buffer. In the
 * other direction, ProcessEvents reads the window's X events, divides pixels by the total scale
 * and calls the mouse handlers. A non-null mDisplay means that the window exists, and the X code
 * checks it first. CloseWindow stops the timer and the event source before the window and the
 * display connection go.
 */
#include "IGraphicsLinux.h"

#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "AAX_IViewContainer.h"
#include "IGraphicsRunLoop.h"

#if IGRAPHICS_X11
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#endif

namespace iplug::igraphics
{
#if IGRAPHICS_X11
namespace
{
Display* Dpy(void* display) { return static_cast<Display*>(display); }

// The left button is passed in because the state of an X button event is the one just before it: a
// press does not show its own button yet, and a release still does.
IMouseMod ModFromState(unsigned int state, bool left)
{
  return IMouseMod(left, false, (state & ShiftMask) != 0, (state & ControlMask) != 0, (state & Mod1Mask) != 0);
}
} // namespace
#endif

IGraphicsLinux::IGraphicsLinux(IGEditorDelegate& dlg, int w, int h, int fps, float scale)
: IGraphicsCairo(dlg, w, h, fps, scale)
{
}

IGraphicsLinux::~IGraphicsLinux() { IGraphicsLinux::CloseWindow(); }

void* IGraphicsLinux::OpenWindow(void* pParent)
{
  // Opening twice changes nothing. Without a window the object's own address serves as the
  // non-null handle, since null means failure to the caller.
  if (mOpen) return mWindow ? reinterpret_cast<void*>(mWindow) : static_cast<void*>(this);
  const auto* parent = static_cast<const LinuxParentView*>(pParent);
  // Done before any other state changes, so a failure needs no undoing here.
  if (parent && parent->window && !OpenXWindow(*parent)) return nullptr;
  // Only the pointer is kept, so the host's buffer description must stay valid until CloseWindow.
  mHostPixels = parent ? parent->pixels : nullptr;

  mOpen = true;
  PlatformResize();
  // The lower bound of 1 keeps a rate of 0 from dividing by zero; 50 frames a second give a tick
  // every 20 ms.
  mTimerId = RunLoop::Main().AddTimer(1.0 / std::max(1, FPS()), [this] { OnRedrawTick(); });
  SetScreenScale(parent ? parent->backingScale : 1.f);
  return mWindow ? reinterpret_cast<void*>(mWindow) : static_cast<void*>(this);
}

void IGraphicsLinux::AddViewToParent()
{
#if IGRAPHICS_X11
  if (!mDisplay) return;
  // The window was created unmapped and is shown only now, which lets the caller build the
  // controls first.
  XMapWindow(Dpy(mDisplay), mWindow);
  XFlush(Dpy(mDisplay));
#endif
}

void IGraphicsLinux::CloseWindow()
{
  if (!mOpen) return;
  // Cleared first: it makes a nested close return, and it ends the loop in ProcessEvents when an
  // event handler closes the view.
  mOpen = false;
  if (mTimerId) RunLoop::Main().RemoveTimer(mTimerId);
  mTimerId = 0;
  mHostPixels = nullptr;
  CloseXWindow();
}

void IGraphicsLinux::PlatformResize()
{
  // The base class goes first, because the window takes its size from the new backing.
  IGraphicsCairo::PlatformResize();
#if IGRAPHICS_X11
  if (!mDisplay) return;
  XResizeWindow(Dpy(mDisplay), mWindow, static_cast<unsigned>(BackingWidth()), static_cast<unsigned>(BackingHeight()));
  XFlush(Dpy(mDisplay));
#endif
}

void IGraphicsLinux::PresentRects(const int* rects, int nRects)
{
  if (mDisplay) PresentToXWindow(rects, nRects);
  else if (mHostPixels) PresentToHostPixels(rects, nRects);
}

void IGraphicsLinux::PresentToHostPixels(const int* rects, int nRects)
{
  const AAX_SViewPixelBuffer& target = *mHostPixels;
  // A row of the target must hold 4 bytes per pixel, or the copies below would run into the next
  // row.
  if (!target.data || target.stride < 4 * target.width) return;
  cairo_surface_t* backing = GetBacking();
  // cairo requires a flush before its pixels are read directly, as drawing may still be
  // outstanding.
  cairo_surface_flush(backing);
  const unsigned char* data = cairo_image_surface_get_data(backing);
  const int stride = cairo_image_surface_get_stride(backing);
  // cairo's ARGB32 is the buffer's own format: whole rows of each area, where both overlap.
  const int width = std::min(BackingWidth(), static_cast<int>(target.width));
  const int height = std::min(BackingHeight(), static_cast<int>(target.height));
  for (int i = 0; i < nRects; ++i)
  {
    // Each area is four ints: x, y, width, height. With a 400 pixel backing and a 300 pixel
    // target, x 250 and width 100 give x1 = min(300, 350) = 300, so 50 pixels or 200 bytes are
    // copied per row.
    const int x0 = std::max(0, rects[4 * i]), y0 = std::max(0, rects[4 * i + 1]);
    const int x1 = std::min(width, rects[4 * i] + rects[4 * i + 2]);
    const int y1 = std::min(height, rects[4 * i + 1] + rects[4 * i + 3]);
    // An area wholly outside would give a negative width, which turns into a huge size in memcpy.
    // An empty range of rows needs no such test, as the loop simply does not run.
    if (x0 >= x1) continue;
    for (int y = y0; y < y1; ++y)
      std::memcpy(target.data + static_cast<size_t>(y) * static_cast<size_t>(target.stride) + 4 * static_cast<size_t>(x0),
                  data + static_cast<size_t>(y) * static_cast<size_t>(stride) + 4 * static_cast<size_t>(x0),
                  4 * static_cast<size_t>(x1 - x0));
  }
}

#if IGRAPHICS_X11
bool IGraphicsLinux::OpenXWindow(const LinuxParentView& parent)
{
  // The view has its own connection, so its event queue is separate from that of the host.
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) return false;
  mDisplay = dpy;
  XSetWindowAttributes attrs{};
  // With no background the server does not clear exposed parts first, which would show as flicker.
  attrs.background_pixmap = None; // the backing paints every pixel
  // On a resize the server keeps the old picture at the top left instead of discarding it.
  attrs.bit_gravity = NorthWestGravity;
  attrs.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | LeaveWindowMask |
                     EnterWindowMask | StructureNotifyMask;
  // X refuses windows of zero size, hence the 1. A width of 800 at a backing scale of 1.5 gives
  // 1200 pixels.
  const int pw = std::max(1, static_cast<int>(static_cast<float>(WindowWidth()) * parent.backingScale));
  const int ph = std::max(1, static_cast<int>(static_cast<float>(WindowHeight()) * parent.backingScale));
  mWindow = XCreateWindow(dpy, parent.window, 0, 0, static_cast<unsigned>(pw), static_cast<unsigned>(ph), 0,
                          CopyFromParent, InputOutput, CopyFromParent, CWBackPixmap | CWBitGravity | CWEventMask, &attrs);
  XStoreName(dpy, mWindow, "VARNEL editor view");
  mGC = XCreateGC(dpy, mWindow, 0, nullptr);
  // The backing's pixels go to the window as they are where the screen keeps 32-bit xRGB.
  const Visual* visual = DefaultVisual(dpy, DefaultScreen(dpy));
  mDirectPixels = DefaultDepth(dpy, DefaultScreen(dpy)) == 24 && visual->red_mask == 0xff0000 &&
                  visual->green_mask == 0xff00 && visual->blue_mask == 0xff;
  mResizeCursor = XCreateFontCursor(dpy, XC_bottom_right_corner);
  // X has no call to hide the pointer, so an invisible one is made: the single 0 bit is also the
  // mask, and nothing is painted.
  static const char blank[1] = {0};
  Pixmap pixmap = XCreateBitmapFromData(dpy, mWindow, blank, 1, 1);
  XColor black{};
  mBlankCursor = XCreatePixmapCursor(dpy, pixmap, pixmap, &black, &black, 0, 0);
  // The cursor no longer needs the pixmap once it has been created.
  XFreePixmap(dpy, pixmap);
  mSourceId = RunLoop::Main().AddSource([this] { ProcessEvents(); });
  return true;
}

void IGraphicsLinux::CloseXWindow()
{
  // Removed before the display closes, so that ProcessEvents is not called for a dead connection.
  if (mSourceId) RunLoop::Main().RemoveSource(mSourceId);
  mSourceId = 0;
  if (!mDisplay) return;
  Display* dpy = Dpy(mDisplay);
  // These belong to the connection and have to be freed while it is still open.
  XFreeGC(dpy, static_cast<GC>(mGC));
  mGC = nullptr;
  XFreeCursor(dpy, mResizeCursor);
  XFreeCursor(dpy, mBlankCursor);
  XDestroyWindow(dpy, mWindow);
  XCloseDisplay(dpy);
  // Marks the window as gone for the methods that test mDisplay.
  mDisplay = nullptr;
  mWindow = 0;
}

void IGraphicsLinux::PresentToXWindow(const int* rects, int nRects)
{
  if (nRects <= 0) return;
  Display* dpy = Dpy(mDisplay);
  cairo_surface_t* backing = GetBacking();
  cairo_surface_flush(backing);
  auto* data = reinterpret_cast<char*>(cairo_image_surface_get_data(backing));
  const int stride = cairo_image_surface_get_stride(backing);
  const int screen = DefaultScreen(dpy);
  for (int i = 0; i < nRects; ++i)
  {
    const int x = rects[4 * i], y = rects[4 * i + 1], w = rects[4 * i + 2], h = rects[4 * i + 3];
    XImage* image = nullptr;
    if (mDirectPixels)
    {
      // An image over the backing's own rows (cairo's ARGB32 is native 32-bit xRGB).
      image = XCreateImage(dpy, DefaultVisual(dpy, screen), 24, ZPixmap, 0, data, static_cast<unsigned>(BackingWidth()),
                           static_cast<unsigned>(BackingHeight()), 32, stride);
      if (!image) continue;
      // Source and target positions are the same, since the image spans the whole backing.
      XPutImage(dpy, mWindow, static_cast<GC>(mGC), image, x, y, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h));
      // XDestroyImage frees the data it points to. Without this line it would free cairo's memory;
      // in the other branch that freeing is wanted, as the block comes from malloc.
      image->data = nullptr; // the backing's, not the image's
    }
    else
    {
      // Any other screen: pixel by pixel through Xlib's own conversion.
      image = XCreateImage(dpy, DefaultVisual(dpy, screen), static_cast<unsigned>(DefaultDepth(dpy, screen)), ZPixmap, 0,
                           nullptr, static_cast<unsigned>(w), static_cast<unsigned>(h), 32, 0);
      if (!image) continue;
      image->data = static_cast<char*>(malloc(static_cast<size_t>(image->bytes_per_line) * static_cast<size_t>(h)));
      const Visual* v = DefaultVisual(dpy, screen);
      // Fits an 8-bit value to the screen's mask by counting the zero bits below it and then its
      // own bits. For mask 0xf800 the shift is 11 and the width 5, so 0xff becomes 0xff >> 3 = 31,
      // and 31 << 11 = 0xf800.
      auto channel = [](uint32_t value, unsigned long mask) {
        int shift = 0;
        while (mask && !(mask & 1)) { mask >>= 1; ++shift; }
        int bits = 0;
        while (mask & 1) { mask >>= 1; ++bits; }
        return static_cast<unsigned long>(value >> (8 - std::min(bits, 8))) << shift;
      };
      for (int row = 0; row < h; ++row)
      {
        // The stride counts bytes and x counts pixels, so the row is found before the cast and the
        // column after it.
        const auto* src = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y + row) * static_cast<size_t>(stride)) + x;
        for (int col = 0; col < w; ++col)
        {
          const uint32_t p = src[col];
          XPutPixel(image, col, row, channel((p >> 16) & 0xff, v->red_mask) | channel((p >> 8) & 0xff, v->green_mask) |
                                       channel(p & 0xff, v->blue_mask));
        }
      }
      XPutImage(dpy, mWindow, static_cast<GC>(mGC), image, 0, 0, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h));
    }
    XDestroyImage(image);
  }
  XFlush(dpy);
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
  // Hidden wins over a shape. Both hooks below ignore their argument and read the state from the
  // base class, which must therefore be up to date when they are called.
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
  // mOpen is tested first, before the display is touched, because the handler of the previous
  // event may have closed the view.
  while (mOpen && XPending(dpy) > 0)
  {
    XEvent event;
    XNextEvent(dpy, &event);
    // Read anew for each event, since a handler may have changed the scale. At a scale of 1.5,
    // pixel 300 is view position 200.
    const float s = GetTotalScale();
    switch (event.type)
    {
      case Expose:
        // Exposures come in series and count tells how many follow. Everything is presented once,
        // at the last.
        if (event.xexpose.count == 0) PresentAll();
        break;
      case ButtonPress:
      {
        const XButtonEvent& b = event.xbutton;
        const float x = static_cast<float>(b.x) / s;
        const float y = static_cast<float>(b.y) / s;
        // X reports the wheel as presses of buttons 4 (up) and 5 (down).
        if (b.button == Button4 || b.button == Button5)
        {
          OnMouseWheel(x, y, ModFromState(b.state, false), b.button == Button4 ? 1.f : -1.f);
          break;
        }
        if (b.button != Button1) break; // the controls open no menus
        // Presses at 1000 and 1300 ms that lie 3 pixels apart make a double click. The first press
        // of all cannot, as the stored position starts at -1000.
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
        // A release counts only if its press was seen here.
        if (b.button != Button1 || !mLeftDown) break;
        mLeftDown = false;
        OnMouseUp(static_cast<float>(b.x) / s, static_cast<float>(b.y) / s, ModFromState(b.state, false));
        break;
      }
      case MotionNotify:
      {
        // Only the latest position of a burst matters, but a press or release in between ends
        // the burst: motion after it belongs to the next gesture.
        while (XPending(dpy) > 0)
        {
          XEvent next;
          XPeekEvent(dpy, &next);
          if (next.type != MotionNotify || next.xmotion.window != mWindow) break;
          // Overwrites the event, so the code below sees the newest position. Peeking leaves an
          // event of another kind in the queue for the outer loop.
          XNextEvent(dpy, &event);
        }
        const XMotionEvent& m = event.xmotion;
        const float x = static_cast<float>(m.x) / s;
        const float y = static_cast<float>(m.y) / s;
        if (mLeftDown)
        {
          // Measured from the last position handled, so skipped motion is not lost: from 100 over
          // 103 and 107 to 112 is one drag of 12 pixels, or 6 at a scale of 2.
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
        // While a button is held, X keeps sending motion and the release to this window even
        // outside it, so the drag goes on.
        if (!mLeftDown) OnMouseOut();
        break;
      default:
        break;
    }
  }
}
#else
bool IGraphicsLinux::OpenXWindow(const LinuxParentView&) { return false; } // a build without X11
void IGraphicsLinux::CloseXWindow() {}
void IGraphicsLinux::PresentToXWindow(const int*, int) {}
void IGraphicsLinux::PlatformSetCursor(ECursor) {}
void IGraphicsLinux::PlatformHideCursor(bool) {}
void IGraphicsLinux::ProcessEvents() {}
#endif
} // namespace iplug::igraphics
