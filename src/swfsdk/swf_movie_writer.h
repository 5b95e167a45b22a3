#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "swfsdk/swf_objects.h"

namespace vantrel::swf {

inline constexpr int32_t kTwipsPerPixel = 20;
inline constexpr int32_t kFixedOne = 65536;  // 1.0 in 16.16 fixed point

// Builds one movie at a time (CurrentMovie) and hands out its character ids; ids start again
// at 1 after each movie written.
class SwfMovieWriter {
 public:
  void BeginMovie();
  // `colour` is 0x00BBGGRR.
  void AddBackgroundColor(uint32_t colour);
  // A DefineBitsJPEG2 of the file's bytes and a rectangle shape at (x, y) of width x height
  // pixels filled with it; returns the shape's id.
  uint16_t AddJpegShape(std::string jpegFile, int32_t x, int32_t y, int32_t width, int32_t height);
  void PlaceCharacter(uint16_t id, std::optional<FMatrix> matrix, uint16_t depth);
  void AddShowFrames(int count);
  // The movie handed to the sink (see FObjCollection::SaveMovie), frame size in pixels.
  void WriteMovie(FSWFStream::Sink sink, void* context, int32_t width, int32_t height,
                  uint8_t rate);
  void EndMovie();

 private:
  FObjCollection& Movie();

  std::unique_ptr<FObjCollection> currentMovie_;
  CharacterIds ids_;
};

}  // namespace vantrel::swf
