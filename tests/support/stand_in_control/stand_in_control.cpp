// A stand-in for outside ActiveX controls, for tests only: the media player controls and a web
// browser engine cannot be installed here. It answers any member name through IDispatch, keeps
// the properties it is given, activates in place in a child window of class "VantrelStandIn",
// persists one property ("Text") to streams, storages and files, and reports every call as a
// debug string beginning "stand-in N: " (N counts the objects of the process from 1). When its
// class id's key has a "Throws" subkey, every automation call fails.
//
// Its window takes the focus when clicked and reports the keys it receives ("key down N"); keys
// offered to its accelerator handling are reported too ("accelerator keydown N"), and it keeps
// Tab for itself, as a control moving between its own parts does.
//
// Under the WebBrowser class id it also browses, as far as the host can see: Navigate reads the
// file the address names as the page, which takes a moment to load (Busy, the document's
// readyState) and ends only while its window's messages are processed; LocationURL,
// LocationName (the page's <title>), a history for GoBack and GoForward, Refresh, Stop, and a
// Document that saves the page through IPersistFile.
#include <ocidl.h>
#include <olectl.h>
#include <windows.h>
#include <wrl/client.h>

#include <cwctype>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using Microsoft::WRL::ComPtr;

// Class of the in-place window; RegisterWindowClass registers it once per module.
constexpr wchar_t kWindowClass[] = L"VantrelStandIn";
// Name of the stream inside a storage that holds the saved "Text" property; Save(IStorage*)
// creates it and Load(IStorage*) opens it.
constexpr wchar_t kContents[] = L"Contents";
// Names not in kFixedIds get kFirstFreeId plus the number of names already known, fixed ones
// included: after "Source" (102) was looked up, the next new name gets 5001.
constexpr DISPID kFirstFreeId = 5000;
// The class id IsBrowser compares with; only controls created under it answer the browser methods
// and properties.
constexpr CLSID kWebBrowserClsid = {
    0x8856F961, 0x340A, 0x11D0, {0xA9, 0x6B, 0x00, 0xC0, 0x4F, 0xD7, 0x05, 0xA2}};
// These equal the kFixedIds entries of the same names, so GetIDsOfNames hands them out for
// "Document", "LocationName", "LocationURL" and "Busy".
constexpr DISPID kDocumentId = 203;
constexpr DISPID kLocationNameId = 210;
constexpr DISPID kLocationUrlId = 211;
constexpr DISPID kBusyId = 212;
// The id Document::GetIDsOfNames gives readyState; it belongs to Document's own id space, apart
// from the control's ids.
constexpr DISPID kReadyStateId = 1;
// Timer on the control's window; when it fires, StandInWindowProc calls PageLoaded.
constexpr UINT_PTR kPageTimer = 1;
// Delay after Navigate, GoBack, GoForward or Refresh before the page counts as complete, when the
// control has a window.
constexpr UINT kPageLoadMs = 300;

// Set on process attach; used to register the window class and create windows with it.
HINSTANCE gModule = nullptr;
// Live Control objects only; Document objects are not counted. DllCanUnloadNow lets the module go
// at zero.
LONG gObjects = 0;
// Only ever incremented, so each Control of the process gets a distinct serial starting at 1 for
// its report lines.
LONG gSerial = 0;

// The dispatch ids fixed by the published interfaces the host uses by number.
struct FixedId {
  const wchar_t* name;
  DISPID id;
};
// GetIDsOfNames and NameOf compare these case-insensitively, so "source" and "SOURCE" both get
// 102.
constexpr FixedId kFixedIds[] = {
    {L"ShowControls", 23},
    {L"Source", 102},
    {L"Document", 203},
    {L"LocationName", 210},
    {L"LocationURL", 211},
    {L"Busy", 212},
    {L"RegisterAsBrowser", 552},
    {L"Duration", 1003},
    {L"EnableContextMenu", 1021},
    {L"CurrentPosition", 1027},
    {L"DisplaySize", 1032},
    {L"AnimationAtStart", 1045},
    {L"Mute", 1089},
};

// The text is converted to the ANSI code page before OutputDebugStringA; passing -1 makes the size
// include the terminator, which the string then holds.
void Report(LONG serial, const std::wstring& line) {
  std::wstring text = L"stand-in " + std::to_wstring(serial) + L": " + line + L"\n";
  int size = WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string ansi(size, '\0');
  WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, ansi.data(), size, nullptr, nullptr);
  OutputDebugStringA(ansi.c_str());
}

// towlower on each character, so only one-to-one case mapping is applied.
std::wstring Lower(std::wstring text) {
  for (auto& c : text) c = static_cast<wchar_t>(towlower(c));
  return text;
}

// The type tag and value as report text: VT_I4 7 gives "int 7" and VT_R8 2.5 gives "double
// 2.500000", since std::to_wstring prints six decimals. Any nonzero VT_BOOL reads as true, and
// other types show only their number, such as "vt9".
std::wstring TypedText(const VARIANT& value) {
  switch (value.vt) {
    case VT_BSTR:
      return L"string " + std::wstring(value.bstrVal ? value.bstrVal : L"");
    case VT_BOOL:
      return value.boolVal ? L"bool true" : L"bool false";
    case VT_I4:
      return L"int " + std::to_wstring(value.lVal);
    case VT_R8:
      return L"double " + std::to_wstring(value.dblVal);
    case VT_EMPTY:
      return L"empty";
    default:
      return L"vt" + std::to_wstring(value.vt);
  }
}

// The arguments in the method's parameter order (Invoke gets them last first).
std::wstring ArgsText(const DISPPARAMS& params) {
  std::wstring text;
  // A call Foo(1, "a") arrives as rgvarg[0] = "a", rgvarg[1] = 1, and is written as "int 1|string
  // a".
  for (UINT i = params.cArgs; i > 0; --i) {
    if (!text.empty()) text += L"|";
    text += TypedText(params.rgvarg[i - 1]);
  }
  return text;
}

// Allocates a new BSTR that the caller owns; a null result is skipped without error, and any
// earlier content of result is not cleared.
void SetText(VARIANT* result, const std::wstring& text) {
  if (!result) return;
  result->vt = VT_BSTR;
  result->bstrVal = SysAllocString(text.c_str());
}

// One page a browser shows: the bytes of the file its address names.
struct Page {
  std::wstring address;
  std::string html;
  // Set by PageLoaded, by Stop, or at once by Open when the control has no window; read by Busy
  // and by the document's readyState.
  bool complete = false;
};

// A missing or unreadable file gives an empty page rather than an error, so Navigate still
// succeeds; reading stops at the first failed or empty read.
std::string ReadWholeFile(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "";
  std::string bytes;
  char buffer[4096];
  DWORD read = 0;
  while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0) {
    bytes.append(buffer, read);
  }
  CloseHandle(file);
  return bytes;
}

// The text of the page's <title> element; the address when it has none, as browsers show it.
std::wstring TitleOf(const Page& page) {
  std::string lower = page.html;
  for (auto& c : lower) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  const std::size_t open = lower.find("<title>");
  const std::size_t close = lower.find("</title>");
  if (open == std::string::npos || close == std::string::npos || close < open) return page.address;
  // The 7 is the length of "<title>": in "<TITLE>Hi</title>" open is 0 and close is 9, giving the
  // 2 bytes "Hi", each widened to one wide character without decoding.
  const std::string title = page.html.substr(open + 7, close - open - 7);
  return std::wstring(title.begin(), title.end());
}

// The page's document as the host reaches it: readyState through IDispatch, saving through
// IPersistFile.
class Document final : public IDispatch, public IPersistFile {
 public:
  // Shares the Page with the Control, so PageLoaded or Stop on that page changes what this
  // document reports. A later navigation gives the control a new Page and a new Document, and
  // documents the host already holds keep the old page.
  Document(LONG serial, std::shared_ptr<Page> page) : serial_(serial), page_(std::move(page)) {}

  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IDispatch) {
      *out = static_cast<IDispatch*>(this);
    } else if (iid == IID_IPersist || iid == IID_IPersistFile) {
      *out = static_cast<IPersistFile*>(this);
    } else {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  // refs_ starts at 1 for the creator's reference; Release deletes the object when the count
  // reaches zero.
  STDMETHODIMP_(ULONG) AddRef() override { return InterlockedIncrement(&refs_); }
  STDMETHODIMP_(ULONG) Release() override {
    ULONG refs = InterlockedDecrement(&refs_);
    if (refs == 0) delete this;
    return refs;
  }

  STDMETHODIMP GetTypeInfoCount(UINT* count) override {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
  }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
    if (!names || !ids || count != 1) return E_INVALIDARG;
    // Only readyState, in any case, is known; every other name fails with DISPID_UNKNOWN.
    if (Lower(names[0]) != L"readystate") {
      ids[0] = DISPID_UNKNOWN;
      return DISP_E_UNKNOWNNAME;
    }
    ids[0] = kReadyStateId;
    return S_OK;
  }
  STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS*, VARIANT* result, EXCEPINFO*,
                      UINT*) override {
    // Property puts and method calls fail too, since only a get of readyState is answered.
    if (id != kReadyStateId || !(flags & DISPATCH_PROPERTYGET)) return DISP_E_MEMBERNOTFOUND;
    if (!result) return E_POINTER;
    SetText(result, page_->complete ? L"complete" : L"loading");
    return S_OK;
  }

  STDMETHODIMP GetClassID(CLSID*) override { return E_NOTIMPL; }
  STDMETHODIMP IsDirty() override { return S_FALSE; }
  STDMETHODIMP Load(LPCOLESTR, DWORD) override { return E_NOTIMPL; }
  // Writes the page's bytes exactly as they were read, replacing any existing file and sharing it
  // with no one while open; remember is only reported.
  STDMETHODIMP Save(LPCOLESTR path, BOOL remember) override {
    if (!path) return E_INVALIDARG;
    Report(serial_, std::wstring(L"document save ") + path + (remember ? L" remember" : L""));
    HANDLE file =
        CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return HRESULT_FROM_WIN32(GetLastError());
    DWORD written = 0;
    const BOOL done = WriteFile(file, page_->html.data(), static_cast<DWORD>(page_->html.size()),
                                &written, nullptr);
    CloseHandle(file);
    return done ? S_OK : E_FAIL;
  }
  STDMETHODIMP SaveCompleted(LPCOLESTR) override { return S_OK; }
  STDMETHODIMP GetCurFile(LPOLESTR*) override { return E_NOTIMPL; }

 private:
  // Private, so the object is destroyed only through Release.
  ~Document() = default;

  LONG refs_ = 1;
  LONG serial_;
  std::shared_ptr<Page> page_;
};

LRESULT CALLBACK StandInWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Registered on the first in-place activation; later calls find the class and return, so all
// controls of the module share it.
void RegisterWindowClass() {
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof existing;
  if (GetClassInfoExW(gModule, kWindowClass, &existing)) return;
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = StandInWindowProc;
  windowClass.hInstance = gModule;
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  windowClass.lpszClassName = kWindowClass;
  RegisterClassExW(&windowClass);
}

// One object carries every interface, and QueryInterface casts to each base so all share refs_.
// Invoke routes by flags to stored properties, CallMethod or the browser code, and the storage and
// file forms of persistence all come down to the stream format of Save(IStream*).
class Control final : public IDispatch,
                      public IOleObject,
                      public IOleInPlaceObject,
                      public IOleInPlaceActiveObject,
                      public IPersistStreamInit,
                      public IPersistStorage,
                      public IPersistFile,
                      public IRunnableObject {
 public:
  // Each control takes the next serial and raises the live count; the destructor lowers the count
  // again.
  Control(const CLSID& clsid, bool throws)
      : serial_(InterlockedIncrement(&gSerial)), clsid_(clsid), throws_(throws) {
    InterlockedIncrement(&gObjects);
  }

  STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
  STDMETHODIMP_(ULONG) AddRef() override { return InterlockedIncrement(&refs_); }
  STDMETHODIMP_(ULONG) Release() override {
    ULONG refs = InterlockedDecrement(&refs_);
    if (refs == 0) delete this;
    return refs;
  }

  // IDispatch
  STDMETHODIMP GetTypeInfoCount(UINT* count) override {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
  }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override;
  STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                      EXCEPINFO* exception, UINT*) override;

  // IOleObject
  STDMETHODIMP SetClientSite(IOleClientSite* site) override {
    // The ComPtr holds a reference to the site until it is replaced or the control is destroyed; a
    // null site clears it.
    site_ = site;
    return S_OK;
  }
  STDMETHODIMP GetClientSite(IOleClientSite** site) override {
    if (!site) return E_POINTER;
    *site = site_.Get();
    if (*site) (*site)->AddRef();
    return S_OK;
  }
  STDMETHODIMP SetHostNames(LPCOLESTR, LPCOLESTR) override { return S_OK; }
  // Closing only removes the in-place window; the control stays alive, and a later activating verb
  // creates a new window.
  STDMETHODIMP Close(DWORD option) override {
    Report(L"close " + std::to_wstring(option));
    InPlaceDeactivate();
    return S_OK;
  }
  STDMETHODIMP SetMoniker(DWORD, IMoniker*) override { return E_NOTIMPL; }
  STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
  STDMETHODIMP InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP GetClipboardData(DWORD, IDataObject**) override { return E_NOTIMPL; }
  STDMETHODIMP DoVerb(LONG verb, LPMSG, IOleClientSite* site, LONG, HWND, LPCRECT) override;
  // The verbs come from the class's registration.
  STDMETHODIMP EnumVerbs(IEnumOLEVERB**) override { return OLE_S_USEREG; }
  STDMETHODIMP Update() override { return S_OK; }
  STDMETHODIMP IsUpToDate() override { return S_OK; }
  STDMETHODIMP GetUserClassID(CLSID* clsid) override { return GetClassID(clsid); }
  STDMETHODIMP GetUserType(DWORD, LPOLESTR*) override { return OLE_S_USEREG; }
  STDMETHODIMP SetExtent(DWORD, SIZEL* size) override { return size ? S_OK : E_POINTER; }
  STDMETHODIMP GetExtent(DWORD, SIZEL*) override { return E_NOTIMPL; }
  STDMETHODIMP Advise(IAdviseSink*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
  STDMETHODIMP Unadvise(DWORD) override { return OLE_E_NOCONNECTION; }
  STDMETHODIMP EnumAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }
  STDMETHODIMP GetMiscStatus(DWORD, DWORD* status) override {
    if (!status) return E_POINTER;
    *status = OLEMISC_SETCLIENTSITEFIRST | OLEMISC_INSIDEOUT | OLEMISC_ACTIVATEWHENVISIBLE;
    return S_OK;
  }
  STDMETHODIMP SetColorScheme(LOGPALETTE*) override { return E_NOTIMPL; }

  // IOleInPlaceObject
  STDMETHODIMP GetWindow(HWND* window) override {
    if (!window) return E_POINTER;
    *window = window_;
    // E_FAIL until ActivateInPlace has made the window, and again after InPlaceDeactivate.
    return window_ ? S_OK : E_FAIL;
  }
  STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
  // Clearing window_ makes GetWindow fail and lets ActivateInPlace create a fresh window later.
  STDMETHODIMP InPlaceDeactivate() override {
    if (window_) DestroyWindow(window_);
    window_ = nullptr;
    return S_OK;
  }
  STDMETHODIMP UIDeactivate() override { return S_OK; }
  // Only the position rectangle moves the window; the clip rectangle is ignored.
  STDMETHODIMP SetObjectRects(LPCRECT position, LPCRECT) override {
    if (!position) return E_POINTER;
    if (window_) {
      MoveWindow(window_, position->left, position->top, position->right - position->left,
                 position->bottom - position->top, TRUE);
    }
    return S_OK;
  }
  STDMETHODIMP ReactivateAndUndo() override { return E_NOTIMPL; }

  // IOleInPlaceActiveObject
  STDMETHODIMP TranslateAccelerator(LPMSG message) override;
  STDMETHODIMP OnFrameWindowActivate(BOOL) override { return S_OK; }
  STDMETHODIMP OnDocWindowActivate(BOOL) override { return S_OK; }
  STDMETHODIMP ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) override { return S_OK; }
  STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }

  // IPersist, IPersistStreamInit
  STDMETHODIMP GetClassID(CLSID* clsid) override {
    if (!clsid) return E_POINTER;
    *clsid = clsid_;
    return S_OK;
  }
  // Always reports unsaved changes, so a host that saves only changed objects saves this one every
  // time.
  STDMETHODIMP IsDirty() override { return S_OK; }
  STDMETHODIMP Load(IStream* stream) override;
  STDMETHODIMP Save(IStream* stream, BOOL) override;
  STDMETHODIMP GetSizeMax(ULARGE_INTEGER*) override { return E_NOTIMPL; }
  STDMETHODIMP InitNew() override {
    Report(L"init new");
    return S_OK;
  }

  // IPersistStorage
  STDMETHODIMP InitNew(IStorage*) override { return InitNew(); }
  STDMETHODIMP Load(IStorage* storage) override;
  STDMETHODIMP Save(IStorage* storage, BOOL) override;
  STDMETHODIMP SaveCompleted(IStorage*) override { return S_OK; }
  STDMETHODIMP HandsOffStorage() override { return S_OK; }

  // IPersistFile: a file is the compound document Save(IStorage) writes.
  STDMETHODIMP Load(LPCOLESTR path, DWORD) override;
  STDMETHODIMP Save(LPCOLESTR, BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP SaveCompleted(LPCOLESTR) override { return S_OK; }
  STDMETHODIMP GetCurFile(LPOLESTR*) override { return E_NOTIMPL; }

  // IRunnableObject
  STDMETHODIMP GetRunningClass(CLSID* clsid) override { return GetClassID(clsid); }
  STDMETHODIMP Run(LPBINDCTX) override {
    Report(L"run");
    running_ = true;
    return S_OK;
  }
  // Only Run sets running_; nothing clears it again.
  BOOL STDMETHODCALLTYPE IsRunning() override { return running_; }
  STDMETHODIMP LockRunning(BOOL, BOOL) override { return S_OK; }
  STDMETHODIMP SetContainedObject(BOOL) override { return S_OK; }

  // The loading page (browsers only) is complete.
  void PageLoaded();
  void Report(const std::wstring& line) const { ::Report(serial_, line); }

 private:
  // Frees every stored VARIANT, with any BSTR it holds, and the window if it still exists.
  ~Control() {
    for (auto& entry : properties_) VariantClear(&entry.second);
    if (window_) DestroyWindow(window_);
    InterlockedDecrement(&gObjects);
  }
  std::wstring NameOf(DISPID id) const;
  HRESULT CallMethod(const std::wstring& name, const DISPPARAMS& params, VARIANT* result);
  HRESULT ActivateInPlace(IOleClientSite* site);
  std::wstring Text() const;
  void SetTextProperty(const std::wstring& text);
  bool IsBrowser() const { return IsEqualCLSID(clsid_, kWebBrowserClsid) != FALSE; }
  // The browser's answers for the properties it keeps itself; false for the others.
  bool BrowserProperty(DISPID id, VARIANT* result) const;
  // The browser's methods; false for the others.
  bool Browse(const std::wstring& method, const DISPPARAMS& params, HRESULT& outcome);
  void Open(const std::wstring& address);

  LONG refs_ = 1;
  LONG serial_;
  CLSID clsid_;
  bool throws_;
  bool running_ = false;
  ComPtr<IOleClientSite> site_;
  HWND window_ = nullptr;
  // ids_ and names_ grow together in GetIDsOfNames; ids_ is keyed by the lowercased name and
  // names_ keeps the spelling first asked for.
  std::map<std::wstring, DISPID> ids_;  // by lower-case name
  std::map<DISPID, std::wstring> names_;
  // Values stored by property puts, keyed by dispatch id; SetTextProperty writes here too.
  std::map<DISPID, VARIANT> properties_;
  // While a page is open, current_ indexes the entry of history_ being shown.
  std::vector<std::wstring> history_;
  std::size_t current_ = 0;
  // Null until the first navigation; each Open replaces it and document_.
  std::shared_ptr<Page> page_;
  ComPtr<Document> document_;
};

STDMETHODIMP Control::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  // IID_IPersist maps to IPersistStreamInit and IID_IOleWindow to IOleInPlaceObject because
  // several bases derive from them, and the cast must pick a single base.
  if (iid == IID_IUnknown || iid == IID_IDispatch) {
    *out = static_cast<IDispatch*>(this);
  } else if (iid == IID_IOleObject) {
    *out = static_cast<IOleObject*>(this);
  } else if (iid == IID_IOleWindow || iid == IID_IOleInPlaceObject) {
    *out = static_cast<IOleInPlaceObject*>(this);
  } else if (iid == IID_IOleInPlaceActiveObject) {
    *out = static_cast<IOleInPlaceActiveObject*>(this);
  } else if (iid == IID_IPersist || iid == IID_IPersistStreamInit) {
    *out = static_cast<IPersistStreamInit*>(this);
  } else if (iid == IID_IPersistStorage) {
    *out = static_cast<IPersistStorage*>(this);
  } else if (iid == IID_IPersistFile) {
    *out = static_cast<IPersistFile*>(this);
  } else if (iid == IID_IRunnableObject) {
    *out = static_cast<IRunnableObject*>(this);
  } else {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

STDMETHODIMP Control::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
  if (!names || !ids || count != 1) return E_INVALIDARG;
  const std::wstring name = names[0];
  // A reserved name that lets tests see an unknown-name failure; every other name is accepted and
  // given an id.
  if (Lower(name) == L"nosuchmember") {
    ids[0] = DISPID_UNKNOWN;
    return DISP_E_UNKNOWNNAME;
  }
  auto found = ids_.find(Lower(name));
  if (found == ids_.end()) {
    // With ids_ holding "source" (102) and "volume" (5001), a new name "speed" gets 5002; a name
    // matching a kFixedIds entry takes the fixed id instead.
    DISPID id = kFirstFreeId + static_cast<DISPID>(ids_.size());
    for (const FixedId& fixed : kFixedIds) {
      if (Lower(fixed.name) == Lower(name)) id = fixed.id;
    }
    found = ids_.emplace(Lower(name), id).first;
    // Runs only on a name's first lookup, so the spelling used then is the one reports show.
    names_[id] = name;
  }
  ids[0] = found->second;
  return S_OK;
}

// An id never handed out here falls back to kFixedIds, then to "#N", such as "#7".
std::wstring Control::NameOf(DISPID id) const {
  auto named = names_.find(id);
  if (named != names_.end()) return named->second;
  for (const FixedId& fixed : kFixedIds) {
    if (fixed.id == id) return fixed.name;
  }
  return L"#" + std::to_wstring(id);
}

STDMETHODIMP Control::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params,
                             VARIANT* result, EXCEPINFO* exception, UINT*) {
  // Checked before throws_, so a call without params returns E_INVALIDARG and reports nothing.
  if (!params) return E_INVALIDARG;
  // Done before every outcome, so failure paths still leave the caller a valid empty VARIANT.
  if (result) VariantInit(result);
  const std::wstring name = NameOf(id);
  // Fixed at creation from the registry; a refusing control reports "fail NAME" and fills
  // exception details only when the caller passed space for them.
  if (throws_) {
    Report(L"fail " + name);
    if (exception) {
      *exception = EXCEPINFO{};
      exception->scode = E_FAIL;
      exception->bstrDescription = SysAllocString((L"The stand-in refuses " + name).c_str());
    }
    return DISP_E_EXCEPTION;
  }
  // A put must carry exactly one value, named DISPID_PROPERTYPUT. The old value is cleared first
  // so its BSTR is freed, and any id is accepted.
  if (flags & DISPATCH_PROPERTYPUT) {
    if (params->cArgs != 1 || params->cNamedArgs != 1 ||
        params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT) {
      return DISP_E_PARAMNOTFOUND;
    }
    Report(L"put " + name + L" " + TypedText(params->rgvarg[0]));
    VARIANT& stored = properties_[id];
    VariantClear(&stored);
    return VariantCopy(&stored, &params->rgvarg[0]);
  }
  // A caller passing both DISPATCH_METHOD and DISPATCH_PROPERTYGET is handled as a method call,
  // since this test comes first.
  if (flags & DISPATCH_METHOD) {
    Report(L"call " + name + L"(" + ArgsText(*params) + L")");
    return CallMethod(name, *params, result);
  }
  if (flags & DISPATCH_PROPERTYGET) {
    Report(L"get " + name);
    if (!result) return E_POINTER;
    // The browser answers its own ids before stored values, so a value put under LocationURL or
    // Busy is never read back.
    if (IsBrowser() && BrowserProperty(id, result)) return S_OK;
    auto found = properties_.find(id);
    if (found != properties_.end()) return VariantCopy(result, &found->second);
    // Duration (1003 in kFixedIds) reads as 42.5 until it is set; any other unset property returns
    // VT_EMPTY with S_OK.
    if (id == 1003) {
      result->vt = VT_R8;
      result->dblVal = 42.5;
    }
    return S_OK;
  }
  return DISP_E_MEMBERNOTFOUND;
}

// Methods with answers the tests read back; every other method does nothing.
HRESULT Control::CallMethod(const std::wstring& name, const DISPPARAMS& params, VARIANT* result) {
  const std::wstring method = Lower(name);
  HRESULT outcome = S_OK;
  // Browser methods come first and return their own outcome even when result is null.
  if (IsBrowser() && Browse(method, params, outcome)) return outcome;
  // Without a result there is nothing to return, so the methods below have no other effect.
  if (!result) return S_OK;
  if (method == L"describe") {
    SetText(result, ArgsText(params));
  } else if (method == L"echo" && params.cArgs > 0) {
    // The first argument in parameter order, which Invoke receives last; with no arguments the
    // result stays VT_EMPTY.
    return VariantCopy(result, &params.rgvarg[params.cArgs - 1]);
  } else if (method == L"half") {
    result->vt = VT_R8;
    result->dblVal = 2.5;
  } else if (method == L"truth") {
    result->vt = VT_BOOL;
    result->boolVal = VARIANT_TRUE;
  } else if (method == L"count") {
    result->vt = VT_I4;
    result->lVal = -17;
  } else if (method == L"nothing") {
    result->vt = VT_NULL;
  } else if (method == L"when" || method == L"day" || method == L"clock") {
    // 13 December 2026, 15:45:30; "day" without the time, "clock" without the date.
    SYSTEMTIME when{2026, 12, 0, 13, 15, 45, 30, 0};
    if (method == L"day") when.wHour = when.wMinute = when.wSecond = 0;
    // This date is day zero of the variant date scale, so the value holds only the time of day as
    // a fraction.
    if (method == L"clock") when = {1899, 12, 0, 30, 15, 45, 30, 0};
    result->vt = VT_DATE;
    // On a failed conversion E_FAIL is returned with vt already set to VT_DATE.
    if (!SystemTimeToVariantTime(&when, &result->date)) return E_FAIL;
  } else if (method == L"getposition") {
    result->vt = VT_I4;
    result->lVal = 1234;
  } else if (method == L"getlength") {
    result->vt = VT_I4;
    result->lVal = 5678;
  }
  return S_OK;
}

// Reached only for browser controls. The four ids are answered even before any navigation, giving
// empty text, a false Busy, or a VT_EMPTY Document.
bool Control::BrowserProperty(DISPID id, VARIANT* result) const {
  switch (id) {
    case kLocationUrlId:
      SetText(result, page_ ? page_->address : L"");
      return true;
    case kLocationNameId:
      SetText(result, page_ ? TitleOf(*page_) : L"");
      return true;
    case kBusyId:
      result->vt = VT_BOOL;
      // True only while a page exists that is not yet complete.
      result->boolVal = page_ && !page_->complete ? VARIANT_TRUE : VARIANT_FALSE;
      return true;
    case kDocumentId:
      // No document before the first navigation.
      if (document_) {
        result->vt = VT_DISPATCH;
        result->pdispVal = document_.Get();
        // The result gets its own reference, and the control keeps its own in document_.
        result->pdispVal->AddRef();
      }
      return true;
    default:
      return false;
  }
}

// As a browser answers: going back or forward past either end of the history fails.
bool Control::Browse(const std::wstring& method, const DISPPARAMS& params, HRESULT& outcome) {
  outcome = S_OK;
  if (method == L"navigate") {
    // Only the address is read; other Navigate arguments are ignored. A missing or non-string
    // address fails with E_INVALIDARG and leaves the history alone.
    const VARIANT* address = params.cArgs > 0 ? &params.rgvarg[params.cArgs - 1] : nullptr;
    if (!address || address->vt != VT_BSTR) {
      outcome = E_INVALIDARG;
      return true;
    }
    // Navigating after going back drops the forward entries: history [a, b, c] with current_ 0 is
    // cut to [a], then the new address makes [a, d] with current_ 1. Before the first page the
    // history is still empty and is left as is.
    if (page_) history_.resize(current_ + 1);
    history_.emplace_back(address->bstrVal ? address->bstrVal : L"");
    current_ = history_.size() - 1;
    Open(history_[current_]);
  } else if (method == L"goback") {
    // At either end of the history E_FAIL is returned and current_ is left unchanged.
    if (!page_ || current_ == 0) {
      outcome = E_FAIL;
      return true;
    }
    Open(history_[--current_]);
  } else if (method == L"goforward") {
    if (!page_ || current_ + 1 >= history_.size()) {
      outcome = E_FAIL;
      return true;
    }
    Open(history_[++current_]);
  } else if (method == L"refresh") {
    // Rereads the file into a new Page and Document without touching the history.
    if (page_) Open(page_->address);
  } else if (method == L"stop") {
    // Finishes the current page at once, without the "page loaded" report that PageLoaded makes.
    if (window_) KillTimer(window_, kPageTimer);
    if (page_) page_->complete = true;
  } else {
    return false;
  }
  return true;
}

// The page loads while the window's messages are processed.
void Control::Open(const std::wstring& address) {
  page_ = std::make_shared<Page>();
  page_->address = address;
  page_->html = ReadWholeFile(address);
  // Attach takes the new Document's initial reference without adding one; the previous Document
  // loses the control's reference.
  document_.Attach(new Document(serial_, page_));
  if (window_) {
    // Setting the same timer id again restarts it, so a navigation during a load waits the full
    // kPageLoadMs again. Without a window no timer message could arrive, so the page completes at
    // once.
    SetTimer(window_, kPageTimer, kPageLoadMs, nullptr);
  } else {
    page_->complete = true;
  }
}

void Control::PageLoaded() {
  if (window_) KillTimer(window_, kPageTimer);
  // A repeated call, or a page already finished by Stop, reports nothing.
  if (!page_ || page_->complete) return;
  page_->complete = true;
  Report(L"page loaded " + page_->address);
}

std::wstring KeyMessageName(UINT message) {
  switch (message) {
    case WM_KEYDOWN:
      return L"keydown";
    case WM_KEYUP:
      return L"keyup";
    case WM_CHAR:
      return L"char";
    default:
      return L"message" + std::to_wstring(message);
  }
}

// Every offered message is reported. Any message whose wParam is VK_TAB is claimed with S_OK so
// the host handles it no further; all others get S_FALSE.
STDMETHODIMP Control::TranslateAccelerator(LPMSG message) {
  if (!message) return E_POINTER;
  Report(L"accelerator " + KeyMessageName(message->message) + L" " +
         std::to_wstring(message->wParam));
  return message->wParam == VK_TAB ? S_OK : S_FALSE;
}

LRESULT CALLBACK StandInWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // GWLP_USERDATA is set only after CreateWindowExW returns, so messages sent during creation go
  // straight to DefWindowProcW. The pointer holds no reference; the control destroys its window in
  // InPlaceDeactivate and in its destructor.
  auto* control = reinterpret_cast<Control*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!control) return DefWindowProcW(window, message, wParam, lParam);
  switch (message) {
    case WM_TIMER:
      if (wParam == kPageTimer) control->PageLoaded();
      return 0;
    case WM_LBUTTONDOWN:
      // A click only moves the focus; the "focus" report comes from the WM_SETFOCUS that follows.
      SetFocus(window);
      return 0;
    case WM_SETFOCUS:
      control->Report(L"focus");
      return 0;
    case WM_KEYDOWN:
      // Only key-down messages are reported and consumed; key-up and character messages go to
      // DefWindowProcW.
      control->Report(L"key down " + std::to_wstring(wParam));
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

// The four activating verbs take one path, and a site passed with the verb wins over the one from
// SetClientSite. Hide only hides an existing window, and other verbs succeed doing nothing.
STDMETHODIMP Control::DoVerb(LONG verb, LPMSG, IOleClientSite* site, LONG, HWND, LPCRECT) {
  Report(L"verb " + std::to_wstring(verb));
  switch (verb) {
    case OLEIVERB_PRIMARY:
    case OLEIVERB_SHOW:
    case OLEIVERB_UIACTIVATE:
    case OLEIVERB_INPLACEACTIVATE:
      return ActivateInPlace(site ? site : site_.Get());
    case OLEIVERB_HIDE:
      if (window_) ShowWindow(window_, SW_HIDE);
      return S_OK;
    default:
      return S_OK;
  }
}

HRESULT Control::ActivateInPlace(IOleClientSite* site) {
  // When already active, the window is shown again without activation, as after OLEIVERB_HIDE, and
  // the site is not consulted.
  if (window_) {
    ShowWindow(window_, SW_SHOWNA);
    return S_OK;
  }
  if (!site) return E_UNEXPECTED;
  ComPtr<IOleInPlaceSite> inPlaceSite;
  if (FAILED(site->QueryInterface(IID_PPV_ARGS(&inPlaceSite)))) return E_NOINTERFACE;
  if (inPlaceSite->CanInPlaceActivate() != S_OK) return E_FAIL;
  // The site is told before the window exists; its answer is not checked.
  inPlaceSite->OnInPlaceActivate();
  HWND parent = nullptr;
  if (FAILED(inPlaceSite->GetWindow(&parent))) return E_FAIL;
  ComPtr<IOleInPlaceFrame> frame;
  ComPtr<IOleInPlaceUIWindow> document;
  RECT position{}, clip{};
  OLEINPLACEFRAMEINFO frameInfo{};
  frameInfo.cb = sizeof frameInfo;
  // Only the position rectangle is used; the frame, document and clip are released by their
  // ComPtrs on return.
  HRESULT hr = inPlaceSite->GetWindowContext(&frame, &document, &position, &clip, &frameInfo);
  if (FAILED(hr)) return hr;
  RegisterWindowClass();
  window_ = CreateWindowExW(0, kWindowClass, L"stand-in", WS_CHILD | WS_VISIBLE, position.left,
                            position.top, position.right - position.left,
                            position.bottom - position.top, parent, nullptr, gModule, nullptr);
  if (!window_) return E_FAIL;
  // Lets StandInWindowProc find the control; until this line its messages fall through to
  // DefWindowProcW.
  SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  return S_OK;
}

// Takes the first stored property named "Text" in any case that holds a non-null string; otherwise
// empty, which saves as length 0.
std::wstring Control::Text() const {
  for (const auto& [id, value] : properties_) {
    if (Lower(NameOf(id)) == L"text" && value.vt == VT_BSTR && value.bstrVal) return value.bstrVal;
  }
  return L"";
}

void Control::SetTextProperty(const std::wstring& text) {
  LPOLESTR name = const_cast<LPOLESTR>(L"Text");
  DISPID id = 0;
  // Going through GetIDsOfNames gives the same id a host gets for "Text", creating it if no one
  // has asked yet.
  GetIDsOfNames(IID_NULL, &name, 1, 0, &id);
  VARIANT& stored = properties_[id];
  VariantClear(&stored);
  stored.vt = VT_BSTR;
  stored.bstrVal = SysAllocString(text.c_str());
}

// The stream holds the "Text" property: its length in characters, then the characters.
STDMETHODIMP Control::Save(IStream* stream, BOOL) {
  // "Hi" is written as a 4-byte length of 2, then 4 bytes of characters, 8 bytes in all. The
  // report line is written even when a write fails.
  if (!stream) return E_POINTER;
  const std::wstring text = Text();
  const ULONG length = static_cast<ULONG>(text.size());
  HRESULT hr = stream->Write(&length, sizeof length, nullptr);
  if (SUCCEEDED(hr)) hr = stream->Write(text.data(), length * sizeof(wchar_t), nullptr);
  Report(L"save text " + text);
  return hr;
}

STDMETHODIMP Control::Load(IStream* stream) {
  if (!stream) return E_POINTER;
  ULONG length = 0;
  HRESULT hr = stream->Read(&length, sizeof length, nullptr);
  // Lengths above 100000 characters are refused, which bounds the allocation below.
  if (FAILED(hr) || length > 100000) return E_FAIL;
  std::wstring text(length, L'\0');
  hr = stream->Read(text.data(), length * sizeof(wchar_t), nullptr);
  if (FAILED(hr)) return hr;
  SetTextProperty(text);
  Report(L"load text " + text);
  return S_OK;
}

STDMETHODIMP Control::Save(IStorage* storage, BOOL) {
  if (!storage) return E_POINTER;
  ComPtr<IStream> stream;
  // STGM_CREATE replaces an existing "Contents" stream.
  HRESULT hr = storage->CreateStream(kContents, STGM_CREATE | STGM_WRITE | STGM_SHARE_EXCLUSIVE, 0,
                                     0, &stream);
  // The storage form is the stream format inside the "Contents" stream.
  return SUCCEEDED(hr) ? Save(stream.Get(), TRUE) : hr;
}

STDMETHODIMP Control::Load(IStorage* storage) {
  if (!storage) return E_POINTER;
  ComPtr<IStream> stream;
  HRESULT hr =
      storage->OpenStream(kContents, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &stream);
  return SUCCEEDED(hr) ? Load(stream.Get()) : hr;
}

STDMETHODIMP Control::Load(LPCOLESTR path, DWORD) {
  if (!path) return E_POINTER;
  Report(std::wstring(L"load file ") + path);
  ComPtr<IStorage> storage;
  // The file must be a compound document whose "Contents" stream is read; a plain file fails with
  // StgOpenStorage's error. Save(LPCOLESTR) returns E_NOTIMPL, so such files are not written by
  // this class.
  HRESULT hr =
      StgOpenStorage(path, nullptr, STGM_READ | STGM_SHARE_DENY_WRITE, nullptr, 0, &storage);
  return SUCCEEDED(hr) ? Load(storage.Get()) : hr;
}

// DllGetClassObject makes one per call, remembering the class id asked for, so the browser
// behaviour and the Throws check follow the id the host used.
class ClassFactory final : public IClassFactory {
 public:
  explicit ClassFactory(const CLSID& clsid) : clsid_(clsid) {}
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IClassFactory) {
      *out = static_cast<IClassFactory*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return InterlockedIncrement(&refs_); }
  STDMETHODIMP_(ULONG) Release() override {
    ULONG refs = InterlockedDecrement(&refs_);
    if (refs == 0) delete this;
    return refs;
  }
  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    // The control starts with one reference and QueryInterface adds one; the Release drops the
    // creator's, so the caller holds the only reference, or the control is deleted if the query
    // failed.
    auto* control = new Control(clsid_, Throws());
    HRESULT hr = control->QueryInterface(iid, out);
    control->Release();
    return hr;
  }
  // Locks are not counted; DllCanUnloadNow depends only on live controls.
  STDMETHODIMP LockServer(BOOL) override { return S_OK; }

 private:
  // Checked as each control is made, so adding or removing the key affects only controls created
  // afterwards; the key's presence alone decides, and its values are not read.
  bool Throws() const {
    wchar_t clsid[40];
    StringFromGUID2(clsid_, clsid, 40);
    // Only the machine's classes are searched, under this factory's class id.
    const std::wstring key = std::wstring(L"Software\\Classes\\CLSID\\") + clsid + L"\\Throws";
    HKEY opened = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) {
      return false;
    }
    RegCloseKey(opened);
    return true;
  }

  LONG refs_ = 1;
  CLSID clsid_;
};

}  // namespace

extern "C" {

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) gModule = instance;
  return TRUE;
}

// Any class id is accepted and passed to the new factory, which then decides browser behaviour and
// refusal by it.
HRESULT WINAPI DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
  if (!out) return E_POINTER;
  auto* factory = new ClassFactory(clsid);
  HRESULT hr = factory->QueryInterface(iid, out);
  factory->Release();
  return hr;
}

HRESULT WINAPI DllCanUnloadNow() {
  // Only live controls count; factory references and LockServer calls do not keep the module
  // loaded.
  return gObjects == 0 ? S_OK : S_FALSE;
}

}  // extern "C"
