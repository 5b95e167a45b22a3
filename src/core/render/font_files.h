#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/render/font_face.h"

namespace vantrel::render {

// TrueType font files read from folders, found by their family names. Families a movie
// commonly asks for but the machine lacks are replaced by metric-compatible ones where the
// machine has those ("Arial" by "Liberation Sans", "Bitstream Vera Sans" by its derivative
// "DejaVu Sans"); any other missing family falls back to the serif font, as the player does.
class FontFiles : public DeviceFonts {
 public:
  // The folders are searched, with their subfolders, when a font is first asked for.
  explicit FontFiles(std::vector<std::string> folders);
  ~FontFiles() override;
  // The folders where this machine keeps fonts.
  static std::vector<std::string> SystemFolders();

  std::shared_ptr<FontFace> Find(std::string_view family, bool bold, bool italic) override;

 private:
  struct FileEntry {
    std::string path;
    int index = 0;  // the font within a collection
    bool bold = false, italic = false;
    int weight = 400;
  };
  void Scan();
  std::shared_ptr<FontFace> Open(const std::string& family, bool bold, bool italic);

  std::vector<std::string> folders_;
  bool scanned_ = false;
  std::multimap<std::string, FileEntry> families_;  // by lower-case family name
  std::map<std::string, std::shared_ptr<FontFace>> open_;
};

}  // namespace vantrel::render
