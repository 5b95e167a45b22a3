// vantrel-mail-provider.dll: a stand-in for a mail program's simple MAPI provider, which
// mapi32.dll hands MAPISendMail to when the program is the registered mail client. It sends
// nothing: it appends what it received to the file named by VANTREL_MAPI_LOG and answers with
// the number written in "answer.txt" beside that file (0, success, when there is none). A real
// mail program moves the current folder while its send window browses for attachments; so does
// this one, to the log file's folder.
//
// One line per item, "name value"; in texts "\" is written "\\", CR "\r" and LF "\n":
//   flags <MAPISendMail flags, decimal>
//   owner <"enabled", "disabled" or "none": the state of the window handed over>
//   subject <text>
//   body <text>
//   recipient <"to", "cc", "bcc" or the class number> <name>|<address>
//   file <path>|<name>
//   end
#include <windows.h>
#include <mapi.h>

#include <cstdio>
#include <string>

namespace {

std::string Escaped(const char* text) {
  std::string out;
  for (const char* c = text ? text : ""; *c; ++c) {
    switch (*c) {
      case '\\': out += "\\\\"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      default: out += *c;
    }
  }
  return out;
}

std::string ClassName(ULONG recipClass) {
  switch (recipClass) {
    case MAPI_TO: return "to";
    case MAPI_CC: return "cc";
    case MAPI_BCC: return "bcc";
    default: return std::to_string(recipClass);
  }
}

std::string OwnerState(ULONG_PTR uiParam) {
  HWND owner = reinterpret_cast<HWND>(uiParam);
  if (!owner || !IsWindow(owner)) return "none";
  return IsWindowEnabled(owner) ? "enabled" : "disabled";
}

std::string Environment(const char* name) {
  char value[MAX_PATH] = {};
  DWORD length = GetEnvironmentVariableA(name, value, MAX_PATH);
  return length > 0 && length < MAX_PATH ? std::string(value, length) : std::string();
}

ULONG Answer(const std::string& folder) {
  FILE* file = std::fopen((folder + "\\answer.txt").c_str(), "rb");
  if (!file) return SUCCESS_SUCCESS;
  unsigned long answer = SUCCESS_SUCCESS;
  if (std::fscanf(file, "%lu", &answer) != 1) answer = MAPI_E_FAILURE;
  std::fclose(file);
  return static_cast<ULONG>(answer);
}

std::string Record(ULONG_PTR uiParam, const MapiMessage& message, FLAGS flags) {
  std::string lines = "flags " + std::to_string(flags) + "\r\n";
  lines += "owner " + OwnerState(uiParam) + "\r\n";
  lines += "subject " + Escaped(message.lpszSubject) + "\r\n";
  lines += "body " + Escaped(message.lpszNoteText) + "\r\n";
  for (ULONG i = 0; i < message.nRecipCount; ++i) {
    const MapiRecipDesc& recipient = message.lpRecips[i];
    lines += "recipient " + ClassName(recipient.ulRecipClass) + " " +
             Escaped(recipient.lpszName) + "|" + Escaped(recipient.lpszAddress) + "\r\n";
  }
  for (ULONG i = 0; i < message.nFileCount; ++i) {
    const MapiFileDesc& file = message.lpFiles[i];
    lines += "file " + Escaped(file.lpszPathName) + "|" + Escaped(file.lpszFileName) + "\r\n";
  }
  return lines + "end\r\n";
}

}  // namespace

extern "C" ULONG WINAPI MAPISendMail(LHANDLE, ULONG_PTR uiParam, lpMapiMessage message,
                                     FLAGS flags, ULONG) {
  std::string log = Environment("VANTREL_MAPI_LOG");
  if (log.empty() || !message) return MAPI_E_FAILURE;
  std::string lines = Record(uiParam, *message, flags);
  FILE* file = std::fopen(log.c_str(), "ab");
  if (!file) return MAPI_E_FAILURE;
  std::fwrite(lines.data(), 1, lines.size(), file);
  std::fclose(file);
  std::string folder = log.substr(0, log.find_last_of('\\'));
  SetCurrentDirectoryA(folder.c_str());
  return Answer(folder);
}

extern "C" ULONG WINAPI MAPILogon(ULONG_PTR, LPSTR, LPSTR, FLAGS, ULONG, LPLHANDLE session) {
  if (session) *session = 1;
  return SUCCESS_SUCCESS;
}

extern "C" ULONG WINAPI MAPILogoff(LHANDLE, ULONG_PTR, FLAGS, ULONG) {
  return SUCCESS_SUCCESS;
}

extern "C" ULONG WINAPI MAPIFreeBuffer(LPVOID) {
  return SUCCESS_SUCCESS;
}
