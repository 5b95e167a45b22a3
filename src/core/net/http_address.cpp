#include "core/net/http_address.h"

#include <cstdio>

namespace vantrel {
namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

std::optional<int> PortNumber(std::string_view digits) {
  if (digits.empty() || digits.size() > 5) return std::nullopt;
  int port = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    port = port * 10 + (c - '0');
  }
  if (port < 1 || port > 65535) return std::nullopt;
  return port;
}

}  // namespace

std::optional<HttpAddress> ParseHttpAddress(std::string_view url) {
  HttpAddress address;
  if (StartsWithNoCase(url, "https://")) {
    address.secure = true;
    address.port = 443;
    url.remove_prefix(8);
  } else if (StartsWithNoCase(url, "http://")) {
    url.remove_prefix(7);
  } else if (url.find("://") != std::string_view::npos) {
    return std::nullopt;
  }
  std::size_t slash = url.find('/');
  std::string_view host = url.substr(0, slash);
  if (slash != std::string_view::npos) address.path = std::string(url.substr(slash));
  std::size_t colon = host.rfind(':');
  if (colon != std::string_view::npos) {
    std::optional<int> port = PortNumber(host.substr(colon + 1));
    if (!port) return std::nullopt;
    address.port = *port;
    host = host.substr(0, colon);
  }
  if (host.empty() || host.find_first_of(" \t\r\n@") != std::string_view::npos) {
    return std::nullopt;
  }
  address.host = std::string(host);
  return address;
}

std::string ProgressPercent(std::uint64_t received, std::uint64_t total) {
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
  if (elapsedMs == 0) elapsedMs = 1;
  double bytesPerSecond = static_cast<double>(received) * 1000.0 / static_cast<double>(elapsedMs);
  char speed[48];
  std::snprintf(speed, sizeof speed, "%.1f kb/sec", bytesPerSecond / 1024.0);
  DownloadRate rate{speed};
  if (total > received) {
    rate.secondsLeft =
        static_cast<std::uint64_t>(static_cast<double>(total - received) / bytesPerSecond);
  }
  return rate;
}

}  // namespace vantrel
