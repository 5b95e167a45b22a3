/*
 * Script commands that drive one web browser control laid over the movie, and read or add to the
 * user's favorites. The load commands create the control through the host's embedded controls and
 * remember it in the WebBrowser family state. Every later command fetches it through Browser,
 * which fails before the first load and after browserclose. Navigation, history and printing are
 * late-bound by member name. The read commands fetch properties by fixed dispatch ids and store
 * the text in a named script variable. The favorites commands use the file system and the shell,
 * not the control.
 */
#include "media/browser_commands.h"

#include <shlobj.h>

#include <chrono>
#include <string>
#include <vector>

#include "core/failure.h"
#include "core/media/favorites.h"
#include "media/embedded_controls.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/text.h"

namespace vantrel {
namespace {

using Microsoft::WRL::ComPtr;

constexpr CLSID kWebBrowserClsid = {
    0x8856F961, 0x340A, 0x11D0, {0xA9, 0x6B, 0x00, 0xC0, 0x4F, 0xD7, 0x05, 0xA2}};
constexpr DISPID kDocument = 203;
constexpr DISPID kLocationName = 210;
constexpr DISPID kLocationUrl = 211;
constexpr DISPID kBusy = 212;
constexpr DISPID kRegisterAsBrowser = 552;
constexpr int kPrintCommand = 6;
constexpr int kPrintAsking = 1;
constexpr int kPrintWithoutAsking = 2;
constexpr char kPageFile[] = "temp.htm";
// How long getbrowserdata waits for the saved page's document to be complete.
constexpr auto kPageWait = std::chrono::seconds(30);

// Per-host state of this family: the browser the commands act on, null before the first load and
// after close. A second load replaces the pointer; the earlier control stays on the movie, owned
// by EmbeddedControls, but no command reaches it any more.
struct WebBrowser {
  OleControlSite* browserControl = nullptr;
};

// Returns a reference to the stored pointer so that the load and close commands can assign to it.
OleControlSite*& BrowserControlOf(Call& call) {
  return FamilyOf<WebBrowser>(call).browserControl;
}

OleControlSite& Browser(Call& call) {
  OleControlSite* browser = BrowserControlOf(call);
  if (!browser) throw Failure("No browser has been loaded");
  return *browser;
}

// Looks up Navigate by name on each call and passes the address, converted to a wide string, as
// its only argument.
void Navigate(OleControlSite& browser, const std::string& address) {
  CallNamed(browser, L"Navigate", {ToWide(address)});
}

void BrowserLoad(Call& call) {
  const ControlBounds bounds = PixelBounds(call);
  const std::string address = call.ResolveArg(5);
  // The embedded controls own the site; this family keeps only a non-owning pointer to it.
  OleControlSite& browser = EmbeddedControlsOf(call).Create(kWebBrowserClsid, bounds);
  BrowserControlOf(call) = &browser;
  PutProperty(&AutomationOf(browser), kRegisterAsBrowser, true);
  Navigate(browser, address);
}

void BrowserLoadPer(Call& call) {
  // Empty current bounds, since no control exists yet whose placement the percentages could start
  // from.
  const ControlBounds bounds = PercentBounds(call, {});
  const std::string address = call.ResolveArg(5);
  OleControlSite& browser = EmbeddedControlsOf(call).Create(kWebBrowserClsid, bounds);
  BrowserControlOf(call) = &browser;
  Navigate(browser, address);
}

void BrowserSize(Call& call) {
  OleControlSite& browser = Browser(call);
  Place(browser, PixelBounds(call));
}

void BrowserSizePer(Call& call) {
  OleControlSite& browser = Browser(call);
  // Starts from where the control is now, so the alignment words and percentages are applied to
  // its current bounds.
  Place(browser, PercentBounds(call, BoundsOf(browser)));
}

void BrowserGoto(Call& call) {
  OleControlSite& browser = Browser(call);
  Navigate(browser, call.ResolveArg(1));
}

void BrowserGotoTarget(Call& call) {
  OleControlSite& browser = Browser(call);
  const std::string address = call.ResolveArg(1);
  const std::string target = call.ResolveArg(2);
  // The empty second argument fills the slot between address and target, so the frame name arrives
  // as the third argument.
  CallNamed(browser, L"Navigate", {ToWide(address), std::wstring(), ToWide(target)});
}

void BrowserBack(Call& call) {
  CallNamed(Browser(call), L"GoBack");
}
void BrowserForward(Call& call) {
  CallNamed(Browser(call), L"GoForward");
}
void BrowserRefresh(Call& call) {
  CallNamed(Browser(call), L"Refresh");
}
void BrowserStop(Call& call) {
  CallNamed(Browser(call), L"Stop");
}

void BrowserClose(Call& call) {
  OleControlSite& browser = Browser(call);
  // Cleared before removal so that the family never holds a pointer to a destroyed site.
  BrowserControlOf(call) = nullptr;
  EmbeddedControlsOf(call).Remove(browser);
}

void BrowserPrint(Call& call) {
  OleControlSite& browser = Browser(call);
  // Only the exact words "true" and "false" print; any other word, such as "True" or "yes", does
  // nothing.
  if (auto asking = TruthWord(call.ResolveArg(1))) {
    CallNamed(browser, L"ExecWB", {kPrintCommand, *asking ? kPrintAsking : kPrintWithoutAsking});
  }
}

// Reads a property by its fixed dispatch id and converts its text form to narrow text.
std::string ReadText(OleControlSite& browser, DISPID id) {
  return ToAnsi(GetProperty(&AutomationOf(browser), id).ToText());
}

void BrowserIsBusy(Call& call) {
  const std::string variable = call.NameArg(1);
  const bool busy = GetProperty(&AutomationOf(Browser(call)), kBusy).ToBool();
  call.SetVariable(variable, busy ? "true" : "false");
}

void BrowserAddress(Call& call) {
  const std::string variable = call.NameArg(1);
  call.SetVariable(variable, ReadText(Browser(call), kLocationUrl));
}

void BrowserTitle(Call& call) {
  const std::string variable = call.NameArg(1);
  call.SetVariable(variable, ReadText(Browser(call), kLocationName));
}

// Fails unless the Document property holds a non-null dispatch pointer. The ComPtr built from it
// takes its own reference, so the returned object stays valid after the Variant is gone.
ComPtr<IDispatch> PageDocument(OleControlSite& browser) {
  Variant document = GetProperty(&AutomationOf(browser), kDocument);
  if (document.Type() != VT_DISPATCH || !document.Get()->pdispVal) {
    throw Failure("The browser holds no page");
  }
  return ComPtr<IDispatch>(document.Get()->pdispVal);
}

// The page as its document saves it, once the document is complete.
void GetBrowserData(Call& call) {
  const std::string variable = call.NameArg(1);
  ComPtr<IDispatch> document = PageDocument(Browser(call));
  ComPtr<IPersistFile> file;
  CheckResult(document.As(&file));
  const std::string path = TempDir() + kPageFile;
  // Every call writes to the same file name in the temporary folder; TRUE is IPersistFile::Save's
  // remember flag.
  CheckResult(file->Save(ToWide(path).c_str(), TRUE));
  const DISPID readyState = DispIdOf(document.Get(), L"readyState");
  const auto deadline = std::chrono::steady_clock::now() + kPageWait;
  // Polls readyState, found by name once, about every 10 ms, pumping the host window's messages
  // between reads so the browser can keep working on this thread. After 30 seconds without
  // "complete" the command fails and does not read the file.
  while (GetProperty(document.Get(), readyState).ToText() != L"complete") {
    if (std::chrono::steady_clock::now() > deadline) {
      throw Failure("The page did not finish loading");
    }
    HostOf(call).Window().ProcessMessages();
    Sleep(10);
  }
  // The variable receives the contents read back from disk.
  call.SetVariable(variable, ReadFileText(path));
}

// The current user's Favorites path with a trailing backslash, so that file names can be appended
// directly; fails when the shell cannot report it.
std::string FavoritesFolder() {
  char folder[MAX_PATH];
  if (FAILED(SHGetFolderPathA(nullptr, CSIDL_FAVORITES, nullptr, SHGFP_TYPE_CURRENT, folder))) {
    throw Failure("The Favorites folder cannot be found");
  }
  return std::string(folder) + "\\";
}

void BrowserFavorites(Call& call) {
  const std::string variable = call.NameArg(1);
  const std::string folder = FavoritesFolder();
  std::vector<Favorite> favorites;
  // Only .url shortcuts in the folder are matched. Each title is the file name with its extension,
  // paired with the address read from the shortcut.
  SearchEntries(folder + "*.url", 0, [&](const WIN32_FIND_DATAA& entry) {
    favorites.push_back({entry.cFileName, ReadInternetShortcutUrl(folder + entry.cFileName)});
    return true;
  });
  call.SetVariable(variable, FavoritesList(favorites));
}

void BrowserAddFavorite(Call& call) {
  const std::string address = call.ResolveArg(1);
  const std::string title = call.ResolveArg(2);
  // The class is looked up from its programmatic identifier at run time and may be created
  // in-process or out-of-process.
  CLSID clsid = ClassIdOf("Shell.UIHelper");
  ComPtr<IDispatch> helper;
  CheckResult(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER,
                               IID_PPV_ARGS(&helper)));
  CallMethod(helper.Get(), DispIdOf(helper.Get(), L"AddFavorite"),
             {ToWide(address), ToWide(title)});
}

// Shared argument text of the commands whose one argument names the result variable.
constexpr char kName[] = "1 variable (name)";

constexpr CommandEntry kCommands[] = {
    {"browserload",
     "1 left, 2 top, 3 width, 4 height (resolved, whole numbers), 5 address (resolved)", "",
     "Lays a new web browser over the movie and opens the address in it.", BrowserLoad},
    {"browserload_per",
     "1 horizontal l, c or r, 2 vertical t, c or b, 3 width %, 4 height % (resolved), 5 address "
     "(resolved)",
     "", "As browserload, placed by alignment and percentages of the movie area.", BrowserLoadPer},
    {"browsersize", "1 left, 2 top, 3 width, 4 height (resolved, whole numbers)", "",
     "Moves and sizes the browser.", BrowserSize},
    {"browsersize_per",
     "1 horizontal l, c or r, 2 vertical t, c or b (resolved), 3 width %, 4 height % (resolved)",
     "", "Places the browser by alignment and percentages.", BrowserSizePer},
    {"browsergoto", "1 address (resolved)", "", "Opens the address.", BrowserGoto},
    {"browsergoto_target", "1 address, 2 target frame (resolved)", "",
     "Opens the address in the named frame.", BrowserGotoTarget},
    {"browserback", "none", "", "Goes back in the history.", BrowserBack},
    {"browserforward", "none", "", "Goes forward in the history.", BrowserForward},
    {"browserrefresh", "none", "", "Loads the page again.", BrowserRefresh},
    {"browserstop", "none", "", "Stops loading.", BrowserStop},
    {"browserclose", "none", "", "Takes the browser away.", BrowserClose},
    {"browserprint", "1 true (ask) or false (do not ask) (resolved, exact)", "",
     "Prints the page; other words do nothing.", BrowserPrint},
    {"browserisbusy", kName, "true or false", "Tells whether the browser is loading.",
     BrowserIsBusy},
    {"browseraddress", kName, "the page's address", "Reads the page's address.", BrowserAddress},
    {"browsertitle", kName, "the page's title", "Reads the page's title.", BrowserTitle},
    {"getbrowserdata", kName, "the page's HTML",
     "Saves the page to temp.htm in the temporary folder and reads it back.", GetBrowserData},
    {"browserfavorites", kName, "title;address of each favorite, separated by commas",
     "Lists the shortcuts of the user's Favorites folder.", BrowserFavorites},
    {"browseraddfavorite", "1 address, 2 title (resolved)", "",
     "Offers the address to the system's add-favorite dialog.", BrowserAddFavorite},
};

}  // namespace

void RegisterBrowserCommands(CommandTable& table) {
  table.AddFamily("Web browser", kCommands);
}

}  // namespace vantrel
