#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vantrel {

// Where a download goes: the host part of the address, up to the first "/", after an optional
// "http://" or "https://" (any letter case); the rest is the path.
struct HttpAddress {
  bool secure = false;  // https: through the system's TLS
  std::string host;
  int port = 80;  // 443 for https; a ":port" after the host sets it
  std::string path = "/";
};

// Nothing when the address names no host, another scheme ("ftp://..."), or a port that is not
// a number from 1 to 65535.
std::optional<HttpAddress> ParseHttpAddress(std::string_view url);

// The grabber's progress: received / total x 100 rounded to the nearest whole number ("37").
std::string ProgressPercent(std::uint64_t received, std::uint64_t total);

// A downloader slot's progress text: received bytes, a comma, total bytes ("2050,10240").
std::string SlotProgressText(std::uint64_t received, std::uint64_t total);

// The transfer rate of a download so far, as "12.5 kb/sec" (kilobytes of 1024 bytes, one
// decimal), and the seconds it still needs at that rate; nothing before any byte has come.
struct DownloadRate {
  std::string speedText;
  std::uint64_t secondsLeft = 0;
};
std::optional<DownloadRate> RateOf(std::uint64_t received, std::uint64_t total,
                                   std::uint64_t elapsedMs);

}  // namespace vantrel
