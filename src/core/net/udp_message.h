#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

// The largest datagram the UDP listener takes; longer ones are dropped unread.
inline constexpr std::size_t kMaxUdpDatagram = 8192;

struct UdpVariable {
  std::string name;
  std::string value;
};

// Decodes one datagram of the UDP message format: pieces "name@eq@value" joined by "&", in the
// ANSI code page. Line breaks become CR LF and a NUL byte ends the text; names are taken as
// received, values without the spaces and control characters at their ends. A piece with
// nothing after its first "@eq@" (or none) ends the decoding: the variables before it are
// returned, the rest of the datagram is dropped.
std::vector<UdpVariable> DecodeUdpMessage(std::string_view datagram);

}  // namespace vantrel
