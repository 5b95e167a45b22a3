/*
 * Serializes script requests and replies for the process that runs scripts, and parses them back.
 * Every field goes out through Put as its decimal length, a colon and its bytes, and Take reads
 * one such field from the front of a view, shrinking the view as it goes. A request is language,
 * code, function, owner window and argument count, each as a field, then the arguments; a reply is
 * a one-letter status followed by one field. The decoders return nothing unless the input is
 * consumed exactly.
 */
#include "core/system/script_exchange.h"

#include <charconv>

namespace vantrel {
namespace {

// At most this many script arguments; the commands pass three or five.
constexpr std::size_t kMaxArgs = 64;

// Writes "5:hello" for "hello" and "0:" for an empty text, so the receiver never has to scan for a
// terminator.
void Put(std::string& out, std::string_view text) {
  out += std::to_string(text.size());
  out += ':';
  out += text;
}

// Reads one length-prefixed text from the front of `in`.
std::optional<std::string> Take(std::string_view& in) {
  const auto colon = in.find(':');
  // A missing colon, an empty length or more than 19 digits is refused; 19 decimal digits always
  // fit std::uint64_t, so from_chars cannot overflow here.
  if (colon == std::string_view::npos || colon == 0 || colon > 19) return std::nullopt;
  std::uint64_t length = 0;
  const auto [end, error] = std::from_chars(in.data(), in.data() + colon, length);
  if (error != std::errc() || end != in.data() + colon) return std::nullopt;
  in.remove_prefix(colon + 1);
  // A length beyond the remaining bytes means the field is cut off.
  if (length > in.size()) return std::nullopt;
  std::string text(in.substr(0, static_cast<std::size_t>(length)));
  in.remove_prefix(static_cast<std::size_t>(length));
  return text;
}

std::optional<std::uint64_t> TakeNumber(std::string_view& in) {
  const std::optional<std::string> text = Take(in);
  // An empty field is not a number; from_chars also refuses a sign and the check below refuses any
  // trailing byte.
  if (!text || text->empty()) return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
  if (error != std::errc() || end != text->data() + text->size()) return std::nullopt;
  return value;
}

}  // namespace

std::string EncodeScriptRequest(const ScriptRequest& request) {
  std::string out;
  Put(out, request.language);
  Put(out, request.code);
  Put(out, request.function);
  Put(out, std::to_string(request.ownerWindow));
  Put(out, std::to_string(request.args.size()));
  for (const std::string& arg : request.args) Put(out, arg);
  return out;
}

std::optional<ScriptRequest> DecodeScriptRequest(std::string_view in) {
  ScriptRequest request;
  auto language = Take(in);
  auto code = Take(in);
  auto function = Take(in);
  if (!language || !code || !function) return std::nullopt;
  const auto owner = TakeNumber(in);
  const auto count = TakeNumber(in);
  // The cap is checked before the loop, so a huge count cannot drive it.
  if (!owner || !count || *count > kMaxArgs) return std::nullopt;
  request.language = std::move(*language);
  request.code = std::move(*code);
  request.function = std::move(*function);
  request.ownerWindow = *owner;
  for (std::uint64_t i = 0; i < *count; ++i) {
    auto arg = Take(in);
    if (!arg) return std::nullopt;
    request.args.push_back(std::move(*arg));
  }
  // Any bytes after the last argument make the whole request invalid.
  if (!in.empty()) return std::nullopt;
  return request;
}

std::string EncodeScriptReply(const ScriptReply& reply) {
  // A success with text "ok" encodes as "R2:ok", a failure as "E" followed by its text.
  std::string out = reply.succeeded ? "R" : "E";
  Put(out, reply.text);
  return out;
}

std::optional<ScriptReply> DecodeScriptReply(std::string_view in) {
  if (in.empty() || (in[0] != 'R' && in[0] != 'E')) return std::nullopt;
  ScriptReply reply;
  reply.succeeded = in[0] == 'R';
  in.remove_prefix(1);
  auto text = Take(in);
  if (!text || !in.empty()) return std::nullopt;
  reply.text = std::move(*text);
  return reply;
}

}  // namespace vantrel
