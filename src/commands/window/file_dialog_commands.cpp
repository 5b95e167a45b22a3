/*
 * Registers the file-open dialog, the folder picker and the setters for the file dialog's
 * settings. The settings and the picker's last folder live in per-family state from FamilyOf, so
 * they carry over between calls. Both dialogs run through RunKeepingCurrentFolder, which writes
 * the chosen name only if it converts exactly to ANSI and restores the current folder afterwards.
 * The file dialog changes its OK and file-type captions through a hook, which gets the captions by
 * way of lCustData.
 */
#include <windows.h>
// Need the types of windows.h.
#include <commdlg.h>
#include <dlgs.h>
#include <shlobj.h>

#include <optional>
#include <string>

#include "commands/window/window_command_helpers.h"
#include "commands/window/window_commands.h"
#include "core/failure.h"
#include "platform/files.h"
#include "platform/text.h"

namespace vantrel {
namespace {

// The file-open dialog's settings (OpenDialog1), kept between calls. Empty ones leave the
// system's defaults.
struct FileDialogSettings {
  std::string folder;
  std::string title;
  std::string defaultExtension;
  std::string filter;
  std::string okCaption;
  std::string fileTypeCaption;
};

// The folder picker (JvSelectDirectory1) opens at the last folder chosen or set.
struct FolderPicker {
  // Set by browsefolderdir and by each choice that converts exactly to ANSI.
  std::string folder = "c:\\";
};

// Room for the longest path the system takes.
constexpr DWORD kPathRoom = 32768;

// The two captions the hook applies, in wide form. An empty caption leaves the system's text.
struct DialogCaptions {
  std::wstring ok;
  std::wstring fileType;
};

// The hook's WM_INITDIALOG carries the OPENFILENAMEW. Its lCustData, a pointer to the captions, is
// stored on the hook window for the later notification.
UINT_PTR CALLBACK OpenDialogHook(HWND hook, UINT message, WPARAM, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(hook, GWLP_USERDATA, reinterpret_cast<OPENFILENAMEW*>(lParam)->lCustData);
    return TRUE;
  }
  // CDN_INITDONE comes after the Explorer-style dialog is built. Its controls belong to the hook
  // window's parent, so the texts are sent there.
  if (message == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == CDN_INITDONE) {
    const auto* captions =
        reinterpret_cast<const DialogCaptions*>(GetWindowLongPtrW(hook, GWLP_USERDATA));
    const HWND dialog = GetParent(hook);
    if (!captions->ok.empty()) {
      SendMessageW(dialog, CDM_SETCONTROLTEXT, IDOK,
                   reinterpret_cast<LPARAM>(captions->ok.c_str()));
    }
    if (!captions->fileType.empty()) {
      // stc2 is the control ID of the file-type label.
      SendMessageW(dialog, CDM_SETCONTROLTEXT, stc2,
                   reinterpret_cast<LPARAM>(captions->fileType.c_str()));
    }
  }
  // Returning 0 leaves every message to the dialog's default handling.
  return 0;
}

// "Text|*.txt|All|*.*" as the dialog takes it: NUL between the parts, two at the end.
std::wstring FilterOf(const std::string& list) {
  std::wstring filter = ToWide(list);
  for (wchar_t& c : filter) {
    if (c == L'|') c = L'\0';
  }
  // The two extra zeros end the list even when the text has no trailing '|'. For example,
  // "Text|*.txt" becomes "Text\0*.txt\0\0".
  return filter + std::wstring(2, L'\0');
}

// An empty setting is passed as null, so the dialog uses its default for that field.
const wchar_t* OrNull(const std::wstring& text) {
  return text.empty() ? nullptr : text.c_str();
}

// The chosen file's full path; nothing when the user cancelled.
std::optional<std::wstring> ShowOpenDialog(HWND owner, const FileDialogSettings& settings) {
  const std::wstring folder = ToWide(settings.folder);
  const std::wstring title = ToWide(settings.title);
  const std::wstring extension = ToWide(settings.defaultExtension);
  const std::wstring filter = settings.filter.empty() ? L"" : FilterOf(settings.filter);
  // The captions live on this stack frame; the hook can use them because GetOpenFileNameW does not
  // return until the dialog closes.
  DialogCaptions captions{ToWide(settings.okCaption), ToWide(settings.fileTypeCaption)};
  // The zero-filled buffer starts the dialog with no file name and holds up to kPathRoom
  // characters.
  std::wstring file(kPathRoom, L'\0');
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner;
  dialog.lpstrFilter = OrNull(filter);
  dialog.lpstrFile = file.data();
  dialog.nMaxFile = kPathRoom;
  dialog.lpstrInitialDir = OrNull(folder);
  dialog.lpstrTitle = OrNull(title);
  dialog.lpstrDefExt = OrNull(extension);
  dialog.Flags = OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_EXPLORER | OFN_ENABLEHOOK;
  dialog.lpfnHook = OpenDialogHook;
  dialog.lCustData = reinterpret_cast<LPARAM>(&captions);
  // The path ends at the first zero in the buffer.
  if (GetOpenFileNameW(&dialog)) return std::wstring(file.c_str());
  // A zero error code means the user cancelled; any other code is raised as a Failure.
  if (const DWORD error = CommDlgExtendedError()) {
    throw Failure("The file dialog failed (common dialog error " + std::to_string(error) + ").");
  }
  return std::nullopt;
}

int CALLBACK SelectStartFolder(HWND picker, UINT message, LPARAM, LPARAM folder) {
  // TRUE tells the picker that the lParam is a path string. The string lives in ShowFolderPicker
  // until the picker returns.
  if (message == BFFM_INITIALIZED) SendMessageW(picker, BFFM_SETSELECTIONW, TRUE, folder);
  return 0;
}

// The chosen folder; nothing when the user cancelled.
std::optional<std::wstring> ShowFolderPicker(HWND owner, const std::string& start) {
  const std::wstring startFolder = ToWide(start);
  BROWSEINFOW picker{};
  picker.hwndOwner = owner;
  picker.ulFlags = BIF_RETURNONLYFSDIRS;
  picker.lpfn = SelectStartFolder;
  picker.lParam = reinterpret_cast<LPARAM>(startFolder.c_str());
  PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&picker);
  // Null means the user cancelled.
  if (!chosen) return std::nullopt;
  wchar_t path[MAX_PATH] = {};
  // Fails for items that are not file-system folders, which are then treated like a cancel.
  const bool found = SHGetPathFromIDListW(chosen, path);
  // The shell allocated the item list, so it is freed on both outcomes.
  CoTaskMemFree(chosen);
  if (!found) return std::nullopt;
  return std::wstring(path);
}

// The dialogs may change the current folder; it is set back after the result is written, and a
// folder that cannot be set back fails the command then. A name the code page cannot hold would
// reach the movie with stand-in characters, as another, wrong name: the empty text is written
// instead, and the command fails.
template <typename Show>
void RunKeepingCurrentFolder(Call& call, const std::string& name, Show show) {
  const std::string kept = CurrentFolder();
  const std::optional<std::wstring> chosen = show();
  // On a cancel this is an empty string, not nullopt, so a cancel writes "" and does not throw.
  // Only a choice that cannot be converted exactly leaves it as nullopt.
  const std::optional<std::string> ansi = chosen ? ToAnsiExactly(*chosen) : std::string();
  call.SetVariable(name, ansi.value_or(""));
  // The folder is restored before the code-page failure is thrown, so a failed command still sets
  // it back.
  ChangeCurrentFolder(kept);
  if (!ansi) {
    throw Failure("The chosen name has characters the system's code page cannot hold: " +
                  ToAnsi(*chosen));
  }
}

void BrowseFile(Call& call) {
  // The variable name is read before the dialog opens.
  const std::string name = call.NameArg(1);
  const FileDialogSettings& settings = FamilyOf<FileDialogSettings>(call);
  const HWND owner = HandleOf(call);
  RunKeepingCurrentFolder(call, name, [&] { return ShowOpenDialog(owner, settings); });
}

void BrowseFolderFrom(Call& call, const std::string& name) {
  FolderPicker& picker = FamilyOf<FolderPicker>(call);
  const HWND owner = HandleOf(call);
  RunKeepingCurrentFolder(call, name, [&] {
    std::optional<std::wstring> chosen = ShowFolderPicker(owner, picker.folder);
    // The picker remembers a choice only when it converts exactly; otherwise the previous folder
    // stays.
    if (chosen) picker.folder = ToAnsiExactly(*chosen).value_or(picker.folder);
    return chosen;
  });
}

void BrowseFolder(Call& call) {
  BrowseFolderFrom(call, call.NameArg(1));
}

void BrowseFolderDir(Call& call) {
  const std::string start = call.ResolveArg(1);
  const std::string name = call.NameArg(2);
  // The start folder is saved before the picker opens, so it stays as the next browsefolder's
  // start even if the user cancels.
  FamilyOf<FolderPicker>(call).folder = start;
  BrowseFolderFrom(call, name);
}

// One setter is made for each settings field. For example, browsefiletitle stores its resolved
// argument 1 in title, which the next browsefile then uses.
template <std::string FileDialogSettings::*setting>
void SetFileDialogSetting(Call& call) {
  FamilyOf<FileDialogSettings>(call).*setting = call.ResolveArg(1);
}

// Each entry gives the command's name, its arguments, what it writes, a description and the
// function that handles it.
constexpr CommandEntry kCommands[] = {
    {"browsefiledir", "1 folder (resolved)", "", "The file dialog opens in that folder.",
     SetFileDialogSetting<&FileDialogSettings::folder>},
    {"browsefiletitle", "1 text (resolved)", "", "The file dialog's title.",
     SetFileDialogSetting<&FileDialogSettings::title>},
    {"browsefile_defext", "1 extension (resolved)", "",
     "The extension the file dialog adds to names typed without one.",
     SetFileDialogSetting<&FileDialogSettings::defaultExtension>},
    {"browsefile_filterlist", "1 filter (resolved)", "",
     "The file dialog's file types: description \"|\" pattern pairs joined by \"|\"; a pattern "
     "may hold several wildcards joined by \";\".",
     SetFileDialogSetting<&FileDialogSettings::filter>},
    {"browsefile_buttontext", "1 text (resolved)", "",
     "The caption of the file dialog's OK button.",
     SetFileDialogSetting<&FileDialogSettings::okCaption>},
    {"browsefile_filtertext", "1 text (resolved)", "",
     "The caption of the file dialog's file-type label.",
     SetFileDialogSetting<&FileDialogSettings::fileTypeCaption>},
    {"browsefile", "1 variable name", "1: the chosen file's full path, empty when cancelled",
     "Shows the file-open dialog with the settings above (they stay between calls); the current "
     "folder is set back afterwards. A name the system's code page cannot hold fails.",
     BrowseFile},
    {"browsefolder", "1 variable name", "1: the chosen folder, empty when cancelled",
     "Shows the folder picker at the last folder chosen or set (\"c:\\\" at first); the current "
     "folder is set back afterwards.",
     BrowseFolder},
    {"browsefolderdir", "1 start folder (resolved), 2 variable name",
     "2: the chosen folder, empty when cancelled", "As browsefolder, opening at folder 1.",
     BrowseFolderDir},
};

}  // namespace

// Adds all the entries above under the family name "File and folder dialogs".
void RegisterFileDialogCommands(CommandTable& table) {
  table.AddFamily("File and folder dialogs", kCommands);
}

}  // namespace vantrel
