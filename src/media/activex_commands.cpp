/*
 * Implements the ActiveX script commands: inserting an object into an embedded control site,
 * placing it, running OLE verbs, closing, saving and loading it, and reaching its automation
 * interface for properties and methods. The command family keeps one ActiveXHosting: the insert
 * and load commands set its current site and IDispatch reference, and the other commands work on
 * those, so an insert has to come first. activex_addmethodparam fills ten parameter slots that the
 * runmethod commands read, and the slots keep their values between calls. RegisterActiveXCommands
 * adds the table of command words and handlers.
 */
#include "media/activex_commands.h"

#include <array>
#include <span>
#include <string>

#include "core/failure.h"
#include "core/media/automation_value.h"
#include "media/embedded_controls.h"
#include "platform/text.h"

namespace vantrel {
namespace {

using Microsoft::WRL::ComPtr;

// Matches the "1 to 10" and "0 to 10" limits that AddMethodParam and RunMethod check.
constexpr int kMethodParamSlots = 10;
// The container's code for the primary verb, passed to the object as verb 0.
constexpr int kPrimaryVerbCode = -65536;
constexpr char kEmptyContainer[] = "Operation not allowed on an empty OLE container";

// The current container, the current object's automation interface, and the ten method
// parameter slots, which keep their values until overwritten.
struct ActiveXHosting {
  // Null until the first insert; MakeCurrent replaces it, and nothing here clears it.
  OleControlSite* oleHost = nullptr;
  // Held as a counted reference, so replacing it releases the previous object's interface.
  ComPtr<IDispatch> oleObjectRef;
  // Default Variants are empty, so slots never set pass empty values.
  std::array<Variant, kMethodParamSlots> methodParams;
};

ActiveXHosting& HostingOf(Call& call) {
  return FamilyOf<ActiveXHosting>(call);
}

OleControlSite& OleHost(Call& call) {
  OleControlSite* site = HostingOf(call).oleHost;
  // Commands that need an object come through here; sizing and loading check only for a container,
  // since they also work on an empty one.
  if (!site || !site->Object()) throw Failure(kEmptyContainer);
  return *site;
}

IDispatch* OleObjectRef(Call& call) {
  IDispatch* object = HostingOf(call).oleObjectRef.Get();
  if (!object) throw Failure("No ActiveX object has been inserted");
  return object;
}

void TakeObjectRef(Call& call, OleControlSite& site) {
  if (!site.Object()) throw Failure(kEmptyContainer);
  ComPtr<IDispatch> dispatch;
  // The automation interface is taken by QueryInterface, and the stored reference changes only
  // after CheckResult has seen the result.
  CheckResult(site.Object()->QueryInterface(IID_PPV_ARGS(&dispatch)));
  HostingOf(call).oleObjectRef = dispatch;
}

void MakeCurrent(Call& call, OleControlSite& site, bool run) {
  // The site becomes current before TakeObjectRef, so it stays current even if taking the
  // reference throws.
  HostingOf(call).oleHost = &site;
  if (run) site.Run();
  TakeObjectRef(call, site);
}

Variant VariantOf(const std::optional<AutomationValue>& value) {
  // No value, or an alternative not mapped here, gives an empty Variant; texts are widened and
  // integers passed as int.
  if (!value) return Variant();
  if (auto* text = std::get_if<std::string>(&*value)) return Variant(ToWide(*text));
  if (auto* number = std::get_if<std::int32_t>(&*value)) return Variant(int{*number});
  if (auto* flag = std::get_if<bool>(&*value)) return Variant(*flag);
  return Variant();
}

// Arguments 2 and 3: a type word and the value's text.
std::optional<AutomationValue> TypedArgument(Call& call) {
  const std::string type = call.ResolveArg(2);
  const std::string text = call.ResolveArg(3);
  // The lenient integer of the text is computed whatever the type word is and handed to TypedValue
  // along with it.
  return TypedValue(type, text, call.LenientInt(text));
}

void Insert(Call& call, const ControlBounds& bounds, bool run) {
  // Argument 5 is turned into a class identifier before any site is created.
  const CLSID clsid = ClassIdOf(call.ResolveArg(5));
  MakeCurrent(call, EmbeddedControlsOf(call).Create(clsid, bounds), run);
}

void InsertFromFile(Call& call, const ControlBounds& bounds) {
  const std::wstring path = ToWide(call.ResolveArg(5));
  MakeCurrent(call, EmbeddedControlsOf(call).CreateFromFile(path, bounds), true);
}

void ActiveXInsert(Call& call) {
  // The pixel form leaves the object unrun, while activexinsert_per runs it.
  Insert(call, PixelBounds(call), false);
}
void ActiveXInsertPer(Call& call) {
  Insert(call, PercentBounds(call, {}), true);
}
void ActiveXInsertFromFile(Call& call) {
  // Objects made from files are run in both placements.
  InsertFromFile(call, PixelBounds(call));
}
void ActiveXInsertFromFilePer(Call& call) {
  InsertFromFile(call, PercentBounds(call, {}));
}

void ActiveXSize(Call& call) {
  OleControlSite* site = HostingOf(call).oleHost;
  if (!site) throw Failure(kEmptyContainer);
  Place(*site, PixelBounds(call));
}

void ActiveXSizePer(Call& call) {
  OleControlSite* site = HostingOf(call).oleHost;
  if (!site) throw Failure(kEmptyContainer);
  // The container's present bounds go to PercentBounds, where inserting passes empty bounds.
  Place(*site, PercentBounds(call, BoundsOf(*site)));
}

// Verb numbers as the container takes them: the primary verb's code, an index (from 1) into the
// object's verb list, or a verb passed unchanged.
void RunVerb(Call& call, int verb) {
  OleControlSite& site = OleHost(call);
  // The primary code becomes OLEIVERB_PRIMARY; 0 and every other negative verb go to DoVerb
  // unchanged.
  if (verb == kPrimaryVerbCode) {
    verb = OLEIVERB_PRIMARY;
  } else if (verb >= 1) {
    const std::vector<LONG> verbs = site.Verbs();
    // An index at or past the size of the verb list throws: with three verbs, 2 reads verbs[2] and
    // 3 fails.
    if (static_cast<size_t>(verb) >= verbs.size()) throw Failure("Invalid object verb");
    verb = verbs[static_cast<size_t>(verb)];
  }
  site.DoVerb(verb);
}

void VerbPrimary(Call& call) {
  RunVerb(call, kPrimaryVerbCode);
}
void VerbShow(Call& call) {
  RunVerb(call, OLEIVERB_SHOW);
}
void VerbOpen(Call& call) {
  RunVerb(call, OLEIVERB_OPEN);
}
void VerbHide(Call& call) {
  RunVerb(call, OLEIVERB_HIDE);
}
void VerbUiActivate(Call& call) {
  RunVerb(call, OLEIVERB_UIACTIVATE);
}
void VerbInPlaceActivate(Call& call) {
  RunVerb(call, OLEIVERB_INPLACEACTIVATE);
}
void VerbDiscardUndoState(Call& call) {
  RunVerb(call, OLEIVERB_DISCARDUNDOSTATE);
}
void VerbCustom(Call& call) {
  // Argument 1 is read leniently, so any whole number may come in, the negative OLE verbs
  // included.
  RunVerb(call, call.LenientInt(call.ResolveArg(1)));
}

void ActiveXClose(Call& call) {
  OleHost(call).Close();
}

void ActiveXSave(Call& call) {
  const std::wstring path = ToWide(call.ResolveArg(1));
  OleHost(call).Save(path);
}

void ActiveXLoad(Call& call) {
  const std::wstring path = ToWide(call.ResolveArg(1));
  OleControlSite* site = HostingOf(call).oleHost;
  // Only a container is needed, since loading can fill an empty one.
  if (!site) throw Failure(kEmptyContainer);
  site->Load(path);
  // Automation reaches the object the container now holds, not the one it replaced.
  TakeObjectRef(call, *site);
}

void SetProperty(Call& call) {
  const std::wstring name = ToWide(call.ResolveArg(1));
  // Both arguments are resolved before an object is required, then the property is found by name
  // through DispIdOf.
  const Variant value = VariantOf(TypedArgument(call));
  IDispatch* object = OleObjectRef(call);
  PutProperty(object, DispIdOf(object, name), value);
}

void GetPropertyCommand(Call& call) {
  const std::wstring name = ToWide(call.ResolveArg(1));
  // Argument 2 is taken as a variable name, not resolved; the property's value is stored there as
  // ANSI text.
  const std::string variable = call.NameArg(2);
  IDispatch* object = OleObjectRef(call);
  call.SetVariable(variable, ToAnsi(GetProperty(object, DispIdOf(object, name)).ToText()));
}

void AddMethodParam(Call& call) {
  const int slot = call.LenientInt(call.ResolveArg(1));
  // Slots 1 to 10 map to array indexes 0 to 9.
  if (slot < 1 || slot > kMethodParamSlots) throw Failure("Parameter slot must be 1 to 10");
  // A type word that TypedValue does not accept gives no value, and the slot keeps its old one.
  if (auto value = TypedArgument(call)) {
    HostingOf(call).methodParams[static_cast<size_t>(slot - 1)] = VariantOf(value);
  }
}

// Slot 1 goes first in the array Invoke receives, which holds the method's last parameter.
Variant RunMethod(Call& call, bool wantResult) {
  const std::wstring name = ToWide(call.ResolveArg(1));
  const int count = call.LenientInt(call.ResolveArg(2));
  // Count 0 passes no arguments; count 3 copies slots 1 to 3 and leaves the rest in place for
  // later calls.
  if (count < 0 || count > kMethodParamSlots) throw Failure("Parameter count must be 0 to 10");
  IDispatch* object = OleObjectRef(call);
  auto& slots = HostingOf(call).methodParams;
  std::vector<Variant> args(slots.begin(), slots.begin() + count);
  // wantResult tells Invoke whether a result is wanted; RunMethodCommand discards what comes back.
  return Invoke(object, DispIdOf(object, name), DISPATCH_METHOD, args, wantResult);
}

void RunMethodCommand(Call& call) {
  RunMethod(call, false);
}

void RunMethodRet(Call& call) {
  // The variable name is read before the method runs.
  const std::string variable = call.NameArg(3);
  call.SetVariable(variable, ToAnsi(RunMethod(call, true).ToText()));
}

// The argument texts of activexsize and activexsize_per.
constexpr char kPixelsAnd[] =
    "1 left, 2 top, 3 width, 4 height (resolved, whole numbers, pixels of the movie area), ";
constexpr char kPercent[] =
    "1 horizontal l, c or r, 2 vertical t, c or b (resolved), 3 width %, 4 height % (resolved, "
    "whole numbers)";

// Each entry gives a command word, texts for its arguments, its result and its effect, and then
// its handler; activex_save and activex_savedoc share ActiveXSave.
constexpr CommandEntry kCommands[] = {
    {"activexinsert",
     "1 left, 2 top, 3 width, 4 height (resolved, whole numbers), 5 programmatic identifier "
     "(resolved)",
     "", "Lays a new object of the class the identifier names over the movie.", ActiveXInsert},
    {"activexinsert_per",
     "1 horizontal l, c or r, 2 vertical t, c or b, 3 width %, 4 height % (resolved), 5 "
     "programmatic identifier (resolved)",
     "", "As activexinsert, placed by alignment and percentages, and put into the running state.",
     ActiveXInsertPer},
    {"activexinsertfromfile",
     "1 left, 2 top, 3 width, 4 height (resolved, whole numbers), 5 document file (resolved)", "",
     "Lays an object made from the document file over the movie and runs it.",
     ActiveXInsertFromFile},
    {"activexinsertfromfile_per",
     "1 horizontal l, c or r, 2 vertical t, c or b, 3 width %, 4 height % (resolved), 5 document "
     "file (resolved)",
     "", "As activexinsertfromfile, placed by alignment and percentages.",
     ActiveXInsertFromFilePer},
    {"activexsize", kPixelsAnd, "", "Moves and sizes the object's container.", ActiveXSize},
    {"activexsize_per", kPercent, "", "Places the container by alignment and percentages.",
     ActiveXSizePer},
    {"activex_doverb_primary", "none", "", "Runs the object's primary verb.", VerbPrimary},
    {"activex_doverb_show", "none", "", "Runs the show verb (-1).", VerbShow},
    {"activex_doverb_open", "none", "", "Opens the object in its own window (verb -2).", VerbOpen},
    {"activex_doverb_hide", "none", "", "Hides the object (verb -3).", VerbHide},
    {"activex_doverb_uiactivate", "none", "",
     "Activates the object in place with its user interface (verb -4).", VerbUiActivate},
    {"activex_doverb_inplaceactivate", "none", "", "Activates the object in place (verb -5).",
     VerbInPlaceActivate},
    {"activex_doverb_discardundostate", "none", "", "Discards the object's undo state (verb -6).",
     VerbDiscardUndoState},
    {"activex_doverb_custom", "1 verb (resolved, lenient whole number)", "",
     "Runs a verb: 1 and above index the object's verb list, others go to it unchanged.",
     VerbCustom},
    {"activex_close", "none", "", "Closes the object, saving it into the container if it changed.",
     ActiveXClose},
    {"activex_save", "1 file (resolved)", "", "Saves the container's object to the file.",
     ActiveXSave},
    {"activex_load", "1 file (resolved)", "",
     "Replaces the container's object by the one a file written by activex_save holds.",
     ActiveXLoad},
    {"activex_savedoc", "1 file (resolved)", "",
     "Saves the object as a structured-storage document file.", ActiveXSave},
    {"activex_setproperty",
     "1 property (resolved), 2 type string, integer or boolean (resolved, exact), 3 value "
     "(resolved)",
     "",
     "Sets a property of the object; another type word, or a boolean other than true or "
     "false, sends an empty value.",
     SetProperty},
    {"activex_getproperty", "1 property (resolved), 2 variable (name)", "the value as text",
     "Reads a property of the object.", GetPropertyCommand},
    {"activex_addmethodparam",
     "1 slot 1 to 10 (resolved, lenient whole number), 2 type string, integer or boolean, 3 value "
     "(resolved)",
     "",
     "Stores a method parameter; slot 1 is the method's last parameter. Other type words leave the "
     "slot as it was.",
     AddMethodParam},
    {"activex_runmethod", "1 method (resolved), 2 parameter count 0 to 10 (resolved)", "",
     "Calls a method of the object with the first slots.", RunMethodCommand},
    {"activex_runmethod_ret",
     "1 method (resolved), 2 parameter count 0 to 10 (resolved), 3 variable (name)",
     "the method's result as text", "As activex_runmethod, keeping the result.", RunMethodRet},
};

}  // namespace

void RegisterActiveXCommands(CommandTable& table) {
  // All the commands are added under one family title.
  table.AddFamily("ActiveX objects", kCommands);
}

}  // namespace vantrel
