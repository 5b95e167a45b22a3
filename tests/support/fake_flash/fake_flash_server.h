#pragma once
#include <objbase.h>
#include <windows.h>

#include <string>
#include <vector>

#include "fake_flash.h"

namespace fake_flash {

// Registers the stand-in control (fake_flash.dll beside the test program) while it lives, and
// reads the log the control keeps of the calls it received. Each instance registers the server
// under a class id of its own, so test processes running side by side never share (or delete)
// one another's registration. Wine's COM reads class registrations only from the machine's
// classes, so that is where it goes; the class id is fresh and never the real control's.
class Server {
 public:
  Server() {
    wchar_t path[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring dll(path, n);
    dll = dll.substr(0, dll.find_last_of(L"\\/") + 1) + L"fake_flash.dll";
    // Loaded here as well, so the log outlives the control objects.
    module_ = LoadLibraryW(dll.c_str());
    CoCreateGuid(&clsid_);
    wchar_t clsid[40];
    StringFromGUID2(clsid_, clsid, 40);
    key_ = std::wstring(L"Software\\Classes\\CLSID\\") + clsid;
    std::wstring server = key_ + L"\\InprocServer32";
    registered_ =
        SetValue(server, nullptr, dll) && SetValue(server, L"ThreadingModel", L"Apartment");
    ClearLog();
  }
  ~Server() {
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, key_.c_str());
    if (module_) FreeLibrary(module_);
  }
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  bool Ready() const { return module_ && registered_; }
  const CLSID& Clsid() const { return clsid_; }

  std::wstring Log() const {
    auto log = Function<LogFunction>("FakeFlashLog");
    if (!log) return L"(no log)";
    std::wstring text(log(nullptr, 0) + 1, L'\0');
    text.resize(log(text.data(), static_cast<int>(text.size())));
    return text;
  }
  void ClearLog() const {
    if (auto clear = Function<ClearLogFunction>("FakeFlashClearLog")) clear();
  }
  int LiveObjects() const {
    auto live = Function<LiveObjectsFunction>("FakeFlashLiveObjects");
    return live ? live() : -1;
  }

 private:
  template <typename F>
  F Function(const char* name) const {
    return module_ ? reinterpret_cast<F>(GetProcAddress(module_, name)) : nullptr;
  }
  static bool SetValue(const std::wstring& key, const wchar_t* name, const std::wstring& value) {
    return RegSetKeyValueW(HKEY_LOCAL_MACHINE, key.c_str(), name, REG_SZ, value.c_str(),
                           static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))) ==
           ERROR_SUCCESS;
  }

  CLSID clsid_{};
  HMODULE module_ = nullptr;
  std::wstring key_;
  bool registered_ = false;
};

// A plain top-level window to host controls in, with a client area of the given size.
inline HWND CreateHostWindow(int width, int height) {
  return CreateWindowExW(0, L"STATIC", L"fake flash host", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN,
                         0, 0, width, height, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
}

inline BOOL CALLBACK CollectWindow(HWND child, LPARAM list) {
  reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
  return TRUE;
}

inline std::vector<HWND> ChildWindows(HWND parent) {
  std::vector<HWND> children;
  EnumChildWindows(parent, CollectWindow, reinterpret_cast<LPARAM>(&children));
  return children;
}

}  // namespace fake_flash
