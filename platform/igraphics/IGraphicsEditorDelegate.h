#pragma once
// The editor delegate of the drawing layer: holds the make-graphics and the
// layout functions, opens and closes the editor, remembers the editor's
// size and scale while it is closed, and carries values into the controls.
//
// Threads: opening, closing, the controls and the timers belong to the main
// thread (the one that opened the editor). Values sent from any other thread
// are queued per slot and reach the controls at the next 20 ms timer; a
// restore on another thread while the editor is open leaves its size for
// that timer too. The editor size fields are guarded by a lock of their own.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "IPlugEditorDelegate.h"

namespace iplug::igraphics
{
class IGraphics;

class IGEditorDelegate : public IEditorDelegate
{
public:
  explicit IGEditorDelegate(int nParams);
  ~IGEditorDelegate() override;

  void* OpenWindow(void* pParent) override;
  void CloseWindow() override;
  /** Sets every control bound to the slot (real values are stepped, clamped and normalised first). */
  void SendParameterValueFromDelegate(int paramIdx, double value, bool normalized) override;

  /** Width, height (int32) and draw scale (float) of the open editor, else the remembered ones. */
  bool SerializeEditorState(IByteChunk& chunk) const override;
  /** Reads the three editor fields; resizes an open editor or replaces the remembered values. Returns the next position or -1. */
  int UnserializeEditorState(const IByteChunk& chunk, int startPos) override;

  /** Calls the make-graphics function. */
  virtual IGraphics* CreateGraphics();
  /** Calls the layout function. */
  virtual void LayoutUI(IGraphics* pGraphics);

  /** The open editor's view has a new size (view points): remembered for the state and told to the host. */
  void EditorResizeFromUI(int viewWidth, int viewHeight);
  /** The 20 ms timer of the open editor: a restored size into the editor, the host's changes and the
   *  values sent from other threads into the controls. */
  void OnParamChangeTimer();
  static constexpr double kParamChangeTimerSeconds = 0.020;

  IGraphics* GetUI() const { return mGraphics.get(); }

  int GetRememberedWidth() const;
  int GetRememberedHeight() const;
  float GetRememberedScale() const;

  /** Size limits given to every new graphics object (otherwise half and double its size). */
  void SetEditorSizeConstraints(int minW, int maxW, int minH, int maxH);

  std::function<IGraphics*()> mMakeGraphicsFunc = nullptr;
  std::function<void(IGraphics*)> mLayoutFunc = nullptr;
  /** How a view change of size reaches the host (set by the GUI object that hosts the view). */
  std::function<void(int viewWidth, int viewHeight)> mHostViewResizeFunc = nullptr;

private:
  struct EditorSize
  {
    int width = 0;
    int height = 0;
    float scale = 0.f;
  };
  struct Limits
  {
    int minW = 0, maxW = 0, minH = 0, maxH = 0;
    float minScale = 0.f, maxScale = 0.f;
  };
  /** A slot whose controls another thread asked to refresh; the timer sends the slot's value as
      it is then, so an older request can never overwrite a newer value. */
  struct Mailbox
  {
    std::atomic<bool> pending{false};
  };

  bool OnUIThread() const { return mUIThread.load() == std::this_thread::get_id(); }
  EditorSize Clamped(const EditorSize& size) const;
  void ApplyPendingResize();

  std::unique_ptr<IGraphics> mGraphics;
  bool mClosing = false;
  std::atomic<std::thread::id> mUIThread{};
  int mTimerId = 0;
  std::unique_ptr<Mailbox[]> mMailboxes;

  int mMinWidth = 0, mMaxWidth = 0, mMinHeight = 0, mMaxHeight = 0;

  mutable std::mutex mSizeMutex; // guards the fields below
  bool mEditorOpen = false;
  EditorSize mRemembered;
  EditorSize mCurrent;
  Limits mLimits;
  bool mHasPending = false;
  EditorSize mPending;
};
} // namespace iplug::igraphics
