/*
 * Turns a bitmap into a window shape. Load copies a bitmap file into a top-down 32-bit DIB section
 * that the WindowMask owns, and Paste blits further bitmap files onto that image. Apply reads the
 * image's pixels, lets MaskRuns turn them into rectangles and hands the combined region to
 * SetWindowRgn. Paste only has an effect after a successful Load.
 */
#include "commands/window/window_mask.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/failure.h"
#include "core/window/geometry.h"
#include "platform/system_error.h"

namespace vantrel {
namespace {

HBITMAP LoadBitmapFile(const std::string& file) {
  // The file's existence is checked first so that a missing file reports the system's reason. A
  // file that exists but will not load gets the separate "not valid" message.
  if (GetFileAttributesA(file.c_str()) == INVALID_FILE_ATTRIBUTES) {
    throw Failure("Cannot open file \"" + file + "\". " + SystemMessage(GetLastError()));
  }
  auto* bitmap = static_cast<HBITMAP>(
      LoadImageA(nullptr, file.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
  if (!bitmap) throw Failure("Bitmap image is not valid");
  return bitmap;
}

SIZE BitmapSize(HBITMAP bitmap) {
  BITMAP info{};
  GetObjectA(bitmap, sizeof info, &info);
  return {info.bmWidth, info.bmHeight};
}

// Copies part of one bitmap onto another through two memory device contexts.
void CopyPixels(HBITMAP to, int x, int y, HBITMAP from, int width, int height) {
  // Both memory DCs are compatible with the screen. The bitmaps are selected into them only for
  // the BitBlt, which also converts the source into the target's 32-bit format.
  HDC screen = GetDC(nullptr);
  HDC target = CreateCompatibleDC(screen);
  HDC source = CreateCompatibleDC(screen);
  HGDIOBJ oldTarget = SelectObject(target, to);
  HGDIOBJ oldSource = SelectObject(source, from);
  BitBlt(target, x, y, width, height, source, 0, 0, SRCCOPY);
  // The original objects are selected back before the DCs are deleted, so that the caller can then
  // delete the bitmaps.
  SelectObject(source, oldSource);
  SelectObject(target, oldTarget);
  DeleteDC(source);
  DeleteDC(target);
  ReleaseDC(nullptr, screen);
}

HRGN RegionOf(const std::vector<PixelRect>& runs) {
  // RGNDATA layout: the header, followed directly by the array of rectangles that ExtCreateRegion
  // reads.
  std::vector<char> data(sizeof(RGNDATAHEADER) + runs.size() * sizeof(RECT));
  auto* header = reinterpret_cast<RGNDATAHEADER*>(data.data());
  header->dwSize = sizeof(RGNDATAHEADER);
  header->iType = RDH_RECTANGLES;
  header->nCount = static_cast<DWORD>(runs.size());
  header->nRgnSize = static_cast<DWORD>(runs.size() * sizeof(RECT));
  // The bounds start empty; UnionRect ignores an empty rectangle, so the first run becomes the
  // bounds.
  RECT bounds{0, 0, 0, 0};
  auto* rects = reinterpret_cast<RECT*>(data.data() + sizeof(RGNDATAHEADER));
  for (std::size_t i = 0; i < runs.size(); ++i) {
    rects[i] = {runs[i].left, runs[i].top, runs[i].right, runs[i].bottom};
    UnionRect(&bounds, &bounds, &rects[i]);
  }
  header->rcBound = bounds;
  return ExtCreateRegion(nullptr, static_cast<DWORD>(data.size()),
                         reinterpret_cast<const RGNDATA*>(data.data()));
}

}  // namespace

WindowMask::~WindowMask() {
  if (image_) DeleteObject(image_);
}

void WindowMask::Load(const std::string& file) {
  HBITMAP loaded = LoadBitmapFile(file);
  const SIZE size = BitmapSize(loaded);
  // A top-down 32-bit image whose pixels the region is read from directly.
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = size.cx;
  // A negative height makes the DIB top-down, so pixel (x, y) sits at index y × width + x of
  // bits_, which is the order MaskRuns reads.
  info.bmiHeader.biHeight = -size.cy;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  // bits points into the section's own memory and stays valid only while image is alive.
  HBITMAP image = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!image) {
    DeleteObject(loaded);
    throw Failure("Out of system resources");
  }
  CopyPixels(image, 0, 0, loaded, size.cx, size.cy);
  DeleteObject(loaded);
  // The old image is freed only once the new one exists, so a failed Load leaves the previous mask
  // in place.
  if (image_) DeleteObject(image_);
  image_ = image;
  bits_ = bits;
  width_ = size.cx;
  height_ = size.cy;
}

void WindowMask::Paste(int x, int y, int size, const std::string& file) {
  HBITMAP loaded = LoadBitmapFile(file);
  // Without a loaded image the file is still read, and can still throw, but nothing is copied.
  // BitBlt clips the paste to the mask image.
  if (image_) CopyPixels(image_, x, y, loaded, size, size);
  DeleteObject(loaded);
}

void WindowMask::Apply(HWND window) const {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width_) * height_);
  if (image_) {
    // GdiFlush lets pending GDI drawing reach the section's memory before it is copied.
    GdiFlush();
    std::memcpy(pixels.data(), bits_, pixels.size() * sizeof(std::uint32_t));
    // The top byte is cleared so that pixels compare by RGB only.
    for (std::uint32_t& pixel : pixels) pixel &= 0xFFFFFF;
  }
  // When the image was never loaded, width and height are 0, so the pixel list is empty.
  // SetWindowRgn takes the region over, and TRUE repaints the window.
  SetWindowRgn(window, RegionOf(MaskRuns(width_, height_, pixels)), TRUE);
}

void WindowMask::Remove(HWND window) {
  SetWindowRgn(window, nullptr, TRUE);
}

}  // namespace vantrel
