/*
 * Keeps a script-editable bitmap as a shared Bitmap with copy on write. Snapshot hands out the
 * current buffer, and Pixels() copies that buffer first while anyone else holds it, then counts
 * the change in generation_. Colours from scripts are premultiplied through Stored on the way in
 * and unpremultiplied on the way out.
 */
#include "core/render/bitmap_surface.h"

#include <algorithm>

#include "core/render/color.h"
#include "core/render/picture.h"

namespace vantrel::render {

// Taking doubles lets script values be checked before conversion; NaN fails every comparison and
// is refused.
bool BitmapSurface::ValidSize(double width, double height) {
  return width >= 1 && width <= kMaxSide && height >= 1 && height <= kMaxSide;
}

BitmapSurface::BitmapSurface(int width, int height, bool transparent, Argb fill)
    : transparent_(transparent) {
  if (!ValidSize(width, height)) return;
  pixels_ = std::make_shared<Bitmap>();
  pixels_->width = width;
  pixels_->height = height;
  pixels_->pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), Stored(fill));
}

std::shared_ptr<const Bitmap> BitmapSurface::Snapshot() const {
  if (pixels_) return pixels_;
  return std::make_shared<const Bitmap>();
}

Bitmap& BitmapSurface::Pixels() {
  ++generation_;
  // A use count above 1 means a snapshot or other holder shares the buffer, so it is copied first;
  // generation_ grows even if the caller then writes nothing.
  if (pixels_.use_count() > 1) pixels_ = std::make_shared<Bitmap>(*pixels_);
  return *pixels_;
}

std::shared_ptr<BitmapSurface> BitmapSurface::Clone() const {
  auto copy = std::make_shared<BitmapSurface>(*this);
  // The copy constructor shares pixels_; the clone gets its own buffer so the two do not share
  // one.
  if (pixels_) copy->pixels_ = std::make_shared<Bitmap>(*pixels_);
  return copy;
}

uint32_t BitmapSurface::Stored(Argb color) const {
  // An opaque bitmap forces alpha 255 before premultiplying, so its pixels never become
  // translucent.
  return Premultiply(transparent_ ? color : color | 0xFF000000u);
}

Argb BitmapSurface::GetPixel32(int x, int y) const {
  if (x < 0 || y < 0 || x >= Width() || y >= Height()) return 0;
  return Unpremultiply(pixels_->pixels[static_cast<size_t>(y) * Width() + x]);
}

void BitmapSurface::SetPixel32(int x, int y, Argb color) {
  if (x < 0 || y < 0 || x >= Width() || y >= Height()) return;
  Pixels().pixels[static_cast<size_t>(y) * Width() + x] = Stored(color);
}

void BitmapSurface::SetPixel(int x, int y, uint32_t rgb) {
  if (x < 0 || y < 0 || x >= Width() || y >= Height()) return;
  // Reads the straight alpha so only the colour changes; SetPixel32 then premultiplies the new
  // colour with that alpha.
  uint32_t alpha = GetPixel32(x, y) & 0xFF000000u;
  SetPixel32(x, y, alpha | (rgb & 0xFFFFFF));
}

void BitmapSurface::FillRect(const IntRect& rect, Argb color) {
  IntRect area = rect.Intersect(Area());
  // Returning before Pixels() means a fill that touches nothing neither copies nor counts a
  // change.
  if (area.Empty()) return;
  uint32_t stored = Stored(color);
  Bitmap& bitmap = Pixels();
  for (int y = area.y0; y < area.y1; ++y) {
    uint32_t* row = &bitmap.pixels[static_cast<size_t>(y) * bitmap.width];
    std::fill(row + area.x0, row + area.x1, stored);
  }
}

void BitmapSurface::CopyPixels(const BitmapSurface& source, const IntRect& sourceRect, int destX,
                               int destY, const BitmapSurface* alpha, int alphaX, int alphaY,
                               bool mergeAlpha) {
  if (Disposed() || source.Disposed() || (alpha && alpha->Disposed())) return;
  // The source may be this bitmap: read from what it was before the copy.
  std::shared_ptr<const Bitmap> from = source.Snapshot();
  std::shared_ptr<const Bitmap> mask = alpha ? alpha->Snapshot() : nullptr;
  // Cut the rectangle to the source, then its image to this bitmap, then to the alpha bitmap.
  IntRect src = sourceRect.Intersect(source.Area());
  // dx and dy move source coordinates to destination ones: sourceRect at x 10 copied to destX 30
  // gives dx = 20.
  int dx = destX - sourceRect.x0, dy = destY - sourceRect.y0;
  IntRect dest = IntRect{src.x0 + dx, src.y0 + dy, src.x1 + dx, src.y1 + dy}.Intersect(Area());
  // ax and ay move destination coordinates into the alpha bitmap, whose (alphaX, alphaY) lines up
  // with (destX, destY).
  int ax = alphaX - destX, ay = alphaY - destY;
  if (mask) dest = dest.Intersect({-ax, -ay, mask->width - ax, mask->height - ay});
  if (dest.Empty()) return;
  // An opaque bitmap has no alpha to replace: the pixels are laid over it.
  bool merge = mergeAlpha || !transparent_;
  // Pixels() comes after the snapshots, so when the source is this bitmap its shared buffer is
  // copied and from keeps the old pixels.
  Bitmap& to = Pixels();
  for (int y = dest.y0; y < dest.y1; ++y) {
    const uint32_t* in = &from->pixels[static_cast<size_t>(y - dy) * from->width];
    const uint32_t* coverage =
        mask ? &mask->pixels[static_cast<size_t>(y + ay) * mask->width] : nullptr;
    uint32_t* out = &to.pixels[static_cast<size_t>(y) * to.width];
    for (int x = dest.x0; x < dest.x1; ++x) {
      uint32_t pixel = in[x - dx];
      if (coverage) {
        uint32_t a = coverage[x + ax] >> 24;
        // a + (a >> 7) turns alpha 0..255 into 0..256, with 255 giving 256.
        pixel = Scale(pixel, a + (a >> 7));
      }
      out[x] = merge ? Over(out[x], pixel) : pixel;
    }
  }
}

std::shared_ptr<const Shape> SurfaceShape(std::shared_ptr<const BitmapSurface> surface,
                                          bool smoothing) {
  FillStyle fill;
  // Width and height are read before the pointer is moved into the fill.
  int width = surface->Width(), height = surface->Height();
  fill.surface = std::move(surface);
  fill.smooth = smoothing;
  return BitmapRectangleShape(std::move(fill), width, height);
}

}  // namespace vantrel::render
