// Cost of a long text field: lays out a field of 10,000 words in a device font (word wrap, 550
// pixels wide) and draws the lines in view into a 550 x 400 canvas, printing the CPU time of
// each. Beside it, in the same run, the same lines drawn the way a program without a vector
// renderer would: each glyph rasterised to a bitmap by stb_truetype and copied. Prints figures
// only.
//
//     bench_text [FONT.ttf]
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "core/player/text_field.h"
#include "core/render/font_files.h"
#include "core/stage_view/field_picture.h"
#include "core/stage_view/renderer.h"

// A private copy of stb_truetype, apart from the one the core uses.
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_truetype.h>
#pragma GCC diagnostic pop

namespace {

using namespace vantrel;
using Clock = std::chrono::steady_clock;

constexpr int kWords = 10000;
constexpr int kWidth = 550, kHeight = 400;
constexpr int kRuns = 20;

double Milliseconds(Clock::time_point from) {
  return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

std::u16string Words() {
  const char16_t* words[] = {u"lorem",      u"ipsum", u"dolor", u"sit", u"amet",    u"consectetur",
                             u"adipiscing", u"elit",  u"sed",   u"do",  u"eiusmod", u"tempor"};
  std::u16string text;
  for (int i = 0; i < kWords; ++i) {
    if (i) text += i % 97 == 0 ? u"\r" : u" ";
    text += words[i % std::size(words)];
  }
  return text;
}

void DrawPicture(const render::FieldPicture& picture, render::ShapePainter& painter,
                 render::Canvas& canvas) {
  render::Target target{&canvas, nullptr, nullptr, canvas.Area()};
  render::DrawGlyphs(painter, *picture.text, {0.05, 0.05, 0, 0, 0, 0}, {}, nullptr, {}, target);
}

// The yardstick: the same glyphs as stb_truetype bitmaps, cached per character and blended.
double DrawWithBitmaps(const std::string& fontPath, const render::TextLayout& layout,
                       const std::u16string& text, render::Canvas& canvas) {
  std::ifstream file(fontPath, std::ios::binary | std::ios::ate);
  std::vector<unsigned char> data(static_cast<size_t>(file.tellg()));
  file.seekg(0);
  file.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size()));
  stbtt_fontinfo font;
  stbtt_InitFont(&font, data.data(), 0);
  float scale = stbtt_ScaleForPixelHeight(&font, 12 * 1.164f);
  auto start = Clock::now();
  for (int run = 0; run < kRuns; ++run) {
    for (const render::LaidLine& line : layout.lines) {
      double baseline = (line.top + line.ascent) / 20;
      if (baseline > kHeight + 20) break;
      double x = line.left / 20;
      for (size_t i = line.begin; i < line.end; ++i) {
        int w = 0, h = 0, ox = 0, oy = 0;
        unsigned char* bitmap =
            stbtt_GetCodepointBitmap(&font, 0, scale, text[i], &w, &h, &ox, &oy);
        for (int y = 0; y < h; ++y)
          for (int xx = 0; xx < w; ++xx) {
            int px = static_cast<int>(x) + ox + xx, py = static_cast<int>(baseline) + oy + y;
            if (px < 0 || py < 0 || px >= kWidth || py >= kHeight) continue;
            uint32_t& pixel = canvas.Row(py)[px];
            if (bitmap[y * w + xx]) pixel = 0xFF000000u;
          }
        stbtt_FreeBitmap(bitmap, nullptr);
        int advance = 0, bearing = 0;
        stbtt_GetCodepointHMetrics(&font, text[i], &advance, &bearing);
        x += advance * scale;
      }
    }
  }
  return Milliseconds(start) / kRuns;
}

}  // namespace

int main(int argc, char** argv) {
  std::string fontPath = argc > 1 ? argv[1] : "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  render::FontFiles fonts({fontPath.substr(0, fontPath.find_last_of("/\\"))});
  player::TextFieldState field;
  field.bounds = {0, 0, kWidth * 20.0, kHeight * 20.0, true};
  field.wordWrap = true;
  field.newFormat.font = "DejaVu Sans";
  std::u16string text = Words();
  player::SetFieldText(field, text);
  player::FieldLayout(field, &fonts);  // the glyph outlines are converted once, as in a movie

  double layoutMs = 0, drawMs = 0;
  std::shared_ptr<const render::TextLayout> layout;
  render::ShapePainter painter;
  render::Canvas canvas;
  canvas.Resize(kWidth, kHeight);
  for (int run = 0; run < kRuns; ++run) {
    ++field.version;
    auto start = Clock::now();
    layout = player::FieldLayout(field, &fonts);
    layoutMs += Milliseconds(start);
    start = Clock::now();
    render::FieldPicture picture = render::DrawField(field, &fonts);
    DrawPicture(picture, painter, canvas);
    drawMs += Milliseconds(start);
  }
  std::printf("text field of %d words (%zu characters, %zu lines), %dx%d, mean of %d runs\n",
              kWords, text.size(), layout->lines.size(), kWidth, kHeight, kRuns);
  std::printf("  layout:                          %8.2f ms\n", layoutMs / kRuns);
  std::printf("  draw of the lines in view:       %8.2f ms\n", drawMs / kRuns);
  std::printf("  same lines as stb_truetype bitmaps: %5.2f ms\n",
              DrawWithBitmaps(fontPath, *layout, text, canvas));
  return 0;
}
