// A stand-in for outside ActiveX controls, for tests only: the media player controls cannot be
// installed here. It answers any member name through IDispatch, keeps the properties it is given,
// activates in place in a child window of class "VantrelStandIn", persists one property ("Text")
// to streams, storages and files, and reports every call as a debug string beginning
// "stand-in N: " (N counts the objects of the process from 1). When its class id's key has a
// "Throws" subkey, every automation call fails.
#include <ocidl.h>
#include <olectl.h>
#include <windows.h>
#include <wrl/client.h>

#include <cwctype>
#include <map>
#include <string>

namespace {

using Microsoft::WRL::ComPtr;

constexpr wchar_t kWindowClass[] = L"VantrelStandIn";
constexpr wchar_t kContents[] = L"Contents";
constexpr DISPID kFirstFreeId = 5000;

HINSTANCE gModule = nullptr;
LONG gObjects = 0;
LONG gSerial = 0;

// The dispatch ids fixed by the published interfaces the host uses by number.
struct FixedId {
  const wchar_t* name;
  DISPID id;
};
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

void Report(LONG serial, const std::wstring& line) {
  std::wstring text = L"stand-in " + std::to_wstring(serial) + L": " + line + L"\n";
  int size = WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string ansi(size, '\0');
  WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, ansi.data(), size, nullptr, nullptr);
  OutputDebugStringA(ansi.c_str());
}

std::wstring Lower(std::wstring text) {
  for (auto& c : text) c = static_cast<wchar_t>(towlower(c));
  return text;
}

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
  for (UINT i = params.cArgs; i > 0; --i) {
    if (!text.empty()) text += L"|";
    text += TypedText(params.rgvarg[i - 1]);
  }
  return text;
}

void SetText(VARIANT* result, const std::wstring& text) {
  if (!result) return;
  result->vt = VT_BSTR;
  result->bstrVal = SysAllocString(text.c_str());
}

void RegisterWindowClass() {
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof existing;
  if (GetClassInfoExW(gModule, kWindowClass, &existing)) return;
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = DefWindowProcW;
  windowClass.hInstance = gModule;
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  windowClass.lpszClassName = kWindowClass;
  RegisterClassExW(&windowClass);
}

class Control final : public IDispatch,
                      public IOleObject,
                      public IOleInPlaceObject,
                      public IPersistStreamInit,
                      public IPersistStorage,
                      public IPersistFile,
                      public IRunnableObject {
 public:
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
    return window_ ? S_OK : E_FAIL;
  }
  STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP InPlaceDeactivate() override {
    if (window_) DestroyWindow(window_);
    window_ = nullptr;
    return S_OK;
  }
  STDMETHODIMP UIDeactivate() override { return S_OK; }
  STDMETHODIMP SetObjectRects(LPCRECT position, LPCRECT) override {
    if (!position) return E_POINTER;
    if (window_) {
      MoveWindow(window_, position->left, position->top, position->right - position->left,
                 position->bottom - position->top, TRUE);
    }
    return S_OK;
  }
  STDMETHODIMP ReactivateAndUndo() override { return E_NOTIMPL; }

  // IPersist, IPersistStreamInit
  STDMETHODIMP GetClassID(CLSID* clsid) override {
    if (!clsid) return E_POINTER;
    *clsid = clsid_;
    return S_OK;
  }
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
  BOOL STDMETHODCALLTYPE IsRunning() override { return running_; }
  STDMETHODIMP LockRunning(BOOL, BOOL) override { return S_OK; }
  STDMETHODIMP SetContainedObject(BOOL) override { return S_OK; }

 private:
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

  void Report(const std::wstring& line) const { ::Report(serial_, line); }

  LONG refs_ = 1;
  LONG serial_;
  CLSID clsid_;
  bool throws_;
  bool running_ = false;
  ComPtr<IOleClientSite> site_;
  HWND window_ = nullptr;
  std::map<std::wstring, DISPID> ids_;  // by lower-case name
  std::map<DISPID, std::wstring> names_;
  std::map<DISPID, VARIANT> properties_;
};

STDMETHODIMP Control::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  if (iid == IID_IUnknown || iid == IID_IDispatch) {
    *out = static_cast<IDispatch*>(this);
  } else if (iid == IID_IOleObject) {
    *out = static_cast<IOleObject*>(this);
  } else if (iid == IID_IOleWindow || iid == IID_IOleInPlaceObject) {
    *out = static_cast<IOleInPlaceObject*>(this);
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
  if (Lower(name) == L"nosuchmember") {
    ids[0] = DISPID_UNKNOWN;
    return DISP_E_UNKNOWNNAME;
  }
  auto found = ids_.find(Lower(name));
  if (found == ids_.end()) {
    DISPID id = kFirstFreeId + static_cast<DISPID>(ids_.size());
    for (const FixedId& fixed : kFixedIds) {
      if (Lower(fixed.name) == Lower(name)) id = fixed.id;
    }
    found = ids_.emplace(Lower(name), id).first;
    names_[id] = name;
  }
  ids[0] = found->second;
  return S_OK;
}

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
  if (!params) return E_INVALIDARG;
  if (result) VariantInit(result);
  const std::wstring name = NameOf(id);
  if (throws_) {
    Report(L"fail " + name);
    if (exception) {
      *exception = EXCEPINFO{};
      exception->scode = E_FAIL;
      exception->bstrDescription = SysAllocString((L"The stand-in refuses " + name).c_str());
    }
    return DISP_E_EXCEPTION;
  }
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
  if (flags & DISPATCH_METHOD) {
    Report(L"call " + name + L"(" + ArgsText(*params) + L")");
    return CallMethod(name, *params, result);
  }
  if (flags & DISPATCH_PROPERTYGET) {
    Report(L"get " + name);
    if (!result) return E_POINTER;
    auto found = properties_.find(id);
    if (found != properties_.end()) return VariantCopy(result, &found->second);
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
  if (!result) return S_OK;
  const std::wstring method = Lower(name);
  if (method == L"describe") {
    SetText(result, ArgsText(params));
  } else if (method == L"echo" && params.cArgs > 0) {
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
  } else if (method == L"getposition") {
    result->vt = VT_I4;
    result->lVal = 1234;
  } else if (method == L"getlength") {
    result->vt = VT_I4;
    result->lVal = 5678;
  }
  return S_OK;
}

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
  if (window_) {
    ShowWindow(window_, SW_SHOWNA);
    return S_OK;
  }
  if (!site) return E_UNEXPECTED;
  ComPtr<IOleInPlaceSite> inPlaceSite;
  if (FAILED(site->QueryInterface(IID_PPV_ARGS(&inPlaceSite)))) return E_NOINTERFACE;
  if (inPlaceSite->CanInPlaceActivate() != S_OK) return E_FAIL;
  inPlaceSite->OnInPlaceActivate();
  HWND parent = nullptr;
  if (FAILED(inPlaceSite->GetWindow(&parent))) return E_FAIL;
  ComPtr<IOleInPlaceFrame> frame;
  ComPtr<IOleInPlaceUIWindow> document;
  RECT position{}, clip{};
  OLEINPLACEFRAMEINFO frameInfo{};
  frameInfo.cb = sizeof frameInfo;
  HRESULT hr = inPlaceSite->GetWindowContext(&frame, &document, &position, &clip, &frameInfo);
  if (FAILED(hr)) return hr;
  RegisterWindowClass();
  window_ = CreateWindowExW(0, kWindowClass, L"stand-in", WS_CHILD | WS_VISIBLE, position.left,
                            position.top, position.right - position.left,
                            position.bottom - position.top, parent, nullptr, gModule, nullptr);
  return window_ ? S_OK : E_FAIL;
}

std::wstring Control::Text() const {
  for (const auto& [id, value] : properties_) {
    if (Lower(NameOf(id)) == L"text" && value.vt == VT_BSTR && value.bstrVal) return value.bstrVal;
  }
  return L"";
}

void Control::SetTextProperty(const std::wstring& text) {
  LPOLESTR name = const_cast<LPOLESTR>(L"Text");
  DISPID id = 0;
  GetIDsOfNames(IID_NULL, &name, 1, 0, &id);
  VARIANT& stored = properties_[id];
  VariantClear(&stored);
  stored.vt = VT_BSTR;
  stored.bstrVal = SysAllocString(text.c_str());
}

// The stream holds the "Text" property: its length in characters, then the characters.
STDMETHODIMP Control::Save(IStream* stream, BOOL) {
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
  HRESULT hr = storage->CreateStream(kContents, STGM_CREATE | STGM_WRITE | STGM_SHARE_EXCLUSIVE, 0,
                                     0, &stream);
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
  HRESULT hr =
      StgOpenStorage(path, nullptr, STGM_READ | STGM_SHARE_DENY_WRITE, nullptr, 0, &storage);
  return SUCCEEDED(hr) ? Load(storage.Get()) : hr;
}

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
    auto* control = new Control(clsid_, Throws());
    HRESULT hr = control->QueryInterface(iid, out);
    control->Release();
    return hr;
  }
  STDMETHODIMP LockServer(BOOL) override { return S_OK; }

 private:
  bool Throws() const {
    wchar_t clsid[40];
    StringFromGUID2(clsid_, clsid, 40);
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

HRESULT WINAPI DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
  if (!out) return E_POINTER;
  auto* factory = new ClassFactory(clsid);
  HRESULT hr = factory->QueryInterface(iid, out);
  factory->Release();
  return hr;
}

HRESULT WINAPI DllCanUnloadNow() {
  return gObjects == 0 ? S_OK : S_FALSE;
}

}  // extern "C"
