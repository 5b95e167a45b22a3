/*
 * Implements the Files family of host commands: each handler reads its arguments from the Call,
 * works on disk through the platform file helpers or the Windows API, and sometimes stores a
 * result in a named variable. The only shared state is the FileCommandState reached through
 * FamilyOf, which links saveutf8_filename to saveutf8. saveutf8_filename must run first, or
 * saveutf8 writes to an empty file name. RegisterFileCommands hands the kCommands table, which
 * pairs each command name with its notes and handler, to the CommandTable under the family name
 * Files.
 */
#include "commands/local/file_commands.h"

#include <windows.h>

#include "platform/files.h"
#include "platform/folders.h"
#include "commands/local/wide_text.h"
#include "core/bridge/call.h"
#include "core/failure.h"
#include "core/text/utf8.h"

namespace vantrel {
namespace {

// The family's state for the life of the host: the file that saveutf8 writes, empty until
// saveutf8_filename names one.
struct FileCommandState {
  // Written only by SaveUtf8FileName and read only by SaveUtf8, so each saveutf8 goes to the file
  // most recently named; the value stays between calls.
  std::string Utf8TargetFile;
};

// Single-file copies replace existing targets without a prompt and ask the shell to keep undo
// information.
constexpr FILEOP_FLAGS kCopyFileFlags = FOF_NOCONFIRMATION | FOF_ALLOWUNDO;
// Only the progress box is hidden; without FOF_NOCONFIRMATION the shell may still ask before
// replacing.
constexpr FILEOP_FLAGS kCopyFolderFlags = FOF_SILENT;

void SaveToFile(Call& call) {
  // The file name is resolved into a local before the text, so argument 1 is resolved before
  // argument 2. Inside one argument list the order of the two calls would be unspecified.
  const std::string file = call.ResolveArg(1);
  WriteFileText(file, call.ResolveArg(2));
}

void LoadFromFile(Call& call) {
  const std::string text = ReadFileText(call.ResolveArg(1));
  call.SetVariable(call.NameArg(2), text);
}

void AppendToFile(Call& call) {
  const std::string file = call.ResolveArg(1);
  const std::string addition = call.ResolveArg(2);
  // The existing file is read whole and rewritten with the addition at the end, rather than opened
  // for appending. Reading first means a missing file fails here, before anything is written.
  std::string whole = ReadFileText(file, addition.size());
  whole += addition;
  WriteFileText(file, whole);
}

void SaveUtf8FileName(Call& call) {
  FamilyOf<FileCommandState>(call).Utf8TargetFile = call.ResolveArg(1);
}

void SaveUtf8(Call& call) {
  // WideArgs takes the whole unsplit argument string as UTF-16 units, and EncodeUtf8Units turns
  // them into UTF-8 bytes with no byte-order mark added.
  WriteFileText(FamilyOf<FileCommandState>(call).Utf8TargetFile, EncodeUtf8Units(WideArgs(call)));
}

void LoadUtf8(Call& call) {
  // Decoding does not strip a leading byte-order mark, and SetWideVariable stores the UTF-16
  // result under the name in argument 2.
  const std::u16string text = DecodeUtf8Units(ReadFileText(call.ResolveArg(1)));
  SetWideVariable(call, call.NameArg(2), text);
}

void DeleteFileCommand(Call& call) {
  // The result of DeleteFileA is ignored, so a missing or locked file goes unreported.
  DeleteFileA(call.ResolveArg(1).c_str());
}

void CopyFileCommand(Call& call) {
  const std::string source = call.ResolveArg(1);
  ShellCopy(source, call.ResolveArg(2), kCopyFileFlags);
}

void CopyFolder(Call& call) {
  const std::string source = call.ResolveArg(1);
  ShellCopy(source, call.ResolveArg(2), kCopyFolderFlags);
}

void PrepFile(Call& call) {
  CopyIntoTempFolder(call.ResolveArg(1));
}

void MakeFolderCommand(Call& call) {
  const std::string folder = call.ResolveArg(1);
  // An empty name is refused before MakeFolder is reached, so it fails with this message rather
  // than anything MakeFolder might do.
  if (folder.empty()) throw Failure("Unable to create directory");
  MakeFolder(folder);
}

bool ConfirmTreeDeletion(const std::string& folder) {
  const std::string text =
      "This will delete the following directory and its contents. " + folder + " Are you sure?";
  // The box is task-modal and owned by the active window; only OK returns true, while Cancel or
  // closing the box returns false.
  return MessageBoxA(GetActiveWindow(), text.c_str(), "Confirm",
                     MB_OKCANCEL | MB_ICONQUESTION | MB_TASKMODAL) == IDOK;
}

void DeleteFolder(Call& call) {
  const std::string folder = call.ResolveArg(1);
  const std::string mode = call.ResolveArg(2);
  // Short-circuit order means the dialog appears only in ask mode. The comparison is
  // case-sensitive, so a mode such as "ASK" or an empty one deletes nothing.
  if (mode == "noask" || (mode == "ask" && ConfirmTreeDeletion(folder))) DeleteTree(folder);
}

// Each entry gives the command name, its argument notes, its result notes, a description and the
// handler.
constexpr CommandEntry kCommands[] = {
    {"savetofile", "1 file (resolved), 2 text (resolved)", "",
     "Writes the text to the file, replacing it; no terminator, no byte-order mark.", SaveToFile},
    {"loadfromfile", "1 file (resolved), 2 name", "2: the file's bytes as text",
     "Reads the whole file.", LoadFromFile},
    {"appendtofile", "1 file (resolved), 2 text (resolved)", "",
     "Adds the text at the end of an existing file (no line break); a missing file is an error.",
     AppendToFile},
    {"saveutf8_filename", "1 file (resolved)", "", "Names the file that saveutf8 writes.",
     SaveUtf8FileName},
    {"saveutf8", "the whole argument string, not split", "",
     "Writes the whole argument string, commas and quotes included, as UTF-8 without a "
     "byte-order mark to the file named by saveutf8_filename.",
     SaveUtf8},
    {"loadutf8", "1 file (resolved), 2 name", "2: the file decoded from UTF-8",
     "Reads a UTF-8 file; a byte-order mark stays as U+FEFF at the start.", LoadUtf8},
    {"deletefile", "1 file (resolved)", "", "Deletes the file; failure is silent.",
     DeleteFileCommand},
    {"copyfile", "1 source (resolved), 2 destination (resolved)", "",
     "Copies through the shell without asking before replacing; the outcome is not reported.",
     CopyFileCommand},
    {"copyfolder", "1 source (resolved), 2 destination (resolved)", "",
     "Copies through the shell without a progress box (the shell may ask before replacing); the "
     "outcome is not reported.",
     CopyFolder},
    {"prepfile", "1 relative file path (resolved)", "",
     "Copies the file from the current folder to the same relative path in the temporary folder.",
     PrepFile},
    {"makefolder", "1 folder (resolved)", "",
     "Creates the folder and every missing folder above it; an empty name is an error.",
     MakeFolderCommand},
    {"deletefolder", "1 folder (resolved), 2 mode (resolved): noask or ask", "",
     "Deletes the folder tree permanently, read-only files included; \"ask\" confirms first, any "
     "other mode does nothing.",
     DeleteFolder},
};

}  // namespace

void RegisterFileCommands(CommandTable& table) {
  table.AddFamily("Files", kCommands);
}

}  // namespace vantrel
