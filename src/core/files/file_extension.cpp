/*
 * Edits path text only, without touching the file system.
 */
#include "core/files/file_extension.h"

#include "core/text/ascii.h"

namespace vantrel {

std::string ChangeFileExt(const std::string& path, const std::string& extension) {
  const size_t separator = path.find_last_of("\\/:");
  const size_t nameStart = separator == std::string::npos ? 0 : separator + 1;
  const size_t dot = path.rfind('.');
  // A dot before the last separator belongs to a folder, so C:\dir.v2\file with ".txt" gives
  // C:\dir.v2\file.txt.
  const size_t cut = dot != std::string::npos && dot >= nameStart ? dot : path.size();
  return path.substr(0, cut) + extension;
}

std::string SwfPathOfJpeg(const std::string& path) {
  const size_t at = AsciiLower(path).find(".jpg");
  if (at == std::string::npos) return path + ".swf";
  // Pic.JPG becomes Pic.swf, and a.jpg.bak becomes a.swf.bak.
  return path.substr(0, at) + ".swf" + path.substr(at + 4);
}

}  // namespace vantrel
