#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "core/failure.h"

namespace vantrel {

// A reply that does not follow the MySQL client protocol.
class MysqlProtocolError : public Failure {
 public:
  MysqlProtocolError() : Failure("The server's reply does not follow the MySQL protocol") {}
};

// Reads the fields of one packet's payload. Every read checks that its bytes are there before it
// takes them (throwing MysqlProtocolError), so a length field can never make it read or
// allocate past the packet.
class PacketReader {
 public:
  explicit PacketReader(std::string_view payload) : rest_(payload) {}

  bool AtEnd() const { return rest_.empty(); }
  std::size_t Remaining() const { return rest_.size(); }
  std::uint8_t PeekByte() const;

  std::uint64_t Int(std::size_t bytes);  // little-endian, 1 to 8 bytes
  // A length-encoded integer; 0xFB (the NULL marker) is not one.
  std::uint64_t LengthEncodedInt();
  std::string_view Bytes(std::size_t count);
  std::string_view LengthEncodedBytes();
  std::string_view NullTerminated();
  std::string_view Rest();
  void Skip(std::size_t count) { Bytes(count); }

 private:
  std::string_view rest_;
};

}  // namespace vantrel
