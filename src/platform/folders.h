#pragma once
#include <windows.h>
// Needs the types of windows.h.
#include <shellapi.h>

#include <string>

namespace vantrel {

// Folders, directory searches, the shell's copy and path texts.

// Attribute bits of a directory search. Entries that carry hidden, system, volume-label or
// folder bits the search does not allow are skipped; the other bits never exclude an entry.
constexpr DWORD kReadOnlyAttribute = 0x01;
constexpr DWORD kHiddenAttribute = 0x02;
constexpr DWORD kSystemAttribute = 0x04;
constexpr DWORD kVolumeAttribute = 0x08;
constexpr DWORD kFolderAttribute = 0x10;
constexpr DWORD kArchiveAttribute = 0x20;
constexpr DWORD kAnyAttribute = 0x3F;

inline bool IsAllowed(const WIN32_FIND_DATAA& entry, DWORD allowed) {
  constexpr DWORD kExcluding =
      kHiddenAttribute | kSystemAttribute | kVolumeAttribute | kFolderAttribute;
  return (entry.dwFileAttributes & kExcluding & ~allowed) == 0;
}

inline bool IsDotEntry(const WIN32_FIND_DATAA& entry) {
  const char* name = entry.cFileName;
  return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

inline bool IsFolder(const WIN32_FIND_DATAA& entry) {
  return (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

inline unsigned long long SizeOf(const WIN32_FIND_DATAA& entry) {
  return (static_cast<unsigned long long>(entry.nFileSizeHigh) << 32) | entry.nFileSizeLow;
}

// Visits every allowed entry matching the pattern in the order the file system gives them and
// returns the code that ended the search: ERROR_NO_MORE_FILES after a complete listing,
// ERROR_FILE_NOT_FOUND when nothing matched, another code when the search failed. A visitor
// returning false stops the search early (the result is then ERROR_SUCCESS).
template <typename Visitor>
DWORD SearchEntries(const std::string& pattern, DWORD allowed, Visitor&& visit) {
  WIN32_FIND_DATAA entry;
  HANDLE search = FindFirstFileA(pattern.c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return GetLastError();
  DWORD result = ERROR_SUCCESS;
  for (;;) {
    if (IsAllowed(entry, allowed) && !visit(entry)) break;
    if (!FindNextFileA(search, &entry)) {
      result = GetLastError();
      break;
    }
  }
  FindClose(search);
  return result;
}

// The first allowed entry matching the pattern, with the system's critical-error boxes (such as
// the one for a drive without a disk) suppressed during the search.
bool FindFirstEntry(const std::string& pattern, DWORD allowed, WIN32_FIND_DATAA& found);

bool FolderExists(const std::string& path);

// Creates the folder and every missing folder above it; false when one could not be made.
bool MakeFolder(const std::string& folder);

// Deletes the folder tree permanently, read-only and hidden entries included. An entry that
// cannot be removed stays, and so do the folders above it; the rest goes.
bool DeleteTree(const std::string& folder);

// One shell copy operation without an owner window; an empty path is passed as no path at all.
// The outcome is not reported.
void ShellCopy(const std::string& from, const std::string& to, FILEOP_FLAGS flags);

// Path texts split at the last backslash or colon; the folder part keeps that separator.
std::string FolderPart(const std::string& path);
std::string NamePart(const std::string& path);

// Copies a file of the current folder, by its relative path, to the same relative path below the
// temporary folder (making the folders, replacing what was there), through the shell's copy
// without questions. Nothing happens without a usable temporary folder: the target would then be
// the source itself, which the replacing would delete.
void CopyIntoTempFolder(const std::string& relativePath);

}  // namespace vantrel
