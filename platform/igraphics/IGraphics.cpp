/*
 * Owns the attached controls and connects them with the mouse, the delegate and the drawing back
 * end. A press goes to the topmost control under the pointer, which keeps the mouse until release,
 * and edits of a parameter are enclosed in begin and end calls to the delegate. A redraw tick runs
 * animations, the tick function and the bubbles, then collects dirty areas and draws what meets
 * them. Bitmaps come from a locked cache keyed by file name and scale. The corner resizer and the
 * bubbles live outside the control list, so loops over controls do not reach them.
 */
#include "IGraphics.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <strings.h>

#include "IControls.h"
#include "IGraphicsEditorDelegate.h"
#include "IGraphicsResources.h"
#include "wdlstring.h"

namespace iplug::igraphics
{
namespace
{
// Returns the extension without its dot, "Knob.PNG" giving "png". A dot before the last slash
// belongs to a directory and does not count.
std::string LowerExtension(const char* fileName)
{
  const char* dot = std::strrchr(fileName, '.');
  const char* slash = std::strrchr(fileName, '/');
  if (!dot || (slash && dot < slash)) return "";
  std::string ext = dot + 1;
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

/** "name.png" at scale 2 is "name@2x.png"; at scale 1 the name itself. */
std::string ScaledName(const char* fileName, int scale)
{
  std::string name = fileName;
  if (scale == 1) return name;
  const size_t dot = name.find_last_of('.');
  const std::string suffix = "@" + std::to_string(scale) + "x";
  if (dot == std::string::npos) return name + suffix;
  return name.substr(0, dot) + suffix + name.substr(dot);
}
} // namespace

// Limits start at half and double the given values: 600 by 400 at scale 1 allows widths of 300 to
// 1200, heights of 200 to 800 and scales of 0.5 to 2.
IGraphics::IGraphics(IGEditorDelegate& dlg, int w, int h, int fps, float scale)
: mDelegate(dlg), mWidth(w), mHeight(h), mFPS(fps), mDrawScale(scale), mMinScale(scale * 0.5f),
  mMaxScale(scale * 2.f), mMinWidth(w / 2), mMaxWidth(w * 2), mMinHeight(h / 2), mMaxHeight(h * 2)
{
}

IGraphics::~IGraphics() { RemoveAllControls(); }

void IGraphics::SetSizeConstraints(int minW, int maxW, int minH, int maxH)
{
  // Limits given in the wrong order are swapped, because std::clamp in Resize needs the lower one
  // first.
  mMinWidth = std::min(minW, maxW);
  mMaxWidth = std::max(minW, maxW);
  mMinHeight = std::min(minH, maxH);
  mMaxHeight = std::max(minH, maxH);
}

void IGraphics::Resize(int w, int h, float scale)
{
  // std::clamp would let a NaN through, as comparisons with it are false, so the current scale is
  // kept.
  if (std::isnan(scale)) scale = mDrawScale;
  w = std::clamp(w, mMinWidth, mMaxWidth);
  h = std::clamp(h, mMinHeight, mMaxHeight);
  scale = std::clamp(scale, mMinScale, mMaxScale);
  // Tested after limiting, so a drag beyond the limits does not resize or call the delegate again
  // and again.
  if (w == mWidth && h == mHeight && scale == mDrawScale) return;

  mWidth = w;
  mHeight = h;
  mDrawScale = scale;
  PlatformResize();
  // The new size and scale must be stored by now, since OnResize reads them back, as the corner
  // resizer does.
  for (int i = 0; i < NControls(); ++i) GetControl(i)->OnResize();
  if (mCornerResizer) mCornerResizer->OnResize();
  SetAllControlsDirty();
  mDelegate.EditorResizeFromUI(WindowWidth(), WindowHeight());
}

void IGraphics::SetScreenScale(float scale)
{
  // Written as a negation so that NaN is refused along with zero and negative scales.
  if (!(scale > 0.f)) return;
  mScreenScale = scale;
  PlatformResize();
  // mScreenScale is set before this, because bitmap controls reload here and LoadBitmap derives
  // its target scale from it.
  for (int i = 0; i < NControls(); ++i) GetControl(i)->OnRescale();
  if (mCornerResizer) mCornerResizer->OnRescale();
  SetAllControlsDirty();
}

IBitmap IGraphics::LoadBitmap(const char* fileName, int nStates, bool framesAreHorizontal, int targetScale)
{
  if (!fileName || !*fileName) return IBitmap();
  // Even a failed load keeps the name and the requested frame count, so that OnRescale can try
  // again.
  const IBitmap empty(nullptr, nStates, framesAreHorizontal, fileName);
  const std::string ext = LowerExtension(fileName);
  if (ext != "png") return empty;
  // Rounded up: a screen scale of 1.5 asks for the file at scale 2.
  if (targetScale <= 0) targetScale = std::max(1, static_cast<int>(std::ceil(mScreenScale)));

  // Held over lookup, decoding and insertion, so threads sharing this cache cannot decode the same
  // file twice.
  WDL_MutexLock lock(&mBitmapCacheMutex);
  if (auto it = mBitmapCache.find({fileName, targetScale}); it != mBitmapCache.end())
    return IBitmap(it->second, nStates, framesAreHorizontal, fileName);

  // The target first, then 3, then the lower scales not yet tried.
  std::vector<int> scales{targetScale};
  if (targetScale != 3) scales.push_back(3);
  // Target 1 gives the order 1, 3, 2; target 2 gives 2, 3, 1; target 4 gives 4, 3, 2, 1.
  for (int s = std::max(targetScale, 3); s >= 1; --s)
    if (std::find(scales.begin(), scales.end(), s) == scales.end()) scales.push_back(s);

  for (int s : scales)
  {
    // A fallback scale may be cached from an earlier load, which saves locating and decoding it
    // again.
    if (auto it = mBitmapCache.find({fileName, s}); it != mBitmapCache.end())
      return IBitmap(it->second, nStates, framesAreHorizontal, fileName);

    const std::string candidate = ScaledName(fileName, s);
    WDL_String path;
    if (LocateResource(candidate.c_str(), ext.c_str(), path, mBundleID.c_str(), mSharedResourcesSubPath.c_str()) == kNotFound)
      continue;
    std::shared_ptr<APIBitmap> image = LoadAPIBitmap(path.Get(), s);
    if (!image) continue;
    ++mNDecoded;
    // Stored under the scale of the file found, not the one asked for. If 3 stood in for 2, the
    // next request for 2 looks for that file again before it reaches the cached 3.
    mBitmapCache[{fileName, s}] = image;
    return IBitmap(image, nStates, framesAreHorizontal, fileName);
  }
  return empty;
}

bool IGraphics::LoadFont(const char* fontID, const char* fileName)
{
  if (!fontID || !fileName) return false;
  // A known ID succeeds at once, whatever file name comes with it.
  if (HasFont(fontID)) return true;
  WDL_String path;
  if (LocateResource(fileName, "ttf", path, mBundleID.c_str(), mSharedResourcesSubPath.c_str()) == kNotFound) return false;
  return LoadAPIFont(fontID, path.Get());
}

IControl* IGraphics::AttachControl(IControl* pControl, int ctrlTag, const char* group)
{
  if (!pControl) return nullptr;
  pControl->SetDelegate(*this);
  pControl->SetTag(ctrlTag);
  pControl->SetGroup(group);
  mControls.Add(pControl);
  // Called last, so the control can already use its graphics object, tag and group.
  pControl->OnAttached();
  return pControl;
}

void IGraphics::AttachBackground(const char* fileName)
{
  IControl* pBG = new IBitmapControl(0.f, 0.f, LoadBitmap(fileName, 1, false), kNoParameter, EBlend::Default);
  pBG->SetDelegate(*this);
  // Index 0 is drawn first, so the background lies beneath controls attached earlier too; their
  // indices move up by one.
  mControls.Insert(0, pBG);
  pBG->OnAttached();
}

void IGraphics::AttachCornerResizer(EUIResizerMode sizeMode, bool layoutOnResize, const IColor& color,
                                    const IColor& mouseOverColor, const IColor& dragColor, float size)
{
  (void)sizeMode; // only rescaling is supported
  // A second call changes nothing, not even the colours or mLayoutOnResize.
  if (mCornerResizer) return;
  mLayoutOnResize = layoutOnResize;
  mCornerResizer = std::make_unique<ICornerResizerControl>(GetBounds(), size, color, mouseOverColor, dragColor);
  mCornerResizer->SetDelegate(*this);
  mCornerResizer->OnAttached();
}

void IGraphics::AttachBubbleControl(const IText& text)
{
  auto bubble = std::make_unique<IBubbleControl>(text, COLOR_WHITE, COLOR_BLACK, 5.f);
  bubble->SetDelegate(*this);
  mBubbleControls.push_back(std::move(bubble));
}

IBubbleControl* IGraphics::GetBubbleControl(int i) const
{
  return i >= 0 && i < NBubbleControls() ? mBubbleControls[static_cast<size_t>(i)].get() : nullptr;
}

void IGraphics::RemoveAllControls()
{
  // These pointers do not own their controls and must be cleared before the lists delete them.
  mMouseCapture = nullptr;
  mMouseOver = nullptr;
  mControls.Empty(true);
  mCornerResizer.reset();
  mBubbleControls.clear();
}

void IGraphics::ForControlWithParam(int paramIdx, const std::function<void(IControl&)>& func)
{
  for (int i = 0; i < NControls(); ++i)
    if (IControl* c = GetControl(i); c->GetParamIdx() == paramIdx) func(*c);
}

void IGraphics::HideControl(int paramIdx, bool hide)
{
  ForControlWithParam(paramIdx, [hide](IControl& c) { c.Hide(hide); });
}

void IGraphics::ShowBubbleControl(IControl* pCaller, float x, float y, const char* str, EDirection dir,
                                  IRECT minimumContentBounds)
{
  // One pointer at a time without multi-touch, so the first bubble serves every edit.
  if (IBubbleControl* bubble = GetBubbleControl(0)) bubble->Show(pCaller, x, y, str ? str : "", dir, minimumContentBounds);
}

void IGraphics::UpdatePeers(IControl* pCaller)
{
  // Without the kNoParameter test, controls bound to no parameter would count as peers and copy
  // each other's values.
  if (!pCaller || pCaller->GetParamIdx() == kNoParameter) return;
  const double value = pCaller->GetValue();
  ForControlWithParam(pCaller->GetParamIdx(), [&](IControl& c) {
    if (&c == pCaller) return;
    c.SetValue(value);
    c.SetDirty(false);
  });
}

void IGraphics::SetAllControlsDirty()
{
  for (int i = 0; i < NControls(); ++i) GetControl(i)->SetDirty(false);
  if (mCornerResizer) mCornerResizer->SetDirty(false);
}

IControl* IGraphics::GetMouseControl(float x, float y) const
{
  // Searched backwards, because the control drawn last lies on top.
  for (int i = NControls() - 1; i >= 0; --i)
  {
    IControl* c = GetControl(i);
    if (!c->IsHidden() && !c->GetIgnoreMouse() && c->GetRECT().Contains(x, y)) return c;
  }
  return nullptr;
}

IControl* IGraphics::ControlForMouseOver(float x, float y) const
{
  if (mCornerResizer && mCornerResizer->GetRECT().Contains(x, y)) return mCornerResizer.get();
  return GetMouseControl(x, y);
}

void IGraphics::OnMouseDown(float x, float y, const IMouseMod& mod)
{
  // A further press during a capture is dropped, so the begin and end calls stay paired.
  if (mMouseCapture) return;
  if (mCornerResizer && mCornerResizer->GetRECT().Contains(x, y))
  {
    mMouseCapture = mCornerResizer.get();
    mCornerResizer->OnMouseDown(x, y, mod);
    return;
  }
  IControl* c = GetMouseControl(x, y);
  if (!c) return;
  mMouseCapture = c;
  // Begin comes before the control sees the press, since a switch already changes its value there
  // and that change must fall inside the edit.
  if (c->GetParamIdx() != kNoParameter) mDelegate.BeginInformHostOfParamChangeFromUI(c->GetParamIdx());
  c->OnMouseDown(x, y, mod);
}

void IGraphics::OnMouseDblClick(float x, float y, const IMouseMod& mod)
{
  if (mMouseCapture) return;
  if (mCornerResizer && mCornerResizer->GetRECT().Contains(x, y))
  {
    mMouseCapture = mCornerResizer.get();
    mCornerResizer->OnMouseDblClick(x, y, mod);
    return;
  }
  IControl* c = GetMouseControl(x, y);
  if (!c) return;
  // Captured like a single press, so the release ends the edit in OnMouseUp.
  mMouseCapture = c;
  if (c->GetParamIdx() != kNoParameter) mDelegate.BeginInformHostOfParamChangeFromUI(c->GetParamIdx());
  c->OnMouseDblClick(x, y, mod);
}

void IGraphics::OnMouseUp(float x, float y, const IMouseMod& mod)
{
  IControl* c = mMouseCapture;
  if (!c) return;
  c->OnMouseUp(x, y, mod);
  // Cleared before the end call, so a value that the delegate sets from there is no longer refused
  // by SetValueFromDelegate.
  mMouseCapture = nullptr;
  if (c != mCornerResizer.get() && c->GetParamIdx() != kNoParameter)
    mDelegate.EndInformHostOfParamChangeFromUI(c->GetParamIdx());
}

void IGraphics::OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod)
{
  if (mMouseCapture && (dX != 0.f || dY != 0.f)) mMouseCapture->OnMouseDrag(x, y, dX, dY, mod);
}

void IGraphics::OnMouseWheel(float x, float y, const IMouseMod& mod, float delta)
{
  if (mMouseCapture) return;
  IControl* c = GetMouseControl(x, y);
  if (!c) return;
  // A wheel step has no release, so it forms a complete edit of its own: begin, change, end.
  const int paramIdx = c->GetParamIdx();
  if (paramIdx != kNoParameter) mDelegate.BeginInformHostOfParamChangeFromUI(paramIdx);
  c->OnMouseWheel(x, y, mod, delta);
  if (paramIdx != kNoParameter) mDelegate.EndInformHostOfParamChangeFromUI(paramIdx);
}

void IGraphics::OnMouseOver(float x, float y, const IMouseMod& mod)
{
  if (!mEnableMouseOver || mMouseCapture) return;
  IControl* c = ControlForMouseOver(x, y);
  // The old control is told first, so that the resizer restores the cursor before the next control
  // may set its own.
  if (c != mMouseOver && mMouseOver) mMouseOver->OnMouseOut();
  mMouseOver = c;
  if (c) c->OnMouseOver(x, y, mod);
}

void IGraphics::OnMouseOut()
{
  if (mMouseOver) mMouseOver->OnMouseOut();
  mMouseOver = nullptr;
}

void IGraphics::OnDragResize(float x, float y)
{
  // The scale that puts the view's corner nearest the pointer along the diagonal.
  const float w = static_cast<float>(mWidth);
  const float h = static_cast<float>(mHeight);
  // Projects the pointer onto the diagonal. At 600 by 400, the point (900, 600) gives (540000 +
  // 240000) / (360000 + 160000) = 1.5; Resize then applies the limits.
  const float scale = (x * w + y * h) / (w * w + h * h);
  Resize(mWidth, mHeight, scale);
}

ECursor IGraphics::SetMouseCursor(ECursor cursor)
{
  const ECursor previous = mCursor;
  mCursor = cursor;
  if (cursor != previous) PlatformSetCursor(cursor);
  return previous;
}

void IGraphics::HideMouseCursor(bool hide)
{
  // Hides are not counted: however many came before, a single call with false shows the cursor
  // again.
  if (hide == mCursorHidden) return;
  mCursorHidden = hide;
  PlatformHideCursor(hide);
}

bool IGraphics::IsDirty(IRECTList& rects)
{
  ++mNTicks;
  // Every animation first, so what they change is redrawn at this very tick.
  for (int i = 0; i < NControls(); ++i)
    if (IControl* c = GetControl(i); c->GetAnimationFunction()) c->Animate();
  if (mTickFunc) mTickFunc();
  for (auto& bubble : mBubbleControls) bubble->Tick();

  // A control with an animation function is redrawn at every tick, dirty or not. Hidden controls
  // are included, so the place of one just hidden is repainted.
  for (int i = 0; i < NControls(); ++i)
    if (IControl* c = GetControl(i); c->IsDirty() || c->GetAnimationFunction()) rects.Add(c->GetRECT());
  if (mCornerResizer && mCornerResizer->IsDirty()) rects.Add(mCornerResizer->GetRECT());
  for (auto& bubble : mBubbleControls)
    if (bubble->IsDirty())
    {
      // Both the old and the new area are needed, or a bubble that moved or was hidden would leave
      // its picture behind.
      rects.Add(bubble->GetDrawnRECT());
      if (bubble->IsShowing()) rects.Add(bubble->GetRECT());
      bubble->MarkDrawn();
    }

  if (rects.Size() == 0) return false;
  // The flags are cleared here and not in Draw, so a caller that gets true must draw these areas
  // or the changes stay unseen.
  for (int i = 0; i < NControls(); ++i) GetControl(i)->SetClean();
  if (mCornerResizer) mCornerResizer->SetClean();
  for (auto& bubble : mBubbleControls) bubble->SetClean();
  return true;
}

void IGraphics::Draw(const IRECTList& rects)
{
  if (rects.Size() == 0) return;
  BeginFrame(rects);
  for (int i = 0; i < NControls(); ++i)
  {
    IControl* c = GetControl(i);
    // Clean controls are drawn as well where they meet a dirty area, because their neighbours are
    // repainted there. List order is painting order.
    if (!c->IsHidden() && rects.Intersects(c->GetRECT())) c->Draw(*this);
  }
  if (mCornerResizer && rects.Intersects(mCornerResizer->GetRECT())) mCornerResizer->Draw(*this);
  for (auto& bubble : mBubbleControls)
    if (bubble->IsShowing() && rects.Intersects(bubble->GetRECT())) bubble->Draw(*this);
  EndFrame(rects);
}

void IGraphics::OnRedrawTick()
{
  IRECTList rects;
  if (IsDirty(rects)) Draw(rects);
}

void IGraphics::DrawBitmap(const IBitmap& bitmap, const IRECT& bounds, int frame, const IBlend* pBlend)
{
  // Frames count from 1; the frame 0 of an empty bitmap draws nothing.
  if (!bitmap.IsValid() || frame < 1 || frame > bitmap.N()) return;
  const float fw = static_cast<float>(bitmap.FW());
  const float fh = static_cast<float>(bitmap.FH());
  // Centres the frame on a whole-point offset: 40 wide in bounds of 51 gives floor(5.5) = 5.
  const float x = bounds.L + std::floor((bounds.W() - fw) * 0.5f);
  const float y = bounds.T + std::floor((bounds.H() - fh) * 0.5f);
  // Frame k starts at pixel (k - 1) x image size / frames of the strip.
  const APIBitmap* image = bitmap.GetAPIBitmap();
  const float scale = static_cast<float>(image->GetScale());
  const int pixels = bitmap.GetFramesAreHorizontal() ? image->GetWidth() : image->GetHeight();
  // Multiplying before dividing spreads the remainder: 100 pixels in 3 frames start at 0, 33 and
  // 66. The long long keeps the product from overflowing, and the scale turns pixels into logical
  // units.
  const float offset = static_cast<float>(static_cast<long long>(frame - 1) * pixels / bitmap.N()) / scale;
  const float srcX = bitmap.GetFramesAreHorizontal() ? offset : 0.f;
  const float srcY = bitmap.GetFramesAreHorizontal() ? 0.f : offset;
  DrawBitmapRegion(bitmap, IRECT(x, y, x + fw, y + fh), srcX, srcY, pBlend);
}
} // namespace iplug::igraphics
