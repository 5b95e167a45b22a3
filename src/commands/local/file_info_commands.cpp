/*
 * Implements the File information family: handlers that query files, folders and drives and write
 * each answer, as text, into a variable named by an argument. Yes-or-no answers use the words from
 * TruthText and sizes are decimal strings. Failures give fixed values such as -1, 0 or File not
 * found; the handlers throw no errors of their own. FindFirstEntry and SearchEntries supply the
 * directory listings, SumFolder recurses through them for folder totals, and ShortDateOf
 * round-trips a file time through the DOS date-time packing. No state is kept between calls.
 */
#include "commands/local/file_info_commands.h"

#include <windows.h>

#include <string>

#include "platform/folders.h"
#include "core/bridge/call.h"
#include "core/files/dos_date_time.h"

namespace vantrel {
namespace {

constexpr const char* kTrue = "true";
constexpr const char* kFalse = "false";
constexpr const char* kFileNotFound = "File not found";

const char* TruthText(bool value) {
  return value ? kTrue : kFalse;
}

void FileExistsCommand(Call& call) {
  WIN32_FIND_DATAA entry;
  // Every attribute is accepted, so folders and wildcard patterns match as well as files; only
  // whether a first entry exists is kept.
  const bool found = FindFirstEntry(call.ResolveArg(1), kAnyAttribute, entry);
  call.SetVariable(call.NameArg(2), TruthText(found));
}

void FolderExistsCommand(Call& call) {
  const bool exists = FolderExists(call.ResolveArg(1));
  call.SetVariable(call.NameArg(2), TruthText(exists));
}

void FileSizeCommand(Call& call) {
  WIN32_FIND_DATAA entry;
  const bool found = FindFirstEntry(call.ResolveArg(1), kAnyAttribute, entry);
  // When nothing matches, found is false and the answer is 0; otherwise SizeOf gives the entry's
  // full 64-bit size.
  call.SetVariable(call.NameArg(2), std::to_string(found ? SizeOf(entry) : 0));
}

// The total size of the tree below the folder (which ends in a backslash); false when a search
// ends any other way than at the end of its listing.
bool SumFolder(const std::string& folder, unsigned long long& total) {
  // Cleared when a subfolder walk fails; the callback then returns it, and it alone makes the
  // whole sum fail whatever end code follows.
  bool sound = true;
  const DWORD end = SearchEntries(folder + "*.*", kAnyAttribute, [&](const WIN32_FIND_DATAA& e) {
    // The . and .. entries are skipped, or the walk would re-enter the same folder and its parent
    // without end.
    if (IsDotEntry(e)) return true;
    if (!IsFolder(e)) {
      total += SizeOf(e);
      return true;
    }
    // The subfolder path gets its own trailing backslash, keeping the precondition for the
    // recursive call.
    sound = SumFolder(folder + e.cFileName + "\\", total);
    return sound;
  });
  // A drive root has no dot entries, so an empty one reports "nothing found".
  return sound && (end == ERROR_NO_MORE_FILES || end == ERROR_FILE_NOT_FOUND);
}

void GetFolderSize(Call& call) {
  std::string folder = call.ResolveArg(1);
  if (!folder.empty() && folder.back() == '\\') folder.pop_back();
  // The answer stays -1 unless the folder exists and the whole walk finishes soundly; a partial
  // total from a failed walk is discarded.
  std::string result = "-1";
  unsigned long long total = 0;
  if (FolderExists(folder) && SumFolder(folder + "\\", total)) result = std::to_string(total);
  call.SetVariable(call.NameArg(2), result);
}

// The last-write date in the user's short date format, through the DOS date-time form: times
// that form cannot hold (before 1980, after 2107) have no date.
std::string ShortDateOf(const FILETIME& lastWrite) {
  FILETIME local;
  SYSTEMTIME time;
  // The time is converted to local time before packing, so the date shown is the local calendar
  // day of the stored UTC write time.
  if (!FileTimeToLocalFileTime(&lastWrite, &local) || !FileTimeToSystemTime(&local, &time)) {
    return kFileNotFound;
  }
  const std::optional<std::uint32_t> packed =
      PackDosDateTime({time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute, time.wSecond});
  // PackDosDateTime gives no value for times the DOS form cannot hold, for example a write time in
  // 1975, and that is reported as File not found.
  if (!packed) return kFileNotFound;
  // Only the year, month and day of the unpacked value reach formatting; the other SYSTEMTIME
  // fields stay zero.
  const CalendarTime date = UnpackDosDateTime(*packed);
  SYSTEMTIME day{};
  day.wYear = static_cast<WORD>(date.year);
  day.wMonth = static_cast<WORD>(date.month);
  day.wDay = static_cast<WORD>(date.day);
  // If the formatted date does not fit in the 128-character buffer, GetDateFormatA fails and the
  // answer is File not found.
  char text[128] = {};
  if (!GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &day, nullptr, text, sizeof text)) {
    return kFileNotFound;
  }
  return text;
}

void GetFileDate(Call& call) {
  WIN32_FIND_DATAA entry;
  std::string result = kFileNotFound;
  // Folders match too, but they are refused here, so only files get a date.
  if (FindFirstEntry(call.ResolveArg(1), kAnyAttribute, entry) && !IsFolder(entry)) {
    result = ShortDateOf(entry.ftLastWriteTime);
  }
  call.SetVariable(call.NameArg(2), result);
}

// A path whose attributes cannot be read has none of them.
bool HasAttribute(const std::string& file, DWORD bit) {
  const DWORD attributes = GetFileAttributesA(file.c_str());
  // INVALID_FILE_ATTRIBUTES has every bit set, so it must be ruled out before masking, or every
  // attribute would read as true.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & bit);
}

void GetFileAttribs(Call& call) {
  const std::string file = call.ResolveArg(1);
  // The order archive, hidden, read-only, system matches output variables 2 to 5.
  const DWORD bits[] = {FILE_ATTRIBUTE_ARCHIVE, FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_READONLY,
                        FILE_ATTRIBUTE_SYSTEM};
  for (int k = 0; k < 4; ++k) {
    call.SetVariable(call.NameArg(k + 2), TruthText(HasAttribute(file, bits[k])));
  }
}

// Only upper-case letters map; a lower-case or any other letter gives 0, which SetFileAttribs
// treats as nothing to do.
DWORD AttributeOfLetter(char letter) {
  switch (letter) {
    case 'A':
      return FILE_ATTRIBUTE_ARCHIVE;
    case 'H':
      return FILE_ATTRIBUTE_HIDDEN;
    case 'R':
      return FILE_ATTRIBUTE_READONLY;
    case 'S':
      return FILE_ATTRIBUTE_SYSTEM;
    default:
      return 0;
  }
}

void SetFileAttribs(Call& call) {
  const std::string file = call.ResolveArg(1);
  const std::string code = call.ResolveArg(2);
  // The code must be exactly a sign and one letter. "+h", "+RS" and an empty code all give 0 and
  // return without effect.
  const DWORD bit = code.size() == 2 ? AttributeOfLetter(code[1]) : 0;
  if (bit == 0) return;
  if (code[0] == '+') {
    // Setting the bit alone replaces all other attributes; for example, +H on a read-only archive
    // file leaves it hidden only.
    SetFileAttributesA(file.c_str(), bit);
  } else if (code[0] == '-') {
    // A minus code reads the current attributes and clears just this bit; an unreadable path is
    // left alone. A first character other than + or -, as in "*A", does nothing.
    const DWORD attributes = GetFileAttributesA(file.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) SetFileAttributesA(file.c_str(), attributes & ~bit);
  }
}

void FreeSpaceCommand(Call& call) {
  // Only the low 8 bits of the number are kept, so 259 becomes 3 (C:), and 0 selects the current
  // drive.
  const int drive = call.LenientInt(call.ResolveArg(1)) & 0xFF;
  const std::string root = {static_cast<char>('A' + drive - 1), ':', '\\'};
  ULARGE_INTEGER available{};
  unsigned long long mebibytes = 0;
  // Critical-error boxes are suppressed so that a drive with no medium fails quietly, and the
  // previous mode is restored after the query.
  const UINT previousMode = SetErrorMode(SEM_FAILCRITICALERRORS);
  if (GetDiskFreeSpaceExA(drive == 0 ? nullptr : root.c_str(), &available, nullptr, nullptr)) {
    // The free bytes for the calling user are divided by 1048576 and truncated, so 1.5 MiB free
    // shows as 1.
    mebibytes = available.QuadPart / 1048576;
  }
  SetErrorMode(previousMode);
  call.SetVariable(call.NameArg(2), std::to_string(mebibytes));
}

constexpr CommandEntry kCommands[] = {
    {"fileexists", "1 path (resolved), 2 name", "2: true or false",
     "Whether anything matches the path: files, folders and wildcard patterns count.",
     FileExistsCommand},
    {"folderexists", "1 path (resolved), 2 name", "2: true or false",
     "Whether the path is an existing folder.", FolderExistsCommand},
    {"getfilesize", "1 file (resolved), 2 name", "2: size in bytes, 0 when nothing matches",
     "Size of the first entry matching the path (wildcards work), full 64-bit count.",
     FileSizeCommand},
    {"getfoldersize", "1 folder (resolved), 2 name",
     "2: size in bytes, -1 when no such folder or the walk fails",
     "Total size of every file in the folder and all folders below it.", GetFolderSize},
    {"getfiledate", "1 file (resolved), 2 name",
     "2: the date in the short date format, or File not found",
     "Local last-write date of the first match; folders and dates before 1980 or after 2107 give "
     "File not found.",
     GetFileDate},
    {"getfileattribs", "1 file (resolved), 2, 3, 4, 5 names",
     "2 archive, 3 hidden, 4 read-only, 5 system: true or false",
     "The file's attributes; a path whose attributes cannot be read gives false for all four.",
     GetFileAttribs},
    {"setfileattribs", "1 file (resolved), 2 code (resolved): +A +H +R +S -A -H -R -S", "",
     "+X makes X the file's only attribute; -X clears X and keeps the rest; failure is silent.",
     SetFileAttribs},
    {"getfreespace", "1 drive number (resolved): 0 current, 1 A:, 2 B:, 3 C: ..., 2 name",
     "2: whole mebibytes free for the user, 0 when the drive cannot be queried",
     "Free space on a drive.", FreeSpaceCommand},
};

}  // namespace

void RegisterFileInfoCommands(CommandTable& table) {
  table.AddFamily("File information", kCommands);
}

}  // namespace vantrel
