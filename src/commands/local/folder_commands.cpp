/*
 * Implements the Folders and paths family: listing files and subfolders, searching a tree, reading
 * and changing the current folder, and converting between short and long path forms. The list
 * commands share FileNames or FolderNames and differ only in whether PlainList or DelimitedList
 * formats the result. FindFile splits its one path into folder and mask for FindBelow, which walks
 * depth first and builds a single string. Only changedir throws a Failure of its own; the others
 * fall back to an empty or unchanged value. changedir alters the process's current folder, which
 * the relative and empty-folder cases of the other commands then use.
 */
#include "commands/local/folder_commands.h"

#include <windows.h>
// Needs the types of windows.h.
#include <shlobj.h>

#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/folders.h"
#include "core/bridge/call.h"
#include "core/failure.h"
#include "core/text/lists.h"
#include "platform/text.h"

namespace vantrel {
namespace {

// Files of every kind but folders.
constexpr DWORD kFileAttributes =
    kReadOnlyAttribute | kHiddenAttribute | kSystemAttribute | kVolumeAttribute | kArchiveAttribute;

std::vector<std::string> FileNames(const std::string& folder, const std::string& mask) {
  std::string pattern = folder;
  if (pattern.empty() || pattern.back() != '\\') pattern += '\\';
  std::vector<std::string> names;
  // Names are kept in the order the search returns them; nothing is sorted or removed as a
  // duplicate.
  SearchEntries(pattern + mask, kFileAttributes, [&](const WIN32_FIND_DATAA& entry) {
    names.emplace_back(entry.cFileName);
    return true;
  });
  return names;
}

void GetFileList(Call& call) {
  const std::string folder = call.ResolveArg(1);
  const std::vector<std::string> names = FileNames(folder, call.ResolveArg(2));
  call.SetVariable(call.NameArg(3), PlainList(names));
}

void GetFileListDelimited(Call& call) {
  const std::string folder = call.ResolveArg(1);
  const std::vector<std::string> names = FileNames(folder, call.ResolveArg(2));
  // The name of argument 3 is read before argument 4 is resolved, so arguments are taken in order.
  const std::string name = call.NameArg(3);
  call.SetVariable(name, DelimitedList(names, call.ResolveArg(4)));
}

// No folder given means the current folder.
std::vector<std::string> FolderNames(const std::string& folder) {
  std::vector<std::string> names;
  ListSubfolders(folder.empty() ? "." : folder, names);
  return names;
}

void GetFolderList(Call& call) {
  const std::vector<std::string> names = FolderNames(call.ResolveArg(1));
  call.SetVariable(call.NameArg(2), PlainList(names));
}

void GetFolderListDelimited(Call& call) {
  const std::vector<std::string> names = FolderNames(call.ResolveArg(1));
  const std::string name = call.NameArg(2);
  call.SetVariable(name, DelimitedList(names, call.ResolveArg(3)));
}

// Matches in a folder come before those in its subfolders, depth first, in file-system order.
void FindBelow(const std::string& folder, const std::string& mask, std::string& found) {
  // First pass: matches of the mask in this folder itself. The . and .. entries are dropped when
  // the mask matches them, for example with mask *.
  SearchEntries(folder + mask, kAnyAttribute, [&](const WIN32_FIND_DATAA& entry) {
    if (IsFolder(entry) && IsDotEntry(entry)) return true;
    // The separator goes before every entry but the first, so a single match gives one path with
    // no semicolon.
    if (!found.empty()) found += ';';
    found += folder;
    found += entry.cFileName;
    return true;
  });
  // Second pass lists every entry regardless of the mask, so subfolders are entered even when
  // their own names do not match.
  SearchEntries(folder + "*", kAnyAttribute, [&](const WIN32_FIND_DATAA& entry) {
    if (IsFolder(entry) && !IsDotEntry(entry)) {
      // The trailing backslash keeps folder plus mask a valid pattern in the recursive call.
      FindBelow(folder + entry.cFileName + "\\", mask, found);
    }
    return true;
  });
}

void FindFile(Call& call) {
  const std::string path = call.ResolveArg(1);
  std::string found;
  // The path is split into its folder and name parts, and the name part serves as the mask at
  // every depth of the search.
  FindBelow(FolderPart(path), NamePart(path), found);
  call.SetVariable(call.NameArg(2), found);
}

void TempDirCommand(Call& call) {
  call.SetVariable(call.NameArg(1), TempDir());
}

void GetCurrentDir(Call& call) {
  call.SetVariable(call.NameArg(1), CurrentFolder());
}

void ChangeDir(Call& call) {
  const std::string folder = call.ResolveArg(1);
  if (!SetCurrentDirectoryA(folder.c_str())) {
    // GetLastError is read right after the failing call, before anything else can change it.
    throw Failure("I/O error " + std::to_string(GetLastError()) + ": cannot change to " + folder);
  }
}

void ShortPathName(Call& call) {
  const std::string path = call.ResolveArg(1);
  std::string result = path;
  // The first call, with no buffer, asks for the size needed including the terminating null; 0
  // means the path could not be resolved.
  const DWORD size = GetShortPathNameA(path.c_str(), nullptr, 0);
  if (size != 0) {
    std::string shortPath(size, '\0');
    const DWORD length = GetShortPathNameA(path.c_str(), shortPath.data(), size);
    // A length below size confirms that the second call fit. Otherwise, or when the first call
    // failed, the input comes back unchanged.
    if (length != 0 && length < size) result = shortPath.substr(0, length);
  }
  call.SetVariable(call.NameArg(2), result);
}

// The shell's own spelling of the path, or nothing when it does not know the path.
std::string ShellLongPath(const std::string& path) {
  IShellFolder* desktop = nullptr;
  // Without the desktop folder nothing can be parsed, and the empty result makes LongPathName keep
  // the input.
  if (FAILED(SHGetDesktopFolder(&desktop))) return {};
  // ParseDisplayName takes a wide, writable string, so the path is converted into a local buffer
  // first.
  std::wstring wide = ToWide(path);
  PIDLIST_RELATIVE items = nullptr;
  std::string result;
  if (SUCCEEDED(
          desktop->ParseDisplayName(nullptr, nullptr, wide.data(), nullptr, &items, nullptr))) {
    char buffer[MAX_PATH] = {};
    if (SHGetPathFromIDListA(reinterpret_cast<PCIDLIST_ABSOLUTE>(items), buffer)) result = buffer;
    // The item list is freed only when parsing succeeded, and the desktop folder is released on
    // every path after it was obtained.
    CoTaskMemFree(items);
  }
  desktop->Release();
  return result;
}

void LongPathName(Call& call) {
  const std::string path = call.ResolveArg(1);
  std::string result = ShellLongPath(path);
  if (result.empty()) result = path;
  call.SetVariable(call.NameArg(2), result);
}

constexpr CommandEntry kCommands[] = {
    {"getfilelist", "1 folder (resolved), 2 mask (resolved), 3 name",
     "3: plain list of names (each followed by CR LF)",
     "Names of the files matching the mask in the folder, hidden and system files included, "
     "folders left out, in file-system order; an empty folder searches the current drive's root.",
     GetFileList},
    {"getfilelist_del", "1 folder (resolved), 2 mask (resolved), 3 name, 4 delimiter (resolved)",
     "3: names joined by the delimiter", "The same names as getfilelist as a delimited list.",
     GetFileListDelimited},
    {"getfolderlist", "1 folder (resolved), 2 name",
     "2: plain list of names (each followed by CR LF)",
     "Names of the immediate subfolders, leaving out hidden and system folders and names "
     "beginning with a dot; an empty folder lists the current folder.",
     GetFolderList},
    {"getfolderlist_del", "1 folder (resolved), 2 name, 3 delimiter (resolved)",
     "2: names joined by the delimiter", "The same names as getfolderlist as a delimited list.",
     GetFolderListDelimited},
    {"findfile", "1 folder and mask in one path (resolved), 2 name", "2: full paths joined by ;",
     "Every entry matching the mask in the folder and at any depth below it; a folder's own "
     "matches come before those of its subfolders.",
     FindFile},
    {"tempdir", "1 name", "1: the temporary folder with its trailing backslash",
     "The user's temporary folder.", TempDirCommand},
    {"getcurrentdir", "1 name", "1: the current folder",
     "The current folder, without a trailing backslash except at a drive root.", GetCurrentDir},
    {"appdir", "1 name", "1: the current folder", "The current folder, as getcurrentdir.",
     GetCurrentDir},
    {"changedir", "1 folder (resolved)", "",
     "Makes the folder the current folder; a folder that cannot be entered is an error.",
     ChangeDir},
    {"shortpathname", "1 path (resolved), 2 name", "2: the short (8.3) path",
     "The short form of an existing path; any other path comes back unchanged.", ShortPathName},
    {"longpathname", "1 path (resolved), 2 name", "2: the long path",
     "The long form of a path as the shell spells it; a path the shell does not know comes back "
     "unchanged.",
     LongPathName},
};

}  // namespace

void RegisterFolderCommands(CommandTable& table) {
  table.AddFamily("Folders and paths", kCommands);
}

}  // namespace vantrel
