/*
 * Turns a movie's URL request into a call on the host. Vm::GetUrl hands FSCommand: addresses to
 * the host directly. Otherwise it fills a UrlRequest and turns level targets into movie loads.
 * When a method and a clip are given, it sends the clip's variables form-encoded, in the query for
 * GET and in the body for any other method.
 */
#include "core/player/url_request.h"

#include "core/player/vm.h"
#include "core/text/ascii.h"

namespace vantrel::player {

std::string UrlEncode(std::string_view text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char c : text) {
    if (c == 0) break;
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (plain) {
      out += c;
      continue;
    }
    // Unsigned so a high byte indexes kHex from 0: byte 0xE9 gives "%E9", a space gives "%20".
    auto byte = static_cast<uint8_t>(c);
    out += '%';
    out += kHex[byte >> 4];
    out += kHex[byte & 15];
  }
  return out;
}

std::string FormEncode(const UrlVariables& variables) {
  std::string out;
  for (const auto& [name, value] : variables) {
    if (!out.empty()) out += '&';
    out += UrlEncode(name) + "=" + UrlEncode(value);
  }
  return out;
}

std::string AppendQuery(std::string url, std::string_view query) {
  // An empty query leaves the address as it is, with no bare '?'.
  if (query.empty()) return url;
  url += url.find('?') == std::string::npos ? '?' : '&';
  url += query;
  return url;
}

bool IsLevelTarget(std::string_view target) {
  constexpr std::string_view kLevel = "_level";
  // Case is ignored and at least one character must follow: "_level" alone is false, "_LEVEL0" is
  // true.
  if (target.size() <= kLevel.size() || !AsciiEqualNoCase(target.substr(0, kLevel.size()), kLevel))
    return false;
  for (char c : target.substr(kLevel.size()))
    if (c < '0' || c > '9') return false;
  return true;
}

namespace {

// The clip's own variables, newest first as for..in gives them, as text.
UrlVariables ClipVariables(Vm& vm, Object* clip) {
  UrlVariables variables;
  for (const std::string& name : clip->Keys(true))
    variables.emplace_back(name, vm.ToString(vm.GetProperty(clip, name, Value::Obj(clip))));
  return variables;
}

}  // namespace

void Vm::GetUrl(const std::string& url, const std::string& target, UrlMethod method,
                UrlRequestKind kind, Object* clip) {
  constexpr std::string_view kPrefix = "FSCommand:";
  // The prefix ignores case but the command does not, so only exactly "quit" sets quitRequested;
  // no UrlRequest follows.
  if (url.size() >= kPrefix.size() && AsciiEqualNoCase(url.substr(0, kPrefix.size()), kPrefix)) {
    std::string command = url.substr(kPrefix.size());
    if (command == "quit") quitRequested = true;
    host.OnFSCommand(command, target);
    return;
  }
  UrlRequest request;
  request.kind = kind;
  request.url = url;
  request.target = target;
  request.method = method;
  if (kind == UrlRequestKind::Navigate) {
    // A level is loaded into, not opened; a new window is "_blank" however the movie spells it.
    std::string lower = AsciiLower(target);
    if (IsLevelTarget(target))
      request.kind = UrlRequestKind::LoadMovie;
    else if (lower == "blank" || lower == "_blank")
      request.target = "_blank";
  }
  // Without a clip, or with UrlMethod::None, no variables are sent; request.variables also keeps
  // them unencoded.
  if (method != UrlMethod::None && clip) {
    request.variables = ClipVariables(*this, clip);
    std::string encoded = FormEncode(request.variables);
    if (method == UrlMethod::Get)
      request.url = AppendQuery(request.url, encoded);
    else
      request.body = std::move(encoded);
  }
  host.OnUrlRequest(request);
}

}  // namespace vantrel::player
