#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/net/ftp_listing.h"

// Every entry has a name that is a part of its line and is neither "." nor "..".
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view listing(reinterpret_cast<const char*>(data), size);
  for (const vantrel::FtpListEntry& entry : vantrel::ParseListing(listing)) {
    if (entry.name.empty() || entry.name == "." || entry.name == "..") __builtin_trap();
    if (listing.find(entry.name) == std::string_view::npos) __builtin_trap();
  }
  return 0;
}
