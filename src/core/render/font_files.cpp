/*
 * Serves device fonts from font files on disk, read with stb_truetype. On the first Find, the
 * folders are scanned once, and each font in each file is recorded under its lower-case family
 * name with its style bits and weight; a collection file may hold several fonts. Open then picks
 * the entry that best matches the requested style and loads that file whole into a TrueTypeFace,
 * which is cached by path and index so later requests share it. If the asked family is not found,
 * Find tries its replacements, then the serif list, then the family that sorts first. TrueTypeFace
 * converts glyph outlines into em-unit Shapes on demand and remembers both hits and misses.
 */
#include "core/render/font_files.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <unordered_map>

#include "core/text/ascii.h"

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

namespace vantrel::render {
namespace {

// Name-table keys for the family name: the Windows Unicode record in US English is tried first,
// then the Mac Roman English record.
constexpr int kPlatformMicrosoft = 3, kEncodingUnicodeBmp = 1, kLanguageUsEnglish = 0x409;
constexpr int kPlatformMac = 1, kEncodingRoman = 0, kLanguageEnglish = 0;
constexpr int kNameFamily = 1;
// Byte offset of macStyle within the head table. Scan reads bit 0 as bold and bit 1 as italic.
constexpr int kHeadMacStyle = 44;

// Family names a movie asks for, and what stands in for each when the machine lacks it.
const std::unordered_map<std::string, std::vector<std::string>> kReplacements = {
    {"_sans", {"arial", "liberation sans", "dejavu sans"}},
    {"_serif", {"times new roman", "liberation serif", "dejavu serif"}},
    {"_typewriter", {"courier new", "liberation mono", "dejavu sans mono"}},
    {"arial", {"liberation sans", "dejavu sans"}},
    {"helvetica", {"liberation sans", "dejavu sans"}},
    {"times new roman", {"liberation serif", "dejavu serif"}},
    {"times", {"liberation serif", "dejavu serif"}},
    {"courier new", {"liberation mono", "dejavu sans mono"}},
    {"courier", {"liberation mono", "dejavu sans mono"}},
    {"bitstream vera sans", {"dejavu sans"}},
    {"bitstream vera serif", {"dejavu serif"}},
    {"bitstream vera sans mono", {"dejavu sans mono"}},
};

std::string FamilyName(const stbtt_fontinfo& info) {
  int length = 0;
  if (const char* wide =
          stbtt_GetFontNameString(&info, &length, kPlatformMicrosoft, kEncodingUnicodeBmp,
                                  kLanguageUsEnglish, kNameFamily)) {
    std::string name;
    // Keeps the low byte of each big-endian pair. Starting at index 1 skips the high bytes, so "A"
    // stored as 00 41 yields 'A'.
    for (int i = 1; i < length; i += 2) name += wide[i];  // UTF-16BE; family names are ASCII
    return name;
  }
  // The Mac record is single-byte text, so its byte length is used as is.
  if (const char* plain = stbtt_GetFontNameString(&info, &length, kPlatformMac, kEncodingRoman,
                                                  kLanguageEnglish, kNameFamily))
    return std::string(plain, static_cast<size_t>(length));
  return {};
}

std::vector<unsigned char> ReadWhole(const std::string& path) {
  // The file is opened at its end so that tellg gives the size. An empty vector stands for every
  // failure, including an empty file.
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  if (!file) return {};
  std::vector<unsigned char> data(static_cast<size_t>(file.tellg()));
  file.seekg(0);
  file.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size()));
  if (!file) return {};
  return data;
}

// The OS/2 table's weight class: 400 regular, 700 bold.
int WeightOf(const stbtt_fontinfo& info) {
  stbtt_uint32 os2 =
      stbtt__find_table(info.data, static_cast<stbtt_uint32>(info.fontstart), "OS/2");
  return os2 ? ttUSHORT(info.data + os2 + 4) : 400;
}

// One TrueType font held in memory; glyph outlines are converted when first asked for.
class TrueTypeFace : public FontFace {
 public:
  // info_ points into data_, so the buffer is moved in before InitFont and lives as long as the
  // face. An invalid font leaves every metric at 0.
  TrueTypeFace(std::vector<unsigned char> data, int offset) : data_(std::move(data)) {
    valid_ = stbtt_InitFont(&info_, data_.data(), offset) != 0;
    if (!valid_) return;
    // Turns font units into em units: stb's scale for a one-pixel em, times 1024. A font of 2048
    // units per em gets 0.5.
    scale_ = stbtt_ScaleForMappingEmToPixels(&info_, 1) * kEmUnits;
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info_, &ascent, &descent, &gap);
    ascent_ = ascent * scale_;
    // stb reports descent as a negative number. It is negated here so that Descent is a positive
    // distance below the baseline.
    descent_ = -descent * scale_;
    leading_ = gap * scale_;
  }
  bool Valid() const { return valid_; }
  double Ascent() const override { return ascent_; }
  double Descent() const override { return descent_; }
  double Leading() const override { return leading_; }

  const Glyph* GlyphFor(char16_t code) override {
    auto found = glyphs_.find(code);
    // A nullopt entry records a character the font lacks, so its lookup is not repeated. Pointers
    // into an unordered_map stay valid when later insertions are made.
    if (found != glyphs_.end()) return found->second ? &*found->second : nullptr;
    int index = stbtt_FindGlyphIndex(&info_, code);
    // The slot is created before the index check so that a miss, index 0, is stored as nullopt.
    auto& slot = glyphs_[code];
    if (index == 0) return nullptr;
    slot = Convert(index);
    return &*slot;
  }

 private:
  // The advance is converted from font units. A glyph with no contours (count 0) keeps a null
  // outline.
  Glyph Convert(int index) {
    Glyph glyph;
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&info_, index, &advance, &bearing);
    glyph.advance = advance * scale_;
    stbtt_vertex* vertices = nullptr;
    int count = stbtt_GetGlyphShape(&info_, index, &vertices);
    if (count > 0) glyph.outline = std::make_shared<const Shape>(Outline(vertices, count));
    stbtt_FreeShape(&info_, vertices);
    return glyph;
  }

  // Contours filled by the non-zero rule, as TrueType draws them.
  Shape Outline(const stbtt_vertex* vertices, int count) const {
    Shape shape;
    shape.nonZero = true;
    StyleGroup& group = shape.groups.emplace_back();
    group.fills.emplace_back();
    // Negates y so that glyphs extend downward with the baseline at 0, as kEmUnits describes.
    auto point = [&](double x, double y) { return Point{x * scale_, -y * scale_}; };
    Rect& bounds = shape.bounds;
    // The first point seeds the bounds. After that they grow over every end point and control
    // point.
    auto extend = [&](Point p) {
      if (!bounds.valid) bounds = {p.x, p.y, p.x, p.y, true};
      bounds.xMin = std::min(bounds.xMin, p.x);
      bounds.yMin = std::min(bounds.yMin, p.y);
      bounds.xMax = std::max(bounds.xMax, p.x);
      bounds.yMax = std::max(bounds.yMax, p.y);
    };
    for (int i = 0; i < count; ++i) {
      const stbtt_vertex& v = vertices[i];
      Point to = point(v.x, v.y);
      extend(to);
      if (v.type == STBTT_vmove) {
        Path& path = group.paths.emplace_back();
        // Each contour is a path filling the group's single fill style on its fill0 side. With the
        // non-zero rule, the direction of each contour decides where holes fall.
        path.fill0 = 1;
        path.start = to;
        continue;
      }
      // A segment that comes before any move has no path to join, so it is dropped.
      if (group.paths.empty()) continue;
      Segment segment{to, {}, false};
      if (v.type == STBTT_vcurve || v.type == STBTT_vcubic) {
        // Cubic control points (CFF fonts) are approximated by one quadratic through their mean.
        segment.control = v.type == STBTT_vcurve
                              ? point(v.cx, v.cy)
                              : point((v.cx + v.cx1) / 2.0, (v.cy + v.cy1) / 2.0);
        segment.curve = true;
        extend(segment.control);
      }
      group.paths.back().segments.push_back(segment);
    }
    return shape;
  }

  std::vector<unsigned char> data_;
  stbtt_fontinfo info_{};
  bool valid_ = false;
  double scale_ = 1, ascent_ = 0, descent_ = 0, leading_ = 0;
  std::unordered_map<char16_t, std::optional<Glyph>> glyphs_;
};

// The extension is compared in lower case, so ".TTF" is accepted as well.
bool IsFontFile(const std::filesystem::path& path) {
  std::string extension = AsciiLower(path.extension().string());
  return extension == ".ttf" || extension == ".ttc" || extension == ".otf";
}

}  // namespace

FontFiles::FontFiles(std::vector<std::string> folders) : folders_(std::move(folders)) {}
FontFiles::~FontFiles() = default;

// On Windows, WINDIR gives the folder, with C:\Windows used when it is unset. Elsewhere, the two
// usual shared font folders are used.
std::vector<std::string> FontFiles::SystemFolders() {
#ifdef _WIN32
  const char* windows = std::getenv("WINDIR");
  return {std::string(windows ? windows : "C:\\Windows") + "\\Fonts"};
#else
  return {"/usr/share/fonts", "/usr/local/share/fonts"};
#endif
}

// scanned_ is set first, so a scan that fails or finds nothing is not retried on a later Find.
void FontFiles::Scan() {
  scanned_ = true;
  std::error_code error;
  for (const std::string& folder : folders_) {
    // Errors go into error rather than being thrown. Any error ends the walk of that folder, and
    // the next folder starts with the error cleared by the iterator's constructor.
    std::filesystem::recursive_directory_iterator it(folder, error), end;
    for (; !error && it != end; it.increment(error)) {
      if (!it->is_regular_file(error) || !IsFontFile(it->path())) continue;
      std::string path = it->path().string();
      std::vector<unsigned char> data = ReadWhole(path);
      if (data.empty()) continue;
      // A single font file counts as one font; a collection counts as several, each entered with
      // its own index.
      int fonts = stbtt_GetNumberOfFonts(data.data());
      for (int index = 0; index < fonts; ++index) {
        stbtt_fontinfo info{};
        int offset = stbtt_GetFontOffsetForIndex(data.data(), index);
        if (offset < 0 || !stbtt_InitFont(&info, data.data(), offset)) continue;
        // Reads the 16-bit macStyle field big-endian from the head table that InitFont located.
        int style =
            (info.data[info.head + kHeadMacStyle] << 8) | info.data[info.head + kHeadMacStyle + 1];
        std::string family = AsciiLower(FamilyName(info));
        // A font whose family name cannot be read is left out. One family may hold many entries,
        // one per style or file.
        if (!family.empty())
          families_.emplace(
              family, FileEntry{path, index, (style & 1) != 0, (style & 2) != 0, WeightOf(info)});
      }
    }
  }
}

std::shared_ptr<FontFace> FontFiles::Open(const std::string& family, bool bold, bool italic) {
  auto [first, last] = families_.equal_range(family);
  if (first == last) return nullptr;
  // The closest style: both flags, then the weight nearest the usual one.
  const FileEntry* best = nullptr;
  int bestScore = -1;
  for (auto it = first; it != last; ++it) {
    const FileEntry& entry = it->second;
    // The weight distance is capped at 999 so that it can never outweigh a flag match.
    int weightMiss = std::min(999, std::abs(entry.weight - (bold ? 700 : 400)));
    // A bold match is worth 2000 and an italic match 1000, so bold matters most. For a bold
    // upright request, a bold italic entry (2000 + weight) beats a regular upright one (1000 +
    // weight). When scores tie, the first entry is kept.
    int score =
        (entry.bold == bold ? 2000 : 0) + (entry.italic == italic ? 1000 : 0) + (999 - weightMiss);
    if (score > bestScore) {
      best = &entry;
      bestScore = score;
    }
  }
  // Faces are cached per file and collection index, so families or styles that pick the same font
  // share one face.
  std::string key = best->path + "#" + std::to_string(best->index);
  auto& face = open_[key];
  if (!face) {
    std::vector<unsigned char> data = ReadWhole(best->path);
    if (data.empty()) return nullptr;
    int offset = stbtt_GetFontOffsetForIndex(data.data(), best->index);
    auto opened = std::make_shared<TrueTypeFace>(std::move(data), offset);
    // A file that fails to load leaves its cache slot empty, so the next request reads it again.
    if (!opened->Valid()) return nullptr;
    face = std::move(opened);
  }
  return face;
}

std::shared_ptr<FontFace> FontFiles::Find(std::string_view family, bool bold, bool italic) {
  if (!scanned_) Scan();
  std::string wanted = AsciiLower(family);
  if (auto face = Open(wanted, bold, italic)) return face;
  std::vector<std::string> candidates;
  if (auto found = kReplacements.find(wanted); found != kReplacements.end())
    candidates = found->second;
  // Serif candidates are always appended, so even "_sans" ends with the serif list after its own
  // candidates.
  candidates.insert(candidates.end(), kReplacements.at("_serif").begin(),
                    kReplacements.at("_serif").end());
  for (const std::string& candidate : candidates)
    if (auto face = Open(candidate, bold, italic)) return face;
  // The last resort is the alphabetically first family, since families_ is ordered. Open may still
  // return null.
  if (!families_.empty()) return Open(families_.begin()->first, bold, italic);
  return nullptr;
}

}  // namespace vantrel::render
