/*
 * Keeps the OLE control sites laid over the movie window, and supplies the helpers that command
 * families use to place them and call them. EmbeddedControls owns each site in creation order. A
 * new site is raised to the top of the stacking order, removal destroys it, and keyboard messages
 * go to the newest site whose windows match. Placement helpers turn script arguments into
 * ControlBounds, and the automation helpers resolve members by name on every call.
 */
#include "media/embedded_controls.h"

#include <algorithm>
#include <utility>

#include "platform/dispatch.h"
#include "platform/text.h"

namespace vantrel {
namespace {

// Width and height become the right and bottom edges: left 10, top 20, width 300, height 200 gives
// {10, 20, 310, 220}. BoundsOf reverses this.
RECT RectOf(const ControlBounds& bounds) {
  return {bounds.left, bounds.top, bounds.left + bounds.width, bounds.top + bounds.height};
}

}  // namespace

EmbeddedControls::~EmbeddedControls() {
  // The newest first, as they were laid over one another.
  while (!sites_.empty()) sites_.pop_back();
}

OleControlSite& EmbeddedControls::Keep(std::unique_ptr<OleControlSite> site) {
  // A site without a window is kept but not restacked.
  if (HWND window = site->Window()) {
    // Raised above earlier controls without moving, resizing or activating it, so the newest
    // covers the older ones.
    SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  sites_.push_back(std::move(site));
  // The reference stays valid when the vector grows, because the vector holds pointers rather than
  // the sites.
  return *sites_.back();
}

OleControlSite& EmbeddedControls::Create(const CLSID& clsid, const ControlBounds& bounds) {
  return Keep(OleControlSite::Create(MovieWindow(), RectOf(bounds), clsid));
}

OleControlSite& EmbeddedControls::CreateFromFile(const std::wstring& path,
                                                 const ControlBounds& bounds) {
  return Keep(OleControlSite::CreateFromFile(MovieWindow(), RectOf(bounds), path));
}

void EmbeddedControls::Remove(OleControlSite& site) {
  auto found = std::find_if(sites_.begin(), sites_.end(),
                            [&site](const auto& kept) { return kept.get() == &site; });
  // A site not held here is ignored.
  if (found == sites_.end()) return;
  // Taken out of the list before Destroy, then deleted when removed goes out of scope.
  std::unique_ptr<OleControlSite> removed = std::move(*found);
  sites_.erase(found);
  removed->Destroy();
}

bool EmbeddedControls::TranslateAccelerator(MSG& message) {
  // Newest first, so where controls overlap, the one created last is asked. The first site whose
  // window is the target or contains it decides, whether it consumes the message or not.
  for (auto kept = sites_.rbegin(); kept != sites_.rend(); ++kept) {
    const HWND control = (*kept)->Window();
    if (control && (message.hwnd == control || IsChild(control, message.hwnd))) {
      return (*kept)->TranslateAccelerator(message);
    }
  }
  return false;
}

SIZE EmbeddedControls::MovieSize() const {
  RECT client{};
  GetClientRect(MovieWindow(), &client);
  return {client.right - client.left, client.bottom - client.top};
}

EmbeddedControls& EmbeddedControlsOf(Call& call) {
  return HostOf(call).Family<EmbeddedControls>();
}

ControlBounds PixelBounds(Call& call) {
  ControlBounds bounds;
  bounds.left = call.StrictInt(call.ResolveArg(1));
  bounds.top = call.StrictInt(call.ResolveArg(2));
  bounds.width = call.StrictInt(call.ResolveArg(3));
  bounds.height = call.StrictInt(call.ResolveArg(4));
  return bounds;
}

ControlBounds PercentBounds(Call& call, const ControlBounds& current) {
  const std::string horizontal = call.ResolveArg(1);
  const std::string vertical = call.ResolveArg(2);
  const int widthPercent = call.StrictInt(call.ResolveArg(3));
  const int heightPercent = call.StrictInt(call.ResolveArg(4));
  // Uses the movie's client size as laid out at the moment of the call, so the same percentages
  // can give different pixels after a resize.
  const SIZE movie = EmbeddedControlsOf(call).MovieSize();
  return PlaceByPercent(current, horizontal, vertical, widthPercent, heightPercent, movie.cx,
                        movie.cy);
}

ControlBounds BoundsOf(const OleControlSite& site) {
  const RECT r = site.Bounds();
  return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

void Place(OleControlSite& site, const ControlBounds& bounds) {
  site.SetBounds(RectOf(bounds));
}

CLSID ClassIdOf(const std::string& progId) {
  CLSID clsid{};
  CheckResult(CLSIDFromProgID(ToWide(progId).c_str(), &clsid));
  return clsid;
}

bool CanCreate(const CLSID& clsid) {
  IUnknown* object = nullptr;
  if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER,
                              IID_IUnknown, reinterpret_cast<void**>(&object)))) {
    return false;
  }
  object->Release();
  return true;
}

IDispatch& AutomationOf(OleControlSite& site) {
  IDispatch* dispatch = site.Dispatch();
  // A site without an automation interface fails with E_NOINTERFACE.
  if (!dispatch) ThrowComError(E_NOINTERFACE);
  return *dispatch;
}

// The member id is looked up by name on every call, not cached.
Variant CallNamed(OleControlSite& site, const wchar_t* name, std::vector<Variant> args) {
  IDispatch& object = AutomationOf(site);
  return CallMethod(&object, DispIdOf(&object, name), std::move(args));
}

void PutNamed(OleControlSite& site, const wchar_t* name, const Variant& value) {
  IDispatch& object = AutomationOf(site);
  PutProperty(&object, DispIdOf(&object, name), value);
}

Variant GetNamed(OleControlSite& site, const wchar_t* name) {
  IDispatch& object = AutomationOf(site);
  return GetProperty(&object, DispIdOf(&object, name));
}

// Case-sensitive: "True" and "1" both give nothing.
std::optional<bool> TruthWord(const std::string& text) {
  if (text == "true") return true;
  if (text == "false") return false;
  return std::nullopt;
}

}  // namespace vantrel
