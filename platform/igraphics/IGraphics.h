#pragma once
// The drawing surface of the editor. (Grown by the editor's drawing layer.)

namespace iplug::igraphics
{
class IGEditorDelegate;

class IGraphics
{
public:
  IGraphics(IGEditorDelegate& dlg, int w, int h, int fps, float scale);
  virtual ~IGraphics();

  int Width() const { return mWidth; }
  int Height() const { return mHeight; }
  float GetDrawScale() const { return mDrawScale; }
  void Resize(int w, int h, float scale);

private:
  IGEditorDelegate& mDelegate;
  int mWidth;
  int mHeight;
  int mFPS;
  float mDrawScale;
};
} // namespace iplug::igraphics
