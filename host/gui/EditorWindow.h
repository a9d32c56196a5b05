#pragma once
// The host's window for the plug-in's editor: a top-level X11 window that
// serves as the editor's view container and follows the view's size.
#include <string>

#include "AAX_IViewContainer.h"

namespace hostgui
{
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

  AAX_EViewContainer_Type GetType() override { return AAX_eViewContainer_Type_XWindow; }
  /** The window's id: the editor opens its view as a child of it. */
  void* GetPtr() override;
  AAX_Result SetViewSize(const AAX_Point& size) override;

  /** Handles the window's pending events; false once the window was asked to close. */
  bool ProcessEvents();
  /** The connection's file descriptor, to wait on. */
  int ConnectionFd() const;
  unsigned long Window() const { return mWindow; }
  int Width() const { return mWidth; }
  int Height() const { return mHeight; }

private:
  void* mDisplay = nullptr; // Display*
  unsigned long mWindow = 0;
  unsigned long mDeleteAtom = 0;
  int mWidth = 0;
  int mHeight = 0;
  bool mCloseRequested = false;
};
} // namespace hostgui
