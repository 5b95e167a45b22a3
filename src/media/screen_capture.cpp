/*
 * Copies a rectangle of the screen into a 24-bit Raster through GDI. A screen device context and a
 * compatible memory context are created, a 32-bit top-down DIB section is selected into the memory
 * context, the rectangle is blitted into it and the bits are copied into the Raster. ScreenContext
 * and DibSection free their handles however the capture ends. MovieArea gives a window's client
 * area in screen coordinates.
 */
#include "media/screen_capture.h"

#include <cstring>

#include "core/failure.h"

namespace vantrel {
namespace {

// Releases what a capture holds, whichever way it ends.
struct ScreenContext {
  // Members are initialised in declaration order, so memory is made from screen. When GetDC fails,
  // both stay null.
  HDC screen = GetDC(nullptr);
  HDC memory = screen ? CreateCompatibleDC(screen) : nullptr;
  ~ScreenContext() {
    if (memory) DeleteDC(memory);
    if (screen) ReleaseDC(nullptr, screen);
  }
};

struct DibSection {
  HBITMAP handle = nullptr;
  void* bits = nullptr;
  DibSection(HDC dc, int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down, as the picture's rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    handle = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  }
  ~DibSection() {
    if (handle) DeleteObject(handle);
  }
};

}  // namespace

image::Raster CaptureScreenArea(int x, int y, int width, int height, LayeredWindows layered) {
  if (width <= 0 || height <= 0) return {};
  // The product is computed in 64 bits so that, for example, 50000 by 50000 cannot overflow int
  // before it is compared.
  if (int64_t{width} * height > image::kMaxRasterPixels)
    throw Failure("The capture area is too large");
  image::Raster picture(width, height, image::PixelFormat::kRgb24);
  ScreenContext context;
  // Without a memory context the picture is returned at the right size but never filled from the
  // screen.
  if (!context.memory) return picture;
  // A 32-bit target takes true colours whatever the screen's depth, palette screens included.
  DibSection target(context.screen, width, height);
  if (!target.handle) throw Failure("Not enough memory for a capture of this size");
  const HGDIOBJ previous = SelectObject(context.memory, target.handle);
  // CAPTUREBLT also copies layered windows into the picture.
  const DWORD operation = layered == LayeredWindows::kIncluded ? SRCCOPY | CAPTUREBLT : SRCCOPY;
  BitBlt(context.memory, 0, 0, width, height, context.screen, x, y, operation);
  // The flush makes the blit finish before the bits are read.
  GdiFlush();
  // The old bitmap is selected back before the target is destroyed, which happens first since it
  // was declared after the context.
  SelectObject(context.memory, previous);
  // Rows match one to one because 32-bit DIB rows have no padding and the DIB is top-down like the
  // Raster, which holds one 32-bit value per pixel.
  std::memcpy(picture.pixels.data(), target.bits, picture.pixels.size() * sizeof(uint32_t));
  // The top byte is set to 0xFF so every pixel is opaque, whatever the blit left there.
  for (uint32_t& pixel : picture.pixels) pixel |= 0xFF000000u;
  return picture;
}

// Right and bottom are the client area's exclusive edges, so right minus left is the width.
RECT MovieArea(HWND player) {
  RECT client{};
  GetClientRect(player, &client);
  POINT topLeft{client.left, client.top};
  POINT bottomRight{client.right, client.bottom};
  ClientToScreen(player, &topLeft);
  ClientToScreen(player, &bottomRight);
  return {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

}  // namespace vantrel
