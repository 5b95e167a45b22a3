#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

// What the program hands the process that runs a script, and what comes back. Every text travels
// as its decimal length, ":" and its bytes, so any byte may appear in it.
struct ScriptRequest {
  std::string language;  // "JScript" or "VBScript"
  std::string code;
  std::string function;
  std::vector<std::string> args;
  std::uint64_t ownerWindow = 0;  // the window that owns the script's dialogs
};

struct ScriptReply {
  bool succeeded = false;
  std::string text;  // the result, or the failure text
};

std::string EncodeScriptRequest(const ScriptRequest& request);
// Nothing when the text is not a whole, well-formed request.
std::optional<ScriptRequest> DecodeScriptRequest(std::string_view text);

std::string EncodeScriptReply(const ScriptReply& reply);
std::optional<ScriptReply> DecodeScriptReply(std::string_view text);

}  // namespace vantrel
