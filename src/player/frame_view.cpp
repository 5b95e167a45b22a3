#include "player/frame_view.h"

namespace vantrel {
namespace {

uint32_t Rgb(COLORREF colour) {
  return (uint32_t{GetRValue(colour)} << 16) | (uint32_t{GetGValue(colour)} << 8) |
         GetBValue(colour);
}

}  // namespace

void FrameView::Update(HWND window, const player::Engine& engine, COLORREF background) {
  RECT client{};
  if (!window || !GetClientRect(window, &client)) return;
  if (canvas_.width != client.right || canvas_.height != client.bottom)
    canvas_.Resize(client.right, client.bottom);
  for (const render::IntRect& changed : renderer_.Render(engine, canvas_, Rgb(background))) {
    RECT rect{changed.x0, changed.y0, changed.x1, changed.y1};
    InvalidateRect(window, &rect, FALSE);
  }
}

void FrameView::Paint(HWND window, HDC dc, const player::Engine& engine, COLORREF background) {
  RECT client{};
  GetClientRect(window, &client);
  // A window that changed size since the last frame is drawn anew before it is shown.
  if (canvas_.width != client.right || canvas_.height != client.bottom)
    Update(window, engine, background);
  if (canvas_.pixels.empty()) return;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = canvas_.width;
  info.bmiHeader.biHeight = -canvas_.height;  // rows top to bottom, as the canvas keeps them
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  // The whole picture is handed over; the paint's clipping keeps the drawing to the area.
  StretchDIBits(dc, 0, 0, canvas_.width, canvas_.height, 0, 0, canvas_.width, canvas_.height,
                canvas_.pixels.data(), &info, DIB_RGB_COLORS, SRCCOPY);
}

}  // namespace vantrel
