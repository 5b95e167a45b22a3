#pragma once
#include <string_view>

namespace vantrel {

// The marker that the standard Flash projector writes after the movie it carries.
inline constexpr unsigned long kProjectorTrailerMarker = 0xFA123456;

// Whether the file is a Windows executable ("MZ" at its start).
bool IsExecutableFile(std::string_view file);

// The movie that a standard Flash projector carries: the SWF appended to the executable,
// followed by the marker and the movie's length (32 bits each, little-endian) as the file's last
// 8 bytes. Throws Failure saying why when the file carries no movie that way.
std::string_view ProjectorMovie(std::string_view executable);

}  // namespace vantrel
