#include "IGraphicsEditorDelegate.h"

#include <cmath>

#include "IGraphics.h"

namespace iplug::igraphics
{
IGEditorDelegate::IGEditorDelegate(int nParams) : IEditorDelegate(nParams) {}

IGEditorDelegate::~IGEditorDelegate() = default;

IGraphics* IGEditorDelegate::CreateGraphics()
{
  return mMakeGraphicsFunc ? mMakeGraphicsFunc() : nullptr;
}

void IGEditorDelegate::LayoutUI(IGraphics* pGraphics)
{
  if (mLayoutFunc) mLayoutFunc(pGraphics);
}

void* IGEditorDelegate::OpenWindow(void* pParent)
{
  (void)pParent;
  if (!mGraphics) mGraphics.reset(CreateGraphics());
  if (!mGraphics) return nullptr;
  if (mRememberedWidth != 0 && mRememberedHeight != 0 && mRememberedScale != 0.f)
    mGraphics->Resize(mRememberedWidth, mRememberedHeight, mRememberedScale);
  LayoutUI(mGraphics.get());
  OnUIOpen();
  return mGraphics.get();
}

void IGEditorDelegate::CloseWindow()
{
  if (mClosing) return;
  mClosing = true;
  if (mGraphics)
  {
    mRememberedWidth = mGraphics->Width();
    mRememberedHeight = mGraphics->Height();
    mRememberedScale = mGraphics->GetDrawScale();
    mGraphics.reset();
  }
  mClosing = false;
}

void IGEditorDelegate::SendParameterValueFromDelegate(int paramIdx, double value, bool normalized)
{
  (void)paramIdx;
  (void)value;
  (void)normalized;
}

bool IGEditorDelegate::SerializeEditorState(IByteChunk& chunk) const
{
  int width = mRememberedWidth;
  int height = mRememberedHeight;
  float scale = mRememberedScale;
  if (mGraphics)
  {
    width = mGraphics->Width();
    height = mGraphics->Height();
    scale = mGraphics->GetDrawScale();
  }
  chunk.Put(&width);
  chunk.Put(&height);
  chunk.Put(&scale);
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

  if (mGraphics)
  {
    if (width != 0 && height != 0 && scale != 0.f) mGraphics->Resize(width, height, scale);
  }
  else
  {
    mRememberedWidth = width;
    mRememberedHeight = height;
    mRememberedScale = scale;
  }
  return pos;
}
} // namespace iplug::igraphics
