#pragma once
#include <string>

namespace vantrel {

// The path with the extension of its last name (from its last dot on) replaced by `extension`,
// which includes its dot; a name without a dot gains it. Backslashes, slashes and a drive colon
// end the name.
std::string ChangeFileExt(const std::string& path, const std::string& extension);

// The movie a JPEG picture becomes: the first ".jpg" of the path, in any letter case, replaced
// by ".swf". A path without ".jpg" gains ".swf", so that the picture is never written over.
std::string SwfPathOfJpeg(const std::string& path);

}  // namespace vantrel
