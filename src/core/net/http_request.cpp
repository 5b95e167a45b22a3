/*
 * Parses one HTTP/1.x request incrementally. Feed copies arriving bytes into a bounded buffer, and
 * ParseLines splits it into LF-ended lines, read first as the request line and then as headers
 * until a blank line. EndOfHeaders then switches to collecting a Content-Length body. Every
 * violation goes through Refuse, which sets kRefused with a status and reason. Reaching the body
 * length sets kComplete, after which Feed does nothing. The helpers below turn form bodies and
 * query strings into the remote-control parameter list.
 */
#include "core/net/http_request.h"

#include <algorithm>

#include "core/text/ascii.h"

namespace vantrel {
namespace {

bool IsTokenChar(char c) {
  if (c >= '0' && c <= '9') return true;
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool IsToken(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), IsTokenChar);
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

constexpr long long kMalformed = -1;
constexpr long long kTooLarge = -2;

// Content-Length: decimal digits only.
long long ParseLength(std::string_view text, std::size_t cap) {
  if (text.empty()) return kMalformed;
  // More than 18 characters could overflow the sum, so the length alone decides: all digits means
  // too large, anything else is malformed.
  if (text.size() > 18)
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })
               ? kTooLarge
               : kMalformed;
  long long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return kMalformed;
    value = value * 10 + (c - '0');
  }
  return value > static_cast<long long>(cap) ? kTooLarge : value;
}

void AppendPieces(std::string_view text, std::vector<std::string>& out) {
  if (text.empty()) return;
  for (;;) {
    std::size_t amp = text.find('&');
    // Every piece is pushed, empty ones included: "a=1&&b&" gives "a=1", "", "b", "".
    out.push_back(UrlDecode(text.substr(0, amp)));
    if (amp == std::string_view::npos) return;
    text.remove_prefix(amp + 1);
  }
}

bool IsFormBody(const HttpRequest& request) {
  const std::string* type = request.Header("Content-Type");
  if (!type) return false;
  std::string_view media(*type);
  // Parameters after ";", such as a charset, and the surrounding blanks are dropped before the
  // case-blind comparison.
  media = TrimBlanks(media.substr(0, media.find(';')));
  return AsciiLower(media) == "application/x-www-form-urlencoded";
}

}  // namespace

const std::string* HttpRequest::Header(std::string_view name) const {
  std::string wanted = AsciiLower(name);
  for (const auto& [key, value] : headers) {
    // Scans in arrival order, so a repeated header answers with its first value.
    if (AsciiLower(key) == wanted) return &value;
  }
  return nullptr;
}

HttpRequestParser::State HttpRequestParser::Feed(std::string_view bytes) {
  while (state_ == State::kIncomplete && !bytes.empty()) {
    if (phase_ == Phase::kBody) {
      // Takes no more than the bytes still missing from the body; the break drops the rest of this
      // chunk.
      request_.body.append(bytes.substr(0, bodyLength_ - request_.body.size()));
      TakeBody();
      break;
    }
    // Never hold more of the header block than the limit allows; one byte more shows the excess.
    std::size_t room = limits_.headerBlock + 1 - headerBytes_ - pending_.size();
    // headerBytes_ counts finished lines and pending_ holds the unsplit rest, so room caps their
    // sum at headerBlock + 1.
    std::size_t taken = std::min(room, bytes.size());
    pending_.append(bytes.substr(0, taken));
    bytes.remove_prefix(taken);
    // ParseLines may switch to the body phase; the loop then hands the bytes left in this chunk to
    // the body branch.
    ParseLines();
  }
  return state_;
}

void HttpRequestParser::ParseLines() {
  std::string line;
  // Stops once no full line remains, the request is refused, or the blank line has switched to the
  // body phase.
  while (state_ == State::kIncomplete && phase_ != Phase::kBody && TakeLine(line)) {
    if (phase_ == Phase::kRequestLine) {
      ParseRequestLine(line);
    } else if (line.empty()) {
      EndOfHeaders();
    } else {
      ParseHeaderLine(line);
    }
  }
  // Refuse and EndOfHeaders have already reset the buffers, so compaction is skipped after either.
  if (state_ != State::kIncomplete || phase_ == Phase::kBody) return;
  // Lines are taken off in one go, and a partial line is never searched twice: a client that
  // sends its header block a byte at a time costs linear work.
  pending_.erase(0, lineStart_);
  // searchFrom_ shifts with the erase, so it still marks where the LF search resumes.
  searchFrom_ -= lineStart_;
  lineStart_ = 0;
  // The request-line limit leaves two bytes for its CR LF. A partial line longer than the limit
  // can never become acceptable, so it is refused now.
  std::size_t lineLimit =
      phase_ == Phase::kRequestLine ? limits_.requestLine + 2 : limits_.headerBlock;
  if (headerBytes_ + pending_.size() > limits_.headerBlock || pending_.size() > lineLimit) {
    Refuse(400, phase_ == Phase::kRequestLine ? "Request line too long."
                                              : "Request header block too large.");
  }
}

// Takes the next line ended by LF (an optional CR before it is dropped) from the pending bytes.
bool HttpRequestParser::TakeLine(std::string& line) {
  std::size_t lf = pending_.find('\n', searchFrom_);
  if (lf == std::string::npos) {
    searchFrom_ = pending_.size();
    return false;
  }
  // Counts the whole line with its terminator, CR included, toward the header block.
  headerBytes_ += lf + 1 - lineStart_;
  if (headerBytes_ > limits_.headerBlock) {
    Refuse(400, "Request header block too large.");
    return false;
  }
  // The CR is dropped only when it lies inside this line, so a bare LF line ends up empty.
  std::size_t end = lf > lineStart_ && pending_[lf - 1] == '\r' ? lf - 1 : lf;
  line.assign(pending_, lineStart_, end - lineStart_);
  lineStart_ = searchFrom_ = lf + 1;
  return true;
}

void HttpRequestParser::ParseRequestLine(const std::string& line) {
  if (line.empty())
    return;  // blank lines before a request are tolerated; they count as header bytes
  if (line.size() > limits_.requestLine) return Refuse(400, "Request line too long.");
  std::size_t first = line.find(' ');
  std::size_t last = line.rfind(' ');
  // The line is cut at its first and last blanks, so fewer than two blanks is malformed; a target
  // with inner blanks is caught just below.
  if (first == std::string::npos || first == last) return Refuse(400, "Malformed request line.");
  request_.method = line.substr(0, first);
  request_.target = line.substr(first + 1, last - first - 1);
  request_.version = line.substr(last + 1);
  if (!IsToken(request_.method) || request_.target.empty() ||
      request_.target.find_first_of(" \t\r") != std::string::npos) {
    return Refuse(400, "Malformed request line.");
  }
  if (request_.version != "HTTP/1.0" && request_.version != "HTTP/1.1") {
    // A version shaped like "HTTP/x.y" that is not 1.0 or 1.1 gets 505; other text gets 400.
    if (request_.version.rfind("HTTP/", 0) == 0 && request_.version.size() == 8) {
      return Refuse(505, "HTTP version not supported.");
    }
    return Refuse(400, "Malformed request line.");
  }
  // The method is checked last, so a malformed line or version is reported before an unknown
  // method.
  if (request_.method != "GET" && request_.method != "POST" && request_.method != "HEAD") {
    return Refuse(501, "Method not implemented.");
  }
  phase_ = Phase::kHeaders;
}

void HttpRequestParser::ParseHeaderLine(const std::string& line) {
  if (line.front() == ' ' || line.front() == '\t') {
    return Refuse(400, "Folded header lines are not accepted.");
  }
  std::size_t colon = line.find(':');
  // The name must be a token, which rules out an empty name and a blank before the colon.
  if (colon == std::string::npos || !IsToken(std::string_view(line).substr(0, colon))) {
    return Refuse(400, "Malformed header line.");
  }
  request_.headers.emplace_back(line.substr(0, colon),
                                std::string(TrimBlanks(std::string_view(line).substr(colon + 1))));
}

void HttpRequestParser::EndOfHeaders() {
  if (request_.Header("Transfer-Encoding")) {
    return Refuse(501, "Transfer encodings are not implemented.");
  }
  long long length = -1;
  for (const auto& [key, value] : request_.headers) {
    if (AsciiLower(key) != "content-length") continue;
    long long parsed = ParseLength(value, limits_.body);
    if (parsed == kTooLarge) return Refuse(400, "Request body too large.");
    // Repeated Content-Length headers are accepted only when they agree.
    if (parsed < 0 || (length >= 0 && parsed != length)) {
      return Refuse(400, "Malformed Content-Length.");
    }
    length = parsed;
  }
  // Without a Content-Length the body is empty, so a GET completes at the blank line.
  bodyLength_ = length < 0 ? 0 : static_cast<std::size_t>(length);
  phase_ = Phase::kBody;
  // Bytes that came with the header block already belong to the body; any beyond it are ignored.
  request_.body.assign(pending_, lineStart_, std::min(pending_.size() - lineStart_, bodyLength_));
  pending_.clear();
  lineStart_ = searchFrom_ = 0;
  TakeBody();
}

void HttpRequestParser::TakeBody() {
  if (request_.body.size() == bodyLength_) state_ = State::kComplete;
}

void HttpRequestParser::Refuse(int status, std::string reason) {
  state_ = State::kRefused;
  refusalStatus_ = status;
  refusalReason_ = std::move(reason);
  // Empties the buffers; Feed stops at once, since the state is no longer kIncomplete.
  pending_.clear();
  lineStart_ = searchFrom_ = 0;
}

std::string UrlDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 &&
               HexDigit(text[i + 2]) >= 0) {
      // Two hex digits after "%" become one byte: "a%20b+c" gives "a b c", while "%zz", or a "%2"
      // at the end, stays as written.
      out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

std::string_view QueryOf(std::string_view target) {
  std::size_t mark = target.find('?');
  return mark == std::string_view::npos ? std::string_view() : target.substr(mark + 1);
}

std::vector<std::string> RequestParameters(const HttpRequest& request) {
  std::vector<std::string> params;
  if (IsFormBody(request)) AppendPieces(request.body, params);
  AppendPieces(QueryOf(request.target), params);
  return params;
}

}  // namespace vantrel
