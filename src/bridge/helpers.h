#pragma once
#include <windows.h>

#include <cstddef>
#include <string>
#include <vector>

namespace vantrel {

// The helper routines that the command families and the shell share.

// The user's temporary folder as the system reports it, trailing backslash included; empty when
// its path does not fit 255 characters.
std::string TempDir();

// Opens the file for reading with deny-write sharing and reads all of it with one allocation
// (`spare` more bytes are reserved for a caller that appends). Throws Failure("Cannot open file
// <file>") when it cannot be opened.
std::string ReadFileText(const std::string& file, std::size_t spare = 0);

// Creates the file or truncates an existing one and writes the text's bytes, nothing else.
// Throws Failure("Cannot create file <file>") when it cannot be created.
void WriteFileText(const std::string& file, const std::string& text);

// Appends the names of the folder's immediate subfolders, in the order the file system gives
// them, to the list. Hidden and system entries and names beginning with "." are left out. The
// folder must not be empty.
void ListSubfolders(const std::string& folder, std::vector<std::string>& list);

// The "URL" value of the "InternetShortcut" section of an INI-format file (a .url shortcut);
// empty when absent.
std::string ReadInternetShortcutUrl(const std::string& file);

// The processor's clock in MHz, from the time-stamp counter over 500 ms at real-time priority.
double MeasureCpuSpeed();

// The root ("D:\") of the first CD-ROM drive in the logical-drive list; empty when none.
std::string FirstCdDrive();

// Callback for EnumWindows: appends "title,handle" for every visible, titled top-level window of
// positive size to the list that `lParam` points to (a std::vector<std::string>). Always
// continues.
BOOL CALLBACK EnumWindowsEntry(HWND window, LPARAM lParam);

}  // namespace vantrel
