#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "core/media/serial_settings.h"

namespace vantrel {

// Cuts the bytes a serial port receives into the pieces the movie gets, one data event each:
// - line mode with a line end: each line with its line end; the bytes after the last line end
//   wait for the next bytes;
// - otherwise, with the threshold on and a block size from 1: blocks of exactly that many bytes;
// - otherwise: whatever has arrived, as one piece.
// A line or block still incomplete once kSerialBufferBytes have collected goes out as it is, so
// that a peer that never sends the line end cannot grow the waiting bytes without bound. The mode
// is read at each call: bytes waiting when it changes go out under the new mode.
class SerialFramer {
 public:
  std::vector<std::string> Feed(std::string_view bytes, const SerialSettings& settings);
  void Clear() { pending_.clear(); }
  const std::string& Pending() const { return pending_; }

 private:
  std::vector<std::string> Lines(const std::string& lineEnd);
  std::vector<std::string> Blocks(std::size_t size);

  std::string pending_;
};

}  // namespace vantrel
