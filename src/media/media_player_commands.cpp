/*
 * Commands that lay Windows Media Player, QuickTime or RealPlayer ActiveX controls over the movie
 * and drive them. Controls are created in and removed from the EmbeddedControls reached through
 * the call. MediaPlayers keeps the current site of each family, and it is shared by every handler
 * in this file. A load sets the pointer, and each later command reaches its control through Wmp,
 * QuickTime, RealConsole or RealPicture, which throw Failure while nothing is loaded. A close
 * stops playback, clears the pointer and removes the control. Properties are reached either by
 * dispatch id or by name, and methods are called by name.
 */
#include "media/media_player_commands.h"

#include <string>

#include "core/failure.h"
#include "media/embedded_controls.h"
#include "platform/text.h"

namespace vantrel {
namespace {

// Windows Media Player: the control and the dispatch ids of its published interface.
constexpr CLSID kWmpClsid = {
    0x22D6F312, 0xB0F6, 0x11D0, {0x94, 0xAB, 0x00, 0x80, 0xC7, 0x4C, 0x7E, 0x95}};
// The dispatch ids used with PutId and GetId on the Windows Media Player control.
constexpr DISPID kShowControls = 23;
constexpr DISPID kDuration = 1003;
constexpr DISPID kEnableContextMenu = 1021;
constexpr DISPID kCurrentPosition = 1027;
constexpr DISPID kDisplaySize = 1032;
constexpr DISPID kAnimationAtStart = 1045;
constexpr DISPID kMute = 1089;
// The display size that mpfullscreen writes.
constexpr int kFullScreenSize = 3;

constexpr CLSID kQuickTimeClsid = {
    0x02BF25D5, 0x8C17, 0x4B23, {0xBC, 0x80, 0xD3, 0x48, 0x8A, 0xBD, 0xDC, 0x6B}};

constexpr CLSID kRealClsid = {
    0xCFCDAA03, 0x8BE4, 0x11CF, {0xB8, 0x4B, 0x00, 0x20, 0xAF, 0xBB, 0xCC, 0xFA}};
// The dispatch id through which the console is given the clip's path.
constexpr DISPID kRealSource = 102;
// The name that links the hidden console control to the picture control.
constexpr wchar_t kRealConsoleName[] = L"RA1";

// The current control of each family; earlier ones stay in EmbeddedControls.
struct MediaPlayers {
  // Each pointer is null until its load command and is set back to null by its close command.
  // RealPlayer's two pointers are always set and cleared together.
  OleControlSite* wmpPlayer = nullptr;
  OleControlSite* qtPlayer = nullptr;
  OleControlSite* realConsole = nullptr;
  OleControlSite* realPicture = nullptr;
};

// Every handler reaches the same player pointers through this.
MediaPlayers& PlayersOf(Call& call) {
  return FamilyOf<MediaPlayers>(call);
}

// Throws with the player's name in the message, for example "No QuickTime player has been loaded".
// Both RealPlayer lookups use the same name.
OleControlSite& Loaded(OleControlSite* site, const char* player) {
  if (!site) throw Failure(std::string("No ") + player + " has been loaded");
  return *site;
}

OleControlSite& Wmp(Call& call) {
  return Loaded(PlayersOf(call).wmpPlayer, "Windows Media Player");
}
OleControlSite& QuickTime(Call& call) {
  return Loaded(PlayersOf(call).qtPlayer, "QuickTime player");
}
OleControlSite& RealConsole(Call& call) {
  return Loaded(PlayersOf(call).realConsole, "RealPlayer");
}
OleControlSite& RealPicture(Call& call) {
  return Loaded(PlayersOf(call).realPicture, "RealPlayer");
}

// Both go through the control's automation interface.
void PutId(OleControlSite& site, DISPID id, const Variant& value) {
  PutProperty(&AutomationOf(site), id, value);
}
Variant GetId(OleControlSite& site, DISPID id) {
  return GetProperty(&AutomationOf(site), id);
}

// Writes "true" or "false" into the variable named by argument 1, depending on whether the class
// can be created on this machine. Nothing needs to be loaded.
void WriteInstalled(Call& call, const CLSID& clsid) {
  const std::string name = call.NameArg(1);
  call.SetVariable(name, CanCreate(clsid) ? "true" : "false");
}

// Writes the number as decimal text into the variable named by argument 1.
void WriteNumber(Call& call, int number) {
  call.SetVariable(call.NameArg(1), std::to_string(number));
}

// Windows Media Player.

void OpenWmp(Call& call, OleControlSite& player, const std::string& path) {
  // The control bar is hidden before the file is opened.
  PutId(player, kShowControls, false);
  CallNamed(player, L"Open", {ToWide(path)});
  // The pointer is set only after Open returns. If Open throws, the earlier player, if any, stays
  // current while the new control remains in EmbeddedControls.
  PlayersOf(call).wmpPlayer = &player;
}

// Arguments 1 to 4 give the pixel bounds and 5 the file. Only this load also turns off the start
// animation.
void MpLoad(Call& call) {
  const ControlBounds bounds = PixelBounds(call);
  const std::string path = call.ResolveArg(5);
  OleControlSite& player = EmbeddedControlsOf(call).Create(kWmpClsid, bounds);
  PutId(player, kAnimationAtStart, false);
  OpenWmp(call, player, path);
}

void MpLoadPer(Call& call) {
  // Load passes empty bounds as the base, while resizing passes the control's current bounds.
  const ControlBounds bounds = PercentBounds(call, {});
  const std::string path = call.ResolveArg(5);
  OpenWmp(call, EmbeddedControlsOf(call).Create(kWmpClsid, bounds), path);
}

void MpSize(Call& call) {
  OleControlSite& player = Wmp(call);
  Place(player, PixelBounds(call));
  // The control bar is hidden again on each pixel resize, but mpsize_per leaves it as it is.
  PutId(player, kShowControls, false);
}

void MpSizePer(Call& call) {
  OleControlSite& player = Wmp(call);
  Place(player, PercentBounds(call, BoundsOf(player)));
}

void MpPlay(Call& call) {
  CallNamed(Wmp(call), L"Play");
}
void MpStop(Call& call) {
  CallNamed(Wmp(call), L"Stop");
}
void MpPause(Call& call) {
  CallNamed(Wmp(call), L"Pause");
}
void MpFastForward(Call& call) {
  CallNamed(Wmp(call), L"FastForward");
}
void MpFastReverse(Call& call) {
  CallNamed(Wmp(call), L"FastReverse");
}
void MpFullScreen(Call& call) {
  PutId(Wmp(call), kDisplaySize, kFullScreenSize);
}
void MpNoMenu(Call& call) {
  PutId(Wmp(call), kEnableContextMenu, false);
}

void MpMute(Call& call) {
  OleControlSite& player = Wmp(call);
  // TruthWord gives no value for words other than true and false, so the property is left
  // unchanged.
  if (auto mute = TruthWord(call.ResolveArg(1))) PutId(player, kMute, *mute);
}

void MpSetPosition(Call& call) {
  OleControlSite& player = Wmp(call);
  const int seconds = call.LenientInt(call.ResolveArg(1));
  // The lenient whole number of seconds is written as a double.
  PutId(player, kCurrentPosition, static_cast<double>(seconds));
}

void MpGetPosition(Call& call) {
  // Rounded half to even, so 2.5 seconds gives 2 and 3.5 gives 4.
  WriteNumber(call, RoundHalfEven(GetId(Wmp(call), kCurrentPosition).ToDouble()));
}

void MpDuration(Call& call) {
  WriteNumber(call, RoundHalfEven(GetId(Wmp(call), kDuration).ToDouble()));
}

// Stop runs first, so if it throws the player stays loaded. The pointer is cleared before Remove
// so it never refers to a removed site.
void MpClose(Call& call) {
  OleControlSite& player = Wmp(call);
  CallNamed(player, L"Stop");
  PlayersOf(call).wmpPlayer = nullptr;
  EmbeddedControlsOf(call).Remove(player);
}

void MpInstalled(Call& call) {
  WriteInstalled(call, kWmpClsid);
}

// QuickTime.

void OpenQuickTime(Call& call, const ControlBounds& bounds, const std::string& path) {
  // Unlike the Windows Media Player load, there is no Open call: setting URL starts loading, and
  // the controller bar is left as the control shows it.
  OleControlSite& player = EmbeddedControlsOf(call).Create(kQuickTimeClsid, bounds);
  PutNamed(player, L"URL", ToWide(path));
  PlayersOf(call).qtPlayer = &player;
}

void QtLoad(Call& call) {
  const ControlBounds bounds = PixelBounds(call);
  OpenQuickTime(call, bounds, call.ResolveArg(5));
}

void QtLoadPer(Call& call) {
  const ControlBounds bounds = PercentBounds(call, {});
  OpenQuickTime(call, bounds, call.ResolveArg(5));
}

void QtSize(Call& call) {
  OleControlSite& player = QuickTime(call);
  Place(player, PixelBounds(call));
}

void QtSizePer(Call& call) {
  OleControlSite& player = QuickTime(call);
  Place(player, PercentBounds(call, BoundsOf(player)));
}

void QtPlay(Call& call) {
  CallNamed(QuickTime(call), L"Play");
}
void QtStop(Call& call) {
  CallNamed(QuickTime(call), L"Stop");
}
void QtShowControl(Call& call) {
  PutNamed(QuickTime(call), L"ControllerVisible", true);
}
void QtHideControl(Call& call) {
  PutNamed(QuickTime(call), L"ControllerVisible", false);
}

void QtMute(Call& call) {
  OleControlSite& player = QuickTime(call);
  if (auto mute = TruthWord(call.ResolveArg(1))) PutNamed(player, L"Mute", *mute);
}

void QtSetPosition(Call& call) {
  OleControlSite& player = QuickTime(call);
  // The time is passed in the player's own units, with no conversion.
  PutNamed(player, L"Time", call.LenientInt(call.ResolveArg(1)));
}

void QtGetPosition(Call& call) {
  // The player's values are converted to integers with no rounding step of their own.
  WriteNumber(call, GetNamed(QuickTime(call), L"Time").ToInt());
}
void QtDuration(Call& call) {
  WriteNumber(call, GetNamed(QuickTime(call), L"Duration").ToInt());
}

void QtClose(Call& call) {
  OleControlSite& player = QuickTime(call);
  CallNamed(player, L"Stop");
  PlayersOf(call).qtPlayer = nullptr;
  EmbeddedControlsOf(call).Remove(player);
}

void QtInstalled(Call& call) {
  WriteInstalled(call, kQuickTimeClsid);
}

// RealPlayer: a hidden console control plays the clip, a picture control shows it.

void OpenReal(Call& call, const ControlBounds& pictureBounds, const std::string& path) {
  EmbeddedControls& controls = EmbeddedControlsOf(call);
  // The console has empty bounds and is hidden. It plays the clip, and the picture control only
  // shows it.
  OleControlSite& console = controls.Create(kRealClsid, {});
  console.Show(false);
  OleControlSite& picture = controls.Create(kRealClsid, pictureBounds);
  MediaPlayers& players = PlayersOf(call);
  // The pointers are set before any property. If a later step throws, both controls still count as
  // loaded.
  players.realConsole = &console;
  players.realPicture = &picture;
  // Both controls get the same console name, which links them. The console takes every control
  // part and the picture only the image window.
  PutNamed(console, L"Console", kRealConsoleName);
  PutNamed(console, L"Controls", L"ALL");
  PutNamed(picture, L"Console", kRealConsoleName);
  PutNamed(picture, L"Controls", L"ImageWindow");
  // Unlike the other loads, this one starts playback at once.
  PutId(console, kRealSource, ToWide(path));
  CallNamed(console, L"DoPlay");
}

void RmLoad(Call& call) {
  const ControlBounds bounds = PixelBounds(call);
  OpenReal(call, bounds, call.ResolveArg(5));
}

void RmLoadPer(Call& call) {
  const ControlBounds bounds = PercentBounds(call, {});
  OpenReal(call, bounds, call.ResolveArg(5));
}

// Only the picture moves, since the console has no visible area.
void RmSize(Call& call) {
  OleControlSite& picture = RealPicture(call);
  Place(picture, PixelBounds(call));
}

void RmSizePer(Call& call) {
  OleControlSite& picture = RealPicture(call);
  Place(picture, PercentBounds(call, BoundsOf(picture)));
}

void RmPlay(Call& call) {
  CallNamed(RealConsole(call), L"DoPlay");
}
void RmStop(Call& call) {
  CallNamed(RealConsole(call), L"DoStop");
}
void RmPause(Call& call) {
  CallNamed(RealConsole(call), L"DoPause");
}
void RmFullScreen(Call& call) {
  CallNamed(RealPicture(call), L"SetFullScreen");
}
void RmNormalSize(Call& call) {
  CallNamed(RealPicture(call), L"SetOriginalSize");
}

void RmMute(Call& call) {
  OleControlSite& console = RealConsole(call);
  // Mute is a method call with one argument here, not a property.
  if (auto mute = TruthWord(call.ResolveArg(1))) CallNamed(console, L"SetMute", {*mute});
}

void RmSetPosition(Call& call) {
  OleControlSite& console = RealConsole(call);
  CallNamed(console, L"SetPosition", {call.LenientInt(call.ResolveArg(1))});
}

void RmGetPosition(Call& call) {
  WriteNumber(call, CallNamed(RealConsole(call), L"GetPosition").ToInt());
}

void RmDuration(Call& call) {
  WriteNumber(call, CallNamed(RealConsole(call), L"GetLength").ToInt());
}

// Both lookups run before anything changes, so a missing player fails before playback is stopped.
void RmClose(Call& call) {
  OleControlSite& console = RealConsole(call);
  OleControlSite& picture = RealPicture(call);
  CallNamed(console, L"DoStop");
  MediaPlayers& players = PlayersOf(call);
  players.realConsole = nullptr;
  players.realPicture = nullptr;
  EmbeddedControlsOf(call).Remove(console);
  EmbeddedControlsOf(call).Remove(picture);
}

void RmInstalled(Call& call) {
  WriteInstalled(call, kRealClsid);
}

// Argument and result texts shared by several entries of kCommands.
constexpr char kPixels[] =
    "1 left, 2 top, 3 width, 4 height (resolved, whole numbers, pixels of the movie area)";
constexpr char kPixelsAndFile[] =
    "1 left, 2 top, 3 width, 4 height (resolved, whole numbers), 5 media file (resolved)";
constexpr char kPercent[] =
    "1 horizontal l, c or r, 2 vertical t, c or b (resolved), 3 width %, 4 height % (resolved, "
    "whole numbers)";
constexpr char kPercentAndFile[] =
    "1 horizontal l, c or r, 2 vertical t, c or b, 3 width %, 4 height % (resolved), 5 media "
    "file (resolved)";
constexpr char kTruth[] = "1 true or false (resolved, exact)";
constexpr char kName[] = "1 variable (name)";
constexpr char kInstalled[] = "true if the control can be created here, else false";

// Each entry holds the command word, its arguments, its result text (empty when none), what it
// does, and its handler.
constexpr CommandEntry kCommands[] = {
    {"mpload", kPixelsAndFile, "",
     "Lays a new Windows Media Player over the movie, without its control bar, and opens the "
     "file in it.",
     MpLoad},
    {"mpload_per", kPercentAndFile, "",
     "As mpload, placed by alignment and percentages of the movie area.", MpLoadPer},
    {"mpsize", kPixels, "", "Moves and sizes the media player and hides its control bar.", MpSize},
    {"mpsize_per", kPercent, "", "Places the media player by alignment and percentages.",
     MpSizePer},
    {"mpplay", "none", "", "Plays.", MpPlay},
    {"mpstop", "none", "", "Stops.", MpStop},
    {"mppause", "none", "", "Pauses.", MpPause},
    {"mpfastforward", "none", "", "Plays fast forward.", MpFastForward},
    {"mpfastreverse", "none", "", "Plays fast backwards.", MpFastReverse},
    {"mpfullscreen", "none", "", "Shows the media player full screen.", MpFullScreen},
    {"mpnomenu", "none", "", "Turns the media player's context menu off.", MpNoMenu},
    {"mpmute", kTruth, "", "Mutes or unmutes; other words change nothing.", MpMute},
    {"mpsetposition", "1 seconds (resolved, lenient whole number)", "",
     "Moves the playing position.", MpSetPosition},
    {"mpgetposition", kName, "the position in whole seconds (halves to even)",
     "Reads the playing position.", MpGetPosition},
    {"mpduration", kName, "the duration in whole seconds (halves to even)",
     "Reads the clip's duration.", MpDuration},
    {"mpclose", "none", "", "Stops the media player and takes it away.", MpClose},
    {"mpinstalled", kName, kInstalled, "Tells whether Windows Media Player is installed.",
     MpInstalled},
    {"qtload", kPixelsAndFile, "",
     "Lays a new QuickTime player over the movie and starts loading the file.", QtLoad},
    {"qtload_per", kPercentAndFile, "",
     "As qtload, placed by alignment and percentages of the movie area.", QtLoadPer},
    {"qtsize", kPixels, "", "Moves and sizes the QuickTime player.", QtSize},
    {"qtsize_per", kPercent, "", "Places the QuickTime player by alignment and percentages.",
     QtSizePer},
    {"qtplay", "none", "", "Plays.", QtPlay},
    {"qtstop", "none", "", "Stops.", QtStop},
    {"qtshowcontrol", "none", "", "Shows the controller bar.", QtShowControl},
    {"qthidecontrol", "none", "", "Hides the controller bar.", QtHideControl},
    {"qtmute", kTruth, "", "Mutes or unmutes; other words change nothing.", QtMute},
    {"qtsetposition", "1 time (resolved, lenient whole number, the player's units)", "",
     "Moves the playing position.", QtSetPosition},
    {"qtgetposition", kName, "the time in the player's units", "Reads the playing position.",
     QtGetPosition},
    {"qtduration", kName, "the duration in the player's units", "Reads the clip's duration.",
     QtDuration},
    {"qtclose", "none", "", "Stops the QuickTime player and takes it away.", QtClose},
    {"qtinstalled", kName, kInstalled, "Tells whether QuickTime is installed.", QtInstalled},
    {"rmload", kPixelsAndFile, "",
     "Lays a RealPlayer picture over the movie, with a hidden console that plays the file.",
     RmLoad},
    {"rmload_per", kPercentAndFile, "",
     "As rmload, the picture placed by alignment and percentages of the movie area.", RmLoadPer},
    {"rmsize", kPixels, "", "Moves and sizes the RealPlayer picture.", RmSize},
    {"rmsize_per", kPercent, "", "Places the RealPlayer picture by alignment and percentages.",
     RmSizePer},
    {"rmplay", "none", "", "Plays.", RmPlay},
    {"rmstop", "none", "", "Stops.", RmStop},
    {"rmpause", "none", "", "Pauses.", RmPause},
    {"rmfullscreen", "none", "", "Shows the picture full screen.", RmFullScreen},
    {"rmnormalsize", "none", "", "Shows the picture at the clip's own size.", RmNormalSize},
    {"rmmute", kTruth, "", "Mutes or unmutes; other words change nothing.", RmMute},
    {"rmsetposition", "1 position (resolved, lenient whole number, the player's units)", "",
     "Moves the playing position.", RmSetPosition},
    {"rmgetposition", kName, "the position in the player's units", "Reads the playing position.",
     RmGetPosition},
    {"rmduration", kName, "the clip's length in the player's units", "Reads the clip's length.",
     RmDuration},
    {"rmclose", "none", "", "Stops RealPlayer and takes its console and picture away.", RmClose},
    {"rminstalled", kName, kInstalled, "Tells whether RealPlayer is installed.", RmInstalled},
};

}  // namespace

// All entries go in under one family name.
void RegisterMediaPlayerCommands(CommandTable& table) {
  table.AddFamily("Media players", kCommands);
}

}  // namespace vantrel
