#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/net/http_address.h"

namespace vantrel {

struct HttpProxy {
  std::string host;  // empty: no proxy
  int port = 0;
  bool basicAuthentication = false;
  std::string user;
  std::string password;
};

// One GET request as a download mechanism makes it.
struct HttpFetch {
  HttpAddress address;
  std::string userAgent;
  std::vector<std::string> acceptTypes;  // the Accept header's values; none when empty
  std::string extraHeaders;              // whole header lines, each ending in CR LF
  std::string hostHeader;                // replaces the Host header when not empty
  std::string user;                      // basic authentication when the server asks for it
  std::string password;
  bool http10 = false;         // "HTTP/1.0" request line; HTTP/1.1 otherwise
  bool requireLength = false;  // an answer without Content-Length fails
  std::size_t blockSize = 64 * 1024;
  HttpProxy proxy;
};

// Lets another thread stop a fetch: the fetch fails at its next step, or within a second when it
// is waiting for the network.
class FetchCancel {
 public:
  void Cancel() { cancelled_ = true; }
  // Lets a long-lived client take up its next call after a stopped one.
  void Reset() { cancelled_ = false; }
  bool Cancelled() const { return cancelled_; }

 private:
  std::atomic<bool> cancelled_ = false;
};

// After each block: bytes received so far and the stated length (0 when none was stated).
using FetchProgress = std::function<void(std::uint64_t received, std::uint64_t total)>;

// Fetches the body into the file: written under a temporary name beside it and renamed once
// complete, so a failed or stopped download leaves no file that looks finished (an older file of
// that name stays as it was). `beforeSave` runs once the body is in, before the rename. Every wait
// has a time-out. Throws Failure with the reason: the status line for an HTTP error status, the
// system's text for a network or certificate failure.
void FetchToFile(const HttpFetch& fetch, const std::string& path, const FetchProgress& progress,
                 FetchCancel& cancel, const std::function<void()>& beforeSave = nullptr);

// Fetches the body and drops it: only the progress shows.
void FetchAndDrop(const HttpFetch& fetch, const FetchProgress& progress, FetchCancel& cancel);

}  // namespace vantrel
