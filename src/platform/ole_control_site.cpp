/*
 * Hosts an OLE control or embedded object in place inside a parent window. OleControlSite is a
 * thin owner that forwards every call to a reference-counted OleSiteObject, which is the client
 * site, in-place site, frame and ambient-property dispatch the object talks to. Create makes a new
 * instance and initialises it empty, CreateFromFile loads one from a file, and both end in Attach
 * and Activate, which hand the object its site and extent and activate it in place; Destroy undoes
 * this, disconnecting event sinks first. Control events reach a handler through EventSink, and
 * Save and Load move the object through compound files.
 */
#include "platform/ole_control_site.h"

#include <olectl.h>

#include <exception>
#include <utility>
#include <vector>

#include "platform/dispatch.h"
#include "platform/text.h"

namespace vantrel {

using Microsoft::WRL::ComPtr;

namespace {

// Given to the object through SetHostNames as the container application's name.
constexpr wchar_t kContainerName[] = L"Vantrel";

// Converts the pixel size of the bounds to HIMETRIC (hundredths of a millimetre) at the screen's
// DPI; 200 pixels at 96 DPI gives MulDiv(200, 2540, 96) = 5292, rounded.
SIZEL HimetricSize(const RECT& bounds) {
  HDC screen = GetDC(nullptr);
  int dpiX = GetDeviceCaps(screen, LOGPIXELSX);
  int dpiY = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return {MulDiv(bounds.right - bounds.left, 2540, dpiX),
          MulDiv(bounds.bottom - bounds.top, 2540, dpiY)};
}

// Uses the OLE constants because VARIANT_TRUE is -1, not the 1 a bool converts to.
void SetBool(VARIANT* result, bool value) {
  result->vt = VT_BOOL;
  result->boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
}

// Receives a control's events and hands them to the site's handler.
class EventSink final : public IDispatch {
 public:
  // Starts with one reference, which Connect takes over through Attach.
  EventSink(const IID& eventInterface, OleControlSite::EventHandler handler)
      : eventInterface_(eventInterface), handler_(std::move(handler)) {}

  // Events that arrive after this (a control may still hold the sink) go nowhere.
  void Disconnect() { handler_ = nullptr; }

  // Answers for the control's event interface too, so a control that asks its sink for that
  // interface gets this same IDispatch pointer.
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == eventInterface_) {
      *out = static_cast<IDispatch*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return InterlockedIncrement(&refs_); }
  STDMETHODIMP_(ULONG) Release() override {
    ULONG refs = InterlockedDecrement(&refs_);
    // Deletes itself on the last release; the control and the site's Connection may each hold a
    // reference.
    if (refs == 0) delete this;
    return refs;
  }

  // No type information is offered, and GetIDsOfNames knows no names: events arrive by DISPID
  // only.
  STDMETHODIMP GetTypeInfoCount(UINT* count) override {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
  }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
    if (info) *info = nullptr;
    return E_NOTIMPL;
  }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
    return DISP_E_UNKNOWNNAME;
  }
  STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*,
                      EXCEPINFO* exception, UINT*) override {
    // After Disconnect an event is acknowledged with success and dropped.
    if (!handler_) return S_OK;
    // Stands in when the control passes no parameters, so the handler always gets a DISPPARAMS,
    // empty in that case.
    DISPPARAMS none{};
    // Keeps the handler alive if it disconnects the sink while it runs.
    auto handler = handler_;
    try {
      handler(id, params ? *params : none);
    } catch (const std::exception& failure) {
      // An exception must not unwind through the control's frames.
      if (exception) {
        *exception = EXCEPINFO{};
        exception->scode = E_FAIL;
        // The caller of Invoke owns the description string and frees it.
        exception->bstrDescription = SysAllocString(ToWide(failure.what()).c_str());
      }
      return DISP_E_EXCEPTION;
    }
    return S_OK;
  }

 private:
  LONG refs_ = 1;
  // The IID QueryInterface accepts besides IUnknown and IDispatch.
  IID eventInterface_;
  OleControlSite::EventHandler handler_;
};

// Name of the stream that stream-persisted objects are saved to and loaded from inside a compound
// file.
constexpr wchar_t kContentsStream[] = L"Contents";
// Used for new docfiles, the memory storage and the Contents stream alike; STGM_CREATE overwrites
// an existing file or stream of that name.
constexpr DWORD kNewFileMode = STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE;

// The TRUE frees the HGLOBAL along with the lock bytes, so no memory is left behind once the
// storage goes.
ComPtr<IStorage> NewMemoryStorage() {
  ComPtr<ILockBytes> bytes;
  CheckResult(CreateILockBytesOnHGlobal(nullptr, TRUE, &bytes));
  ComPtr<IStorage> storage;
  CheckResult(StgCreateDocfileOnILockBytes(bytes.Get(), kNewFileMode, 0, &storage));
  return storage;
}

// Writes the object into a storage: through its own storage persistence, or as its class and
// a "Contents" stream for objects that persist to streams.
void SaveInto(IUnknown* object, IStorage* storage) {
  ComPtr<IPersistStorage> persistStorage;
  if (SUCCEEDED(object->QueryInterface(IID_PPV_ARGS(&persistStorage)))) {
    // FALSE tells the object this storage is not the one it was loaded from.
    CheckResult(OleSave(persistStorage.Get(), storage, FALSE));
    // A null storage lets the object leave its no-scribble state and keep the storage it already
    // had.
    persistStorage->SaveCompleted(nullptr);
  } else {
    ComPtr<IPersistStreamInit> persistStream;
    // An object with neither persistence interface makes the save fail here with the
    // QueryInterface error.
    CheckResult(object->QueryInterface(IID_PPV_ARGS(&persistStream)));
    CLSID clsid{};
    CheckResult(persistStream->GetClassID(&clsid));
    // The class is written first so that LoadFromStorageFile can create the right object from the
    // file.
    CheckResult(WriteClassStg(storage, clsid));
    ComPtr<IStream> stream;
    CheckResult(storage->CreateStream(kContentsStream, kNewFileMode, 0, 0, &stream));
    // TRUE clears the object's dirty flag after the write.
    CheckResult(persistStream->Save(stream.Get(), TRUE));
  }
  CheckResult(storage->Commit(STGC_DEFAULT));
}

void SaveToNewFile(IUnknown* object, const std::wstring& path) {
  if (!object) ThrowComError(OLE_E_BLANK);
  ComPtr<IStorage> storage;
  // Creates the file at path, or overwrites one already there.
  CheckResult(StgCreateDocfile(path.c_str(), kNewFileMode, 0, &storage));
  SaveInto(object, storage.Get());
}

// A new object of the class a compound file names, loaded from it. Objects that keep their
// storage get a copy in memory, so the file is only read.
ComPtr<IUnknown> LoadFromStorageFile(const std::wstring& path) {
  ComPtr<IStorage> file;
  // Read-only and deny-write, so the file cannot change while the object is built from it.
  CheckResult(
      StgOpenStorage(path.c_str(), nullptr, STGM_READ | STGM_SHARE_DENY_WRITE, nullptr, 0, &file));
  CLSID clsid{};
  CheckResult(ReadClassStg(file.Get(), &clsid));
  ComPtr<IUnknown> object;
  CheckResult(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER,
                               IID_PPV_ARGS(&object)));
  ComPtr<IPersistStorage> persistStorage;
  if (SUCCEEDED(object.As(&persistStorage))) {
    ComPtr<IStorage> copy = NewMemoryStorage();
    // No exclusions, so every stream and substorage is copied into memory.
    CheckResult(file->CopyTo(0, nullptr, nullptr, copy.Get()));
    CheckResult(persistStorage->Load(copy.Get()));
    return object;
  }
  ComPtr<IPersistStreamInit> persistStream;
  // An object with neither persistence interface fails here.
  CheckResult(object.As(&persistStream));
  ComPtr<IStream> stream;
  CheckResult(
      file->OpenStream(kContentsStream, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &stream));
  CheckResult(persistStream->Load(stream.Get()));
  return object;
}

}  // namespace

// The COM side of the site: what the control sees of its container.
class OleSiteObject final : public IOleClientSite,
                            public IOleInPlaceSiteEx,
                            public IOleInPlaceFrame,
                            public IOleControlSite,
                            public IDispatch {
 public:
  // Starts with one reference, which Attach takes over; the hosted object is set only by Activate.
  OleSiteObject(HWND parent, const RECT& bounds) : parent_(parent), bounds_(bounds) {}

  void Activate(IUnknown* object, bool initNew);
  void Connect(const IID& eventInterface, OleControlSite::EventHandler handler);
  void SetBounds(const RECT& bounds);
  RECT Bounds() const { return bounds_; }
  void DoVerb(LONG verb);
  std::vector<LONG> Verbs() const;
  void Run();
  void Close();
  void Save(const std::wstring& path) const;
  void Load(const std::wstring& path);
  bool TranslateAccelerator(MSG& message);
  HWND Window() const;
  HWND Parent() const { return parent_; }
  // Null when no object is hosted or it has no IDispatch.
  IDispatch* Dispatch() const { return dispatch_.Get(); }
  IUnknown* Object() const { return object_.Get(); }
  void Destroy();

  // IUnknown
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
  STDMETHODIMP_(ULONG) AddRef() override { return InterlockedIncrement(&refs_); }
  STDMETHODIMP_(ULONG) Release() override {
    ULONG refs = InterlockedDecrement(&refs_);
    if (refs == 0) delete this;
    return refs;
  }

  // IOleClientSite
  STDMETHODIMP SaveObject() override { return E_NOTIMPL; }
  STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker** moniker) override {
    if (moniker) *moniker = nullptr;
    return E_NOTIMPL;
  }
  // No container object is offered, so the control cannot reach sibling objects through it.
  STDMETHODIMP GetContainer(IOleContainer** container) override {
    if (container) *container = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP ShowObject() override { return S_OK; }
  STDMETHODIMP OnShowWindow(BOOL) override { return S_OK; }
  STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }

  // IOleWindow (the site's and the frame's)
  STDMETHODIMP GetWindow(HWND* window) override {
    // One method serves both the site and the frame, and both report the parent window.
    if (!window) return E_POINTER;
    *window = parent_;
    return S_OK;
  }
  STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

  // IOleInPlaceSite
  STDMETHODIMP CanInPlaceActivate() override { return S_OK; }
  STDMETHODIMP OnInPlaceActivate() override { return S_OK; }
  STDMETHODIMP OnUIActivate() override { return S_OK; }
  STDMETHODIMP GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document,
                                LPRECT position, LPRECT clip,
                                LPOLEINPLACEFRAMEINFO frameInfo) override;
  STDMETHODIMP Scroll(SIZE) override { return E_NOTIMPL; }
  STDMETHODIMP OnUIDeactivate(BOOL) override { return S_OK; }
  STDMETHODIMP OnInPlaceDeactivate() override { return S_OK; }
  STDMETHODIMP DiscardUndoState() override { return S_OK; }
  // Undo is not supported; the control is only taken out of UI activation.
  STDMETHODIMP DeactivateAndUndo() override { return inPlace_ ? inPlace_->UIDeactivate() : S_OK; }
  STDMETHODIMP OnPosRectChange(LPCRECT position) override;

  // IOleInPlaceSiteEx
  STDMETHODIMP OnInPlaceActivateEx(BOOL* noRedraw, DWORD) override {
    // FALSE: the control must draw itself when it activates.
    if (noRedraw) *noRedraw = FALSE;
    return S_OK;
  }
  STDMETHODIMP OnInPlaceDeactivateEx(BOOL) override { return S_OK; }
  STDMETHODIMP RequestUIActivate() override { return S_OK; }

  // IOleInPlaceUIWindow: the control gets no tool space.
  STDMETHODIMP GetBorder(LPRECT) override { return INPLACE_E_NOTOOLSPACE; }
  STDMETHODIMP RequestBorderSpace(LPCBORDERWIDTHS) override { return INPLACE_E_NOTOOLSPACE; }
  // A null request asks for no tool space, the one request that succeeds.
  STDMETHODIMP SetBorderSpace(LPCBORDERWIDTHS widths) override {
    return widths ? INPLACE_E_NOTOOLSPACE : S_OK;
  }
  STDMETHODIMP SetActiveObject(IOleInPlaceActiveObject* active, LPCOLESTR) override {
    // A null active object, as sent on UI deactivation, keeps the one held, so
    // TranslateAccelerator still reaches the control; Destroy releases it.
    if (active) active_ = active;
    return S_OK;
  }

  // IOleInPlaceFrame: no shared menus.
  STDMETHODIMP InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return E_NOTIMPL; }
  STDMETHODIMP SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
  STDMETHODIMP RemoveMenus(HMENU) override { return E_NOTIMPL; }
  STDMETHODIMP SetStatusText(LPCOLESTR) override { return S_OK; }
  STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }
  // S_FALSE: the frame has no accelerators of its own to handle the key.
  STDMETHODIMP TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }

  // IOleControlSite
  STDMETHODIMP OnControlInfoChanged() override { return S_OK; }
  STDMETHODIMP LockInPlaceActive(BOOL) override { return S_OK; }
  STDMETHODIMP GetExtendedControl(IDispatch** extended) override {
    if (extended) *extended = nullptr;
    return E_NOTIMPL;
  }
  STDMETHODIMP TransformCoords(POINTL*, POINTF*, DWORD) override { return E_NOTIMPL; }
  // Keys the control passes up to the site are not handled by the container.
  STDMETHODIMP TranslateAccelerator(MSG*, DWORD) override { return S_FALSE; }
  STDMETHODIMP OnFocus(BOOL) override { return S_OK; }
  STDMETHODIMP ShowPropertyFrame() override { return E_NOTIMPL; }

  // IDispatch: the ambient properties.
  STDMETHODIMP GetTypeInfoCount(UINT* count) override {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
  }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
    if (info) *info = nullptr;
    return E_NOTIMPL;
  }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
    return DISP_E_UNKNOWNNAME;
  }
  STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS*, VARIANT* result, EXCEPINFO*,
                      UINT*) override;

 private:
  // One Advise: the point and cookie undo it, and the sink is kept so Destroy can silence it even
  // while the control still holds it.
  struct Connection {
    ComPtr<IConnectionPoint> point;
    DWORD cookie;
    ComPtr<EventSink> sink;
  };

  // Private, so the object goes only when Release reaches zero.
  ~OleSiteObject() = default;
  void InitNew();
  // The IOleClientSite base is also the identity QueryInterface returns for IID_IUnknown.
  IOleClientSite* ClientSite() { return static_cast<IOleClientSite*>(this); }

  LONG refs_ = 1;
  HWND parent_;
  RECT bounds_;
  // Null before Activate and after Destroy; Load replaces it.
  ComPtr<IUnknown> object_;
  ComPtr<IOleObject> oleObject_;
  // Stays null for objects that are not in-place objects, and then SetBounds and Window only use
  // or return stored state.
  ComPtr<IOleInPlaceObject> inPlace_;
  ComPtr<IDispatch> dispatch_;
  ComPtr<IOleInPlaceActiveObject> active_;
  // Set only for objects initialised through IPersistStorage, and kept as long as the object,
  // which was given it in InitNew.
  ComPtr<IStorage> storage_;
  std::vector<Connection> connections_;
};

// Each interface is handed out through the base that implements it, and every success adds a
// reference.
STDMETHODIMP OleSiteObject::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  if (iid == IID_IUnknown || iid == IID_IOleClientSite) {
    *out = static_cast<IOleClientSite*>(this);
  } else if (iid == IID_IOleWindow || iid == IID_IOleInPlaceSite || iid == IID_IOleInPlaceSiteEx) {
    *out = static_cast<IOleInPlaceSiteEx*>(this);
  } else if (iid == IID_IOleInPlaceUIWindow || iid == IID_IOleInPlaceFrame) {
    *out = static_cast<IOleInPlaceFrame*>(this);
  } else if (iid == IID_IOleControlSite) {
    *out = static_cast<IOleControlSite*>(this);
  } else if (iid == IID_IDispatch) {
    *out = static_cast<IDispatch*>(this);
  } else {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

STDMETHODIMP OleSiteObject::GetWindowContext(IOleInPlaceFrame** frame,
                                             IOleInPlaceUIWindow** document, LPRECT position,
                                             LPRECT clip, LPOLEINPLACEFRAMEINFO frameInfo) {
  // Every out pointer is required; the control gets this object as its frame, no document window,
  // and the bounds as both position and clip.
  if (!frame || !document || !position || !clip || !frameInfo) return E_POINTER;
  *frame = static_cast<IOleInPlaceFrame*>(this);
  // The frame is handed out with a reference the control releases.
  AddRef();
  *document = nullptr;
  *position = bounds_;
  *clip = bounds_;
  frameInfo->fMDIApp = FALSE;
  // The top-level window holding the parent stands as the frame window.
  frameInfo->hwndFrame = GetAncestor(parent_, GA_ROOT);
  frameInfo->haccel = nullptr;
  frameInfo->cAccelEntries = 0;
  return S_OK;
}

STDMETHODIMP OleSiteObject::OnPosRectChange(LPCRECT position) {
  if (!position) return E_POINTER;
  // The control's new bounds are accepted exactly as asked and passed back to it.
  bounds_ = *position;
  return inPlace_ ? inPlace_->SetObjectRects(&bounds_, &bounds_) : S_OK;
}

STDMETHODIMP OleSiteObject::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS*,
                                   VARIANT* result, EXCEPINFO*, UINT*) {
  // Ambient properties are only read; any other kind of call is reported as unknown.
  if (!(flags & DISPATCH_PROPERTYGET)) return DISP_E_MEMBERNOTFOUND;
  if (!result) return E_POINTER;
  // An unknown DISPID therefore leaves the result VT_EMPTY.
  VariantInit(result);
  switch (id) {
    // The control runs in user mode rather than design mode, and the listed design-time and UI
    // hints below are all reported false.
    case DISPID_AMBIENT_USERMODE:
    case DISPID_AMBIENT_AUTOCLIP:
      SetBool(result, true);
      return S_OK;
    case DISPID_AMBIENT_UIDEAD:
    case DISPID_AMBIENT_SHOWGRABHANDLES:
    case DISPID_AMBIENT_SHOWHATCHING:
    case DISPID_AMBIENT_MESSAGEREFLECT:
    case DISPID_AMBIENT_DISPLAYASDEFAULT:
    case DISPID_AMBIENT_SUPPORTSMNEMONICS:
      SetBool(result, false);
      return S_OK;
    case DISPID_AMBIENT_LOCALEID:
      result->vt = VT_I4;
      // The user's default locale, as a 32-bit integer.
      result->lVal = static_cast<LONG>(GetUserDefaultLCID());
      return S_OK;
    default:
      return DISP_E_MEMBERNOTFOUND;
  }
}

// Stream initialisation is tried first; an object with neither interface is left as it was
// created.
void OleSiteObject::InitNew() {
  ComPtr<IPersistStreamInit> streamInit;
  if (SUCCEEDED(object_.As(&streamInit))) {
    CheckResult(streamInit->InitNew());
    return;
  }
  // Objects that persist only to storage get an empty one in memory.
  ComPtr<IPersistStorage> storageInit;
  if (FAILED(object_.As(&storageInit))) return;
  storage_ = NewMemoryStorage();
  CheckResult(storageInit->InitNew(storage_.Get()));
}

// Fails unless the object has IOleObject; interfaces it lacks beyond that stay null. On a failure
// after SetClientSite, Attach runs Destroy to undo what was set.
void OleSiteObject::Activate(IUnknown* object, bool initNew) {
  object_ = object;
  CheckResult(object_.As(&oleObject_));
  DWORD misc = 0;
  // The result is ignored: on failure misc stays 0, so the site is set after initialisation.
  oleObject_->GetMiscStatus(DVASPECT_CONTENT, &misc);
  // Most controls want their site (and so the ambient properties) before they initialise.
  bool siteFirst = (misc & OLEMISC_SETCLIENTSITEFIRST) != 0;
  if (siteFirst) CheckResult(oleObject_->SetClientSite(ClientSite()));
  if (initNew) InitNew();
  if (!siteFirst) CheckResult(oleObject_->SetClientSite(ClientSite()));
  // Host names and extent are hints; their failures are ignored.
  oleObject_->SetHostNames(kContainerName, nullptr);
  SIZEL extent = HimetricSize(bounds_);
  oleObject_->SetExtent(DVASPECT_CONTENT, &extent);
  object_.As(&dispatch_);
  CheckResult(
      oleObject_->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, ClientSite(), 0, parent_, &bounds_));
  // Queried only after activation.
  object_.As(&inPlace_);
  // Controls announce themselves through SetActiveObject only when they activate their UI.
  if (!active_) object_.As(&active_);
}

// Needs an activated object; each call adds one more connection, even for an interface already
// connected.
void OleSiteObject::Connect(const IID& eventInterface, OleControlSite::EventHandler handler) {
  if (!object_) ThrowComError(E_UNEXPECTED);
  ComPtr<IConnectionPointContainer> container;
  CheckResult(object_.As(&container));
  ComPtr<IConnectionPoint> point;
  CheckResult(container->FindConnectionPoint(eventInterface, &point));
  ComPtr<EventSink> sink;
  // Attach takes the sink's first reference, and Advise gives the control its own.
  sink.Attach(new EventSink(eventInterface, std::move(handler)));
  DWORD cookie = 0;
  CheckResult(point->Advise(sink.Get(), &cookie));
  // Stored only after Advise succeeds; on failure the sink dies with the local pointer.
  connections_.push_back({point, cookie, sink});
}

void OleSiteObject::SetBounds(const RECT& bounds) {
  bounds_ = bounds;
  // Before in-place activation only the stored bounds change, and Activate then uses them.
  if (inPlace_) CheckResult(inPlace_->SetObjectRects(&bounds_, &bounds_));
}

void OleSiteObject::DoVerb(LONG verb) {
  if (!oleObject_) ThrowComError(E_UNEXPECTED);
  CheckResult(oleObject_->DoVerb(verb, nullptr, ClientSite(), 0, parent_, &bounds_));
}

std::vector<LONG> OleSiteObject::Verbs() const {
  if (!oleObject_) ThrowComError(OLE_E_BLANK);
  ComPtr<IEnumOLEVERB> list;
  HRESULT hr = oleObject_->EnumVerbs(&list);
  // The object leaves its verb list to the registry entries of its user class.
  if (hr == OLE_S_USEREG) {
    CLSID clsid{};
    CheckResult(oleObject_->GetUserClassID(&clsid));
    hr = OleRegEnumVerbs(clsid, &list);
  }
  CheckResult(hr);
  std::vector<LONG> verbs;
  OLEVERB verb{};
  ULONG fetched = 0;
  // Stops at the end of the list or on any error; a null enumerator gives an empty list.
  while (list && list->Next(1, &verb, &fetched) == S_OK && fetched == 1) {
    verbs.push_back(verb.lVerb);
    // Each fetched verb's name is task memory the caller frees.
    CoTaskMemFree(verb.lpszVerbName);
  }
  return verbs;
}

void OleSiteObject::Run() {
  if (!object_) ThrowComError(OLE_E_BLANK);
  // Puts the object into the running state.
  CheckResult(OleRun(object_.Get()));
}

void OleSiteObject::Close() {
  if (!oleObject_) ThrowComError(OLE_E_BLANK);
  CheckResult(oleObject_->Close(OLECLOSE_SAVEIFDIRTY));
}

void OleSiteObject::Save(const std::wstring& path) const {
  // Throws OLE_E_BLANK when nothing is hosted; the file is created or overwritten.
  SaveToNewFile(object_.Get(), path);
}

void OleSiteObject::Load(const std::wstring& path) {
  // Loaded before the old object is torn down, so a failed load leaves the current object in
  // place; if activation then fails, the site is left empty.
  ComPtr<IUnknown> object = LoadFromStorageFile(path);
  Destroy();
  Activate(object.Get(), false);
}

bool OleSiteObject::TranslateAccelerator(MSG& message) {
  // Only keyboard messages go to the control, and only those aimed at its window or a child of it;
  // true means the control took the key.
  if (!active_ || message.message < WM_KEYFIRST || message.message > WM_KEYLAST) return false;
  HWND control = Window();
  if (!control || (message.hwnd != control && !IsChild(control, message.hwnd))) return false;
  return active_->TranslateAccelerator(&message) == S_OK;
}

HWND OleSiteObject::Window() const {
  HWND window = nullptr;
  // A failing GetWindow yields null rather than whatever it wrote.
  if (inPlace_ && FAILED(inPlace_->GetWindow(&window))) window = nullptr;
  return window;
}

// Sinks are disconnected before Unadvise so no late event reaches a handler; then the object is
// deactivated, closed without saving and released. A second call finds everything empty and does
// nothing more.
void OleSiteObject::Destroy() {
  for (auto& connection : connections_) {
    connection.sink->Disconnect();
    connection.point->Unadvise(connection.cookie);
  }
  connections_.clear();
  active_.Reset();
  if (inPlace_) inPlace_->InPlaceDeactivate();
  if (oleObject_) {
    oleObject_->Close(OLECLOSE_NOSAVE);
    // Releases the object's hold on this site, which would otherwise keep the site alive.
    oleObject_->SetClientSite(nullptr);
  }
  inPlace_.Reset();
  dispatch_.Reset();
  oleObject_.Reset();
  object_.Reset();
  storage_.Reset();
}

OleControlSite::OleControlSite(ComPtr<OleSiteObject> site) : site_(std::move(site)) {}

OleControlSite::~OleControlSite() {
  // The site object itself goes once the last reference to it, this one or the control's, is
  // released.
  Destroy();
}

// initNew is true: the new instance starts from an empty state.
std::unique_ptr<OleControlSite> OleControlSite::Create(HWND parent, const RECT& bounds,
                                                       const CLSID& clsid) {
  ComPtr<IUnknown> object;
  CheckResult(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER,
                               IID_PPV_ARGS(&object)));
  return Attach(parent, bounds, object.Get(), true);
}

std::unique_ptr<OleControlSite> OleControlSite::Attach(HWND parent, const RECT& bounds,
                                                       IUnknown* object, bool initNew) {
  // A null object is reported as E_POINTER before any site is made.
  if (!object) ThrowComError(E_POINTER);
  ComPtr<OleSiteObject> site;
  site.Attach(new OleSiteObject(parent, bounds));
  try {
    site->Activate(object, initNew);
  } catch (...) {
    // Undoes a partial activation before the error goes on; the site is released with the local
    // pointer.
    site->Destroy();
    throw;
  }
  return std::unique_ptr<OleControlSite>(new OleControlSite(std::move(site)));
}

std::unique_ptr<OleControlSite> OleControlSite::CreateFromFile(HWND parent, const RECT& bounds,
                                                               const std::wstring& path) {
  ComPtr<IUnknown> object;
  ComPtr<IPersistFile> persistFile;
  CLSID clsid{};
  // Any failure in finding the class or its IPersistFile falls back to reading the file as a
  // compound document, but a failing IPersistFile::Load throws instead.
  if (SUCCEEDED(GetClassFile(path.c_str(), &clsid)) &&
      SUCCEEDED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER,
                                 IID_PPV_ARGS(&object))) &&
      SUCCEEDED(object.As(&persistFile))) {
    CheckResult(persistFile->Load(path.c_str(), STGM_READ | STGM_SHARE_DENY_WRITE));
  } else {
    // Objects that do not read files themselves get the document's storage.
    object = LoadFromStorageFile(path);
  }
  // initNew is false: the object already holds the file's contents.
  return Attach(parent, bounds, object.Get(), false);
}

void OleControlSite::ConnectEvents(const IID& eventInterface, EventHandler handler) {
  site_->Connect(eventInterface, std::move(handler));
}

void OleControlSite::SetBounds(const RECT& bounds) {
  site_->SetBounds(bounds);
}

RECT OleControlSite::Bounds() const {
  return site_->Bounds();
}

void OleControlSite::DoVerb(LONG verb) {
  site_->DoVerb(verb);
}

std::vector<LONG> OleControlSite::Verbs() const {
  return site_->Verbs();
}

void OleControlSite::Run() {
  site_->Run();
}

void OleControlSite::Close() {
  site_->Close();
}

void OleControlSite::Show(bool shown) {
  // SW_SHOWNA shows without activating; nothing happens when the control has no window.
  if (HWND window = Window()) ShowWindow(window, shown ? SW_SHOWNA : SW_HIDE);
}

void OleControlSite::Save(const std::wstring& path) const {
  site_->Save(path);
}

void OleControlSite::Load(const std::wstring& path) {
  site_->Load(path);
}

bool OleControlSite::TranslateAccelerator(MSG& message) {
  return site_->TranslateAccelerator(message);
}

HWND OleControlSite::Window() const {
  return site_->Window();
}

HWND OleControlSite::Parent() const {
  return site_->Parent();
}

IDispatch* OleControlSite::Dispatch() const {
  return site_->Dispatch();
}

IUnknown* OleControlSite::Object() const {
  return site_->Object();
}

void OleControlSite::Destroy() {
  site_->Destroy();
}

}  // namespace vantrel
