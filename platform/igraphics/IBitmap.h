#pragma once
// A decoded image (APIBitmap, owned by a graphics object's cache) and the
// handle controls keep of it (IBitmap: logical size, frame count, file name).
#include <memory>
#include <string>

namespace iplug::igraphics
{
/** A decoded image of the drawing back end, at the pixel size of the file it came from. */
class APIBitmap
{
public:
  APIBitmap(int pixelWidth, int pixelHeight, int scale) : mWidth(pixelWidth), mHeight(pixelHeight), mScale(scale) {}
  virtual ~APIBitmap() = default;
  APIBitmap(const APIBitmap&) = delete;
  APIBitmap& operator=(const APIBitmap&) = delete;

  int GetWidth() const { return mWidth; }
  int GetHeight() const { return mHeight; }
  /** The scale at which the file was found (1 for the plain file, 2 for "@2x" ...). */
  int GetScale() const { return mScale; }

private:
  int mWidth;
  int mHeight;
  int mScale;
};

/** A bitmap as controls hold it: a shared reference to the image plus its frame layout. */
class IBitmap
{
public:
  /** The empty bitmap: no image, no frames. */
  IBitmap() = default;
  IBitmap(std::shared_ptr<APIBitmap> image, int nFrames, bool framesAreHorizontal, const char* name)
  : mImage(std::move(image)), mN(mImage && nFrames > 0 ? nFrames : 0), mNRequested(nFrames),
    mFramesAreHorizontal(framesAreHorizontal), mName(name ? name : "")
  {
  }

  bool IsValid() const { return mImage != nullptr && mN > 0; }
  APIBitmap* GetAPIBitmap() const { return mImage.get(); }

  /** Logical size: the pixel size divided by the scale the file was found at. */
  int W() const { return mImage ? mImage->GetWidth() / mImage->GetScale() : 0; }
  int H() const { return mImage ? mImage->GetHeight() / mImage->GetScale() : 0; }
  /** One frame's logical size (integer division; 0 for the empty bitmap). */
  int FW() const { return mN > 0 ? (mFramesAreHorizontal ? W() / mN : W()) : 0; }
  int FH() const { return mN > 0 ? (mFramesAreHorizontal ? H() : H() / mN) : 0; }
  int N() const { return mN; }
  /** The frame count the bitmap was loaded with, also for an empty one. */
  int NRequested() const { return mNRequested; }
  int GetScale() const { return mImage ? mImage->GetScale() : 0; }
  bool GetFramesAreHorizontal() const { return mFramesAreHorizontal; }
  const char* GetResourceName() const { return mName.c_str(); }

private:
  std::shared_ptr<APIBitmap> mImage;
  int mN = 0;
  int mNRequested = 0;
  bool mFramesAreHorizontal = false;
  std::string mName;
};
} // namespace iplug::igraphics
