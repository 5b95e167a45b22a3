/*
 * Registers commands that act on the desktop: listing top-level windows, bringing one to the
 * front, changing the wallpaper and writing shortcut files. The wallpaper and shortcut code use
 * COM through two small owners. ComScope initialises COM for one command, and ComPtr releases one
 * interface reference. Each COM function declares its ComScope before its ComPtrs, so the
 * interfaces are released before COM is uninitialised. Failures in these commands are not
 * reported.
 */
#include "commands/local/desktop_commands.h"

#include <windows.h>
#include <wininet.h>
#include <shlobj.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/bridge/call.h"
#include "core/system/system_facts.h"
#include "platform/system_info.h"
#include "platform/text.h"

namespace vantrel {
namespace {

// A window that does not answer a broadcast within this time is passed over.
constexpr UINT kBroadcastTimeoutMs = 5000;

template <typename Interface>
class ComPtr {
 public:
  ComPtr() = default;
  // Releases the one reference it holds; copying is deleted so that reference is never released
  // twice.
  ~ComPtr() {
    if (p_) p_->Release();
  }
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  Interface* operator->() const { return p_; }
  Interface* get() const { return p_; }
  // Hands the raw slot to CoCreateInstance or QueryInterface to fill; it is used here only on
  // empty pointers.
  void** out() { return reinterpret_cast<void**>(&p_); }

 private:
  Interface* p_ = nullptr;
};

// COM for one command on the main thread, which the player has already set up.
class ComScope {
 public:
  // CoUninitialize is paired only with a successful CoInitialize, which includes the case where
  // COM was already set up.
  ComScope() : ok_(SUCCEEDED(CoInitialize(nullptr))) {}
  ~ComScope() {
    if (ok_) CoUninitialize();
  }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;

 private:
  bool ok_;
};

void GetWindowList(Call& call) {
  std::vector<std::string> entries;
  // The vector's address goes through the LPARAM to EnumWindowsEntry, which fills it for each
  // window.
  EnumWindows(EnumWindowsEntry, reinterpret_cast<LPARAM>(&entries));
  call.SetVariable(call.NameArg(1), WindowListText(entries));
}

void SetWindowFocus(Call& call) {
  // The number is read leniently, cut to 32 bits and widened to pointer size to form the handle.
  const HWND window = reinterpret_cast<HWND>(
      static_cast<std::uintptr_t>(static_cast<std::uint32_t>(call.LenientInt(call.ResolveArg(1)))));
  // Restoring first brings a minimised window back before it is made the foreground window.
  ShowWindow(window, SW_RESTORE);
  SetForegroundWindow(window);
}

void BroadcastIniChange(const char* section) {
  // SMTO_ABORTIFHUNG passes over hung windows, and each window gets at most 5 s to answer.
  SendMessageTimeoutA(HWND_BROADCAST, WM_WININICHANGE, 0, reinterpret_cast<LPARAM>(section),
                      SMTO_ABORTIFHUNG, kBroadcastTimeoutMs, nullptr);
}

// Taken by value because SystemParametersInfoA needs a non-const buffer. The first call announces
// the change, the second stores it in the user profile, then both broadcasts tell every window.
void ChangeWallpaperBySystemParameters(std::string image) {
  SystemParametersInfoA(SPI_SETDESKWALLPAPER, 0, image.data(), SPIF_SENDWININICHANGE);
  SystemParametersInfoA(SPI_SETDESKWALLPAPER, 0, image.data(), SPIF_UPDATEINIFILE);
  BroadcastIniChange(nullptr);
  BroadcastIniChange("Desktop");
}

bool ChangeWallpaperByActiveDesktop(const std::string& image) {
  // Declared before the ComPtr, so the interface is released before COM is uninitialised.
  ComScope com;
  ComPtr<IActiveDesktop> desktop;
  if (FAILED(CoCreateInstance(CLSID_ActiveDesktop, nullptr, CLSCTX_INPROC_SERVER,
                              IID_IActiveDesktop, desktop.out()))) {
    return false;
  }
  const std::wstring wide = ToWide(image);
  if (FAILED(desktop->SetWallpaper(wide.c_str(), 0))) return false;
  // The change takes effect only with ApplyChanges; any failed step returns false so the caller
  // can fall back.
  return SUCCEEDED(desktop->ApplyChanges(AD_APPLY_ALL | AD_APPLY_FORCE | AD_APPLY_BUFFERED_REFRESH));
}

// Where the Active Desktop object cannot change it, the system parameters do.
void SetWallpaper(Call& call) {
  const std::string image = call.ResolveArg(1);
  if (!ChangeWallpaperByActiveDesktop(image)) ChangeWallpaperBySystemParameters(image);
}

void SetWallpaperAlt(Call& call) {
  ChangeWallpaperBySystemParameters(call.ResolveArg(1));
}

void MakeShortcut(Call& call) {
  const std::string target = call.ResolveArg(1);
  const std::string folder = call.ResolveArg(2);
  const std::string description = call.ResolveArg(3);
  const std::string iconFile = call.ResolveArg(4);
  const int iconIndex = call.LenientInt(call.ResolveArg(5));
  const std::string file = call.ResolveArg(6);
  ComScope com;
  ComPtr<IShellLinkA> link;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                              link.out()))) {
    return;
  }
  // The fields are set one by one; their results are not checked, and only creation, the
  // IPersistFile query and the save decide whether a file is written.
  link->SetArguments("");
  link->SetShowCmd(0);
  link->SetWorkingDirectory(folder.c_str());
  link->SetPath(target.c_str());
  link->SetDescription(description.c_str());
  link->SetHotkey(0);
  link->SetIconLocation(iconFile.c_str(), iconIndex);
  ComPtr<IPersistFile> persist;
  if (FAILED(link->QueryInterface(IID_IPersistFile, persist.out()))) return;
  // Saved under the wide form of the path; TRUE makes this file the link's current file.
  persist->Save(ToWide(file).c_str(), TRUE);
}

constexpr CommandEntry kCommands[] = {
    {"getwindowlist", "1 name", "1: \";title,handle\" for every window",
     "The visible, titled top-level windows from the top of the Z order; empty when there are "
     "none.",
     GetWindowList},
    {"setwindowfocus", "1 window handle (resolved, number)", "",
     "Restores the window and brings it to the front.", SetWindowFocus},
    {"setwallpaper", "1 image file (resolved)", "",
     "Makes the picture the desktop's wallpaper (through the Active Desktop where it can). "
     "Nothing is reported.",
     SetWallpaper},
    {"setwallpaper_alt", "1 image file (resolved)", "",
     "Makes the picture the wallpaper through the system parameters and tells every window. "
     "Nothing is reported.",
     SetWallpaperAlt},
    {"makeshortcut",
     "1 target, 2 working folder, 3 description, 4 icon file, 5 icon index (number), "
     "6 shortcut file (all resolved)",
     "", "Writes a shortcut to the target. Nothing is reported.", MakeShortcut},
};

}  // namespace

void RegisterDesktopCommands(CommandTable& table) {
  table.AddFamily("Windows and desktop", kCommands);
}

}  // namespace vantrel
