/*
 * Parses download addresses into host, port, path and the TLS choice. It also formats a download's
 * progress as a percent, as a byte pair, and as a rate with the time left.
 */
#include "core/net/http_address.h"

#include <cstdio>

#include "core/net/host_port.h"
#include "core/text/ascii.h"

namespace vantrel {

std::optional<HttpAddress> ParseHttpAddress(std::string_view url) {
  HttpAddress address;
  if (AsciiStartsWithNoCase(url, "https://")) {
    address.secure = true;
    address.port = 443;
    url.remove_prefix(8);
  } else if (AsciiStartsWithNoCase(url, "http://")) {
    url.remove_prefix(7);
  } else if (url.find("://") != std::string_view::npos) {
    return std::nullopt;
  }
  std::size_t slash = url.find('/');
  std::string_view host = url.substr(0, slash);
  // The path keeps its leading "/"; with none it stays "/".
  if (slash != std::string_view::npos) address.path = std::string(url.substr(slash));
  std::size_t colon = host.rfind(':');
  if (colon != std::string_view::npos) {
    std::optional<int> port = PortNumber(host.substr(colon + 1));
    if (!port) return std::nullopt;
    address.port = *port;
    host = host.substr(0, colon);
  }
  // A host containing blanks or an "@" is refused.
  if (host.empty() || host.find_first_of(" \t\r\n@") != std::string_view::npos) {
    return std::nullopt;
  }
  address.host = std::string(host);
  return address;
}

std::string ProgressPercent(std::uint64_t received, std::uint64_t total) {
  // Doubling before halving rounds to the nearest: 3 of 8 gives 3 * 200 / 8 = 75, then (75 + 1) /
  // 2 = 38.
  if (total == 0) return "0";
  // Rounded to the nearest, halves away from zero, in whole numbers only.
  std::uint64_t percent = (received * 200 / total + 1) / 2;
  return std::to_string(percent);
}

std::string SlotProgressText(std::uint64_t received, std::uint64_t total) {
  return std::to_string(received) + "," + std::to_string(total);
}

std::optional<DownloadRate> RateOf(std::uint64_t received, std::uint64_t total,
                                   std::uint64_t elapsedMs) {
  if (received == 0) return std::nullopt;
  // Zero elapsed time counts as 1 ms, so the rate division stays defined.
  if (elapsedMs == 0) elapsedMs = 1;
  double bytesPerSecond = static_cast<double>(received) * 1000.0 / static_cast<double>(elapsedMs);
  char speed[48];
  std::snprintf(speed, sizeof speed, "%.1f kb/sec", bytesPerSecond / 1024.0);
  DownloadRate rate{speed};
  if (total > received) {
    // Seconds left are truncated: 2048 bytes left at 1024 bytes per second gives 2.
    rate.secondsLeft =
        static_cast<std::uint64_t>(static_cast<double>(total - received) / bytesPerSecond);
  }
  return rate;
}

}  // namespace vantrel
