#pragma once
#include <cstdint>
#include <string>

#include "swfsdk/swf_objects.h"

namespace vantrel::swf {

// A JPEG file as a DefineBitsJPEG2 tag: empty encoding tables, then the file as it is stored.
// The tag owns the file's bytes; they reach the output without being copied again.
class FDTDefineBitsJPEG2 : public FDT {
 public:
  FDTDefineBitsJPEG2(CharacterIds& ids, std::string jpegFile)
      : FDT(ids), data_(std::move(jpegFile)) {}
  void WriteToStream(FSWFStream& stream) override;

 private:
  std::string data_;  // the file's bytes as read
};

}  // namespace vantrel::swf
