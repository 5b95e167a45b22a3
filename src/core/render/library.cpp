/*
 * Decodes the movie's character definitions on first request and keeps the results. Each ...Of
 * method finds the definition tag by id and checks that its code is the kind asked for. It then
 * parses the tag and stores the result in a per-kind map through Cached. A decode that throws
 * player::SwfError adds a message to problems_ and caches null. An id with no tag or the wrong
 * kind also caches null, with no message. Morph frames are interpolated per (id, ratio) from the
 * cached morph definition.
 */
#include "core/render/library.h"

#include "core/render/bitmap_decoder.h"

namespace vantrel::render {
namespace {

// Upper bound on interpolated morph frames held at once; when it is reached, all of them are
// dropped together rather than one at a time.
constexpr size_t kKeptMorphFrames = 256;

bool IsShapeTag(int code) {
  return code == kTagDefineShape || code == kTagDefineShape2 || code == kTagDefineShape3 ||
         code == kTagDefineShape4;
}

bool IsMorphTag(int code) {
  return code == kTagDefineMorphShape || code == kTagDefineMorphShape2;
}

bool IsFontTag(int code) {
  return code == kTagDefineFont || code == kTagDefineFont2 || code == kTagDefineFont3;
}

}  // namespace

CharacterLibrary::CharacterLibrary(std::shared_ptr<const player::Movie> movie)
    : movie_(std::move(movie)) {}

const player::CharacterTag* CharacterLibrary::Tag(int id) const {
  auto found = movie_->definitions.find(id);
  return found == movie_->definitions.end() ? nullptr : &found->second;
}

// Looks the id up in the cache, decoding it on the first request; a failure is noted and
// cached as null.
template <typename T, typename Decode>
std::shared_ptr<const T> CharacterLibrary::Cached(
    std::unordered_map<int, std::shared_ptr<const T>>& cache, int id, Decode decode, int key) {
  // The default of -1 makes the id itself the key; ButtonOf passes its own key so that one id can
  // hold an entry per state.
  if (key < 0) key = id;
  auto found = cache.find(key);
  if (found != cache.end()) return found->second;
  std::shared_ptr<const T> value;
  // Only player::SwfError is caught; any other exception passes out and leaves nothing cached.
  try {
    value = decode();
  } catch (const player::SwfError& error) {
    problems_.push_back("character " + std::to_string(id) + ": " + error.message);
  }
  // Stored even when null, so a failed or mismatched id answers null from then on without another
  // attempt.
  cache[key] = value;
  return value;
}

std::shared_ptr<const Shape> CharacterLibrary::ShapeOf(int id) {
  return Cached(shapes_, id, [&]() -> std::shared_ptr<const Shape> {
    const player::CharacterTag* tag = Tag(id);
    if (!tag || !IsShapeTag(tag->code)) return nullptr;
    return std::make_shared<const Shape>(ParseShape(tag->code, tag->body));
  });
}

bool CharacterLibrary::IsMorph(int id) const {
  const player::CharacterTag* tag = Tag(id);
  return tag && IsMorphTag(tag->code);
}

std::shared_ptr<const Shape> CharacterLibrary::MorphOf(int id, int ratio) {
  auto morph = Cached(morphs_, id, [&]() -> std::shared_ptr<const MorphShape> {
    const player::CharacterTag* tag = Tag(id);
    if (!tag || !IsMorphTag(tag->code)) return nullptr;
    return std::make_shared<const MorphShape>(ParseMorphShape(tag->code, tag->body));
  });
  if (!morph) return nullptr;
  auto key = std::make_pair(id, ratio);
  auto found = morphFrames_.find(key);
  if (found != morphFrames_.end()) return found->second;
  // Frames are keyed by ratio as given, so a morph played at many ratios fills the map. Clearing
  // it whole keeps memory bounded, and a caller holding an earlier frame keeps that frame alive
  // through its shared_ptr.
  if (morphFrames_.size() >= kKeptMorphFrames) morphFrames_.clear();
  auto shape = std::make_shared<const Shape>(MorphAt(*morph, ratio));
  morphFrames_[key] = shape;
  return shape;
}

std::shared_ptr<const Bitmap> CharacterLibrary::BitmapOf(int id) {
  return Cached(bitmaps_, id, [&]() -> std::shared_ptr<const Bitmap> {
    const player::CharacterTag* tag = Tag(id);
    if (!tag || !IsBitmapTag(tag->code)) return nullptr;
    return DecodeBitmapTag(tag->code, tag->body, movie_->jpegTables);
  });
}

std::shared_ptr<const Font> CharacterLibrary::FontOf(int id) {
  return Cached(fonts_, id, [&]() -> std::shared_ptr<const Font> {
    const player::CharacterTag* tag = Tag(id);
    if (!tag || !IsFontTag(tag->code)) return nullptr;
    return std::make_shared<const Font>(ParseFont(tag->code, tag->body));
  });
}

std::shared_ptr<const StaticText> CharacterLibrary::TextOf(int id) {
  return Cached(texts_, id, [&]() -> std::shared_ptr<const StaticText> {
    const player::CharacterTag* tag = Tag(id);
    if (!tag || (tag->code != kTagDefineText && tag->code != kTagDefineText2)) return nullptr;
    // The fonts a text names are decoded first.
    std::unordered_map<int, std::shared_ptr<const Font>> fonts;
    // Every font definition in the movie is decoded, not only those this text uses. A font that
    // fails is left out of the map, and FontOf records its problem.
    for (const auto& [fontId, definition] : movie_->definitions)
      if (IsFontTag(definition.code))
        if (auto font = FontOf(fontId)) fonts[fontId] = font;
    return std::make_shared<const StaticText>(ParseStaticText(tag->code, tag->body, fonts));
  });
}

// DefineButton takes its colours from a DefineButtonCxform of its own.
std::shared_ptr<const std::vector<ButtonPart>> CharacterLibrary::ButtonOf(int id, int state) {
  return Cached(
      buttons_, id,
      [&]() -> std::shared_ptr<const std::vector<ButtonPart>> {
        const player::CharacterTag* tag = Tag(id);
        if (!tag || (tag->code != kTagDefineButton && tag->code != kTagDefineButton2))
          return nullptr;
        auto parts = ParseButtonState(tag->code, tag->body, state);
        auto colors = movie_->buttonColors.find(id);
        if (tag->code == kTagDefineButton && colors != movie_->buttonColors.end())
          for (ButtonPart& part : parts) part.colors = colors->second;
        return std::make_shared<const std::vector<ButtonPart>>(std::move(parts));
      },
      id * 16 + (state & 0x0F));
}

}  // namespace vantrel::render
