/*
 * Builds folder operations on SearchEntries and ANSI Win32 calls. It creates a folder chain
 * recursively, deletes a tree depth-first, splits path texts at the last backslash or colon, and
 * copies through the shell. CopyIntoTempFolder combines these: it makes the target folders,
 * removes an old copy, then hands the copy to SHFileOperationA.
 */
#include "platform/folders.h"

#include "platform/files.h"

namespace vantrel {
namespace {

std::size_t LastSeparator(const std::string& path) {
  // The colon counts as a separator, so "C:name" splits into "C:" and "name".
  return path.find_last_of("\\:");
}

bool IsDriveRoot(const std::string& path) {
  return path.size() == 2 && path[1] == ':';
}

// The path list SHFileOperationA expects: the path followed by two zero characters.
std::string PathList(const std::string& path) {
  return path + std::string(2, '\0');
}

}  // namespace

bool FindFirstEntry(const std::string& pattern, DWORD allowed, WIN32_FIND_DATAA& found) {
  // SetErrorMode returns the previous mode, which is restored after the search. The visitor stops
  // at the first allowed entry.
  const UINT previousMode = SetErrorMode(SEM_FAILCRITICALERRORS);
  bool any = false;
  SearchEntries(pattern, allowed, [&](const WIN32_FIND_DATAA& entry) {
    found = entry;
    any = true;
    return false;
  });
  SetErrorMode(previousMode);
  return any;
}

bool FolderExists(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool MakeFolder(const std::string& folder) {
  std::string path = folder;
  // The trailing backslash is dropped so "C:\A\B\" and "C:\A\B" are treated alike. For example,
  // "C:\A\B" recurses to "C:\A\" and then "C:\", which stops as a drive root; C:\A and then C:\A\B
  // are created on the way back.
  if (!path.empty() && path.back() == '\\') path.pop_back();
  // A drive root or an empty parent ends the chain; a short relative name is still a folder.
  if (path.empty() || IsDriveRoot(path) || FolderExists(path)) return true;
  const std::size_t separator = LastSeparator(path);
  if (separator != std::string::npos && !MakeFolder(path.substr(0, separator + 1))) return false;
  return CreateDirectoryA(path.c_str(), nullptr) != 0;
}

bool DeleteTree(const std::string& folder) {
  std::string path = folder;
  if (!path.empty() && path.back() == '\\') path.pop_back();
  bool everythingWent = true;
  // The dot entries are skipped so the walk never recurses into the folder itself or its parent.
  // Attributes are reset to normal so read-only files can be deleted. After any failure the folder
  // is kept, since only an emptied folder is removed.
  SearchEntries(path + "\\*.*", kAnyAttribute, [&](const WIN32_FIND_DATAA& entry) {
    if (IsDotEntry(entry)) return true;
    const std::string child = path + "\\" + entry.cFileName;
    bool removed;
    if (IsFolder(entry)) {
      removed = DeleteTree(child);
    } else {
      SetFileAttributesA(child.c_str(), FILE_ATTRIBUTE_NORMAL);
      removed = DeleteFileA(child.c_str()) != 0;
    }
    everythingWent = everythingWent && removed;
    return true;
  });
  if (!everythingWent) return false;
  SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  return RemoveDirectoryA(path.c_str()) != 0;
}

void ShellCopy(const std::string& from, const std::string& to, FILEOP_FLAGS flags) {
  // Both double-zero lists are locals, so they stay alive until SHFileOperationA returns.
  const std::string fromList = PathList(from);
  const std::string toList = PathList(to);
  SHFILEOPSTRUCTA operation{};
  operation.hwnd = nullptr;
  operation.wFunc = FO_COPY;
  operation.pFrom = from.empty() ? nullptr : fromList.c_str();
  operation.pTo = to.empty() ? nullptr : toList.c_str();
  operation.fFlags = flags;
  operation.lpszProgressTitle = nullptr;
  SHFileOperationA(&operation);
}

std::string FolderPart(const std::string& path) {
  const std::size_t separator = LastSeparator(path);
  return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
}

std::string NamePart(const std::string& path) {
  const std::size_t separator = LastSeparator(path);
  return separator == std::string::npos ? path : path.substr(separator + 1);
}

void CopyIntoTempFolder(const std::string& relativePath) {
  const std::string temp = TempDir();
  if (temp.empty()) return;
  std::string folder = FolderPart(relativePath);
  if (!folder.empty() && folder.back() == '\\') folder.pop_back();
  // For "data\a.txt", this makes "<temp>data\". A name with no folder gives the temporary folder
  // itself, which already exists.
  MakeFolder(temp + folder + "\\");
  const std::string target = temp + relativePath;
  WIN32_FIND_DATAA entry;
  // An old file at the target is deleted first. FindFirstEntry is used for the check so that
  // critical-error boxes stay suppressed.
  if (FindFirstEntry(target, kAnyAttribute, entry)) DeleteFileA(target.c_str());
  std::string current = CurrentFolder();
  // A backslash is added unless the folder already ends in one, as a drive root does.
  if (current.empty() || current.back() != '\\') current += '\\';
  ShellCopy(current + relativePath, target, FOF_NOCONFIRMATION | FOF_ALLOWUNDO);
}

}  // namespace vantrel
