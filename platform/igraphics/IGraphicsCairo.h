#pragma once
// The drawing back end: cairo into an image surface the size of the view in
// pixels (the backing), PNGs decoded with stb_image, fonts that cairo opens
// and keeps itself (its FreeType back end).
#include <cstdint>
#include <map>
#include <string>

#include "IGraphics.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo_font_face cairo_font_face_t;

namespace iplug::igraphics
{
class IGraphicsCairo : public IGraphics
{
public:
  IGraphicsCairo(IGEditorDelegate& dlg, int w, int h, int fps, float scale);
  ~IGraphicsCairo() override;

  void DrawBitmapRegion(const IBitmap& bitmap, const IRECT& dest, float srcX, float srcY, const IBlend* pBlend) override;
  void FillRect(const IColor& color, const IRECT& bounds, const IBlend* pBlend = nullptr) override;
  void FillRoundRect(const IColor& color, const IRECT& bounds, float radius, const IBlend* pBlend = nullptr) override;
  void DrawRoundRect(const IColor& color, const IRECT& bounds, float radius, const IBlend* pBlend = nullptr,
                     float thickness = 1.f) override;
  void FillTriangle(const IColor& color, float x1, float y1, float x2, float y2, float x3, float y3,
                    const IBlend* pBlend = nullptr) override;
  void DrawText(const IText& text, const char* str, const IRECT& bounds, const IBlend* pBlend = nullptr) override;
  void MeasureText(const IText& text, const char* str, float& width, float& height) override;
  void StartLayer() override;
  void EndLayer(float opacity) override;

  /** The view's pixels as drawn so far. */
  int BackingWidth() const { return mBackingWidth; }
  int BackingHeight() const { return mBackingHeight; }
  /** Pixel (x, y) of the backing as 0xAARRGGBB, not premultiplied; 0 outside. */
  uint32_t GetPixel(int x, int y) const;
  bool WritePNG(const char* path) const;
  /** Redraws every control now, outside the tick (for a picture of the whole view). */
  void DrawAll();

protected:
  std::shared_ptr<APIBitmap> LoadAPIBitmap(const char* path, int scale) override;
  bool LoadAPIFont(const char* fontID, const char* path) override;
  bool HasFont(const char* fontID) const override { return mFonts.count(fontID) != 0; }
  void BeginFrame(const IRECTList& rects) override;
  void EndFrame(const IRECTList& rects) override;
  void PlatformResize() override;
  /** The areas (in backing pixels) have been drawn: show them. */
  virtual void PresentRects(const int* rects, int nRects) { (void)rects; (void)nRects; }
  cairo_surface_t* GetBacking() const { return mBacking; }

private:
  void SetSourceColor(const IColor& color, const IBlend* pBlend);
  /** False if the text's font was never loaded. */
  bool SetFont(cairo_t* cr, const IText& text);

#ifdef VARNEL_LAYOUT_VARIANT
  // Only in a build made to differ inside (a test's): no host may rely on where an object keeps its data.
  double mLayoutVariant[3] = {};
#endif
  cairo_surface_t* mBacking = nullptr;
  int mBackingWidth = 0;
  int mBackingHeight = 0;
  cairo_t* mContext = nullptr;
  cairo_surface_t* mMeasureSurface = nullptr;
  cairo_t* mMeasureContext = nullptr;
  std::map<std::string, cairo_font_face_t*> mFonts;
  std::vector<int> mFrameRects;
};
} // namespace iplug::igraphics
