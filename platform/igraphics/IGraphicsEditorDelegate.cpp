/*
 * Keeps one editor alive between OpenWindow and CloseWindow and brings parameter values and
 * restored sizes into it. Work asked for on the thread that opened the editor is done at once;
 * from another thread it leaves a flag, which OnParamChangeTimer later picks up on the main
 * thread. The size lives in three copies: remembered while closed, current while open, and pending
 * until the timer applies it. OpenWindow hands the remembered copy to the graphics object and
 * CloseWindow writes it back. The size lock is not recursive, so it is released before a resize or
 * a call to the host.
 */
#include "IGraphicsEditorDelegate.h"

#include <algorithm>
#include <cmath>

#include "IControl.h"
#include "IGraphics.h"
#include "IGraphicsRunLoop.h"

namespace iplug::igraphics
{
IGEditorDelegate::IGEditorDelegate(int nParams)
: IEditorDelegate(nParams), mMailboxes(std::make_unique<Mailbox[]>(static_cast<size_t>(std::max(nParams, 0))))
{
}

IGEditorDelegate::~IGEditorDelegate() { IGEditorDelegate::CloseWindow(); }

IGraphics* IGEditorDelegate::CreateGraphics()
{
  return mMakeGraphicsFunc ? mMakeGraphicsFunc() : nullptr;
}

void IGEditorDelegate::LayoutUI(IGraphics* pGraphics)
{
  if (mLayoutFunc) mLayoutFunc(pGraphics);
}

void IGEditorDelegate::SetEditorSizeConstraints(int minW, int maxW, int minH, int maxH)
{
  mMinWidth = minW;
  mMaxWidth = maxW;
  mMinHeight = minH;
  mMaxHeight = maxH;
}

void* IGEditorDelegate::OpenWindow(void* pParent)
{
  if (!mGraphics) mGraphics.reset(CreateGraphics());
  if (!mGraphics) return nullptr;
  // Set before the view exists, so that calls made during layout already count as being on the UI
  // thread.
  mUIThread.store(std::this_thread::get_id());
  // Limits of 0 mean none were set, and the graphics object then keeps its own. They go in before
  // the remembered size is applied.
  if (mMaxWidth > 0 && mMaxHeight > 0) mGraphics->SetSizeConstraints(mMinWidth, mMaxWidth, mMinHeight, mMaxHeight);

  EditorSize remembered;
  {
    // The copy is also the yardstick for the check further down that notices a restore made while
    // the editor was opening.
    std::lock_guard<std::mutex> lock(mSizeMutex);
    remembered = mRemembered;
  }
  if (remembered.width != 0 && remembered.height != 0 && remembered.scale != 0.f)
    mGraphics->Resize(remembered.width, remembered.height, remembered.scale);

  // The view, the redraw tick and the screen scale.
  void* view = mGraphics->OpenWindow(pParent);
  if (!view)
  {
    // A failed open goes back to the closed state: no graphics object and no UI thread, so a later
    // call can start afresh.
    mGraphics.reset();
    mUIThread.store(std::thread::id());
    return nullptr;
  }
  LayoutUI(mGraphics.get());
  // Requests left from before this point are dropped. One that arrives later keeps its flag and is
  // served by the first timer.
  for (int i = 0; i < NParams(); ++i) mMailboxes[static_cast<size_t>(i)].pending.store(false);
  OnUIOpen();
  mGraphics->AddViewToParent();

  {
    std::lock_guard<std::mutex> lock(mSizeMutex);
    mEditorOpen = true;
    // Size and limits are copied so that another thread can save the state without touching the
    // graphics object.
    mCurrent = {mGraphics->Width(), mGraphics->Height(), mGraphics->GetDrawScale()};
    mLimits = {mGraphics->GetMinWidth(), mGraphics->GetMaxWidth(), mGraphics->GetMinHeight(),
               mGraphics->GetMaxHeight(), mGraphics->GetMinScale(), mGraphics->GetMaxScale()};
    // A restore that arrived while the editor was opening found it closed and only changed the
    // remembered size: it still has to reach the editor.
    const EditorSize& latest = mRemembered;
    // For example, 800 x 600 was copied at the start and another thread has since restored 1000 x
    // 700: the two differ, so the new size becomes pending for the first timer.
    const bool restoredMeanwhile =
      latest.width != remembered.width || latest.height != remembered.height || latest.scale != remembered.scale;
    mPending = latest;
    mHasPending = restoredMeanwhile && latest.width != 0 && latest.height != 0 && latest.scale != 0.f;
  }
  mTimerId = RunLoop::Main().AddTimer(kParamChangeTimerSeconds, [this] { OnParamChangeTimer(); });
  return view;
}

void IGEditorDelegate::CloseWindow()
{
  // OnUIClose or the graphics object may call back into this method; the flag makes such a nested
  // call return at once.
  if (mClosing) return;
  mClosing = true;
  if (mGraphics)
  {
    // The timer goes first, since its callback uses the graphics object that is destroyed below.
    if (mTimerId) RunLoop::Main().RemoveTimer(mTimerId);
    mTimerId = 0;
    {
      std::lock_guard<std::mutex> lock(mSizeMutex);
      // A restore that had not reached the editor yet is what it would have become.
      mRemembered = mHasPending ? Clamped(mPending)
                                : EditorSize{mGraphics->Width(), mGraphics->Height(), mGraphics->GetDrawScale()};
      mHasPending = false;
      mEditorOpen = false;
    }
    OnUIClose();
    mGraphics->CloseWindow();
    mGraphics.reset();
    mUIThread.store(std::thread::id());
  }
  mClosing = false;
}

void IGEditorDelegate::EditorResizeFromUI(int viewWidth, int viewHeight)
{
  if (mGraphics)
  {
    // The lock ends with this block, before the host is told: a host that saves the state from
    // inside that call gets to SerializeEditorState, which takes the same lock.
    std::lock_guard<std::mutex> lock(mSizeMutex);
    mCurrent = {mGraphics->Width(), mGraphics->Height(), mGraphics->GetDrawScale()};
  }
  if (mHostViewResizeFunc) mHostViewResizeFunc(viewWidth, viewHeight);
}

// Gives the size an open editor would settle on, using the limits copied at opening. With widths
// limited to 400..1600, a pending 2000 becomes 1600. Call it with mSizeMutex held.
IGEditorDelegate::EditorSize IGEditorDelegate::Clamped(const EditorSize& size) const
{
  return {std::clamp(size.width, mLimits.minW, mLimits.maxW), std::clamp(size.height, mLimits.minH, mLimits.maxH),
          std::clamp(size.scale, mLimits.minScale, mLimits.maxScale)};
}

void IGEditorDelegate::ApplyPendingResize()
{
  EditorSize pending;
  {
    std::lock_guard<std::mutex> lock(mSizeMutex);
    if (!mHasPending) return;
    // Copied and cleared under the lock but applied after it, because a resize can lead to
    // EditorResizeFromUI, which locks too. A restore arriving in between sets the flag again for
    // the next tick.
    pending = mPending;
    mHasPending = false;
  }
  if (mGraphics) mGraphics->Resize(pending.width, pending.height, pending.scale);
}

void IGEditorDelegate::OnParamChangeTimer()
{
  ApplyPendingResize();
  TransmitHostParamChangesToUI();
  for (int i = 0; i < NParams(); ++i)
  {
    Mailbox& box = mMailboxes[static_cast<size_t>(i)];
    // The flag is cleared before the value is read. A change that lands in between sets it again,
    // so at worst a value is sent twice and none is lost.
    if (box.pending.exchange(false)) SendParameterValueFromDelegate(i, GetParam(i)->Value(), false);
  }
}

void IGEditorDelegate::SendParameterValueFromDelegate(int paramIdx, double value, bool normalized)
{
  const IParam* param = GetParam(paramIdx);
  if (!param) return;
  if (!OnUIThread())
  {
    // Controls are the main thread's: its next timer sends the slot's value.
    mMailboxes[static_cast<size_t>(paramIdx)].pending.store(true);
    return;
  }
  if (!mGraphics) return;
  // Both branches end in 0..1. Clamping lets a NaN through, hence the check that follows.
  const double v = normalized ? std::clamp(value, 0.0, 1.0) : param->ToNormalized(param->Constrain(value));
  if (std::isnan(v)) return;
  mGraphics->ForControlWithParam(paramIdx, [v](IControl& c) { c.SetValueFromDelegate(v); });
}

bool IGEditorDelegate::SerializeEditorState(IByteChunk& chunk) const
{
  EditorSize size;
  {
    std::lock_guard<std::mutex> lock(mSizeMutex);
    // A closed editor saves what it will reopen with. An open one prefers a restore still waiting
    // for the timer, so that saving right after restoring does not write the old size.
    size = !mEditorOpen ? mRemembered : mHasPending ? Clamped(mPending) : mCurrent;
  }
  chunk.Put(&size.width);
  chunk.Put(&size.height);
  chunk.Put(&size.scale);
  return true;
}

int IGEditorDelegate::UnserializeEditorState(const IByteChunk& chunk, int startPos)
{
  int width = 0;
  int height = 0;
  float scale = 0.f;
  int pos = chunk.Get(&width, startPos);
  if (pos >= 0) pos = chunk.Get(&height, pos);
  if (pos >= 0) pos = chunk.Get(&scale, pos);
  // A scale that is not a number would pass every clamp; it counts as 0, so it is never applied.
  if (std::isnan(scale)) scale = 0.f;
  // A zero in one of the fields means that no size was stored, and an open editor then keeps the
  // one it has.
  const bool applicable = width != 0 && height != 0 && scale != 0.f;

  // mUIThread is tested first: another thread must not even look at mGraphics, which the main
  // thread may be replacing.
  if (OnUIThread() && mGraphics)
  {
    if (applicable)
    {
      {
        // This restore is newer than any one still waiting for the timer.
        std::lock_guard<std::mutex> lock(mSizeMutex);
        mHasPending = false;
      }
      mGraphics->Resize(width, height, scale);
    }
    return pos;
  }
  std::lock_guard<std::mutex> lock(mSizeMutex);
  if (mEditorOpen)
  {
    if (applicable)
    {
      mPending = {width, height, scale};
      mHasPending = true;
    }
  }
  else
  {
    mRemembered = {width, height, scale};
  }
  return pos;
}

int IGEditorDelegate::GetRememberedWidth() const
{
  std::lock_guard<std::mutex> lock(mSizeMutex);
  return mRemembered.width;
}

int IGEditorDelegate::GetRememberedHeight() const
{
  std::lock_guard<std::mutex> lock(mSizeMutex);
  return mRemembered.height;
}

float IGEditorDelegate::GetRememberedScale() const
{
  std::lock_guard<std::mutex> lock(mSizeMutex);
  return mRemembered.scale;
}
} // namespace iplug::igraphics
