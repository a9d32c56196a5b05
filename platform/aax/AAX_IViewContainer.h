#pragma once
// The host's container for the effect's editor view (implemented by the host).
#include <cstdint>

#include "AAX.h"

/** What the container's native view is, and so what GetPtr returns. */
enum AAX_EViewContainer_Type : int32_t
{
  /** No native view: GetPtr returns null, and the editor draws for no one. */
  AAX_eViewContainer_Type_NULL = 0,
  /** An X11 window, this platform's native view: GetPtr returns its window id, cast to a pointer. */
  AAX_eViewContainer_Type_XWindow = 1,
  /** No window but pixels that the host owns: GetPtr returns the host's AAX_SViewPixelBuffer. */
  AAX_eViewContainer_Type_PixelBuffer = 2,
};

/**
 * The host's pixels that an editor without a window presents its view into:
 * rows of premultiplied 32-bit ARGB (0xAARRGGBB in the machine's byte order),
 * stride bytes apart. The host keeps them the size of the view in pixels (its
 * size in points, as SetViewSize last gave it, times screenScale, each
 * truncated and at least 1); the editor writes what it drew where both overlap.
 * Owned by the host and valid while the container is the editor's.
 */
struct AAX_SViewPixelBuffer
{
  uint8_t* data = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  int32_t stride = 0;
  /** The backing factor of the screen that the pixels stand for. */
  float screenScale = 1.f;
};

class AAX_IViewContainer
{
public:
  virtual ~AAX_IViewContainer() = default;

  virtual AAX_EViewContainer_Type GetType() = 0;
  /** The native view to put the editor's view into (see the type); may be null. */
  virtual void* GetPtr() = 0;
  /** The effect tells the host its view's new size. */
  virtual AAX_Result SetViewSize(const AAX_Point& size) = 0;
};
