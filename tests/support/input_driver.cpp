// vantrel-input: mouse input for the end-to-end tests, as a user would give it. (Files are
// dropped from the X display side, tests/e2e/xdnd.py: Wine makes WM_DROPFILES only from those.)
//
//   vantrel-input drag --hwnd N --button left|right --from X,Y --by DX,DY
//       brings the window to the front, presses the button at the screen point, moves the
//       mouse by (DX, DY) in steps and lets the button go, all through the system's input queue
//   vantrel-input move --to X,Y
//       moves the mouse cursor to the screen point through the input queue
//   vantrel-input click --button left|right --at X,Y [--hwnd N]
//       clicks the button at the screen point (bringing the window to the front first)
//   vantrel-input keys --vk CODE [--vk CODE]... [--hwnd N]
//       types the keys (VK_ codes) one after another into whatever has the keyboard focus, such
//       as a menu the last click opened (bringing the window to the front first)
//
// Prints the cursor position afterwards as JSON. Exit codes: 0 done, 2 bad usage, 3 input not
// delivered.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Options {
  std::string mode;
  HWND window = nullptr;
  bool right = false;
  POINT from{};
  POINT by{};
  std::vector<WORD> keys;
};

bool ParsePoint(const char* text, POINT& point) {
  char* end = nullptr;
  point.x = std::strtol(text, &end, 10);
  if (*end != ',') return false;
  point.y = std::strtol(end + 1, &end, 10);
  return *end == 0;
}

bool BringToFront(HWND window) {
  for (int attempt = 0; attempt < 40; ++attempt) {
    SetForegroundWindow(window);
    if (GetForegroundWindow() == window) return true;
    Sleep(50);
  }
  return false;
}

// Absolute positions in the 0..65535 space of the primary screen.
INPUT MouseAt(POINT p, DWORD flags) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dx = MulDiv(p.x, 65536, GetSystemMetrics(SM_CXSCREEN)) + 1;
  input.mi.dy = MulDiv(p.y, 65536, GetSystemMetrics(SM_CYSCREEN)) + 1;
  input.mi.dwFlags = flags | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  return input;
}

bool Send(INPUT input) {
  bool sent = SendInput(1, &input, sizeof input) == 1;
  // Each event is taken by the receiving program before the next one is made.
  Sleep(30);
  return sent;
}

int Drag(const Options& options) {
  const DWORD down = options.right ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN;
  const DWORD up = options.right ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP;
  if (!BringToFront(options.window)) return 3;
  bool sent = Send(MouseAt(options.from, 0)) && Send(MouseAt(options.from, down));
  constexpr int kSteps = 5;
  POINT p = options.from;
  for (int i = 1; i <= kSteps && sent; ++i) {
    p = {options.from.x + options.by.x * i / kSteps, options.from.y + options.by.y * i / kSteps};
    sent = Send(MouseAt(p, 0));
  }
  sent = sent && Send(MouseAt(p, up));
  return sent ? 0 : 3;
}

int Move(const Options& options) {
  return Send(MouseAt(options.from, 0)) ? 0 : 3;
}

int Click(const Options& options) {
  const DWORD down = options.right ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN;
  const DWORD up = options.right ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP;
  if (options.window && !BringToFront(options.window)) return 3;
  const bool sent = Send(MouseAt(options.from, 0)) && Send(MouseAt(options.from, down)) &&
                    Send(MouseAt(options.from, up));
  return sent ? 0 : 3;
}

INPUT Key(WORD virtualKey, bool up) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = virtualKey;
  input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC));
  input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  return input;
}

int Keys(const Options& options) {
  if (options.window && !BringToFront(options.window)) return 3;
  for (WORD key : options.keys) {
    if (!Send(Key(key, false)) || !Send(Key(key, true))) return 3;
  }
  return 0;
}

bool ParseOptions(int argc, char** argv, Options& options) {
  if (argc < 2) return false;
  options.mode = argv[1];
  for (int i = 2; i < argc; ++i) {
    std::string arg = argv[i];
    bool hasValue = i + 1 < argc;
    if (arg == "--hwnd" && hasValue) {
      options.window =
          reinterpret_cast<HWND>(static_cast<UINT_PTR>(std::strtoull(argv[++i], nullptr, 0)));
    } else if (arg == "--button" && hasValue) {
      options.right = std::string(argv[++i]) == "right";
    } else if (arg == "--vk" && hasValue) {
      options.keys.push_back(static_cast<WORD>(std::strtoul(argv[++i], nullptr, 0)));
    } else if ((arg == "--from" || arg == "--to" || arg == "--at") && hasValue) {
      if (!ParsePoint(argv[++i], options.from)) return false;
    } else if (arg == "--by" && hasValue) {
      if (!ParsePoint(argv[++i], options.by)) return false;
    } else {
      return false;
    }
  }
  if (options.mode == "move" || options.mode == "click") return true;
  if (options.mode == "keys") return !options.keys.empty();
  return options.mode == "drag" && options.window;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::fprintf(stderr,
                 "usage: vantrel-input drag --hwnd N --button left|right --from X,Y --by DX,DY\n"
                 "       vantrel-input move --to X,Y\n"
                 "       vantrel-input click --button left|right --at X,Y [--hwnd N]\n"
                 "       vantrel-input keys --vk CODE [--vk CODE]... [--hwnd N]\n");
    return 2;
  }
  int code = options.mode == "drag"    ? Drag(options)
             : options.mode == "click" ? Click(options)
             : options.mode == "keys"  ? Keys(options)
                                       : Move(options);
  POINT cursor{};
  GetCursorPos(&cursor);
  std::printf("{\"cursor\":[%ld,%ld]}\n", cursor.x, cursor.y);
  std::fflush(stdout);
  return code;
}
