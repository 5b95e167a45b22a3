#pragma once
#include <cstdint>
#include <memory>

#include "core/render/bitmap.h"
#include "core/render/rasterizer.h"
#include "core/render/shape.h"

namespace vantrel::render {

// The pixels of a BitmapData: a bitmap scripts change, kept premultiplied like every bitmap the
// renderer draws, so colours read back carry the rounding of that storage. The renderer draws
// snapshots: a change made while a snapshot is held copies the pixels first, so a picture
// already handed out never changes under it.
class BitmapSurface {
 public:
  // The sizes the player accepts, in pixels on each side.
  static constexpr int kMaxSide = 2880;
  static bool ValidSize(double width, double height);

  // A size outside 1..kMaxSide on either side gives a surface without pixels, as if disposed.
  BitmapSurface(int width, int height, bool transparent, Argb fill);

  int Width() const { return pixels_ ? pixels_->width : 0; }
  int Height() const { return pixels_ ? pixels_->height : 0; }
  bool Transparent() const { return transparent_; }
  bool Disposed() const { return !pixels_; }
  IntRect Area() const { return {0, 0, Width(), Height()}; }
  // The pixels as they are now; an empty bitmap once disposed.
  std::shared_ptr<const Bitmap> Snapshot() const;
  // The pixels for drawing them now: null once disposed.
  const Bitmap* Current() const { return pixels_.get(); }
  // Counts the changes: it grows with each call of Pixels().
  uint64_t Generation() const { return generation_; }
  // The premultiplied pixels, to be changed in place.
  Bitmap& Pixels();
  void Dispose() {
    pixels_.reset();
    ++generation_;
  }
  std::shared_ptr<BitmapSurface> Clone() const;

  // Straight colours; 0 outside the bitmap.
  Argb GetPixel32(int x, int y) const;
  // An opaque bitmap ignores the alpha given; points outside change nothing.
  void SetPixel32(int x, int y, Argb color);
  // The colour under the pixel's own alpha.
  void SetPixel(int x, int y, uint32_t rgb);
  void FillRect(const IntRect& rect, Argb color);
  // Copies the source's rectangle to (destX, destY), cut to both bitmaps. With an alpha bitmap
  // the source's alpha is multiplied by its alpha, read from (alphaX, alphaY) on for the
  // rectangle's corner. With mergeAlpha the pixels are laid over the destination; otherwise
  // they replace it, except in an opaque bitmap, which has no alpha to replace.
  void CopyPixels(const BitmapSurface& source, const IntRect& sourceRect, int destX, int destY,
                  const BitmapSurface* alpha, int alphaX, int alphaY, bool mergeAlpha);

 private:
  // A colour as this bitmap keeps it: premultiplied, and opaque in an opaque bitmap.
  uint32_t Stored(Argb color) const;

  std::shared_ptr<Bitmap> pixels_;
  bool transparent_ = true;
  uint64_t generation_ = 0;
};

// A shape that shows the surface's pixels as they are at each drawing, at its size from the
// origin, one pixel a pixel.
std::shared_ptr<const Shape> SurfaceShape(std::shared_ptr<const BitmapSurface> surface,
                                          bool smoothing);

}  // namespace vantrel::render
