#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace vantrel {

// Whole files and the folders a program starts from.

// The user's temporary folder as the system reports it, trailing backslash included; empty when
// its path does not fit 255 characters.
std::string TempDir();

// The process's current folder, without a trailing backslash (a drive root keeps its own).
std::string CurrentFolder();

// True for any existing file system entry, folders included.
bool FileExists(const std::string& path);

// Opens the file for reading with deny-write sharing and reads all of it with one allocation
// (`spare` more bytes are reserved for a caller that appends). Throws Failure("Cannot open file
// <file>") when it cannot be opened.
std::string ReadFileText(const std::string& file, std::size_t spare = 0);

// Gives the file exactly the text's bytes. The text is written to a new file in the same folder
// first, which then replaces the old one, so a write that fails (a full disk) leaves the old
// content as it was. Throws Failure("Cannot create file <file>") when the file cannot be made or
// replaced and Failure("Cannot write file <file>") when the text cannot be written.
void WriteFileText(const std::string& file, const std::string& text);

// The way WriteFileText replaces a file, with the writing done by `write`: it receives the new
// file's handle and throws when it cannot write. Whatever fails, no partly written file is left.
void ReplaceFileContent(const std::string& file, const std::function<void(void* handle)>& write);

// Appends the names of the folder's immediate subfolders, in the order the file system gives
// them, to the list. Hidden and system entries and names beginning with "." are left out. The
// folder must not be empty.
void ListSubfolders(const std::string& folder, std::vector<std::string>& list);

// The "URL" value of the "InternetShortcut" section of an INI-format file (a .url shortcut);
// empty when absent.
std::string ReadInternetShortcutUrl(const std::string& file);

}  // namespace vantrel
