#pragma once
#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bridge/bridge_host.h"
#include "core/bridge/call.h"
#include "core/media/placement.h"
#include "platform/dispatch.h"
#include "platform/ole_control_site.h"

namespace vantrel {

// Every control a command laid over the movie (players, browsers, OLE containers): children of
// the movie control's window, kept until the program ends or a close command removes them, so
// that an earlier control stays where it was when a newer one becomes current.
class EmbeddedControls {
 public:
  explicit EmbeddedControls(BridgeHost& host) : host_(host) {}
  ~EmbeddedControls();
  EmbeddedControls(const EmbeddedControls&) = delete;
  EmbeddedControls& operator=(const EmbeddedControls&) = delete;

  // A new control of the class, laid over the movie at the bounds.
  OleControlSite& Create(const CLSID& clsid, const ControlBounds& bounds);
  // A new object made from a document file.
  OleControlSite& CreateFromFile(const std::wstring& path, const ControlBounds& bounds);
  // Takes the control out of the movie control: its window disappears and the object is
  // released.
  void Remove(OleControlSite& site);
  // Offers a keyboard message to the control whose windows it is meant for (the focused one);
  // true when that control consumed it.
  bool TranslateAccelerator(MSG& message);

  HWND MovieWindow() const { return host_.Player().Window(); }
  // The movie control's client size, as laid out now.
  SIZE MovieSize() const;

 private:
  OleControlSite& Keep(std::unique_ptr<OleControlSite> site);

  BridgeHost& host_;
  std::vector<std::unique_ptr<OleControlSite>> sites_;
};

EmbeddedControls& EmbeddedControlsOf(Call& call);

// Arguments 1 to 4 as left, top, width, height in pixels (strict whole numbers).
ControlBounds PixelBounds(Call& call);
// Arguments 1 to 4 as alignment words and percentages, applied to the current bounds.
ControlBounds PercentBounds(Call& call, const ControlBounds& current);
ControlBounds BoundsOf(const OleControlSite& site);
void Place(OleControlSite& site, const ControlBounds& bounds);

// The class a programmatic identifier names.
CLSID ClassIdOf(const std::string& progId);
// Whether a control of the class can be created here: made and released at once.
bool CanCreate(const CLSID& clsid);

// The control's automation interface; fails when it has none.
IDispatch& AutomationOf(OleControlSite& site);

// Late binding by member name, for the members a control's interface names without fixing ids.
Variant CallNamed(OleControlSite& site, const wchar_t* name, std::vector<Variant> args = {});
void PutNamed(OleControlSite& site, const wchar_t* name, const Variant& value);
Variant GetNamed(OleControlSite& site, const wchar_t* name);

// An argument that must be exactly "true" or "false"; nothing for any other text.
std::optional<bool> TruthWord(const std::string& text);

}  // namespace vantrel
