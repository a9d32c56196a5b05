#pragma once
// The view container of a host that only takes pictures of the editor: no
// window, but pixels of its own that the editor presents its view into,
// kept the size of the view at the container's screen scale.
#include <cstdint>
#include <string>
#include <vector>

#include "AAX_IViewContainer.h"

namespace hostgui
{
class PixelViewContainer final : public AAX_IViewContainer
{
public:
  /** screenScale: the backing factor of the screen the pixels stand for (1 or 2). */
  explicit PixelViewContainer(float screenScale = 1.f);
  PixelViewContainer(const PixelViewContainer&) = delete;
  PixelViewContainer& operator=(const PixelViewContainer&) = delete;

  AAX_EViewContainer_Type GetType() override { return AAX_eViewContainer_Type_PixelBuffer; }
  void* GetPtr() override { return &mBuffer; }
  /** Resizes the pixels to the view's size times the screen scale; new pixels are transparent black. */
  AAX_Result SetViewSize(const AAX_Point& size) override;

  /** The picture's size in pixels (0 x 0 until the editor told its size). */
  int Width() const { return mBuffer.width; }
  int Height() const { return mBuffer.height; }
  /** Pixel (x, y) as 0xAARRGGBB, premultiplied as the editor wrote it; 0 outside. */
  uint32_t Pixel(int x, int y) const;
  /** The pixels as a PNG file; false with a message in error. */
  bool WritePNG(const std::string& path, std::string& error) const;

private:
  std::vector<uint32_t> mPixels;
  AAX_SViewPixelBuffer mBuffer;
};
} // namespace hostgui
