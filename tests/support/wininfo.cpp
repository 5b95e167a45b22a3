// vantrel-wininfo: looks at windows from outside, as a user would, for the end-to-end tests.
//
//   vantrel-wininfo list [--exe PATH|NAME] [--hidden] [--children]
//       one JSON object per line for each top-level window (visible ones unless --hidden)
//   vantrel-wininfo press --caption TEXT --button TEXT [--timeout MS] [--exe PATH|NAME]
//       waits for a visible top-level window with that caption (of that program), clicks its button
//       with that text ('&' ignored), prints one JSON line with the window's texts; exit code 1 if
//       absent
//   vantrel-wininfo fill --caption TEXT --id N --text TEXT [--timeout MS] [--exe PATH|NAME]
//       waits for a visible top-level window with that caption (of that program) and puts the
//       text into its control with that id (an edit box or a combo box's edit field), as typing
//       would; exit code 1 if absent
//   vantrel-wininfo key --exe PATH|NAME --vk CODE [--alt]
//       brings the program's first visible top-level window to the front and types the key
//       (with Alt held) through the system's input queue, as a user at the keyboard would
//   vantrel-wininfo close --exe PATH|NAME
//       asks the program's visible top-level windows to close, as their close button does
//   vantrel-wininfo screen
//       one JSON line: the monitors' rectangles in the system's order and the cursor position
//
// Exit codes: 0 done, 1 nothing found, 2 bad usage, 3 input not delivered.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Options {
  std::string mode;
  std::wstring exe;
  std::wstring caption;
  std::wstring button;
  std::wstring text;
  int id = 0;
  DWORD timeoutMs = 5000;
  WORD virtualKey = 0;
  bool alt = false;
  bool hidden = false;
  bool children = false;
};

std::string Json(const std::wstring& text) {
  std::string out = "\"";
  for (wchar_t c : text) {
    if (c == L'"' || c == L'\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(c));
      out += buf;
    }
  }
  return out + "\"";
}

std::wstring Widen(const char* text) {
  int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  std::wstring out(n > 0 ? n - 1 : 0, L'\0');
  if (n > 1) MultiByteToWideChar(CP_ACP, 0, text, -1, out.data(), n);
  return out;
}

std::wstring WindowText(HWND window) {
  wchar_t buf[1024] = {};
  // WM_GETTEXT rather than GetWindowText: the latter does not read other processes' controls.
  SendMessageTimeoutW(window, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(buf), SMTO_ABORTIFHUNG,
                      2000, nullptr);
  return buf;
}

std::wstring ClassName(HWND window) {
  wchar_t buf[256] = {};
  GetClassNameW(window, buf, 256);
  return buf;
}

std::wstring ProcessImage(DWORD pid) {
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (!process) return L"";
  wchar_t buf[MAX_PATH * 2] = {};
  DWORD size = MAX_PATH * 2;
  if (!QueryFullProcessImageNameW(process, 0, buf, &size)) buf[0] = 0;
  CloseHandle(process);
  return buf;
}

bool SameText(const std::wstring& a, const std::wstring& b) {
  return CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

bool ImageMatches(const std::wstring& image, const std::wstring& wanted) {
  if (wanted.empty()) return true;
  if (wanted.find(L'\\') != std::wstring::npos) return SameText(image, wanted);
  size_t slash = image.find_last_of(L"\\/");
  return SameText(slash == std::wstring::npos ? image : image.substr(slash + 1), wanted);
}

std::string Rect(const RECT& r) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "[%ld,%ld,%ld,%ld]", r.left, r.top, r.right, r.bottom);
  return buf;
}

std::string Decimal(DWORD value) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%lu", static_cast<unsigned long>(value));
  return buf;
}

std::string Layered(HWND window) {
  if (!(GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_LAYERED)) return "null";
  COLORREF key = 0;
  BYTE alpha = 0;
  DWORD flags = 0;
  if (!GetLayeredWindowAttributes(window, &key, &alpha, &flags)) return "{}";
  std::string out = "{\"flags\":" + Decimal(flags);
  if (flags & LWA_ALPHA) out += ",\"alpha\":" + Decimal(alpha);
  if (flags & LWA_COLORKEY) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "\"#%02X%02X%02X\"", GetRValue(key), GetGValue(key),
                  GetBValue(key));
    out += ",\"colorkey\":" + std::string(buf);
  }
  return out + "}";
}

// The window's shape, in window coordinates: null for a plain rectangle, else its bounding box
// and its rectangles (at most kMaxRegionRects of them, "count" tells how many there are).
std::string Region(HWND window) {
  constexpr DWORD kMaxRegionRects = 200;
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  const int kind = GetWindowRgn(window, region);
  if (kind == ERROR) {
    DeleteObject(region);
    return "null";
  }
  std::vector<char> data(GetRegionData(region, 0, nullptr));
  std::string out = "{\"count\":0,\"box\":[0,0,0,0],\"rects\":[]}";
  if (!data.empty() && GetRegionData(region, static_cast<DWORD>(data.size()),
                                     reinterpret_cast<RGNDATA*>(data.data()))) {
    const auto* header = reinterpret_cast<const RGNDATAHEADER*>(data.data());
    const auto* rects = reinterpret_cast<const RECT*>(data.data() + header->dwSize);
    out = "{\"count\":" + Decimal(header->nCount) + ",\"box\":" + Rect(header->rcBound) +
          ",\"rects\":[";
    for (DWORD i = 0; i < header->nCount && i < kMaxRegionRects; ++i) {
      if (i) out += ",";
      out += Rect(rects[i]);
    }
    out += "]}";
  }
  DeleteObject(region);
  return out;
}

BOOL CALLBACK CollectWindow(HWND window, LPARAM list) {
  reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
  return TRUE;
}

std::vector<HWND> ChildWindows(HWND parent) {
  std::vector<HWND> list;
  EnumChildWindows(parent, CollectWindow, reinterpret_cast<LPARAM>(&list));
  return list;
}

std::vector<HWND> TopLevelWindows() {
  std::vector<HWND> list;
  EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&list));
  return list;
}

// A combo box's entries, as the user sees them in its list.
std::string ComboItems(HWND combo) {
  std::string out = "[";
  const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    wchar_t item[512] = {};
    if (SendMessageW(combo, CB_GETLBTEXTLEN, i, 0) < 512) {
      SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item));
    }
    out += (i ? "," : "") + Json(item);
  }
  return out + "]";
}

std::string Children(HWND window) {
  std::string out = "[";
  for (HWND child : ChildWindows(window)) {
    if (out.size() > 1) out += ",";
    RECT r;
    GetWindowRect(child, &r);
    const std::wstring kind = ClassName(child);
    out += "{\"class\":" + Json(kind) + ",\"text\":" + Json(WindowText(child)) +
           ",\"id\":" + std::to_string(GetDlgCtrlID(child)) +
           ",\"visible\":" + (IsWindowVisible(child) ? "true" : "false") + ",\"rect\":" + Rect(r);
    if (SameText(kind, L"Button")) {
      out += ",\"checked\":" +
             std::string(SendMessageW(child, BM_GETCHECK, 0, 0) == BST_CHECKED ? "true" : "false");
    }
    if (SameText(kind, L"ComboBox")) out += ",\"items\":" + ComboItems(child);
    out += "}";
  }
  return out + "]";
}

std::string Describe(HWND window, bool withChildren) {
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
  LONG_PTR exStyle = GetWindowLongPtrW(window, GWL_EXSTYLE);
  RECT rect, client;
  GetWindowRect(window, &rect);
  GetClientRect(window, &client);
  RECT clientOnScreen = client;
  MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&clientOnScreen), 2);
  char handle[32];
  std::snprintf(handle, sizeof handle, "%llu",
                static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(window)));
  std::string out =
      std::string("{\"hwnd\":") + handle + ",\"pid\":" + std::to_string(pid) +
      ",\"exe\":" + Json(ProcessImage(pid)) + ",\"title\":" + Json(WindowText(window)) +
      ",\"class\":" + Json(ClassName(window)) + ",\"style\":" + Decimal(static_cast<DWORD>(style)) +
      ",\"exstyle\":" + Decimal(static_cast<DWORD>(exStyle)) + ",\"rect\":" + Rect(rect) +
      ",\"client\":" + Rect(client) + ",\"client_screen\":" + Rect(clientOnScreen) +
      ",\"visible\":" + (IsWindowVisible(window) ? "true" : "false") +
      ",\"enabled\":" + (IsWindowEnabled(window) ? "true" : "false") +
      ",\"iconic\":" + (IsIconic(window) ? "true" : "false") +
      ",\"zoomed\":" + (IsZoomed(window) ? "true" : "false") +
      ",\"topmost\":" + ((exStyle & WS_EX_TOPMOST) ? "true" : "false") +
      ",\"owner\":" + std::to_string(reinterpret_cast<UINT_PTR>(GetWindow(window, GW_OWNER))) +
      ",\"layered\":" + Layered(window) + ",\"region\":" + Region(window);
  if (withChildren) out += ",\"children\":" + Children(window);
  return out + "}";
}

int List(const Options& options) {
  for (HWND window : TopLevelWindows()) {
    if (!options.hidden && !IsWindowVisible(window)) continue;
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (!ImageMatches(ProcessImage(pid), options.exe)) continue;
    std::printf("%s\n", Describe(window, options.children).c_str());
  }
  return 0;
}

std::wstring WithoutAmpersands(const std::wstring& text) {
  std::wstring out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == L'&' && i + 1 < text.size()) ++i;
    out += text[i];
  }
  return out;
}

HWND FindButton(HWND dialog, const std::wstring& text) {
  const std::wstring wanted = WithoutAmpersands(text);
  for (HWND child : ChildWindows(dialog)) {
    if (SameText(ClassName(child), L"Button") &&
        SameText(WithoutAmpersands(WindowText(child)), wanted)) {
      return child;
    }
  }
  return nullptr;
}

// Waits for a visible top-level window with the caption (of the program) in which `find` finds a
// control; null when none came in time.
template <typename Find>
HWND WaitForControl(const Options& options, Find find) {
  DWORD start = GetTickCount();
  do {
    for (HWND window : TopLevelWindows()) {
      if (!IsWindowVisible(window) || WindowText(window) != options.caption) continue;
      DWORD pid = 0;
      GetWindowThreadProcessId(window, &pid);
      if (!ImageMatches(ProcessImage(pid), options.exe)) continue;
      if (HWND control = find(window)) return control;
    }
    Sleep(50);
  } while (GetTickCount() - start < options.timeoutMs);
  return nullptr;
}

int Press(const Options& options) {
  HWND button =
      WaitForControl(options, [&](HWND window) { return FindButton(window, options.button); });
  if (!button) {
    std::fprintf(stderr, "no window \"%ls\" with a button \"%ls\"\n", options.caption.c_str(),
                 options.button.c_str());
    return 1;
  }
  std::string description = Describe(GetAncestor(button, GA_ROOT), true);
  // BM_CLICK is what a mouse click on the button sends its dialog; post it so a dialog that
  // never returns cannot block this helper.
  PostMessageW(button, BM_CLICK, 0, 0);
  std::printf("%s\n", description.c_str());
  return 0;
}

int Fill(const Options& options) {
  HWND control = WaitForControl(options, [&](HWND window) -> HWND {
    for (HWND child : ChildWindows(window)) {
      if (GetDlgCtrlID(child) == options.id && IsWindowVisible(child)) return child;
    }
    return nullptr;
  });
  if (!control) {
    std::fprintf(stderr, "no window \"%ls\" with a control %d\n", options.caption.c_str(),
                 options.id);
    return 1;
  }
  SendMessageTimeoutW(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(options.text.c_str()),
                      SMTO_ABORTIFHUNG, 2000, nullptr);
  std::printf("%s\n", Describe(GetAncestor(control, GA_ROOT), true).c_str());
  return 0;
}

std::vector<HWND> WindowsOf(const std::wstring& exe) {
  std::vector<HWND> list;
  for (HWND window : TopLevelWindows()) {
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (IsWindowVisible(window) && ImageMatches(ProcessImage(pid), exe)) list.push_back(window);
  }
  return list;
}

INPUT KeyInput(WORD virtualKey, bool up) {
  INPUT input = {};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = virtualKey;
  input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC));
  input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  return input;
}

// Keyboard input goes to the foreground window at the moment it is sent; another program's new
// window can take the foreground at any time, so the key is typed only once ours has it.
bool BringToFront(HWND window) {
  for (int attempt = 0; attempt < 40; ++attempt) {
    SetForegroundWindow(window);
    if (GetForegroundWindow() == window) return true;
    Sleep(50);
  }
  return false;
}

int Key(const Options& options) {
  std::vector<HWND> windows = WindowsOf(options.exe);
  if (windows.empty()) return 1;
  std::vector<INPUT> inputs;
  if (options.alt) inputs.push_back(KeyInput(VK_MENU, false));
  inputs.push_back(KeyInput(options.virtualKey, false));
  inputs.push_back(KeyInput(options.virtualKey, true));
  if (options.alt) inputs.push_back(KeyInput(VK_MENU, true));
  if (!BringToFront(windows.front())) return 3;
  UINT sent = SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
  std::printf("%s\n", Describe(windows.front(), false).c_str());
  return sent == inputs.size() ? 0 : 3;
}

int Close(const Options& options) {
  std::vector<HWND> windows = WindowsOf(options.exe);
  for (HWND window : windows) PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
  return windows.empty() ? 1 : 0;
}

BOOL CALLBACK CollectMonitor(HMONITOR, HDC, LPRECT area, LPARAM list) {
  reinterpret_cast<std::vector<RECT>*>(list)->push_back(*area);
  return TRUE;
}

int Screen() {
  std::vector<RECT> monitors;
  EnumDisplayMonitors(nullptr, nullptr, CollectMonitor, reinterpret_cast<LPARAM>(&monitors));
  std::string out = "{\"monitors\":[";
  for (size_t i = 0; i < monitors.size(); ++i) {
    if (i) out += ",";
    out += Rect(monitors[i]);
  }
  POINT cursor{};
  GetCursorPos(&cursor);
  out += "],\"cursor\":[" + std::to_string(cursor.x) + "," + std::to_string(cursor.y) + "]}";
  std::printf("%s\n", out.c_str());
  return 0;
}

bool ParseOptions(int argc, char** argv, Options& options) {
  if (argc < 2) return false;
  options.mode = argv[1];
  for (int i = 2; i < argc; ++i) {
    std::string arg = argv[i];
    bool hasValue = i + 1 < argc;
    if (arg == "--hidden") {
      options.hidden = true;
    } else if (arg == "--children") {
      options.children = true;
    } else if (arg == "--exe" && hasValue) {
      options.exe = Widen(argv[++i]);
    } else if (arg == "--caption" && hasValue) {
      options.caption = Widen(argv[++i]);
    } else if (arg == "--text" && hasValue) {
      options.text = Widen(argv[++i]);
    } else if (arg == "--id" && hasValue) {
      options.id = static_cast<int>(std::strtol(argv[++i], nullptr, 0));
    } else if (arg == "--button" && hasValue) {
      options.button = Widen(argv[++i]);
    } else if (arg == "--alt") {
      options.alt = true;
    } else if (arg == "--vk" && hasValue) {
      options.virtualKey = static_cast<WORD>(std::strtoul(argv[++i], nullptr, 0));
    } else if (arg == "--timeout" && hasValue) {
      options.timeoutMs = std::strtoul(argv[++i], nullptr, 10);
    } else {
      return false;
    }
  }
  if (options.mode == "press") return !options.button.empty();
  if (options.mode == "fill") return options.id != 0;
  if (options.mode == "key") return !options.exe.empty() && options.virtualKey != 0;
  if (options.mode == "close") return !options.exe.empty();
  return options.mode == "list" || options.mode == "screen";
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::fprintf(stderr,
                 "usage: vantrel-wininfo list [--exe PATH|NAME] [--hidden] [--children]\n"
                 "       vantrel-wininfo press --caption TEXT --button TEXT [--timeout MS] [--exe "
                 "PATH|NAME]\n"
                 "       vantrel-wininfo fill --caption TEXT --id N --text TEXT [--timeout MS] "
                 "[--exe PATH|NAME]\n"
                 "       vantrel-wininfo key --exe PATH|NAME --vk CODE [--alt]\n"
                 "       vantrel-wininfo close --exe PATH|NAME\n"
                 "       vantrel-wininfo screen\n");
    return 2;
  }
  int code = options.mode == "list"     ? List(options)
             : options.mode == "screen" ? Screen()
             : options.mode == "press"  ? Press(options)
             : options.mode == "fill"   ? Fill(options)
             : options.mode == "key"    ? Key(options)
                                        : Close(options);
  std::fflush(stdout);
  return code;
}
