/*
 * Slices out the SWF movie that a Flash projector carries inside a Windows executable. It reads
 * the 8-byte trailer at the file's end, checks the marker, then takes the bytes just before the
 * trailer. Any problem throws Failure with a message saying why.
 */
#include "core/swf/projector_trailer.h"

#include <cstdint>

#include "core/failure.h"

namespace vantrel {
namespace {

constexpr std::size_t kTrailerSize = 8;

std::uint32_t LittleEndian32(std::string_view bytes) {
  std::uint32_t value = 0;
  // Builds the value from the fourth byte down to the first, so bytes 01 02 00 00 give 0x0201,
  // which is 513.
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[i]);
  return value;
}

}  // namespace

bool IsExecutableFile(std::string_view file) {
  return file.substr(0, 2) == "MZ";
}

std::string_view ProjectorMovie(std::string_view executable) {
  if (executable.size() < kTrailerSize ||
      LittleEndian32(executable.substr(executable.size() - kTrailerSize)) !=
          kProjectorTrailerMarker) {
    throw Failure("is an executable that carries no movie (no projector trailer at its end)");
  }
  // The length is the trailer's last four bytes, and the marker is the four before them.
  const std::uint32_t length = LittleEndian32(executable.substr(executable.size() - 4));
  const std::size_t before = executable.size() - kTrailerSize;
  if (length == 0) throw Failure("is a projector whose trailer gives an empty movie");
  // This check keeps `before - length` below from wrapping around.
  if (length > before) {
    throw Failure("is a projector whose trailer gives a movie length of " + std::to_string(length) +
                  " bytes, more than the file holds");
  }
  // The movie ends where the trailer begins. A 100-byte file whose length is 20 gives bytes 72 to
  // 91.
  return executable.substr(before - length, length);
}

}  // namespace vantrel
