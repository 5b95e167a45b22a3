// The SWF writer byte for byte, and its movies read back and drawn by the built-in player.
#include <gtest/gtest.h>

#include <string>

#include "core/failure.h"
#include "core/image/jpeg_codec.h"
#include "core/player/engine.h"
#include "core/stage_view/renderer.h"
#include "swfsdk/swf_movie_writer.h"
#include "swfsdk/swf_shapes.h"

namespace vantrel::swf {
namespace {

using Bytes = std::vector<uint8_t>;

// Sink for WriteMovie and SaveTo: the context must point at a Bytes, and each call appends its
// chunk, so output handed over in several pieces still ends up as one contiguous movie.
void Collect(void* context, std::span<const uint8_t> bytes) {
  auto* out = static_cast<Bytes*>(context);
  out->insert(out->end(), bytes.begin(), bytes.end());
}

// The picture movie the JPEG-to-SWF conversion makes.
Bytes PictureMovie(SwfMovieWriter& writer, const Bytes& jpeg, int width, int height) {
  // The calls run in the order the writer expects: begin, tags, write, end. Reusing one writer
  // across several calls of this helper depends on that cycle leaving it ready for the next movie.
  writer.BeginMovie();
  writer.AddBackgroundColor(0xFFFFFF);
  // The JPEG travels as raw bytes inside a std::string, not as text. The returned id goes straight
  // to PlaceCharacter, so the helper never hard-codes it.
  const uint16_t id =
      writer.AddJpegShape(std::string(jpeg.begin(), jpeg.end()), 0, 0, width, height);
  writer.PlaceCharacter(id, std::nullopt, 1);
  writer.AddShowFrames(1);
  Bytes movie;
  // The same width and height go to the shape and to the movie, so the picture exactly covers the
  // stage.
  writer.WriteMovie(Collect, &movie, width, height, 10);
  writer.EndMovie();
  return movie;
}

// Joins the parts in the order given; an empty list gives an empty result.
Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// Little-endian, lowest byte first: 0x01020304 gives {0x04, 0x03, 0x02, 0x01}.
Bytes Le32(uint32_t value) {
  return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
          static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
}

// Only the two length fields are built from n, so the rest of the table stays fixed whatever the
// JPEG size. With n = 300, Le32(n + 103) is Le32(403), which gives {0x93, 0x01, 0x00, 0x00}.
TEST(SwfMovieWriter, PictureOf100By50GivesTheKnownBytes) {
  const Bytes jpeg(300, 0xAB);  // the writer copies the file without reading it
  const uint32_t n = static_cast<uint32_t>(jpeg.size());
  SwfMovieWriter writer;
  const Bytes expected = Cat({
      {0x46, 0x57, 0x53, 0x04},
      Le32(n + 103),
      {0x80, 0x00, 0x00, 0x3E, 0x80, 0x00, 0x00, 0x1F, 0x40, 0x00, 0x0A, 0x01, 0x00},
      {0x43, 0x02, 0xFF, 0xFF, 0xFF},
      {0x7F, 0x05},
      Le32(n + 8),
      {0x01, 0x00, 0xFF, 0xD9, 0xFF, 0xD8},
      jpeg,
      {0xFF, 0xD9},
      {0xB2, 0x00, 0x02, 0x00, 0x60, 0x00, 0x3E, 0x80, 0x00, 0x1F, 0x40, 0x02, 0x41,
       0xFF, 0xFF, 0xD9, 0x40, 0x00, 0x05, 0x00, 0x00, 0x01, 0x00, 0x41, 0x01, 0x00,
       0xD9, 0x40, 0x00, 0x05, 0x00, 0x00, 0x01, 0x00, 0x00, 0x20, 0x35, 0x8F, 0xA0,
       0x7D, 0x17, 0x44, 0x18, 0x72, 0xC1, 0x8E, 0x87, 0xD0, 0xE5, 0x7D, 0x00, 0x00},
      {0x85, 0x06, 0x02, 0x01, 0x00, 0x02, 0x00},
      {0x40, 0x00, 0x00, 0x00},
  });
  // Both calls compare against one expected value, so any state left over from the first movie
  // shows up as a difference in the second.
  EXPECT_EQ(PictureMovie(writer, jpeg, 100, 50), expected);
  EXPECT_EQ(PictureMovie(writer, jpeg, 100, 50), expected) << "ids start again at 1";
}

TEST(SwfMovieWriter, OnePixelPictureUsesSixBitShapeBounds) {
  SwfMovieWriter writer;
  // A 1-by-1 picture is the smallest case. The header RECT keeps its wide fields, while the shape
  // bounds are packed into as few bits as the values need.
  const Bytes movie = PictureMovie(writer, Bytes(10, 1), 1, 1);
  // Header RECT: 16-bit fields, 0..20 twips both ways.
  EXPECT_EQ(Bytes(movie.begin() + 8, movie.begin() + 17),
            (Bytes{0x80, 0x00, 0x00, 0x00, 0xA0, 0x00, 0x00, 0x00, 0xA0}));
  // DefineShape after SetBackgroundColor (5) and a DefineBitsJPEG2 of 18 body bytes behind a
  // short header (20): id 2, then a RECT of 6-bit fields 0, 20, 0, 20 (5 + 24 bits, 4 bytes).
  const size_t shape = 21 + 5 + 20;
  // A short tag header is a little-endian 16-bit word with the tag code in its top ten bits. This
  // rebuilds the code from the two bytes and expects 2, the DefineShape code.
  EXPECT_EQ(movie[shape] >> 6 | movie[shape + 1] << 2, 2);
  EXPECT_EQ(Bytes(movie.begin() + shape + 2, movie.begin() + shape + 8),
            (Bytes{0x02, 0x00, 0x30, 0x0A, 0x00, 0xA0}));
}

// A short header's six length bits hold up to 62; 63 switches to the long form with a 32-bit
// length after it. For tag 21, 21 << 6 | 62 = 0x057E gives 7E 05, and 21 << 6 | 63 = 0x057F gives
// 7F 05, then 63 as four bytes.
TEST(SwfMovieWriter, ShortAndLongTagHeadersAtTheBoundary) {
  for (const auto& [bodyLength, header] :
       {std::pair{62u, Bytes{0x7E, 0x05}}, std::pair{63u, Bytes{0x7F, 0x05, 63, 0, 0, 0}}}) {
    FSWFStream body, stream;
    // The body's content does not matter here, only its length.
    for (uint32_t k = 0; k < bodyLength; ++k) body.WriteByte(k);
    stream.WriteTagHeader(21, body.TotalSize(), &body);
    Bytes out;
    stream.SaveTo(Collect, &out);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + static_cast<long>(header.size())), header);
    EXPECT_EQ(out.size(), header.size() + bodyLength);
  }
}

// The header 0x8B 0x06 is 0x068B = 26 << 6 | 11, which counts the 11 body bytes. They are the
// flags byte, 3 and 7 as 16-bit little-endian values, ratio 5, clip depth 9, and then the
// null-terminated name.
TEST(SwfMovieWriter, PlaceObject2WritesClipDepthBeforeName) {
  FSWFStream stream;
  FCTPlaceObject2 place(3, 7, std::nullopt);
  place.SetRatio(5);
  place.SetClipDepth(9);
  place.SetName("a");
  place.WriteToStream(stream);
  Bytes out;
  stream.SaveTo(Collect, &out);
  EXPECT_EQ(out, (Bytes{0x8B, 0x06, 0x72, 3, 0, 7, 0, 5, 0, 9, 0, 'a', 0}));
}

// Returns the Failure's message, or an empty string if the action finishes without throwing. Other
// exception types pass through and fail the test.
std::string AssertionText(const std::function<void()>& action) {
  try {
    action();
  } catch (const Failure& failure) {
    return failure.message();
  }
  return "";
}

TEST(SwfWriterAssertions, NameTheSourceAndLine) {
  FSWFStream stream;
  // Four bits in two's complement cover -8 to 7, so 16 does not fit and fails. -8, given as its
  // unsigned bit pattern, is accepted.
  EXPECT_EQ(AssertionText([&] { stream.WriteBits(16, 4); }),
            "Assertion failure (swfsdk\\F_SWFStream, line 154)");
  EXPECT_EQ(AssertionText([&] { stream.WriteBits(static_cast<uint32_t>(-8), 4); }), "")
      << "a negative value whose magnitude fits passes";
  EXPECT_EQ(AssertionText([] { BitsNeeded(0x80000000u, 1); }),
            "Assertion failure (swfsdk\\F_SWFStream, line 446)");
  // Both AppendBlock and SaveTo run in one action, so the expectation holds whichever of the two
  // raises the failure.
  EXPECT_EQ(AssertionText([&] {
              stream.AppendBlock({});
              Bytes out;
              stream.SaveTo(Collect, &out);
            }),
            "Assertion failure (swfsdk\\F_SWFStream, line 334)");
  CharacterIds ids;
  FDTDefineShape shape(ids, FRect(0, 0, 20, 20));
  EXPECT_EQ(AssertionText([&] { shape.AddShapeRecord(std::make_unique<FShapeRecEnd>()); }),
            "Assertion failure (swfsdk\\F_DTShapes, line 969)");
  EXPECT_EQ(AssertionText([&] { shape.AddFillStyle(nullptr); }),
            "Assertion failure (swfsdk\\F_DTShapes, line 1223)");
  // After CloseStyles, adding a fill style fails, so every style must be added before it.
  shape.CloseStyles();
  EXPECT_EQ(AssertionText([&] {
              shape.AddFillStyle(std::make_unique<FFillStyleBitmap>(
                  false, 1, FMatrix(false, 0, 0, false, 0, 0, 0, 0)));
            }),
            "Assertion failure (swfsdk\\F_DTShapes, line 985)");
}

TEST(SwfMovieWriter, EdgesLongerThan65535TwipsFailAndWiderFramesKeepPositiveSizes) {
  SwfMovieWriter writer;
  // 3277 pixels times 20 is 65540 twips, past 65535, so the size write fails. 3276 pixels would
  // give 65520 and fit.
  EXPECT_EQ(AssertionText([&] { PictureMovie(writer, Bytes(4, 1), 3277, 10); }),
            "Assertion failure (swfsdk\\F_SWFStream, line 154)");
  // The same writer is used again right after the failed movie.
  const Bytes wide = PictureMovie(writer, Bytes(4, 1), 2000, 10);
  // Byte 8 is the first byte after the 8-byte file header, and its top five bits give the header
  // RECT's field size.
  EXPECT_EQ(wide[8] >> 3, 17) << "40000 twips need 17 signed bits";
}

// Ignores FSCommand and trace callbacks, so the engine runs with no window or log.
class SilentHost : public player::EngineHost {
 public:
  void OnFSCommand(const std::string&, const std::string&) override {}
  void OnTrace(const std::string&) override {}
};

TEST(SwfMovieWriter, BuiltInPlayerShowsThePicture) {
  // Left half red, right half blue.
  image::Raster picture(40, 20, image::PixelFormat::kRgb24);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) picture.At(x, y) = x < 20 ? 0xFFFF0000 : 0xFF0000FF;
  SwfMovieWriter writer;
  const Bytes movie = PictureMovie(writer, image::WriteJpeg(picture, 100), 40, 20);

  SilentHost host;
  player::Engine engine(host);
  engine.Load(movie);
  EXPECT_EQ(engine.Header().version, 4);
  // 40 pixels at 20 twips each gives 800; 20 pixels gives 400.
  EXPECT_EQ(engine.Header().xMaxTwips, 800);
  EXPECT_EQ(engine.Header().yMaxTwips, 400);
  EXPECT_EQ(engine.Header().frameCount, 1);
  engine.SetDisplaySize(40, 20);
  engine.Tick();
  render::Canvas canvas;
  canvas.Resize(40, 20);
  render::Renderer renderer;
  renderer.Render(engine, canvas, engine.BackgroundColor());
  EXPECT_TRUE(renderer.Problems().empty());
  // Compares only the low three bytes, channel by channel, and ignores the top byte. The tolerance
  // of 12 per channel absorbs JPEG loss, which remains even at quality 100.
  const auto near = [](uint32_t actual, uint32_t expected) {
    for (int shift = 0; shift < 24; shift += 8)
      if (std::abs(static_cast<int>(actual >> shift & 0xFF) -
                   static_cast<int>(expected >> shift & 0xFF)) > 12)
        return false;
    return true;
  };
  // Pixels are stored row by row, so index y * 40 + x: (5, 10) lies in the red half and (35, 10)
  // in the blue half.
  EXPECT_TRUE(near(canvas.pixels[10 * 40 + 5], 0xFF0000)) << std::hex << canvas.pixels[10 * 40 + 5];
  EXPECT_TRUE(near(canvas.pixels[10 * 40 + 35], 0x0000FF))
      << std::hex << canvas.pixels[10 * 40 + 35];
}

}  // namespace
}  // namespace vantrel::swf
