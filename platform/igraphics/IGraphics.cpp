#include "IGraphics.h"

namespace iplug::igraphics
{
IGraphics::IGraphics(IGEditorDelegate& dlg, int w, int h, int fps, float scale)
: mDelegate(dlg), mWidth(w), mHeight(h), mFPS(fps), mDrawScale(scale)
{
}

IGraphics::~IGraphics() = default;

void IGraphics::Resize(int w, int h, float scale)
{
  mWidth = w;
  mHeight = h;
  mDrawScale = scale;
}
} // namespace iplug::igraphics
