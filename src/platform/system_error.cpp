/*
 * Gets the system's text for an error code in one place (SystemText, which strips the trailing
 * line break and blanks). The other three functions shape that text for different kinds of
 * sentence. An unknown code gives empty text, and the shaping functions then fall back on the bare
 * number.
 */
#include "platform/system_error.h"

#include <windows.h>

namespace vantrel {

std::string SystemText(unsigned long code) {
  char* buffer = nullptr;
  const DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<char*>(&buffer), 0, nullptr);
  std::string text = length ? std::string(buffer, length) : std::string();
  if (buffer) LocalFree(buffer);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
    text.pop_back();
  }
  return text;
}

std::string SystemReason(unsigned long code) {
  std::string text = SystemText(code);
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

std::string SystemMessage(unsigned long code) {
  std::string text = SystemText(code);
  return text.empty() ? "System error " + std::to_string(code) : text;
}

std::string SystemErrorText(unsigned long code) {
  const std::string text = SystemText(code);
  return "System error " + std::to_string(code) + (text.empty() ? "." : ": " + text);
}

}  // namespace vantrel
