// Capture-and-save of a screen area: the screen copied with GDI into a picture, which is then
// written as PNG (zlib level 9, per-row filters) and as JPEG (quality 90). A window of detailed
// content covers the area first, so that the encoders see a real picture. Prints the best of N
// runs of each step; the capture is also written as capture.bmp for other tools to convert.
//
//     bench_capture.exe OUT_FOLDER [WIDTH HEIGHT [RUNS]]
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "core/image/bmp_codec.h"
#include "core/image/jpeg_codec.h"
#include "core/image/png_conversion.h"
#include "media/screen_capture.h"
#include "platform/files.h"

namespace {

using vantrel::image::Raster;

// Bands of gradients crossed by lines of text: smooth parts and sharp edges, as on a desktop.
LRESULT CALLBACK PaintDetail(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_PAINT) return DefWindowProcA(window, message, wParam, lParam);
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  RECT client;
  GetClientRect(window, &client);
  for (int y = 0; y < client.bottom; y += 4) {
    for (int x = 0; x < client.right; x += 4) {
      const RECT cell{x, y, x + 4, y + 4};
      HBRUSH brush = CreateSolidBrush(
          RGB(x * 255 / client.right, y * 255 / client.bottom, (x / 4 + y / 4) % 2 ? 200 : 90));
      FillRect(dc, &cell, brush);
      DeleteObject(brush);
    }
  }
  SetBkMode(dc, TRANSPARENT);
  const char line[] = "The quick brown fox jumps over the lazy dog 0123456789 ";
  for (int y = 0; y < client.bottom; y += 18) {
    std::string text;
    while (text.size() < 400) text += line;
    TextOutA(dc, (y * 7) % 50 - 50, y, text.c_str(), static_cast<int>(text.size()));
  }
  EndPaint(window, &paint);
  return 0;
}

HWND ShowDetailWindow(int width, int height) {
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = PaintDetail;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = "BenchCaptureDetail";
  RegisterClassA(&windowClass);
  HWND window =
      CreateWindowExA(WS_EX_TOPMOST, windowClass.lpszClassName, "", WS_POPUP | WS_VISIBLE, 0, 0,
                      width, height, nullptr, nullptr, windowClass.hInstance, nullptr);
  UpdateWindow(window);
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
  GdiFlush();
  return window;
}

double BestMilliseconds(int runs, const std::function<void()>& step) {
  double best = 1e30;
  for (int k = 0; k < runs; ++k) {
    const auto start = std::chrono::steady_clock::now();
    step();
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count());
  }
  return best;
}

void Save(const std::string& path, const std::vector<uint8_t>& bytes) {
  vantrel::WriteFileText(path, std::string(bytes.begin(), bytes.end()));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_capture OUT_FOLDER [WIDTH HEIGHT [RUNS]]\n");
    return 2;
  }
  const std::string folder = std::string(argv[1]) + "\\";
  const int width = argc > 3 ? std::atoi(argv[2]) : 1920;
  const int height = argc > 3 ? std::atoi(argv[3]) : 1080;
  const int runs = argc > 4 ? std::atoi(argv[4]) : 5;
  ShowDetailWindow(width, height);

  Raster picture;
  const double capture = BestMilliseconds(runs, [&] {
    picture = vantrel::CaptureScreenArea(0, 0, width, height, vantrel::LayeredWindows::kLeftOut);
  });
  Save(folder + "capture.bmp", vantrel::image::WriteBmp(picture, 24));
  const double png = BestMilliseconds(runs, [&] {
    Save(folder + "capture.png",
         vantrel::image::ConvertToPng(picture, vantrel::image::PngPixels::kTrueColour24, {}));
  });
  const double jpeg = BestMilliseconds(runs, [&] {
    Save(folder + "capture.jpg",
         vantrel::image::WriteJpeg(picture, vantrel::image::kDefaultJpegQuality));
  });
  std::printf("capture %dx%d: %.1f ms\n", width, height, capture);
  std::printf("save as PNG: %.1f ms\n", png);
  std::printf("save as JPEG q90: %.1f ms\n", jpeg);
  std::printf("capture and save, PNG: %.1f ms; JPEG: %.1f ms\n", capture + png, capture + jpeg);
  return 0;
}
