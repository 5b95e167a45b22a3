#pragma once
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/render/bitmap.h"
#include "core/render/shape.h"
#include "core/render/shape_parser.h"
#include "core/render/text.h"
#include "core/swf/movie.h"

namespace vantrel::render {

// The movie's shapes, morphs, bitmaps, fonts and texts, decoded when first drawn. A character
// that does not decode draws nothing; what went wrong is kept in Problems().
class CharacterLibrary {
 public:
  explicit CharacterLibrary(std::shared_ptr<const player::Movie> movie);

  const player::Movie& Movie() const { return *movie_; }
  std::shared_ptr<const Shape> ShapeOf(int id);
  // A morph at the ratio; the same ratio gives the same object while it is kept.
  std::shared_ptr<const Shape> MorphOf(int id, int ratio);
  std::shared_ptr<const StaticText> TextOf(int id);
  std::shared_ptr<const Bitmap> BitmapOf(int id);
  // The parts of a button in a state (player::kButtonUp and its kin).
  std::shared_ptr<const std::vector<ButtonPart>> ButtonOf(int id, int state);
  bool IsMorph(int id) const;
  const std::vector<std::string>& Problems() const { return problems_; }

 private:
  const player::CharacterTag* Tag(int id) const;
  std::shared_ptr<const Font> FontOf(int id);
  template <typename T, typename Decode>
  // Kept under the key, the id unless another is given.
  std::shared_ptr<const T> Cached(std::unordered_map<int, std::shared_ptr<const T>>& cache, int id,
                                  Decode decode, int key = -1);

  std::shared_ptr<const player::Movie> movie_;
  std::unordered_map<int, std::shared_ptr<const Shape>> shapes_;
  std::unordered_map<int, std::shared_ptr<const MorphShape>> morphs_;
  std::map<std::pair<int, int>, std::shared_ptr<const Shape>> morphFrames_;
  std::unordered_map<int, std::shared_ptr<const StaticText>> texts_;
  std::unordered_map<int, std::shared_ptr<const Bitmap>> bitmaps_;
  std::unordered_map<int, std::shared_ptr<const Font>> fonts_;
  // By id * 16 + state.
  std::unordered_map<int, std::shared_ptr<const std::vector<ButtonPart>>> buttons_;
  std::vector<std::string> problems_;
};

}  // namespace vantrel::render
