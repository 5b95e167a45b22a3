#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "swfsdk/swf_records.h"
#include "swfsdk/swf_stream.h"

namespace vantrel::swf {

// Hands out character ids 1, 2, 3 ... in the order definitions are made; a written movie starts
// the count again.
class CharacterIds {
 public:
  uint16_t Take() { return ++last_; }
  void Reset() { last_ = 0; }

 private:
  uint16_t last_ = 0;
};

// A tag of the movie, which writes itself (header and body) onto the movie's stream.
class FObj {
 public:
  virtual ~FObj() = default;
  virtual void WriteToStream(FSWFStream& stream) = 0;
  virtual bool IsShowFrame() const { return false; }
};

// A definition tag: it takes the next character id when made.
class FDT : public FObj {
 public:
  explicit FDT(CharacterIds& ids) : characterId_(ids.Take()) {}
  uint16_t CharacterId() const { return characterId_; }

 private:
  uint16_t characterId_;
};

// A control tag.
class FCT : public FObj {
 public:
  void WriteToStream(FSWFStream&) override {}
};

class FCTSetBackgroundColor : public FCT {
 public:
  explicit FCTSetBackgroundColor(FColor colour) : colour_(colour) {}
  void WriteToStream(FSWFStream& stream) override;

 private:
  FColor colour_;
};

class FCTShowFrame : public FCT {
 public:
  void WriteToStream(FSWFStream& stream) override;
  bool IsShowFrame() const override { return true; }
};

class FCTPlaceObject2 : public FCT {
 public:
  // A character id of 0 moves what is at the depth instead of placing a character.
  FCTPlaceObject2(uint16_t depth, uint16_t characterId, std::optional<FMatrix> matrix);
  void SetRatio(uint16_t ratio) { ratio_ = ratio; }
  void SetName(std::string name) { name_ = std::move(name); }
  void SetClipDepth(uint16_t clipDepth) { clipDepth_ = clipDepth; }
  void WriteToStream(FSWFStream& stream) override;

 private:
  uint16_t depth_;
  uint16_t characterId_;
  std::optional<FMatrix> matrix_;
  std::optional<uint16_t> ratio_;
  std::optional<std::string> name_;
  std::optional<uint16_t> clipDepth_;
};

// One movie: its tags in order and the number of frames they show.
class FObjCollection {
 public:
  void AddObject(std::unique_ptr<FObj> object);
  // The whole file (header with a frame of width x height twips, the tags, End) handed to the
  // sink in pieces; the tags are serialized before anything reaches the sink.
  void SaveMovie(FSWFStream::Sink sink, void* context, uint32_t frameWidth, uint32_t frameHeight,
                 uint8_t frameRate);

 private:
  uint16_t frameCount_ = 0;
  std::vector<std::unique_ptr<FObj>> objects_;
};

}  // namespace vantrel::swf
