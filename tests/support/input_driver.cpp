// vantrel-input: mouse and drag-and-drop input for the end-to-end tests, as a user would give it.
//
//   vantrel-input drop --hwnd N [--at X,Y] FILE...
//       drops the files on the window the way the shell does: a DROPFILES block in a global
//       memory handle, sent with WM_DROPFILES (the drop point in client coordinates)
//   vantrel-input oledrop --at X,Y FILE...
//       drags the files with OLE drag and drop, as Explorer does, and lets them go at the screen
//       point
//   vantrel-input drag --hwnd N --button left|right --from X,Y --by DX,DY
//       brings the window to the front, presses the button at the screen point, moves the
//       mouse by (DX, DY) in steps and lets the button go, all through the system's input queue
//   vantrel-input click --hwnd N --button left|right --at X,Y
//       brings the window to the front and clicks at the screen point
//   vantrel-input move --to X,Y
//       moves the mouse cursor to the screen point through the input queue
//
// Prints the cursor position afterwards as JSON. Exit codes: 0 done, 2 bad usage, 3 input not
// delivered.
#include <windows.h>
// Needs the types of windows.h.
#include <ole2.h>
#include <shlobj.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Options {
  std::string mode;
  HWND window = nullptr;
  bool right = false;
  POINT from{};
  POINT by{};
  std::vector<std::wstring> files;
};

bool ParsePoint(const char* text, POINT& point) {
  char* end = nullptr;
  point.x = std::strtol(text, &end, 10);
  if (*end != ',') return false;
  point.y = std::strtol(end + 1, &end, 10);
  return *end == 0;
}

std::wstring Widen(const char* text) {
  int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  std::wstring out(n > 0 ? n - 1 : 0, L'\0');
  if (n > 1) MultiByteToWideChar(CP_ACP, 0, text, -1, out.data(), n);
  return out;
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

int Drop(const Options& options) {
  size_t chars = 1;
  for (const std::wstring& file : options.files) chars += file.size() + 1;
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + chars * 2);
  auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
  drop->pFiles = sizeof(DROPFILES);
  drop->pt = options.from;
  drop->fWide = TRUE;
  auto* names = reinterpret_cast<wchar_t*>(reinterpret_cast<char*>(drop) + sizeof(DROPFILES));
  for (const std::wstring& file : options.files) {
    std::memcpy(names, file.c_str(), (file.size() + 1) * 2);
    names += file.size() + 1;
  }
  GlobalUnlock(memory);
  if (!PostMessageW(options.window, WM_DROPFILES, reinterpret_cast<WPARAM>(memory), 0)) return 3;
  return 0;
}

HGLOBAL DropBlock(const Options& options) {
  size_t chars = 1;
  for (const std::wstring& file : options.files) chars += file.size() + 1;
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + chars * 2);
  auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
  drop->pFiles = sizeof(DROPFILES);
  drop->pt = options.from;
  drop->fWide = TRUE;
  auto* names = reinterpret_cast<wchar_t*>(reinterpret_cast<char*>(drop) + sizeof(DROPFILES));
  for (const std::wstring& file : options.files) {
    std::memcpy(names, file.c_str(), (file.size() + 1) * 2);
    names += file.size() + 1;
  }
  GlobalUnlock(memory);
  return memory;
}

// The file list as Explorer offers it: CF_HDROP on global memory.
class FileData final : public IDataObject {
 public:
  explicit FileData(const Options& options) : options_(options) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (iid == IID_IUnknown || iid == IID_IDataObject) {
      *out = this;
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override {
    if (QueryGetData(format) != S_OK) return DV_E_FORMATETC;
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = DropBlock(options_);
    medium->pUnkForRelease = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override {
    return format->cfFormat == CF_HDROP && (format->tymed & TYMED_HGLOBAL) ? S_OK : DV_E_FORMATETC;
  }
  HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
    out->ptd = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) override {
    if (direction != DATADIR_GET) return E_NOTIMPL;
    FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    return SHCreateStdEnumFmtEtc(1, &format, out);
  }
  HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override {
    return OLE_E_ADVISENOTSUPPORTED;
  }
  HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
  HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override {
    return OLE_E_ADVISENOTSUPPORTED;
  }

 private:
  const Options& options_;
};

// The drop happens as soon as the button is found up: the cursor already rests on the target.
class DropAtCursor final : public IDropSource {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (iid == IID_IUnknown || iid == IID_IDropSource) {
      *out = this;
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escape, DWORD keys) override {
    if (escape) return DRAGDROP_S_CANCEL;
    return (keys & MK_LBUTTON) ? S_OK : DRAGDROP_S_DROP;
  }
  HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }
};

int OleDrop(const Options& options) {
  OleInitialize(nullptr);
  SetCursorPos(options.from.x, options.from.y);
  Sleep(100);
  FileData data(options);
  DropAtCursor source;
  DWORD effect = DROPEFFECT_NONE;
  HRESULT hr = DoDragDrop(&data, &source, DROPEFFECT_COPY | DROPEFFECT_LINK, &effect);
  std::fprintf(stderr, "DoDragDrop: 0x%08lx effect %lu\n", static_cast<unsigned long>(hr),
               static_cast<unsigned long>(effect));
  OleUninitialize();
  return hr == DRAGDROP_S_DROP ? 0 : 3;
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

int Click(const Options& options) {
  const DWORD down = options.right ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN;
  const DWORD up = options.right ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP;
  if (!BringToFront(options.window)) return 3;
  bool sent = Send(MouseAt(options.from, 0)) && Send(MouseAt(options.from, down)) &&
              Send(MouseAt(options.from, up));
  return sent ? 0 : 3;
}

int Move(const Options& options) {
  return Send(MouseAt(options.from, 0)) ? 0 : 3;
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
    } else if ((arg == "--from" || arg == "--at" || arg == "--to") && hasValue) {
      if (!ParsePoint(argv[++i], options.from)) return false;
    } else if (arg == "--by" && hasValue) {
      if (!ParsePoint(argv[++i], options.by)) return false;
    } else if (options.mode.find("drop") != std::string::npos && arg.rfind("--", 0) != 0) {
      options.files.push_back(Widen(argv[i]));
    } else {
      return false;
    }
  }
  if (options.mode == "move") return true;
  if (options.mode == "oledrop") return !options.files.empty();
  return options.window && (options.mode != "drop" || !options.files.empty());
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::fprintf(stderr,
                 "usage: vantrel-input drop --hwnd N [--at X,Y] FILE...\n"
                 "       vantrel-input drag --hwnd N --button left|right --from X,Y --by DX,DY\n"
                 "       vantrel-input click --hwnd N --button left|right --at X,Y\n"
                 "       vantrel-input move --to X,Y\n");
    return 2;
  }
  int code = options.mode == "drop"      ? Drop(options)
             : options.mode == "oledrop" ? OleDrop(options)
             : options.mode == "drag"    ? Drag(options)
             : options.mode == "click"   ? Click(options)
                                         : Move(options);
  POINT cursor{};
  GetCursorPos(&cursor);
  std::printf("{\"cursor\":[%ld,%ld]}\n", cursor.x, cursor.y);
  std::fflush(stdout);
  return code;
}
