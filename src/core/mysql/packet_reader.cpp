/*
 * Reads a payload strictly front to back. Each call takes its bytes off the front of rest_, and
 * the views it returns point into the caller's payload, so they stay usable only while that buffer
 * lives.
 */
#include "core/mysql/packet_reader.h"

namespace vantrel {

std::uint8_t PacketReader::PeekByte() const {
  if (rest_.empty()) throw MysqlProtocolError();
  return static_cast<std::uint8_t>(rest_.front());
}

std::uint64_t PacketReader::Int(std::size_t bytes) {
  const std::string_view data = Bytes(bytes);
  std::uint64_t value = 0;
  for (std::size_t i = data.size(); i > 0; --i) {
    // Walks from the last byte down so the first byte ends up lowest: the bytes 0x34 0x12 give
    // 0x1234.
    value = (value << 8) | static_cast<std::uint8_t>(data[i - 1]);
  }
  return value;
}

std::uint64_t PacketReader::LengthEncodedInt() {
  const std::uint8_t first = static_cast<std::uint8_t>(Int(1));
  // Below 0xFB the byte is the value itself; 0xFC, 0xFD and 0xFE announce 2, 3 and 8 more bytes,
  // and 0xFB or 0xFF throw.
  if (first < 0xfb) return first;
  if (first == 0xfc) return Int(2);
  if (first == 0xfd) return Int(3);
  if (first == 0xfe) return Int(8);
  throw MysqlProtocolError();
}

std::string_view PacketReader::Bytes(std::size_t count) {
  if (count > rest_.size()) throw MysqlProtocolError();
  const std::string_view taken = rest_.substr(0, count);
  rest_.remove_prefix(count);
  return taken;
}

std::string_view PacketReader::LengthEncodedBytes() {
  const std::uint64_t length = LengthEncodedInt();
  if (length > rest_.size()) throw MysqlProtocolError();
  return Bytes(static_cast<std::size_t>(length));
}

std::string_view PacketReader::NullTerminated() {
  const std::size_t end = rest_.find('\0');
  if (end == std::string_view::npos) throw MysqlProtocolError();
  const std::string_view text = rest_.substr(0, end);
  // Also consumes the terminator, which the returned text leaves out.
  rest_.remove_prefix(end + 1);
  return text;
}

std::string_view PacketReader::Rest() {
  const std::string_view taken = rest_;
  rest_ = {};
  return taken;
}

}  // namespace vantrel
