/*
 * Keeps an in-memory picture that the editor draws into and that can be read back by pixel or
 * saved as a PNG. SetViewSize allocates the pixels and describes them in mBuffer, the structure
 * the editor gets through GetPtr; until then there is no picture to read or write.
 */
#include "PixelViewContainer.h"

#include <cairo.h>

#include <algorithm>

namespace hostgui
{
PixelViewContainer::PixelViewContainer(float screenScale) { mBuffer.screenScale = screenScale; }

AAX_Result PixelViewContainer::SetViewSize(const AAX_Point& size)
{
  // Written as negated comparisons so that NaN is refused along with zero and negative sizes.
  if (!(size.horz > 0.f) || !(size.vert > 0.f)) return AAX_ERROR_INVALID_ARGUMENT;
  // The size the editor's backing has for this view size: truncated, at least one pixel.
  const int width = std::max(1, static_cast<int>(size.horz * mBuffer.screenScale));
  // At scale 1.5 a side of 301 gives 451.5, hence 451 pixels, and as a width a stride of 1804
  // bytes.
  const int height = std::max(1, static_cast<int>(size.vert * mBuffer.screenScale));
  // An unchanged size keeps the picture and its address; a new one clears it.
  if (width == mBuffer.width && height == mBuffer.height) return AAX_SUCCESS;
  mPixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0u);
  // The assignment may have moved the storage, so the pointer has to be taken again.
  mBuffer.data = reinterpret_cast<uint8_t*>(mPixels.data());
  mBuffer.width = width;
  mBuffer.height = height;
  mBuffer.stride = width * static_cast<int32_t>(sizeof(uint32_t));
  return AAX_SUCCESS;
}

uint32_t PixelViewContainer::Pixel(int x, int y) const
{
  // Before the first size both sides are 0, so this also keeps reads off the empty vector.
  if (x < 0 || y < 0 || x >= mBuffer.width || y >= mBuffer.height) return 0;
  return mPixels[static_cast<size_t>(y) * static_cast<size_t>(mBuffer.width) + static_cast<size_t>(x)];
}

bool PixelViewContainer::WritePNG(const std::string& path, std::string& error) const
{
  if (mPixels.empty())
  {
    error = "the editor gave the picture no size";
    return false;
  }
  // cairo reads the pixels where they are: its ARGB32 is the buffer's format.
  cairo_surface_t* surface =
    cairo_image_surface_create_for_data(const_cast<uint8_t*>(mBuffer.data), CAIRO_FORMAT_ARGB32, mBuffer.width,
                                        mBuffer.height, mBuffer.stride);
  // cairo reports a failed creation through an error surface rather than null, so the status is
  // checked before writing and the surface is destroyed either way.
  const cairo_status_t status = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS
                                  ? cairo_surface_write_to_png(surface, path.c_str())
                                  : cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS)
  {
    error = path + ": cannot write the picture (" + cairo_status_to_string(status) + ")";
    return false;
  }
  return true;
}
} // namespace hostgui
