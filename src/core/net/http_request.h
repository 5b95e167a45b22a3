#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vantrel {

// Bounds on one request, so that no client can make the server buffer without end.
struct HttpRequestLimits {
  std::size_t requestLine = 8 * 1024;   // method, target and version
  std::size_t headerBlock = 64 * 1024;  // request line and every header line, terminators included
  std::size_t body = 1024 * 1024;       // Content-Length
};

struct HttpRequest {
  std::string method;
  std::string target;
  std::string version;  // "HTTP/1.0" or "HTTP/1.1"
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  // The value of the first header of that name (compared without letter case), or nullptr.
  const std::string* Header(std::string_view name) const;
};

// Reads one HTTP/1.x request from bytes as they arrive. Requests with a Content-Length body are
// read whole; chunked bodies and methods other than GET, POST and HEAD are refused.
class HttpRequestParser {
 public:
  enum class State { kIncomplete, kComplete, kRefused };

  explicit HttpRequestParser(HttpRequestLimits limits = {}) : limits_(limits) {}

  // Takes the next bytes of the connection. Bytes after a complete request are ignored.
  State Feed(std::string_view bytes);

  State state() const { return state_; }
  const HttpRequest& request() const { return request_; }
  // For a refused request: the status to answer with (400, 501 or 505) and why.
  int refusalStatus() const { return refusalStatus_; }
  const std::string& refusalReason() const { return refusalReason_; }

 private:
  enum class Phase { kRequestLine, kHeaders, kBody };

  void ParseLines();
  bool TakeLine(std::string& line);
  void ParseRequestLine(const std::string& line);
  void ParseHeaderLine(const std::string& line);
  void EndOfHeaders();
  void TakeBody();
  void Refuse(int status, std::string reason);

  HttpRequestLimits limits_;
  State state_ = State::kIncomplete;
  Phase phase_ = Phase::kRequestLine;
  std::string pending_;         // bytes of the header block not yet split into lines
  std::size_t lineStart_ = 0;   // where the next line begins in pending_
  std::size_t searchFrom_ = 0;  // pending_ holds no LF between lineStart_ and this
  std::size_t headerBytes_ = 0;
  std::size_t bodyLength_ = 0;
  HttpRequest request_;
  int refusalStatus_ = 0;
  std::string refusalReason_;
};

// Decodes "+" to a blank and "%" with two hexadecimal digits to that byte; a "%" without two
// hexadecimal digits stays as written.
std::string UrlDecode(std::string_view text);

// The remote-control parameter list of a request: the pieces of a form body (Content-Type
// application/x-www-form-urlencoded) first, then those of the query string, each cut at every
// "&" and URL-decoded. Empty pieces keep their place; an empty text gives no pieces.
std::vector<std::string> RequestParameters(const HttpRequest& request);

// The query string: the text after the first "?" of the request target, empty when there is none.
std::string_view QueryOf(std::string_view target);

}  // namespace vantrel
