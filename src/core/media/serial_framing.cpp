/*
 * Buffers received serial bytes in pending_ and, on each Feed, cuts out complete lines or blocks
 * under the current settings. Lines and Blocks take from the front of pending_ and leave the
 * unfinished tail there for the next call.
 */
#include "core/media/serial_framing.h"

#include <algorithm>

namespace vantrel {

std::vector<std::string> SerialFramer::Feed(std::string_view bytes,
                                            const SerialSettings& settings) {
  pending_.append(bytes);
  std::vector<std::string> pieces;
  if (settings.lineMode && !settings.lineEnd.empty()) {
    pieces = Lines(settings.lineEnd);
  } else if (settings.rxThresholdUse && settings.rxThresholdAmount > 0) {
    pieces =
        Blocks(std::min(static_cast<std::size_t>(settings.rxThresholdAmount), kSerialBufferBytes));
  } else if (!pending_.empty()) {
    pieces.push_back(std::move(pending_));
    pending_.clear();
  }
  // Only line mode can reach this. Blocks are capped at the buffer size, so what Blocks leaves is
  // always shorter than that size, and the third branch empties pending_.
  if (pending_.size() >= kSerialBufferBytes) {
    pieces.push_back(std::move(pending_));
    pending_.clear();
  }
  return pieces;
}

std::vector<std::string> SerialFramer::Lines(const std::string& lineEnd) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // Each line keeps its line end: with a line end of \r\n, pending ab\r\ncd yields ab\r\n and
  // leaves cd.
  for (std::size_t end; (end = pending_.find(lineEnd, start)) != std::string::npos;) {
    lines.push_back(pending_.substr(start, end + lineEnd.size() - start));
    start = end + lineEnd.size();
  }
  pending_.erase(0, start);
  return lines;
}

std::vector<std::string> SerialFramer::Blocks(std::size_t size) {
  std::vector<std::string> blocks;
  std::size_t start = 0;
  for (; pending_.size() - start >= size; start += size) {
    blocks.push_back(pending_.substr(start, size));
  }
  pending_.erase(0, start);
  return blocks;
}

}  // namespace vantrel
