// A stand-in for the Shockwave Flash control, for tests only: the real control cannot be
// installed here. It answers the dispatch ids and names the host uses, keeps movie variables in
// a map, logs every call it receives and fires FSCommand when Play runs.
#include <ocidl.h>
#include <olectl.h>
#include <windows.h>
#include <wrl/client.h>

#include <algorithm>
#include <cwchar>
#include <map>
#include <string>

#include "fake_flash.h"
#include "fake_flash_module.h"

namespace fake_flash {
namespace {

using Microsoft::WRL::ComPtr;

// The event interface id. FindConnectionPoint accepts only this id, GetConnectionInterface reports
// it, and Advise requires the sink to answer it.
constexpr IID kEventsIid = {
    0xD27CDB6D, 0xAE6D, 0x11CF, {0x96, 0xB8, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
// The class of the child window made on in-place activation. It uses the default window procedure,
// so the window only exists, moves and is destroyed.
constexpr wchar_t kWindowClass[] = L"FakeFlashControl";

struct Name {
  const wchar_t* name;
  DISPID id;
};
// Maps names to dispatch ids for GetIDsOfNames. FSCommand is absent because it is an event the
// control fires at the host, not a member the host calls.
constexpr Name kNames[] = {
    {L"Movie", kMovie},
    {L"Loop", kLoop},
    {L"FrameNum", kFrameNum},
    {L"Play", kPlay},
    {L"ScaleMode", kScaleMode},
    {L"GotoFrame", kGotoFrame},
    {L"FlashVersion", kFlashVersion},
    {L"WMode", kWMode},
    {L"Menu", kMenu},
    {L"Base", kBase},
    {L"Scale", kScale},
    {L"BGColor", kBGColor},
    {L"Quality2", kQuality2},
    {L"LoadMovie", kLoadMovie},
    {L"TGotoLabel", kTGotoLabel},
    {L"SetVariable", kSetVariable},
    {L"GetVariable", kGetVariable},
    {L"Fail", kFail},
};
// The properties a host may put. Put refuses every other id, so FrameNum cannot be written and is
// served from frame_ instead of properties_.
constexpr DISPID kWritable[] = {kMovie, kLoop,  kScaleMode, kWMode,   kMenu,
                                kBase,  kScale, kBGColor,   kQuality2};

// Renders a value with its type for the log, so tests can tell a string from a number. The BSTR
// "x" logs as "string x" and the integer 5 as "int 5". Any other type logs as vt followed by its
// type number, for example vt2 for a short.
std::wstring TypedText(const VARIANT& value) {
  switch (value.vt) {
    case VT_BSTR:
      return L"string " + std::wstring(value.bstrVal ? value.bstrVal : L"");
    case VT_BOOL:
      return value.boolVal ? L"bool true" : L"bool false";
    case VT_I4:
      return L"int " + std::to_wstring(value.lVal);
    default:
      return L"vt" + std::to_wstring(value.vt);
  }
}

// Formats a rectangle as left,top,right,bottom for log lines.
std::wstring RectText(const RECT& r) {
  return std::to_wstring(r.left) + L"," + std::to_wstring(r.top) + L"," + std::to_wstring(r.right) +
         L"," + std::to_wstring(r.bottom);
}

// Invoke gets the arguments last first.
const VARIANT& Arg(const DISPPARAMS& params, UINT index) {
  // Maps a call-order index to rgvarg: with three arguments, index 0 is rgvarg[2]. The caller must
  // know that cArgs is larger than index, as CheckArgs ensures.
  return params.rgvarg[params.cArgs - 1 - index];
}

std::wstring Text(const DISPPARAMS& params, UINT index) {
  // Reads the argument as a BSTR. A null BSTR, which COM treats as an empty string, comes back
  // empty.
  BSTR text = Arg(params, index).bstrVal;
  return text ? text : L"";
}

// Checks the argument types: 's' a string, 'i' a 32-bit integer.
HRESULT CheckArgs(const DISPPARAMS& params, const wchar_t* types) {
  // The count must equal the length of types, and named arguments are refused, so an empty types
  // string demands no arguments at all. Types are compared exactly, with no conversion: an integer
  // passed as VT_I2, or a string passed by reference, gives DISP_E_TYPEMISMATCH.
  if (params.cArgs != wcslen(types) || params.cNamedArgs != 0) return DISP_E_BADPARAMCOUNT;
  for (UINT i = 0; i < params.cArgs; ++i) {
    VARTYPE want = types[i] == L's' ? VT_BSTR : VT_I4;
    if (Arg(params, i).vt != want) return DISP_E_TYPEMISMATCH;
  }
  return S_OK;
}

void RegisterWindowClass() {
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof existing;
  // Several controls in one process share the class, so registration is skipped once the class
  // exists.
  if (GetClassInfoExW(Module(), kWindowClass, &existing)) return;
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = DefWindowProcW;
  windowClass.hInstance = Module();
  windowClass.lpszClassName = kWindowClass;
  RegisterClassExW(&windowClass);
}

// The control's single connection point, for the event interface. It has no reference count of its
// own: AddRef and Release go to the owning control, so a host holding the point keeps the control
// alive. It holds at most one sink.
class ConnectionPoint final : public IConnectionPoint {
 public:
  explicit ConnectionPoint(IUnknown& owner) : owner_(owner) {}

  void Fire(const std::wstring& command, const std::wstring& args);

  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IConnectionPoint) {
      *out = static_cast<IConnectionPoint*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return owner_.AddRef(); }
  STDMETHODIMP_(ULONG) Release() override { return owner_.Release(); }
  STDMETHODIMP GetConnectionInterface(IID* iid) override {
    if (!iid) return E_POINTER;
    *iid = kEventsIid;
    return S_OK;
  }
  STDMETHODIMP GetConnectionPointContainer(IConnectionPointContainer** out) override {
    return owner_.QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(out));
  }
  STDMETHODIMP Advise(IUnknown* sink, DWORD* cookie) override {
    if (!sink || !cookie) return E_POINTER;
    // Only one sink at a time; a second Advise fails until Unadvise has run.
    if (sink_) return CONNECT_E_ADVISELIMIT;
    // A sink must answer the event interface itself, as the real control requires.
    if (FAILED(sink->QueryInterface(kEventsIid, reinterpret_cast<void**>(sink_.GetAddressOf())))) {
      return CONNECT_E_CANNOTCONNECT;
    }
    *cookie = 1;
    Log(L"Advise");
    return S_OK;
  }
  STDMETHODIMP Unadvise(DWORD cookie) override {
    if (cookie != 1 || !sink_) return CONNECT_E_NOCONNECTION;
    sink_.Reset();
    Log(L"Unadvise");
    return S_OK;
  }
  STDMETHODIMP EnumConnections(IEnumConnections**) override { return E_NOTIMPL; }

 private:
  IUnknown& owner_;
  ComPtr<IDispatch> sink_;
};

// Builds the FSCommand call with its arguments in reverse order in rgvarg, args first and command
// second, so the sink reads the command as its first argument. Without a sink nothing is logged or
// sent. Both strings are freed after the call returns.
void ConnectionPoint::Fire(const std::wstring& command, const std::wstring& args) {
  if (!sink_) return;
  VARIANT arguments[2];
  arguments[0].vt = VT_BSTR;
  arguments[0].bstrVal = SysAllocString(args.c_str());
  arguments[1].vt = VT_BSTR;
  arguments[1].bstrVal = SysAllocString(command.c_str());
  DISPPARAMS params{arguments, nullptr, 2, 0};
  Log(L"fire FSCommand(" + command + L", " + args + L")");
  sink_->Invoke(kFSCommand, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr,
                nullptr, nullptr);
  VariantClear(&arguments[0]);
  VariantClear(&arguments[1]);
}

// The control object. One reference count covers all six interfaces and the connection point. The
// count starts at 1 for the creator, and CreateControl trades that reference for the one
// QueryInterface adds. ObjectCreated in the constructor and ObjectDestroyed in the destructor
// bracket the object's life for the module.
class Control final : public IDispatch,
                      public IOleObject,
                      public IOleInPlaceObject,
                      public IOleInPlaceActiveObject,
                      public IPersistStreamInit,
                      public IConnectionPointContainer {
 public:
  // The connection point gets this control through its IDispatch base, the same pointer that
  // QueryInterface hands out as IUnknown.
  Control() : point_(*static_cast<IDispatch*>(this)) { ObjectCreated(); }

  STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
  STDMETHODIMP_(ULONG) AddRef() override { return InterlockedIncrement(&refs_); }
  // Deletes the object when the last reference goes. The destructor is private so that only
  // Release can do this.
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
  STDMETHODIMP SetClientSite(IOleClientSite* site) override;
  // Hands back the stored site with a reference added, or null with S_OK when no site is set.
  STDMETHODIMP GetClientSite(IOleClientSite** site) override {
    if (!site) return E_POINTER;
    *site = site_.Get();
    if (*site) (*site)->AddRef();
    return S_OK;
  }
  STDMETHODIMP SetHostNames(LPCOLESTR application, LPCOLESTR) override {
    Log(std::wstring(L"SetHostNames ") + (application ? application : L""));
    return S_OK;
  }
  // Leaves in-place activation first, which destroys the child window and tells the site.
  STDMETHODIMP Close(DWORD) override {
    InPlaceDeactivate();
    Log(L"Close");
    return S_OK;
  }
  STDMETHODIMP SetMoniker(DWORD, IMoniker*) override { return E_NOTIMPL; }
  STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
  STDMETHODIMP InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP GetClipboardData(DWORD, IDataObject**) override { return E_NOTIMPL; }
  STDMETHODIMP DoVerb(LONG verb, LPMSG, IOleClientSite* site, LONG, HWND, LPCRECT) override;
  STDMETHODIMP EnumVerbs(IEnumOLEVERB**) override { return E_NOTIMPL; }
  STDMETHODIMP Update() override { return S_OK; }
  STDMETHODIMP IsUpToDate() override { return S_OK; }
  STDMETHODIMP GetUserClassID(CLSID* clsid) override { return GetClassID(clsid); }
  STDMETHODIMP GetUserType(DWORD, LPOLESTR*) override { return E_NOTIMPL; }
  // The extent is stored and reported back by GetExtent, and nothing else uses it.
  STDMETHODIMP SetExtent(DWORD, SIZEL* size) override {
    if (!size) return E_POINTER;
    extent_ = *size;
    Log(L"SetExtent");
    return S_OK;
  }
  STDMETHODIMP GetExtent(DWORD, SIZEL* size) override {
    if (!size) return E_POINTER;
    *size = extent_;
    return S_OK;
  }
  STDMETHODIMP Advise(IAdviseSink*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
  STDMETHODIMP Unadvise(DWORD) override { return OLE_E_NOCONNECTION; }
  STDMETHODIMP EnumAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }
  STDMETHODIMP GetMiscStatus(DWORD, DWORD* status) override {
    // SETCLIENTSITEFIRST asks the host to call SetClientSite before initialisation, an order the
    // log lets tests check. INSIDEOUT and ACTIVATEWHENVISIBLE ask for in-place activation as soon
    // as the control is shown.
    if (!status) return E_POINTER;
    *status = OLEMISC_SETCLIENTSITEFIRST | OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_INSIDEOUT |
              OLEMISC_CANTLINKINSIDE | OLEMISC_RECOMPOSEONRESIZE;
    return S_OK;
  }
  STDMETHODIMP SetColorScheme(LOGPALETTE*) override { return E_NOTIMPL; }

  // IOleInPlaceObject
  STDMETHODIMP GetWindow(HWND* window) override {
    if (!window) return E_POINTER;
    *window = window_;
    // Before in-place activation there is no window: the out value is set to null and the call
    // fails with E_FAIL.
    return window_ ? S_OK : E_FAIL;
  }
  STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP InPlaceDeactivate() override;
  STDMETHODIMP UIDeactivate() override { return S_OK; }
  STDMETHODIMP SetObjectRects(LPCRECT position, LPCRECT) override {
    if (!position) return E_POINTER;
    Log(L"SetObjectRects " + RectText(*position));
    // Before activation the rectangle is only logged; afterwards it also moves and repaints the
    // child window.
    if (window_) {
      MoveWindow(window_, position->left, position->top, position->right - position->left,
                 position->bottom - position->top, TRUE);
    }
    return S_OK;
  }
  STDMETHODIMP ReactivateAndUndo() override { return E_NOTIMPL; }

  // IOleInPlaceActiveObject: Tab is the one key it handles itself.
  STDMETHODIMP TranslateAccelerator(LPMSG message) override {
    if (!message) return E_POINTER;
    Log(L"TranslateAccelerator " + std::to_wstring(message->wParam));
    // Every key is logged by its virtual-key code. S_OK tells the host the control used the key,
    // and S_FALSE hands every key other than Tab back to the host.
    return message->wParam == VK_TAB ? S_OK : S_FALSE;
  }
  STDMETHODIMP OnFrameWindowActivate(BOOL) override { return S_OK; }
  STDMETHODIMP OnDocWindowActivate(BOOL) override { return S_OK; }
  STDMETHODIMP ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) override { return S_OK; }
  STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }

  // IPersistStreamInit
  STDMETHODIMP GetClassID(CLSID* clsid) override {
    if (!clsid) return E_POINTER;
    *clsid = kClsid;
    return S_OK;
  }
  STDMETHODIMP IsDirty() override { return S_FALSE; }
  STDMETHODIMP Load(IStream*) override { return E_NOTIMPL; }
  STDMETHODIMP Save(IStream*, BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP GetSizeMax(ULARGE_INTEGER*) override { return E_NOTIMPL; }
  STDMETHODIMP InitNew() override {
    // Logged so tests can see the host initialised the control before using it.
    Log(L"InitNew");
    return S_OK;
  }

  // IConnectionPointContainer
  STDMETHODIMP EnumConnectionPoints(IEnumConnectionPoints**) override { return E_NOTIMPL; }
  STDMETHODIMP FindConnectionPoint(REFIID iid, IConnectionPoint** point) override {
    if (!point) return E_POINTER;
    *point = nullptr;
    // The out pointer is nulled first, so a refused id leaves no stale value. Only the event
    // interface has a point.
    if (iid != kEventsIid) return CONNECT_E_NOCONNECTION;
    *point = &point_;
    point_.AddRef();
    return S_OK;
  }

 private:
  ~Control();
  HRESULT ActivateInPlace(IOleClientSite* site);
  HRESULT CallMethod(DISPID id, const DISPPARAMS& params, VARIANT* result, EXCEPINFO* exception);
  HRESULT Put(DISPID id, const DISPPARAMS& params);
  HRESULT Get(DISPID id, VARIANT* result);
  void Fail(const std::wstring& description, EXCEPINFO* exception);

  // Starts at 1 so the object is alive before its first QueryInterface.
  LONG refs_ = 1;
  ConnectionPoint point_;
  ComPtr<IOleClientSite> site_;
  ComPtr<IOleInPlaceSiteEx> inPlaceSite_;
  HWND window_ = nullptr;
  SIZEL extent_{};
  // Set by GotoFrame and read through the FrameNum property.
  int frame_ = 0;
  // Values stored by Put, owned as VARIANT copies and cleared in the destructor.
  std::map<DISPID, VARIANT> properties_;
  // Movie variables written by SetVariable. Play reads the command and args entries from here.
  std::map<std::wstring, std::wstring> variables_;
};

// Frees the stored variants and destroys any window left from in-place activation. It logs and
// reports destruction last.
Control::~Control() {
  for (auto& entry : properties_) VariantClear(&entry.second);
  if (window_) DestroyWindow(window_);
  Log(L"destroyed");
  ObjectDestroyed();
}

// IDispatch also serves as IUnknown, so every IUnknown query returns the same pointer, as COM
// identity requires. IOleWindow goes to the in-place object and IPersist to the stream-init
// interface, because each of those interfaces derives from the base it answers for.
STDMETHODIMP Control::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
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
  } else if (iid == IID_IConnectionPointContainer) {
    *out = static_cast<IConnectionPointContainer*>(this);
  } else {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

STDMETHODIMP Control::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
  // Resolves one name per call, with no named-argument ids.
  if (!names || !ids || count != 1) return E_INVALIDARG;
  for (const Name& entry : kNames) {
    // lstrcmpiW makes the lookup ignore case: L"setvariable" finds kSetVariable.
    if (lstrcmpiW(entry.name, names[0]) == 0) {
      ids[0] = entry.id;
      return S_OK;
    }
  }
  ids[0] = DISPID_UNKNOWN;
  return DISP_E_UNKNOWNNAME;
}

STDMETHODIMP Control::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params,
                             VARIANT* result, EXCEPINFO* exception, UINT*) {
  if (!params) return E_INVALIDARG;
  // The result is set to VT_EMPTY up front, so every failing path leaves nothing for the caller to
  // clear.
  if (result) VariantInit(result);
  // A put takes precedence over every other flag.
  if (flags & DISPATCH_PROPERTYPUT) return Put(id, *params);
  // Hosts often call with both METHOD and PROPERTYGET set. An id that names a method is handled as
  // a call. Only DISP_E_MEMBERNOTFOUND with PROPERTYGET set falls through to the property get, so
  // FrameNum read this way still works.
  if (flags & DISPATCH_METHOD) {
    HRESULT hr = CallMethod(id, *params, result, exception);
    if (hr != DISP_E_MEMBERNOTFOUND || !(flags & DISPATCH_PROPERTYGET)) return hr;
  }
  if (flags & DISPATCH_PROPERTYGET) return Get(id, result);
  return DISP_E_MEMBERNOTFOUND;
}

// Each method checks its argument types with CheckArgs before anything else, so a badly typed call
// fails without a log line.
HRESULT Control::CallMethod(DISPID id, const DISPPARAMS& params, VARIANT* result,
                            EXCEPINFO* exception) {
  HRESULT hr = S_OK;
  switch (id) {
    case kSetVariable:
      if (FAILED(hr = CheckArgs(params, L"ss"))) return hr;
      Log(L"call SetVariable(" + Text(params, 0) + L", " + Text(params, 1) + L")");
      // An existing variable is overwritten.
      variables_[Text(params, 0)] = Text(params, 1);
      return S_OK;
    case kGetVariable: {
      if (FAILED(hr = CheckArgs(params, L"s"))) return hr;
      Log(L"call GetVariable(" + Text(params, 0) + L")");
      auto found = variables_.find(Text(params, 0));
      // The real control fails on a variable that does not exist.
      if (found == variables_.end()) return E_FAIL;
      // The result is optional; without one the call only checks that the variable exists.
      if (result) {
        result->vt = VT_BSTR;
        result->bstrVal = SysAllocString(found->second.c_str());
      }
      return S_OK;
    }
    case kTGotoLabel:
      if (FAILED(hr = CheckArgs(params, L"ss"))) return hr;
      Log(L"call TGotoLabel(" + Text(params, 0) + L", " + Text(params, 1) + L")");
      return S_OK;
    case kGotoFrame:
      if (FAILED(hr = CheckArgs(params, L"i"))) return hr;
      // The frame passed here becomes the value of FrameNum.
      frame_ = Arg(params, 0).lVal;
      Log(L"call GotoFrame(" + std::to_wstring(frame_) + L")");
      return S_OK;
    case kPlay:
      if (FAILED(hr = CheckArgs(params, L""))) return hr;
      Log(L"call Play()");
      // Play fires only while fscommand_command is set. A missing args variable reads as empty,
      // because operator[] inserts an empty entry.
      if (variables_.count(kCommandVariable)) {
        point_.Fire(variables_[kCommandVariable], variables_[kArgsVariable]);
      }
      return S_OK;
    case kLoadMovie:
      // LoadMovie takes an integer and then a string, and is only logged.
      if (FAILED(hr = CheckArgs(params, L"is"))) return hr;
      Log(L"call LoadMovie(" + std::to_wstring(Arg(params, 0).lVal) + L", " + Text(params, 1) +
          L")");
      return S_OK;
    case kFlashVersion:
      if (FAILED(hr = CheckArgs(params, L""))) return hr;
      Log(L"call FlashVersion()");
      if (result) {
        result->vt = VT_I4;
        result->lVal = kVersion;
      }
      return S_OK;
    case kFail:
      if (FAILED(hr = CheckArgs(params, L"s"))) return hr;
      Fail(Text(params, 0), exception);
      // DISP_E_EXCEPTION tells the caller to read the EXCEPINFO that Fail filled.
      return DISP_E_EXCEPTION;
    default:
      return DISP_E_MEMBERNOTFOUND;
  }
}

// Clears EXCEPINFO and names a source. An empty description gives scode E_ACCESSDENIED with no
// description text, so the host has only the code to go on. Any other description gives E_FAIL
// with the text. A null EXCEPINFO leaves only the log line.
void Control::Fail(const std::wstring& description, EXCEPINFO* exception) {
  Log(L"call Fail(" + description + L")");
  if (!exception) return;
  *exception = EXCEPINFO{};
  exception->bstrSource = SysAllocString(L"FakeFlash");
  if (description.empty()) {
    exception->scode = E_ACCESSDENIED;
  } else {
    exception->scode = E_FAIL;
    exception->bstrDescription = SysAllocString(description.c_str());
  }
}

HRESULT Control::Put(DISPID id, const DISPPARAMS& params) {
  // Ids outside kWritable fail before the arguments are examined.
  if (std::find(std::begin(kWritable), std::end(kWritable), id) == std::end(kWritable)) {
    return DISP_E_MEMBERNOTFOUND;
  }
  // A property put must carry exactly one value, marked by the DISPID_PROPERTYPUT named argument,
  // as IDispatch requires.
  if (params.cArgs != 1 || params.cNamedArgs != 1 ||
      params.rgdispidNamedArgs[0] != DISPID_PROPERTYPUT) {
    return DISP_E_PARAMNOTFOUND;
  }
  // operator[] creates an empty entry on the first put, and clearing it frees the previous value
  // before the copy. VariantCopy duplicates a BSTR, so the caller keeps ownership of its argument.
  VARIANT& stored = properties_[id];
  VariantClear(&stored);
  HRESULT hr = VariantCopy(&stored, &params.rgvarg[0]);
  // Putting Movie to "a.swf" logs as "put 102 string a.swf".
  Log(L"put " + std::to_wstring(id) + L" " + TypedText(stored));
  return hr;
}

HRESULT Control::Get(DISPID id, VARIANT* result) {
  if (!result) return E_POINTER;
  Log(L"get " + std::to_wstring(id));
  // FrameNum is served from frame_, so it reads 0 until GotoFrame sets it.
  if (id == kFrameNum) {
    result->vt = VT_I4;
    result->lVal = frame_;
    return S_OK;
  }
  auto found = properties_.find(id);
  // A writable property that was never put reads as DISP_E_MEMBERNOTFOUND, like an unknown id.
  if (found == properties_.end()) return DISP_E_MEMBERNOTFOUND;
  return VariantCopy(result, &found->second);
}

// Stores the site; null detaches it. If the site offers IDispatch for ambient properties, the
// control reads UserMode and logs it so tests can see which mode the host reports. A site without
// IDispatch, or a failed read, still succeeds.
STDMETHODIMP Control::SetClientSite(IOleClientSite* site) {
  site_ = site;
  if (!site) {
    Log(L"SetClientSite null");
    return S_OK;
  }
  Log(L"SetClientSite");
  ComPtr<IDispatch> ambient;
  if (FAILED(site->QueryInterface(IID_PPV_ARGS(&ambient)))) return S_OK;
  VARIANT userMode;
  VariantInit(&userMode);
  // A property get takes no arguments, hence the empty DISPPARAMS.
  DISPPARAMS none{};
  HRESULT hr = ambient->Invoke(DISPID_AMBIENT_USERMODE, IID_NULL, LOCALE_USER_DEFAULT,
                               DISPATCH_PROPERTYGET, &none, &userMode, nullptr, nullptr);
  if (SUCCEEDED(hr)) Log(L"ambient UserMode " + TypedText(userMode));
  VariantClear(&userMode);
  return S_OK;
}

// All three activation verbs activate in place, using the site passed in or else the stored one.
// HIDE only hides the window. Any other verb returns OLEOBJ_S_INVALIDVERB, which is a success
// code.
STDMETHODIMP Control::DoVerb(LONG verb, LPMSG, IOleClientSite* site, LONG, HWND, LPCRECT) {
  Log(L"DoVerb " + std::to_wstring(verb));
  switch (verb) {
    case OLEIVERB_INPLACEACTIVATE:
    case OLEIVERB_UIACTIVATE:
    case OLEIVERB_SHOW:
      return ActivateInPlace(site ? site : site_.Get());
    case OLEIVERB_HIDE:
      if (window_) ShowWindow(window_, SW_HIDE);
      return S_OK;
    default:
      return OLEOBJ_S_INVALIDVERB;
  }
}

// Like the newer media player controls, it only activates for a site that answers
// IOleInPlaceSiteEx.
HRESULT Control::ActivateInPlace(IOleClientSite* site) {
  // Activating again returns at once while the window exists.
  if (window_) return S_OK;
  if (!site) return E_UNEXPECTED;
  ComPtr<IOleInPlaceSiteEx> inPlaceSite;
  if (FAILED(site->QueryInterface(IID_PPV_ARGS(&inPlaceSite)))) {
    Log(L"site lacks IOleInPlaceSiteEx");
    return E_NOINTERFACE;
  }
  // Only an exact S_OK allows activation; S_FALSE refuses it as well.
  if (inPlaceSite->CanInPlaceActivate() != S_OK) return E_FAIL;
  BOOL noRedraw = FALSE;
  // The site is told of activation before the window exists.
  inPlaceSite->OnInPlaceActivateEx(&noRedraw, 0);
  HWND parent = nullptr;
  if (FAILED(inPlaceSite->GetWindow(&parent))) return E_FAIL;
  ComPtr<IOleInPlaceFrame> frame;
  ComPtr<IOleInPlaceUIWindow> document;
  RECT position{}, clip{};
  OLEINPLACEFRAMEINFO frameInfo{};
  frameInfo.cb = sizeof frameInfo;
  // The position comes in the parent window's coordinates and sizes the child window. Whether a
  // frame came back is logged so tests can see it.
  HRESULT hr = inPlaceSite->GetWindowContext(&frame, &document, &position, &clip, &frameInfo);
  if (FAILED(hr)) return hr;
  RegisterWindowClass();
  // The child is created visible at the site's rectangle: 10,20,110,70 makes a 100 by 50 window at
  // 10,20.
  window_ = CreateWindowExW(0, kWindowClass, L"", WS_CHILD | WS_VISIBLE, position.left,
                            position.top, position.right - position.left,
                            position.bottom - position.top, parent, nullptr, Module(), nullptr);
  if (!window_) return E_FAIL;
  // The site is kept only after the window exists, so InPlaceDeactivate notifies only a site that
  // was really activated.
  inPlaceSite_ = inPlaceSite;
  Log(L"in place " + RectText(position) + (frame ? L" with frame" : L" without frame"));
  return S_OK;
}

STDMETHODIMP Control::InPlaceDeactivate() {
  // With no window it returns at once, so Close after an explicit deactivation notifies the site
  // only once.
  if (!window_) return S_OK;
  DestroyWindow(window_);
  window_ = nullptr;
  // Passing TRUE tells the site that no redraw is needed.
  if (inPlaceSite_) inPlaceSite_->OnInPlaceDeactivateEx(TRUE);
  inPlaceSite_.Reset();
  Log(L"InPlaceDeactivate");
  return S_OK;
}

}  // namespace

// Creates a control and queries it for iid, then drops the creation reference. On success the
// caller holds the only reference. On an unsupported iid the object is deleted at once and the
// error is returned.
HRESULT CreateControl(REFIID iid, void** out) {
  auto* control = new Control;
  HRESULT hr = control->QueryInterface(iid, out);
  control->Release();
  return hr;
}

}  // namespace fake_flash
