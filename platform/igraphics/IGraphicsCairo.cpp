/*
 * Draws the editor in software into a cairo image surface measured in device pixels, and loads the
 * PNG images and font files used for that. BeginFrame opens a context clipped to the areas to
 * redraw and scaled to logical points, the drawing calls paint through it, and EndFrame closes it
 * and passes the pixel rectangles to PresentRects. The drawing calls share that context and do
 * nothing when there is none. Measuring text needs no frame, because it has a small surface and
 * context of its own.
 */
#include "IGraphicsCairo.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <dlfcn.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO_WARNINGS
#include <stb/stb_image.h>

namespace iplug::igraphics
{
namespace
{
// Takes over the caller's reference to the surface and drops it in the destructor, so code that
// constructs one must not destroy the surface itself.
class CairoBitmap final : public APIBitmap
{
public:
  CairoBitmap(cairo_surface_t* surface, int scale)
  : APIBitmap(cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface), scale), mSurface(surface)
  {
  }
  ~CairoBitmap() override { cairo_surface_destroy(mSurface); }
  // Borrowed: the pointer is good for as long as this bitmap lives, unless the caller takes a
  // reference of its own.
  cairo_surface_t* Surface() const { return mSurface; }

private:
  cairo_surface_t* mSurface;
};

/**
 * The drawing libraries outlive this code. pixman, beneath cairo's image surfaces, makes tables
 * when it is loaded and never frees them, and cairo keeps its caches for the life of the process;
 * a module that brought them into a process, unloaded and loaded again, would make all of it anew
 * each time. So once loaded they stay (the handle is kept on purpose); this library's own code
 * still goes with its module.
 */
bool KeepDrawingLibrariesLoaded()
{
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&cairo_create), &info) || !info.dli_fname) return false;
  // RTLD_NOLOAD loads nothing; it finds the copy already in the process so that RTLD_NODELETE can
  // be added to it. The libraries it depends on stay loaded with it.
  return dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE) != nullptr;
}
// The initializer runs when the module is loaded, ahead of any drawing. Nothing reads the result,
// so a failure here does not stop the editor.
[[maybe_unused]] const bool kDrawingLibrariesKept = KeepDrawingLibrariesLoaded();

// Combines the colour's own alpha with the blend weight; a null blend counts as weight 1. Alpha
// 128 with weight 0.5 gives about 0.251.
double Alpha(const IColor& color, const IBlend* pBlend)
{
  return (static_cast<double>(color.A) / 255.0) * (pBlend ? pBlend->mWeight : 1.0);
}
} // namespace

IGraphicsCairo::IGraphicsCairo(IGEditorDelegate& dlg, int w, int h, int fps, float scale)
: IGraphics(dlg, w, h, fps, scale)
{
  // One pixel is enough, as text extents depend on the font and the context's settings, not on the
  // size of the surface.
  mMeasureSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  mMeasureContext = cairo_create(mMeasureSurface);
}

IGraphicsCairo::~IGraphicsCairo()
{
  // Controls hold bitmaps of this back end: let them go first.
  RemoveAllControls();
  if (mContext) cairo_destroy(mContext);
  cairo_destroy(mMeasureContext);
  cairo_surface_destroy(mMeasureSurface);
  if (mBacking) cairo_surface_destroy(mBacking);
  // The map owns one reference to each face; cairo's caches hold their own.
  for (auto& [id, face] : mFonts) cairo_font_face_destroy(face);
}

// Decodes a PNG into a premultiplied ARGB32 surface owned by the returned bitmap. Returns null if
// the file cannot be decoded or the surface cannot be made.
std::shared_ptr<APIBitmap> IGraphicsCairo::LoadAPIBitmap(const char* path, int scale)
{
  int w = 0;
  int h = 0;
  int channels = 0;
  // The final 4 asks for RGBA whatever the file holds, which lets the loop below step four bytes
  // per pixel. Images without alpha come out opaque.
  stbi_uc* rgba = stbi_load(path, &w, &h, &channels, 4);
  if (!rgba) return nullptr;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
  {
    cairo_surface_destroy(surface);
    stbi_image_free(rgba);
    return nullptr;
  }
  // Direct access to the pixels has to sit between this flush and the mark_dirty below, or cairo
  // may work from stale contents.
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < h; ++y)
  {
    // Destination rows are spaced by cairo's stride, while the decoded rows are packed at w * 4
    // bytes.
    auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * static_cast<size_t>(stride));
    const stbi_uc* src = rgba + static_cast<size_t>(y) * static_cast<size_t>(w) * 4;
    for (int x = 0; x < w; ++x, src += 4)
    {
      // cairo wants premultiplied alpha.
      const uint32_t a = src[3];
      // Adding 127 rounds to nearest: 201 at alpha 128 becomes 101, where plain division would
      // give 100. The result never exceeds the alpha, as premultiplied pixels require.
      const uint32_t r = (src[0] * a + 127) / 255;
      const uint32_t g = (src[1] * a + 127) / 255;
      const uint32_t b = (src[2] * a + 127) / 255;
      row[x] = (a << 24) | (r << 16) | (g << 8) | b;
    }
  }
  cairo_surface_mark_dirty(surface);
  stbi_image_free(rgba);
  // The scale is kept at 1 or more because DrawBitmapRegion divides by it.
  return std::make_shared<CairoBitmap>(surface, std::max(scale, 1));
}

bool IGraphicsCairo::LoadAPIFont(const char* fontID, const char* path)
{
  // cairo opens the file itself and keeps the face in its own caches: nothing there refers to
  // this library's code or data, so fonts cached after the editor closed (or after this code is
  // unloaded) are cairo's alone.
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return false;
  FcPatternAddString(pattern, FC_FILE, reinterpret_cast<const FcChar8*>(path));
  FcPatternAddInteger(pattern, FC_INDEX, 0);
  cairo_font_face_t* face = cairo_ft_font_face_create_for_pattern(pattern);
  FcPatternDestroy(pattern);

  // cairo reads the file when it first sizes the face: do that now, so a file that is no font fails here.
  cairo_matrix_t size, device;
  cairo_matrix_init_identity(&size);
  cairo_matrix_init_identity(&device);
  cairo_font_options_t* options = cairo_font_options_create();
  // Identity matrices will do, since only the status matters. On failure cairo returns an error
  // object rather than null, so the destroy calls below hold in both cases.
  cairo_scaled_font_t* sized = cairo_scaled_font_create(face, &size, &device, options);
  const bool usable = cairo_font_face_status(face) == CAIRO_STATUS_SUCCESS &&
                      cairo_scaled_font_status(sized) == CAIRO_STATUS_SUCCESS;
  cairo_scaled_font_destroy(sized);
  cairo_font_options_destroy(options);
  if (!usable)
  {
    cairo_font_face_destroy(face);
    return false;
  }
  // An earlier face under the same ID is released only now that the new one has proved usable; a
  // failed load leaves the old font in place.
  if (auto it = mFonts.find(fontID); it != mFonts.end()) cairo_font_face_destroy(it->second);
  mFonts[fontID] = face;
  return true;
}

// Truncates in two steps so that the pixels follow the view's whole-point size: width 401 at draw
// scale 1.5 is 601 points, and at screen scale 2 that makes 1202 pixels, not 1203.
void IGraphicsCairo::PlatformResize()
{
  const int w = std::max(1, static_cast<int>(static_cast<float>(WindowWidth()) * GetScreenScale()));
  const int h = std::max(1, static_cast<int>(static_cast<float>(WindowHeight()) * GetScreenScale()));
  if (mBacking && w == mBackingWidth && h == mBackingHeight) return;
  if (mBacking) cairo_surface_destroy(mBacking);
  // The new surface starts fully transparent and nothing is copied over, so the whole view has to
  // be drawn again.
  mBacking = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  mBackingWidth = w;
  mBackingHeight = h;
}

void IGraphicsCairo::BeginFrame(const IRECTList& rects)
{
  if (!mBacking) PlatformResize();
  if (mContext) cairo_destroy(mContext);
  mContext = cairo_create(mBacking);
  // Clip to the areas grown to whole pixels, then draw in logical points.
  const double s = GetTotalScale();
  // Flat list of left, top, width and height in pixels, four ints per area; EndFrame divides by 4
  // to get the count.
  mFrameRects.clear();
  for (int i = 0; i < rects.Size(); ++i)
  {
    const IRECT& r = rects.Get(i);
    // Rounding outwards covers partly touched pixels: at scale 1.5, an area from 1 to 3 points
    // runs from pixel 1 to pixel 5. The limits keep it inside the backing surface.
    const int l = std::max(0, static_cast<int>(std::floor(r.L * s)));
    const int t = std::max(0, static_cast<int>(std::floor(r.T * s)));
    const int rr = std::min(mBackingWidth, static_cast<int>(std::ceil(r.R * s)));
    const int b = std::min(mBackingHeight, static_cast<int>(std::ceil(r.B * s)));
    if (rr <= l || b <= t) continue;
    cairo_rectangle(mContext, l, t, rr - l, b - t);
    mFrameRects.insert(mFrameRects.end(), {l, t, rr - l, b - t});
  }
  // The clip is set before the scale because its rectangles are already in pixels. If no area
  // survived, the path is empty and the clip lets nothing through.
  cairo_clip(mContext);
  cairo_scale(mContext, s, s);
}

void IGraphicsCairo::EndFrame(const IRECTList&)
{
  if (!mContext) return;
  // The context goes before the flush, so the pixels are complete when they are presented.
  cairo_destroy(mContext);
  mContext = nullptr;
  cairo_surface_flush(mBacking);
  PresentRects(mFrameRects.data(), static_cast<int>(mFrameRects.size() / 4));
}

void IGraphicsCairo::DrawAll()
{
  SetAllControlsDirty();
  IRECTList all;
  all.Add(GetBounds());
  Draw(all);
}

// Takes the source corner in logical points and turns it into image pixels with the image's scale:
// srcX 48 in a scale 2 image starts at pixel 96. The region is cut off at the image's edge, and an
// empty one draws nothing.
void IGraphicsCairo::DrawBitmapRegion(const IBitmap& bitmap, const IRECT& dest, float srcX, float srcY,
                                      const IBlend* pBlend)
{
  if (!mContext || !bitmap.IsValid()) return;
  // The cast is unchecked: a bitmap passed here must come from this class's LoadAPIBitmap.
  const auto* image = static_cast<const CairoBitmap*>(bitmap.GetAPIBitmap());
  const double s = image->GetScale();
  // The frame alone, so smoothing never pulls in a neighbouring frame.
  const double px = std::round(srcX * s);
  const double py = std::round(srcY * s);
  const double pw = std::min(std::round(dest.W() * s), image->GetWidth() - px);
  const double ph = std::min(std::round(dest.H() * s), image->GetHeight() - py);
  if (pw <= 0 || ph <= 0) return;
  cairo_surface_t* frame = cairo_surface_create_for_rectangle(image->Surface(), px, py, pw, ph);

  cairo_t* cr = mContext;
  cairo_save(cr);
  cairo_rectangle(cr, dest.L, dest.T, dest.W(), dest.H());
  cairo_clip(cr);
  cairo_translate(cr, dest.L, dest.T);
  // Undoes the image's scale, so that one image pixel covers 1/s points.
  cairo_scale(cr, 1.0 / s, 1.0 / s);
  cairo_set_source_surface(cr, frame, 0, 0);
  // The pattern belongs to the context and must not be destroyed here. Padding repeats the edge
  // pixels, so smoothing does not fade the border into transparency.
  cairo_pattern_t* pattern = cairo_get_source(cr);
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
  // Pixel for pixel where the image's scale is the drawing scale and the corner sits on a pixel.
  const double total = GetTotalScale();
  // With both scales at 2, a left edge of 10.5 lands on pixel 21 and is copied exactly, while
  // 10.25 lands on 20.5 and is smoothed.
  const bool exact = total == s && dest.L * total == std::round(dest.L * total) && dest.T * total == std::round(dest.T * total);
  cairo_pattern_set_filter(pattern, exact ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  cairo_paint_with_alpha(cr, pBlend ? pBlend->mWeight : 1.0);
  cairo_restore(cr);
  cairo_surface_destroy(frame);
}

// Uses the context without testing it; callers check it first.
void IGraphicsCairo::SetSourceColor(const IColor& color, const IBlend* pBlend)
{
  cairo_set_source_rgba(mContext, color.R / 255.0, color.G / 255.0, color.B / 255.0, Alpha(color, pBlend));
}

void IGraphicsCairo::FillRect(const IColor& color, const IRECT& bounds, const IBlend* pBlend)
{
  if (!mContext) return;
  SetSourceColor(color, pBlend);
  cairo_rectangle(mContext, bounds.L, bounds.T, bounds.W(), bounds.H());
  cairo_fill(mContext);
}

namespace
{
// Limits the radius to half the shorter side, so 15 on a 40 by 20 rectangle becomes 10 and the
// short ends turn into half circles. The arcs run clockwise from the top right, and cairo joins
// them with the straight sides.
void RoundRectPath(cairo_t* cr, const IRECT& r, double radius)
{
  radius = std::clamp(radius, 0.0, std::min(r.W(), r.H()) * 0.5);
  // Keeps the first arc from being joined by a line to an earlier current point.
  cairo_new_sub_path(cr);
  cairo_arc(cr, r.R - radius, r.T + radius, radius, -M_PI / 2, 0);
  cairo_arc(cr, r.R - radius, r.B - radius, radius, 0, M_PI / 2);
  cairo_arc(cr, r.L + radius, r.B - radius, radius, M_PI / 2, M_PI);
  cairo_arc(cr, r.L + radius, r.T + radius, radius, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}
} // namespace

void IGraphicsCairo::FillRoundRect(const IColor& color, const IRECT& bounds, float radius, const IBlend* pBlend)
{
  if (!mContext) return;
  SetSourceColor(color, pBlend);
  RoundRectPath(mContext, bounds, radius);
  cairo_fill(mContext);
}

void IGraphicsCairo::DrawRoundRect(const IColor& color, const IRECT& bounds, float radius, const IBlend* pBlend,
                                   float thickness)
{
  if (!mContext) return;
  SetSourceColor(color, pBlend);
  RoundRectPath(mContext, bounds, radius);
  // The stroke is centred on the outline, so half the thickness falls outside bounds.
  cairo_set_line_width(mContext, thickness);
  cairo_stroke(mContext);
}

void IGraphicsCairo::FillTriangle(const IColor& color, float x1, float y1, float x2, float y2, float x3, float y3,
                                  const IBlend* pBlend)
{
  if (!mContext) return;
  SetSourceColor(color, pBlend);
  cairo_move_to(mContext, x1, y1);
  cairo_line_to(mContext, x2, y2);
  cairo_line_to(mContext, x3, y3);
  cairo_close_path(mContext);
  cairo_fill(mContext);
}

// Returns false and leaves the context untouched if the font ID was never loaded; callers must
// handle that case.
bool IGraphicsCairo::SetFont(cairo_t* cr, const IText& text)
{
  // Only fonts loaded from files: the system's font lookup is not ours to lean on.
  auto it = mFonts.find(text.mFont);
  if (it == mFonts.end()) return false;
  cairo_set_font_face(cr, it->second);
  cairo_set_font_size(cr, text.mSize);
  // Unhinted metrics, so text keeps its layout at every scale.
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  cairo_set_font_options(cr, options);
  cairo_font_options_destroy(options);
  return true;
}

void IGraphicsCairo::MeasureText(const IText& text, const char* str, float& width, float& height)
{
  if (!SetFont(mMeasureContext, text))
  {
    // Without the font nothing is drawn; the box keeps a size for the text it would hold.
    width = 0.55f * text.mSize * static_cast<float>(str ? std::strlen(str) : 0);
    // The estimate counts bytes, not characters: five bytes at size 20 give a box of 55 by 24
    // points.
    height = 1.2f * text.mSize;
    return;
  }
  cairo_text_extents_t te;
  cairo_font_extents_t fe;
  cairo_text_extents(mMeasureContext, str ? str : "", &te);
  cairo_font_extents(mMeasureContext, &fe);
  // The advance includes leading and trailing spaces, and the height comes from the font, so it is
  // the same for every string.
  width = static_cast<float>(te.x_advance);
  height = static_cast<float>(fe.ascent + fe.descent);
}

void IGraphicsCairo::DrawText(const IText& text, const char* str, const IRECT& bounds, const IBlend* pBlend)
{
  if (!mContext || !str || !*str) return;
  cairo_save(mContext);
  if (!SetFont(mContext, text))
  {
    cairo_restore(mContext);
    return;
  }
  cairo_text_extents_t te;
  cairo_font_extents_t fe;
  cairo_text_extents(mContext, str, &te);
  cairo_font_extents(mContext, &fe);
  const double x = bounds.MW() - te.x_advance * 0.5;
  // This is the baseline, not the top of the text. With ascent 15, descent 5 and a middle of 50 it
  // is 55, and the text's box spans 40 to 60.
  const double y = bounds.MH() + (fe.ascent - fe.descent) * 0.5;
  SetSourceColor(text.mFGColor, pBlend);
  cairo_move_to(mContext, x, y);
  cairo_show_text(mContext, str);
  cairo_restore(mContext);
}

// Sends drawing to a temporary group until EndLayer. The two must be paired within one frame, as
// the group's contents reach the backing surface only there.
void IGraphicsCairo::StartLayer()
{
  if (mContext) cairo_push_group(mContext);
}

void IGraphicsCairo::EndLayer(float opacity)
{
  if (!mContext) return;
  cairo_pop_group_to_source(mContext);
  cairo_paint_with_alpha(mContext, opacity);
}

// Takes device pixels and returns alpha, red, green and blue from the top byte down, with
// premultiplication undone. Gives 0 outside the surface or before it exists.
uint32_t IGraphicsCairo::GetPixel(int x, int y) const
{
  if (!mBacking || x < 0 || y < 0 || x >= mBackingWidth || y >= mBackingHeight) return 0;
  cairo_surface_flush(mBacking);
  const unsigned char* data = cairo_image_surface_get_data(mBacking);
  const int stride = cairo_image_surface_get_stride(mBacking);
  const uint32_t p = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * static_cast<size_t>(stride))[x];
  const uint32_t a = p >> 24;
  if (a == 0) return 0;
  // Rounded division back to the plain colour: 101 stored at alpha 128 gives 201. Alpha 0 has
  // returned above, so there is no division by zero.
  auto un = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
  return (a << 24) | (un((p >> 16) & 0xff) << 16) | (un((p >> 8) & 0xff) << 8) | un(p & 0xff);
}

// Writes the whole backing surface at its pixel size; false if there is none yet or the file
// cannot be written.
bool IGraphicsCairo::WritePNG(const char* path) const
{
  if (!mBacking || !path) return false;
  return cairo_surface_write_to_png(mBacking, path) == CAIRO_STATUS_SUCCESS;
}
} // namespace iplug::igraphics
