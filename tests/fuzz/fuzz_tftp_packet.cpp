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
        if (path->find("..") == 0 || path->find("\\..") != std::string::npos ||
            path->find(':') != std::string::npos || path->front() == '\\') {
          __builtin_trap();
        }
      }
    }
  }
  FromNetascii(ToNetascii(bytes));
  return 0;
}
