/*
 * Drives SerialFramer with settings drawn from the first four bytes, feeding the remaining bytes
 * in pieces cut at a chosen byte. It checks that output plus what is still pending always equals
 * everything fed, and that pending never reaches kSerialBufferBytes. In line mode each output that
 * is not a full-buffer flush must end with the line end; in block mode each must be the threshold
 * size or the full buffer.
 */
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/media/serial_framing.h"

// Bytes fed in pieces under settings taken from the input's first bytes: every byte comes out
// once and in order, nothing waits past the buffer's size, and each line or block has its shape.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  vantrel::SerialSettings settings;
  settings.lineMode = data[0] & 1;
  settings.rxThresholdUse = data[0] & 2;
  // Gives -64 to 16256 in steps of 64: byte 0 gives -64, byte 1 gives 0 and byte 2 gives 64, so
  // block mode needs a byte of at least 2.
  settings.rxThresholdAmount = static_cast<int>(data[1]) * 64 - 64;
  const std::size_t lineEndLength = data[2] % 4;
  const std::uint8_t cut = data[3];
  std::string_view rest(reinterpret_cast<const char*>(data) + 4, size - 4);
  if (rest.size() < lineEndLength) return 0;
  // The line end comes from the input itself, 0 to 3 bytes long; an empty one disables line mode
  // for the checks.
  settings.lineEnd = std::string(rest.substr(0, lineEndLength));
  rest.remove_prefix(lineEndLength);

  vantrel::SerialFramer framer;
  std::string fed, delivered;
  const bool lines = settings.lineMode && !settings.lineEnd.empty();
  const bool blocks = !lines && settings.rxThresholdUse && settings.rxThresholdAmount > 0;
  while (!rest.empty()) {
    std::size_t piece = rest.find(static_cast<char>(cut));
    // Each piece ends just after the cut byte, keeping it in the piece; when no cut byte is left,
    // the rest goes in whole.
    piece = piece == std::string_view::npos ? rest.size() : piece + 1;
    fed.append(rest.substr(0, piece));
    for (const std::string& out : framer.Feed(rest.substr(0, piece), settings)) {
      if (out.empty()) __builtin_trap();
      const bool flushed = out.size() >= vantrel::kSerialBufferBytes;
      if (lines && !flushed && !out.ends_with(settings.lineEnd)) __builtin_trap();
      if (blocks && out.size() != static_cast<std::size_t>(settings.rxThresholdAmount) &&
          out.size() != vantrel::kSerialBufferBytes) {
        __builtin_trap();
      }
      delivered.append(out);
    }
    if (framer.Pending().size() >= vantrel::kSerialBufferBytes) __builtin_trap();
    rest.remove_prefix(piece);
  }
  if (delivered + framer.Pending() != fed) __builtin_trap();
  return 0;
}
