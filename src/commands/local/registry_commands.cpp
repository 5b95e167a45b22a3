#include "commands/local/registry_commands.h"

#include <windows.h>

#include <string>
#include <vector>

#include "core/bridge/call.h"
#include "core/failure.h"
#include "core/text/lists.h"

namespace vantrel {
namespace {

// The main window's class; its title names the private settings area.
constexpr char kMainWindowClass[] = "TForm1";

// Owns one opened registry handle and closes it in the destructor, so every return or throw path
// releases it. Copying is deleted so that no two objects ever close the same handle.
class Key {
 public:
  Key() = default;
  ~Key() {
    if (key_) RegCloseKey(key_);
  }
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  // Gives the registry open and create calls a place to store the new handle; the Key then owns
  // that handle.
  HKEY* out() { return &key_; }
  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

// The root selected by a code "1" to "5", compared exactly; null for any other text.
HKEY RootOf(const std::string& code) {
  if (code == "1") return HKEY_CLASSES_ROOT;
  if (code == "2") return HKEY_CURRENT_USER;
  if (code == "3") return HKEY_LOCAL_MACHINE;
  if (code == "4") return HKEY_USERS;
  if (code == "5") return HKEY_CURRENT_CONFIG;
  return nullptr;
}

// Drops a single leading backslash, so "\Software\X" becomes "Software\X" as the open call
// expects; "\\X" keeps its second backslash.
std::string KeyPath(const std::string& path) {
  return !path.empty() && path.front() == '\\' ? path.substr(1) : path;
}

// True only when the key exists and grants the requested access; a missing key is reported as
// false, not thrown.
bool OpenKey(HKEY root, const std::string& path, REGSAM access, Key& key) {
  return RegOpenKeyExA(root, KeyPath(path).c_str(), 0, access, key.out()) == ERROR_SUCCESS;
}

// The message quotes the path as the movie gave it, including any leading backslash that KeyPath
// removed.
void OpenForRead(HKEY root, const std::string& path, Key& key) {
  if (!OpenKey(root, path, KEY_READ, key)) {
    throw Failure("Unable to open key \"" + path + "\" for read");
  }
}

// A text value (REG_SZ or REG_EXPAND_SZ, returned as stored) up to its first zero character.
bool ReadText(HKEY key, const std::string& name, std::string& text) {
  // Starts with 256 bytes and retries with the size the registry reports. For example, a 300-byte
  // value first returns ERROR_MORE_DATA with got = 300, so the next pass allocates 301 bytes.
  for (DWORD size = 256;;) {
    std::string buffer(size, '\0');
    DWORD type = 0;
    DWORD got = size;
    const LONG result = RegQueryValueExA(key, name.c_str(), nullptr, &type,
                                         reinterpret_cast<BYTE*>(buffer.data()), &got);
    if (result == ERROR_MORE_DATA) {
      size = got + 1;
      continue;
    }
    // Any other failure, or a value that is not text (such as a DWORD), makes the read fail so the
    // caller can report it.
    if (result != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return false;
    // got counts the stored bytes, including any terminator. For "abc" stored as 4 bytes, the
    // buffer is "abc\0" and the find keeps "abc"; a value with no zero byte is kept whole.
    buffer.resize(got);
    text = buffer.substr(0, buffer.find('\0'));
    return true;
  }
}

// The 4-byte buffer makes a larger value, such as a REG_QWORD, fail with ERROR_MORE_DATA. The type
// check then rejects a 4-byte value of any other type.
bool ReadDword(HKEY key, const std::string& name, DWORD& value) {
  DWORD type = 0;
  DWORD size = sizeof value;
  value = 0;
  return RegQueryValueExA(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&value),
                          &size) == ERROR_SUCCESS &&
         type == REG_DWORD;
}

// Bundles what a reader needs: the root, the path and the value name. The path and the value name
// also go into the error message.
struct TypedRead {
  HKEY root;
  std::string path;
  std::string value;
};

// Marked noreturn so that the reader lambdas can call it without a return value on their failure
// path.
[[noreturn]] void FailValue(const TypedRead& read) {
  throw Failure("Unable to open key \"" + read.path + "\" and access value \"" + read.value + "\"");
}

// Reads A1 to A3 of a typed read and runs `read` on the opened key; with no root the result
// variable A4 gets the empty text.
template <typename Reader>
void TypedReadCommand(Call& call, Reader&& read) {
  // The root is resolved first; when it is null, arguments 2 and 3 are never resolved and no key
  // is opened.
  TypedRead request{RootOf(call.ResolveArg(1)), {}, {}};
  if (request.root == nullptr) {
    call.SetVariable(call.NameArg(4), "");
    return;
  }
  request.path = call.ResolveArg(2);
  request.value = call.ResolveArg(3);
  Key key;
  // Throws when the key cannot be opened, before the reader runs and before the variable is
  // written.
  OpenForRead(request.root, request.path, key);
  const std::string result = read(key.get(), request);
  call.SetVariable(call.NameArg(4), result);
}

void LoadFromRegStr(Call& call) {
  TypedReadCommand(call, [](HKEY key, const TypedRead& request) {
    std::string text;
    if (!ReadText(key, request.value, text)) FailValue(request);
    return text;
  });
}

void LoadFromRegInt(Call& call) {
  TypedReadCommand(call, [](HKEY key, const TypedRead& request) {
    DWORD value = 0;
    if (!ReadDword(key, request.value, value)) FailValue(request);
    // The cast reads the DWORD as signed, so 0xFFFFFFFF is written as "-1" and 5 as "5".
    return std::to_string(static_cast<std::int32_t>(value));
  });
}

void LoadFromRegBool(Call& call) {
  TypedReadCommand(call, [](HKEY key, const TypedRead& request) {
    DWORD value = 0;
    if (!ReadDword(key, request.value, value)) FailValue(request);
    return std::string(value != 0 ? "True" : "False");
  });
}

// Opens an existing key for setting values only. Failing to open it and failing to set the value
// both raise the same "for write" message.
void TypedWrite(DWORD type, const std::string& data, const std::string& valueName, HKEY root,
                const std::string& path) {
  Key key;
  if (!OpenKey(root, path, KEY_SET_VALUE, key) ||
      RegSetValueExA(key.get(), valueName.c_str(), 0, type,
                     reinterpret_cast<const BYTE*>(data.data()),
                     static_cast<DWORD>(data.size())) != ERROR_SUCCESS) {
    throw Failure("Unable to open key \"" + path + "\" for write");
  }
}

void SaveToRegStr(Call& call) {
  const HKEY root = RootOf(call.ResolveArg(1));
  const std::string path = call.ResolveArg(2);
  const std::string valueName = call.ResolveArg(3);
  const std::string text = call.ResolveArg(4);
  // All four arguments are resolved before an unknown root code makes the command return without
  // writing.
  if (root == nullptr) return;
  // Copies the terminating zero as well, so "ab" is stored as 3 bytes and REG_SZ data ends in a
  // zero.
  TypedWrite(REG_SZ, std::string(text.c_str(), text.size() + 1), valueName, root, path);
}

void SaveToRegInt(Call& call) {
  const HKEY root = RootOf(call.ResolveArg(1));
  const std::string path = call.ResolveArg(2);
  const std::string valueName = call.ResolveArg(3);
  // A negative number keeps its 32-bit pattern through the cast: -1 is stored as 0xFFFFFFFF.
  const auto value = static_cast<DWORD>(call.LenientInt(call.ResolveArg(4)));
  if (root == nullptr) return;
  // Passes the DWORD's four bytes in memory order as the value's raw data.
  TypedWrite(REG_DWORD, std::string(reinterpret_cast<const char*>(&value), sizeof value), valueName,
             root, path);
}

// Key inspection falls back to HKEY_CURRENT_USER for a code outside the table.
HKEY InspectedRoot(Call& call) {
  const HKEY root = RootOf(call.ResolveArg(1));
  return root != nullptr ? root : HKEY_CURRENT_USER;
}

void RegKeyExists(Call& call) {
  const HKEY root = InspectedRoot(call);
  Key key;
  // Uses OpenKey rather than OpenForRead, so a missing or unreadable key gives "false" instead of
  // an error.
  const bool exists = OpenKey(root, call.ResolveArg(2), KEY_READ, key);
  call.SetVariable(call.NameArg(3), exists ? "true" : "false");
}

enum class Listing { kSubkeys, kValues };

// Returns the names in index order. When the key cannot be queried, the list is empty.
std::vector<std::string> NamesOf(HKEY key, Listing listing) {
  DWORD subkeys = 0, longestSubkey = 0, values = 0, longestValue = 0;
  std::vector<std::string> names;
  if (RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subkeys, &longestSubkey, nullptr, &values,
                       &longestValue, nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
    return names;
  }
  const bool ofSubkeys = listing == Listing::kSubkeys;
  const DWORD count = ofSubkeys ? subkeys : values;
  // The reported longest length leaves out the terminator, hence the extra character.
  std::string buffer((ofSubkeys ? longestSubkey : longestValue) + 1, '\0');
  for (DWORD index = 0; index < count; ++index) {
    // length is reset on each pass because the enumeration call replaces it with the name's
    // length, without the terminator.
    DWORD length = static_cast<DWORD>(buffer.size());
    const LONG result =
        ofSubkeys
            ? RegEnumKeyExA(key, index, buffer.data(), &length, nullptr, nullptr, nullptr, nullptr)
            : RegEnumValueA(key, index, buffer.data(), &length, nullptr, nullptr, nullptr, nullptr);
    // Stops at the first failing index, for example when the key shrank after it was queried, and
    // keeps the names gathered so far.
    if (result != ERROR_SUCCESS) break;
    // Skips empty names; for values, this leaves out the key's unnamed default value.
    if (length > 0) names.emplace_back(buffer.data(), length);
  }
  return names;
}

void ListNames(Call& call, Listing listing) {
  const HKEY root = InspectedRoot(call);
  const std::string path = call.ResolveArg(2);
  Key key;
  // Unlike regkeyexists, a key that cannot be opened here raises a Failure.
  OpenForRead(root, path, key);
  const std::vector<std::string> names = NamesOf(key.get(), listing);
  call.SetVariable(call.NameArg(3), DelimitedList(names, ";"));
}

void RegGetKeyNames(Call& call) {
  ListNames(call, Listing::kSubkeys);
}

void RegGetValueNames(Call& call) {
  ListNames(call, Listing::kValues);
}

void RegHasSubkeys(Call& call) {
  const HKEY root = InspectedRoot(call);
  const std::string path = call.ResolveArg(2);
  Key key;
  OpenForRead(root, path, key);
  DWORD subkeys = 0;
  // The query's result is not checked; if it fails, subkeys stays 0 and the answer is "false".
  RegQueryInfoKeyA(key.get(), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr,
                   nullptr, nullptr, nullptr, nullptr);
  call.SetVariable(call.NameArg(3), subkeys > 0 ? "true" : "false");
}

// Called once for each window of the thread. Returning TRUE moves on to the next window; FALSE
// stops at the first window whose class matches exactly.
BOOL CALLBACK TakeMainWindowTitle(HWND window, LPARAM found) {
  char className[64] = {};
  // Class names longer than 63 characters are cut to fit the buffer, so they cannot match.
  GetClassNameA(window, className, sizeof className);
  if (lstrcmpA(className, kMainWindowClass) != 0) return TRUE;
  const int length = GetWindowTextLengthA(window);
  std::string title(length + 1, '\0');
  // The resize keeps only the characters actually copied, which can be fewer than the length asked
  // for.
  title.resize(GetWindowTextA(window, title.data(), length + 1));
  *reinterpret_cast<std::string*>(found) = title;
  return FALSE;
}

// Commands run on the main thread, which owns the main window.
std::string MainWindowTitle() {
  std::string title;
  EnumThreadWindows(GetCurrentThreadId(), TakeMainWindowTitle, reinterpret_cast<LPARAM>(&title));
  // Empty when the thread has no window of the main class.
  return title;
}

void SaveToReg(Call& call) {
  const std::string name = call.ResolveArg(1);
  const std::string text = call.ResolveArg(2);
  const std::string title = MainWindowTitle();
  Key software;
  Key area;
  // HKCU\Software only has to allow creating subkeys. The area key is then opened, or created when
  // missing, with just the right to set values.
  if (!OpenKey(HKEY_CURRENT_USER, "Software", KEY_CREATE_SUB_KEY, software) ||
      RegCreateKeyExA(software.get(), title.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                      area.out(), nullptr) != ERROR_SUCCESS) {
    throw Failure("Failed to create key " + title);
  }
  // The size includes the terminating zero of the text.
  if (RegSetValueExA(area.get(), name.c_str(), 0, REG_SZ,
                     reinterpret_cast<const BYTE*>(text.c_str()),
                     static_cast<DWORD>(text.size() + 1)) != ERROR_SUCCESS) {
    throw Failure("Failed to set data for '" + name + "'");
  }
}

void LoadFromReg(Call& call) {
  const std::string name = call.ResolveArg(1);
  std::string text;
  Key area;
  // A missing area leaves the text empty instead of failing.
  if (OpenKey(HKEY_CURRENT_USER, "Software\\" + MainWindowTitle(), KEY_READ, area)) {
    DWORD type = 0;
    // Probes with no buffer only to see whether the value exists: a missing value leaves the text
    // empty, and an existing value that is not text is an error.
    if (RegQueryValueExA(area.get(), name.c_str(), nullptr, &type, nullptr, nullptr) ==
        ERROR_SUCCESS) {
      if (!ReadText(area.get(), name, text)) {
        throw Failure("Invalid data type for '" + name + "'");
      }
    }
  }
  call.SetVariable(call.NameArg(2), text);
}

// Each entry gives the command's name, its arguments, what it writes, a description and the
// function that handles it.
constexpr CommandEntry kCommands[] = {
    {"savetoreg", "1 setting name (resolved), 2 text (resolved)", "",
     "Saves a text setting in the movie's own area, HKEY_CURRENT_USER\\Software\\ + the window "
     "title (created when missing).",
     SaveToReg},
    {"loadfromreg", "1 setting name (resolved), 2 name",
     "2: the setting's text, empty when missing",
     "Reads a text setting from the movie's own area; a value of another type is an error.",
     LoadFromReg},
    {"savetoreg_str",
     "1 root code (1 HKCR, 2 HKCU, 3 HKLM, 4 HKU, 5 HKCC), 2 key path, 3 value name, 4 text (all "
     "resolved)",
     "", "Writes a REG_SZ value into an existing key; another root code does nothing.",
     SaveToRegStr},
    {"savetoreg_int", "1 root code, 2 key path, 3 value name, 4 number (all resolved)", "",
     "Writes a REG_DWORD value (the number truncated, negatives as their 32-bit form) into an "
     "existing key.",
     SaveToRegInt},
    {"loadfromreg_str", "1 root code, 2 key path, 3 value name (resolved), 4 name",
     "4: the text (REG_SZ or REG_EXPAND_SZ, not expanded); empty for another root code",
     "Reads a text value.", LoadFromRegStr},
    {"loadfromreg_int", "1 root code, 2 key path, 3 value name (resolved), 4 name",
     "4: the REG_DWORD as a signed number", "Reads an integer value.", LoadFromRegInt},
    {"loadfromreg_bool", "1 root code, 2 key path, 3 value name (resolved), 4 name",
     "4: True or False (capitalised)", "Reads a REG_DWORD as a truth value: non-zero is True.",
     LoadFromRegBool},
    {"regkeyexists", "1 root code, 2 key path (resolved), 3 name", "3: true or false",
     "Whether the key can be opened for reading; another root code means HKEY_CURRENT_USER.",
     RegKeyExists},
    {"reggetkeynames", "1 root code, 2 key path (resolved), 3 name", "3: subkey names joined by ;",
     "The key's direct subkeys in the registry's order.", RegGetKeyNames},
    {"reggetvaluenames", "1 root code, 2 key path (resolved), 3 name", "3: value names joined by ;",
     "The key's named values in the registry's order.", RegGetValueNames},
    {"reghassubkeys", "1 root code, 2 key path (resolved), 3 name", "3: true or false",
     "Whether the key has at least one subkey.", RegHasSubkeys},
};

}  // namespace

// Adds all the entries above under the family name "Registry".
void RegisterRegistryCommands(CommandTable& table) {
  table.AddFamily("Registry", kCommands);
}

}  // namespace vantrel
