/*
 * Commands that capture parts of the screen into bitmap files, convert between BMP, JPEG and PNG
 * files, resize JPEG pictures and read their size. Each handler reads its arguments from the Call,
 * decodes or captures a Raster through the image codecs and screen capture, and writes the encoded
 * bytes back through SaveFile. Arguments are read before any file is touched, so a bad number
 * fails before anything is loaded or written. The kCommands table ties each command word to its
 * argument and result texts and its handler, and RegisterImageCommands adds it as one family.
 */
#include "media/image_commands.h"

#include <windows.h>

#include <span>
#include <string>

#include "bridge/bridge_host.h"
#include "core/bridge/call.h"
#include "core/files/file_extension.h"
#include "core/image/bmp_codec.h"
#include "core/image/jpeg_codec.h"
#include "core/image/png_conversion.h"
#include "core/image/resample.h"
#include "media/screen_capture.h"
#include "platform/files.h"

namespace vantrel {
namespace {

using image::Raster;

// Views the string's bytes without copying, so the span is valid only while the string lives.
std::span<const uint8_t> BytesOf(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

Raster LoadBmp(const std::string& path) {
  // The text returned by ReadFileText is a temporary that lives until the end of this full
  // expression, so the span stays valid for the whole of ReadBmp.
  return image::ReadBmp(BytesOf(ReadFileText(path)));
}

Raster LoadJpeg(const std::string& path) {
  return image::ReadJpeg(BytesOf(ReadFileText(path)));
}

// Written to a new file beside the old one, which it then replaces.
void SaveFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  WriteFileText(path, std::string(bytes.begin(), bytes.end()));
}

void SaveBmp(const std::string& path, const Raster& picture) {
  // Captures and JPEG conversions are saved as 24-bit bitmaps, while setjpgsize writes 32 bits.
  SaveFile(path, image::WriteBmp(picture, 24));
}

// Arguments 1 to 4 must be strict whole numbers in screen coordinates, and argument 5 is the file
// path. A width or height of 0 or less gives an empty Raster from CaptureScreenArea, which is then
// saved as an empty bitmap.
void CaptureToFile(Call& call, LayeredWindows layered) {
  const int x = call.StrictInt(call.ResolveArg(1));
  const int y = call.StrictInt(call.ResolveArg(2));
  const int width = call.StrictInt(call.ResolveArg(3));
  const int height = call.StrictInt(call.ResolveArg(4));
  const std::string path = call.ResolveArg(5);
  SaveBmp(path, CaptureScreenArea(x, y, width, height, layered));
}

void SaveBmpCommand(Call& call) {
  CaptureToFile(call, LayeredWindows::kIncluded);
}

void SaveBmpAlt(Call& call) {
  CaptureToFile(call, LayeredWindows::kLeftOut);
}

// Saves exactly the player's client area in screen coordinates. For example, left 100 and right
// 740 give a width of 640.
void SaveBmpMovie(Call& call) {
  const std::string path = call.ResolveArg(1);
  const RECT area = MovieArea(HostOf(call).Player().Window());
  SaveBmp(path, CaptureScreenArea(area.left, area.top, area.right - area.left,
                                  area.bottom - area.top, LayeredWindows::kLeftOut));
}

// x and y are offsets from the movie area's top left, and the rectangle is not clipped to it. With
// the area at left 100 and x 10, capture starts at screen x 110, and a width larger than the
// movie's reaches past its edge.
void SaveBmpMovieArea(Call& call) {
  const int x = call.StrictInt(call.ResolveArg(1));
  const int y = call.StrictInt(call.ResolveArg(2));
  const int width = call.StrictInt(call.ResolveArg(3));
  const int height = call.StrictInt(call.ResolveArg(4));
  const std::string path = call.ResolveArg(5);
  const RECT area = MovieArea(HostOf(call).Player().Window());
  SaveBmp(path,
          CaptureScreenArea(area.left + x, area.top + y, width, height, LayeredWindows::kLeftOut));
}

// The output path is the input path with its extension changed to .jpg, so an existing file of
// that name is replaced.
void BmpToJpg(Call& call) {
  const std::string path = call.ResolveArg(1);
  const Raster picture = LoadBmp(path);
  SaveFile(ChangeFileExt(path, ".jpg"), image::WriteJpeg(picture, image::kDefaultJpegQuality));
}

void BmpToJpgAdv(Call& call) {
  const std::string path = call.ResolveArg(1);
  // The quality is parsed and mapped before the bitmap is read, so a non-numeric quality fails
  // without reading the file.
  const int quality = image::JpegQualityOf(call.StrictInt(call.ResolveArg(2)));
  const Raster picture = LoadBmp(path);
  SaveFile(ChangeFileExt(path, ".jpg"), image::WriteJpeg(picture, quality));
}

void JpgToBmp(Call& call) {
  const std::string path = call.ResolveArg(1);
  // The JPEG is decoded first, so a missing or unreadable source fails before the .bmp is written.
  SaveBmp(ChangeFileExt(path, ".bmp"), LoadJpeg(path));
}

void BmpToPng(Call& call) {
  const std::string source = call.ResolveArg(1);
  const std::string target = call.ResolveArg(2);
  // Arguments 3 and 4 are words mapped to a pixel layout and to an optional transparent colour,
  // and the table entry lists the words.
  const image::PngPixels pixels = image::PngPixelsOfWord(call.ResolveArg(3));
  const auto transparent = image::TransparentColourOfWord(call.ResolveArg(4));
  SaveFile(target, image::ConvertToPng(LoadBmp(source), pixels, transparent));
}

void SetJpgSize(Call& call) {
  const std::string source = call.ResolveArg(1);
  // Unlike the capture commands, these numbers are parsed leniently.
  const int width = call.LenientInt(call.ResolveArg(2));
  const int height = call.LenientInt(call.ResolveArg(3));
  const std::string target = call.ResolveArg(4);
  const int filter = call.LenientInt(call.ResolveArg(5));
  const Raster resized = image::ResampleBitmap(LoadJpeg(source), width, height, filter);
  // Always written as a 32-bit bitmap, whatever extension the target has.
  SaveFile(target, image::WriteBmp(resized, 32));
}

void GetJpgSize(Call& call) {
  // The whole JPEG is decoded just to learn its size, and the two values go into the variables
  // named by arguments 2 and 3 as decimal text.
  const Raster picture = LoadJpeg(call.ResolveArg(1));
  call.SetVariable(call.NameArg(2), std::to_string(picture.width));
  call.SetVariable(call.NameArg(3), std::to_string(picture.height));
}

// Each entry holds the command word, a description of its arguments, a description of its result
// (empty when it sets none), what it does, and its handler.
constexpr CommandEntry kCommands[] = {
    {"savebmp", "1 x, 2 y, 3 width, 4 height (resolved, whole numbers), 5 file (resolved)", "",
     "Saves that rectangle of the screen, translucent windows included, as a 24-bit bitmap; a "
     "width or height of 0 saves an empty bitmap.",
     SaveBmpCommand},
    {"savebmp_alt", "1 x, 2 y, 3 width, 4 height (resolved, whole numbers), 5 file (resolved)", "",
     "As savebmp, but translucent (layered) windows are left out of the picture.", SaveBmpAlt},
    {"savebmp_movie", "1 file (resolved)", "",
     "Saves the movie area of the screen, with whatever covers it, as a 24-bit bitmap.",
     SaveBmpMovie},
    {"savebmp_moviearea",
     "1 x, 2 y (from the movie area's top left), 3 width, 4 height (resolved, whole numbers), "
     "5 file (resolved)",
     "", "Saves that rectangle of the screen, not clipped to the movie, as a 24-bit bitmap.",
     SaveBmpMovieArea},
    {"bmptojpg", "1 bitmap file (resolved)", "",
     "Writes the bitmap as a JPEG of quality 90 beside it, with the extension .jpg.", BmpToJpg},
    {"bmptojpg_adv", "1 bitmap file (resolved), 2 quality (resolved, whole number)", "",
     "As bmptojpg with the quality given: it is kept in one byte, then held to 1 to 100 (300 "
     "gives 44).",
     BmpToJpgAdv},
    {"jpgtobmp", "1 JPEG file (resolved)", "",
     "Writes the JPEG as a 24-bit bitmap beside it, with the extension .bmp.", JpgToBmp},
    {"bmptopng",
     "1 bitmap file, 2 PNG file, 3 palette: true, false or other (resolved), 4 transparent "
     "colour: black, fuchsia, white or other (resolved)",
     "",
     "Writes the bitmap as a PNG: true gives a palette, false 24 bits, other words keep the "
     "bitmap's own; the colour named becomes transparent.",
     BmpToPng},
    {"setjpgsize",
     "1 JPEG file, 2 width, 3 height, 4 output file, 5 filter: 1 nearest, 2 linear, 3 spline "
     "(all resolved)",
     "",
     "Writes the picture resized as a 32-bit bitmap, whatever the output's extension; another "
     "filter gives the size with nothing drawn.",
     SetJpgSize},
    {"getjpgsize", "1 JPEG file (resolved), 2 name, 3 name", "2: width, 3: height in pixels",
     "The size of a JPEG picture.", GetJpgSize},
};

}  // namespace

// All entries of kCommands go in under the one family name.
void RegisterImageCommands(CommandTable& table) {
  table.AddFamily("Screen capture and images", kCommands);
}

}  // namespace vantrel
