#pragma once
// The host's window for the plug-in's editor: a top-level X11 window that
// serves as the editor's view container, and the screen-less container of
// a host that only takes pictures.
#include <string>

#include "AAX_IViewContainer.h"
#include "IGraphicsLinux.h"

namespace hostgui
{
/** A container with no screen: the editor draws into its backing only. */
class HeadlessViewContainer : public AAX_IViewContainer
{
public:
  explicit HeadlessViewContainer(float screenScale = 1.f) { mParent.backingScale = screenScale; }
  void* GetPtr() override { return &mParent; }
  AAX_Result SetViewSize(const AAX_Point& size) override
  {
    mWidth = static_cast<int>(size.horz);
    mHeight = static_cast<int>(size.vert);
    return AAX_SUCCESS;
  }
  int Width() const { return mWidth; }
  int Height() const { return mHeight; }

private:
  iplug::igraphics::LinuxParentView mParent;
  int mWidth = 0;
  int mHeight = 0;
};

/** A top-level X11 window that holds the editor's view and follows its size. */
class EditorWindow : public AAX_IViewContainer
{
public:
  EditorWindow() = default;
  ~EditorWindow() override;
  EditorWindow(const EditorWindow&) = delete;
  EditorWindow& operator=(const EditorWindow&) = delete;

  /** Opens the window on the display named by the environment; false with a message. */
  bool Open(int width, int height, const char* title, std::string& error);

  void* GetPtr() override { return &mParent; }
  AAX_Result SetViewSize(const AAX_Point& size) override;

  /** Handles the window's pending events; false once the window was asked to close. */
  bool ProcessEvents();
  /** The connection's file descriptor, to wait on. */
  int ConnectionFd() const;
  unsigned long Window() const { return mParent.window; }
  int Width() const { return mWidth; }
  int Height() const { return mHeight; }

private:
  void* mDisplay = nullptr; // Display*
  iplug::igraphics::LinuxParentView mParent;
  unsigned long mDeleteAtom = 0;
  int mWidth = 0;
  int mHeight = 0;
  bool mCloseRequested = false;
};
} // namespace hostgui
