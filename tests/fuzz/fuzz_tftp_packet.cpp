/*
 * Decodes any bytes as a TFTP packet. A data packet is re-encoded with TftpData and must decode to
 * the same data. For a read or write request whose name ServedRelativePath accepts, the path must
 * have no colon and no leading backslash, and no component may be empty or end in a dot or space.
 * Netascii conversion both ways then runs on the raw bytes.
 */
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/net/tftp_packet.h"

// A decoded packet encodes back to a packet that decodes alike; a served name never leaves the
// folder.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vantrel;
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (auto packet = DecodeTftpPacket(bytes)) {
    if (packet->opcode == TftpOpcode::kData) {
      auto again = DecodeTftpPacket(TftpData(packet->block, packet->data));
      if (!again || again->data != packet->data) __builtin_trap();
    }
    if (packet->opcode == TftpOpcode::kRead || packet->opcode == TftpOpcode::kWrite) {
      if (auto path = ServedRelativePath(packet->fileName)) {
        if (path->find(':') != std::string::npos || path->front() == '\\') __builtin_trap();
        std::size_t start = 0;
        while (start <= path->size()) {
          std::size_t end = std::min(path->find('\\', start), path->size());
          std::string_view component = std::string_view(*path).substr(start, end - start);
          if (component.empty() || component.back() == '.' || component.back() == ' ') {
            __builtin_trap();
          }
          start = end + 1;
        }
      }
    }
  }
  FromNetascii(ToNetascii(bytes));
  return 0;
}
