#pragma once
#include <oaidl.h>
#include <ocidl.h>
#include <windows.h>
#include <wrl/client.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vantrel {

class OleSiteObject;

// Hosts one ActiveX control (or any in-place capable OLE object) in a rectangle of a parent
// window. The calling thread must have OLE initialised (OleInitialize) and stays the only thread
// that touches the control. Failures throw ComError (platform/dispatch.h).
class OleControlSite {
 public:
  // Receives the control's events: dispatch id and the arguments as Invoke got them (last
  // parameter first).
  using EventHandler = std::function<void(DISPID id, const DISPPARAMS& params)>;

  // Creates the control of the class, initialises it as new and activates it in place in
  // bounds (client coordinates of parent).
  static std::unique_ptr<OleControlSite> Create(HWND parent, const RECT& bounds,
                                                const CLSID& clsid);
  // The same for an object that already exists (for example one made from a document file).
  static std::unique_ptr<OleControlSite> Attach(HWND parent, const RECT& bounds, IUnknown* object,
                                                bool initNew);
  // An object of the class registered for a document file, holding the file's content.
  static std::unique_ptr<OleControlSite> CreateFromFile(HWND parent, const RECT& bounds,
                                                        const std::wstring& path);

  OleControlSite(const OleControlSite&) = delete;
  OleControlSite& operator=(const OleControlSite&) = delete;
  ~OleControlSite();

  // Subscribes to the control's event interface through its connection point. The handler runs
  // on this thread, inside the control's call.
  void ConnectEvents(const IID& eventInterface, EventHandler handler);

  void SetBounds(const RECT& bounds);
  RECT Bounds() const;
  void DoVerb(LONG verb);
  // The verb numbers the object offers, in the order it lists them.
  std::vector<LONG> Verbs() const;
  // Puts the object into the running state.
  void Run();
  // Closes the object, saving it first if it changed; the site keeps it.
  void Close();
  void Show(bool shown);

  // The object as a structured-storage document (its class and its saved content, as its own
  // application stores it): Save writes one, Load replaces the object with the one a file holds.
  void Save(const std::wstring& path) const;
  void Load(const std::wstring& path);
  // Offers a keyboard message meant for the control's windows to its accelerator handling
  // (Tab, Enter and the like inside the control); true when the control consumed it. Message
  // loops call this before TranslateMessage.
  bool TranslateAccelerator(MSG& message);
  // The control's own window; null for a windowless control or after Destroy.
  HWND Window() const;
  HWND Parent() const;
  // The control's automation interface; null when it has none or after Destroy.
  IDispatch* Dispatch() const;
  IUnknown* Object() const;

  // Disconnects the events, deactivates, closes and releases the control. Safe to call twice.
  void Destroy();

 private:
  explicit OleControlSite(Microsoft::WRL::ComPtr<OleSiteObject> site);

  Microsoft::WRL::ComPtr<OleSiteObject> site_;
};

}  // namespace vantrel
