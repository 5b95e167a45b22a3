/*
 * Builds a SWF movie in one current FObjCollection. BeginMovie starts it, the Add and Place calls
 * append tags in call order, WriteMovie serializes it to a sink, and EndMovie drops it. The
 * appending calls go through Movie, which throws a Failure while no movie is begun. Character ids
 * come from ids_, and WriteMovie resets it, so definitions made after a write start again at 1.
 */
#include "swfsdk/swf_movie_writer.h"

#include "core/failure.h"
#include "swfsdk/swf_bitmaps.h"
#include "swfsdk/swf_shapes.h"

namespace vantrel::swf {

void SwfMovieWriter::BeginMovie() {
  currentMovie_ = std::make_unique<FObjCollection>();
}

FObjCollection& SwfMovieWriter::Movie() {
  if (!currentMovie_) throw Failure("No movie is being made");
  return *currentMovie_;
}

void SwfMovieWriter::AddBackgroundColor(uint32_t colour) {
  FColor rgb;
  // The low byte is red, so 0x00336699 gives red 0x99, green 0x66 and blue 0x33.
  rgb.red = static_cast<int>(colour & 0xFF);
  rgb.green = static_cast<int>(colour >> 8 & 0xFF);
  rgb.blue = static_cast<int>(colour >> 16 & 0xFF);
  Movie().AddObject(std::make_unique<FCTSetBackgroundColor>(rgb));
}

uint16_t SwfMovieWriter::AddJpegShape(std::string jpegFile, int32_t x, int32_t y, int32_t width,
                                      int32_t height) {
  // Pixels become twips at 20 each, and a bitmap scale of 20.0 in 16.16 lets one bitmap pixel
  // cover one screen pixel. For example, x of 10 puts the left edge at 200 twips.
  constexpr int32_t k = kTwipsPerPixel;
  constexpr int32_t kScale = k * kFixedOne;
  // The bitmap takes its id before Movie is checked, so a call made with no movie begun still uses
  // up an id.
  auto bitmap = std::make_unique<FDTDefineBitsJPEG2>(ids_, std::move(jpegFile));
  const uint16_t bitmapId = bitmap->CharacterId();
  Movie().AddObject(std::move(bitmap));

  auto shape = std::make_unique<FDTDefineShape>(
      ids_, FRect(k * x, k * y, k * (x + width), k * (y + height)));
  // The edges do not use this first style. They use style 2, the JPEG, whose matrix moves the
  // bitmap to the shape's top-left corner.
  shape->AddFillStyle(std::make_unique<FFillStyleBitmap>(
      false, 0xFFFF, FMatrix(true, kScale, kScale, false, 0, 0, 0, 0)));
  shape->AddFillStyle(std::make_unique<FFillStyleBitmap>(
      false, bitmapId, FMatrix(true, kScale, kScale, false, 0, 0, k * x, k * y)));
  // This must come after the last fill style and before the first record. The shape fixes its
  // style-index widths here from the two fills.
  shape->CloseStyles();
  // From the bottom-right corner left, up, right and down, filled with the picture (style 2).
  shape->AddShapeRecord(std::make_unique<FShapeRecChange>(true, k * (x + width), k * (y + height),
                                                          FShapeRecChange::Styles{{}, 2, 0}));
  shape->AddShapeRecord(std::make_unique<FShapeRecEdgeStraight>(-k * width, 0));
  shape->AddShapeRecord(std::make_unique<FShapeRecEdgeStraight>(0, -k * height));
  shape->AddShapeRecord(std::make_unique<FShapeRecEdgeStraight>(k * width, 0));
  shape->AddShapeRecord(std::make_unique<FShapeRecEdgeStraight>(0, k * height));
  shape->AddShapeRecord(std::make_unique<FShapeRecEnd>());
  const uint16_t shapeId = shape->CharacterId();
  Movie().AddObject(std::move(shape));
  return shapeId;
}

void SwfMovieWriter::PlaceCharacter(uint16_t id, std::optional<FMatrix> matrix, uint16_t depth) {
  Movie().AddObject(std::make_unique<FCTPlaceObject2>(depth, id, std::move(matrix)));
}

void SwfMovieWriter::AddShowFrames(int count) {
  for (int k = 0; k < count; ++k) Movie().AddObject(std::make_unique<FCTShowFrame>());
}

void SwfMovieWriter::WriteMovie(FSWFStream::Sink sink, void* context, int32_t width, int32_t height,
                                uint8_t rate) {
  // The frame size converts to twips, so 550 x 400 pixels gives 11000 x 8000.
  Movie().SaveMovie(sink, context, static_cast<uint32_t>(width * kTwipsPerPixel),
                    static_cast<uint32_t>(height * kTwipsPerPixel), rate);
  // Ids restart only after a write, so a movie begun again without WriteMovie keeps the old
  // numbering.
  ids_.Reset();
}

void SwfMovieWriter::EndMovie() {
  currentMovie_.reset();
}

}  // namespace vantrel::swf
