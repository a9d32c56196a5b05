/*
 * Runs a top-level X11 window on a display connection of its own. Open must succeed before the
 * other calls have a window to act on; after that the owner waits on ConnectionFd and calls
 * ProcessEvents, which reports when to close. The destructor releases the window first, then the
 * connection.
 */
#include "EditorWindow.h"

#include <cstdint>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace hostgui
{
namespace
{
Display* Dpy(void* display) { return static_cast<Display*>(display); }
} // namespace

EditorWindow::~EditorWindow()
{
  if (!mDisplay) return;
  if (mWindow) XDestroyWindow(Dpy(mDisplay), mWindow);
  XCloseDisplay(Dpy(mDisplay));
}

bool EditorWindow::Open(int width, int height, const char* title, std::string& error)
{
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy)
  {
    error = "cannot open the X display (is DISPLAY set?)";
    return false;
  }
  mDisplay = dpy;
  mWidth = width;
  mHeight = height;
  const int screen = DefaultScreen(dpy);
  mWindow = XCreateSimpleWindow(dpy, RootWindow(dpy, screen), 0, 0, static_cast<unsigned>(width),
                                       static_cast<unsigned>(height), 0, BlackPixel(dpy, screen), BlackPixel(dpy, screen));
  XStoreName(dpy, mWindow, title);
  XClassHint hint;
  hint.res_name = const_cast<char*>("varnel");
  hint.res_class = const_cast<char*>("VARNEL");
  XSetClassHint(dpy, mWindow, &hint);
  // Without this protocol the window manager would cut the connection on close instead of sending
  // the message that ProcessEvents looks for.
  Atom deleteAtom = XInternAtom(dpy, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(dpy, mWindow, &deleteAtom, 1);
  mDeleteAtom = deleteAtom;
  // Structure events bring the DestroyNotify that ProcessEvents handles.
  XSelectInput(dpy, mWindow, StructureNotifyMask);
  XMapWindow(dpy, mWindow);
  XFlush(dpy);
  return true;
}

AAX_Result EditorWindow::SetViewSize(const AAX_Point& size)
{
  mWidth = static_cast<int>(size.horz);
  mHeight = static_cast<int>(size.vert);
  // The size is remembered even with no window open, but a zero side is not sent, as X rejects it
  // with BadValue. Fractions are cut: 640.9 becomes 640.
  if (mDisplay && mWidth > 0 && mHeight > 0)
  {
    XResizeWindow(Dpy(mDisplay), mWindow, static_cast<unsigned>(mWidth), static_cast<unsigned>(mHeight));
    XFlush(Dpy(mDisplay));
  }
  return AAX_SUCCESS;
}

// The pointer carries the window id itself and must not be dereferenced.
void* EditorWindow::GetPtr() { return reinterpret_cast<void*>(static_cast<uintptr_t>(mWindow)); }

int EditorWindow::ConnectionFd() const { return mDisplay ? ConnectionNumber(Dpy(mDisplay)) : -1; }

bool EditorWindow::ProcessEvents()
{
  if (!mDisplay) return false;
  Display* dpy = Dpy(mDisplay);
  // Drains everything queued, since events Xlib has already read no longer make the descriptor
  // readable. XPending also flushes pending requests.
  while (XPending(dpy) > 0)
  {
    XEvent event;
    XNextEvent(dpy, &event);
    if (event.type == ClientMessage && static_cast<unsigned long>(event.xclient.data.l[0]) == mDeleteAtom)
      mCloseRequested = true;
    else if (event.type == DestroyNotify && event.xdestroywindow.window == mWindow)
    {
      // Zero keeps the destructor from destroying the window a second time.
      mWindow = 0; // gone already
      mCloseRequested = true;
    }
  }
  return !mCloseRequested;
}
} // namespace hostgui
