/*
 * Commands that let a movie build and change the window's menu bar, context menu and tray menu.
 * Each handler resolves its arguments, reaches the menu state through MenusOf and calls
 * MovieMenus. Commands on a header's items first look the header up by caption, so a caption that
 * names no header fails before anything changes. The context and tray commands share one template
 * per action, picked by the HostMenu parameter. RegisterMenuCommands hands the table to the
 * command table as the "Menus" family.
 */
#include <windows.h>

#include <optional>
#include <string>

#include "commands/window/movie_menus.h"
#include "commands/window/window_command_helpers.h"
#include "commands/window/window_commands.h"

namespace vantrel {
namespace {

// Every handler here reaches the menus through this lookup, so what one command builds is what the
// next command searches.
MovieMenus& MenusOf(Call& call) {
  return HostOf(call).Family<MovieMenus>();
}

void InsertMenuHeader(Call& call) {
  MenusOf(call).AddHeader(call.ResolveArg(1));
}

void InsertMenuItem(Call& call) {
  // Both arguments are resolved before the menus are touched, so a failing resolve leaves the
  // menus as they were.
  const std::string header = call.ResolveArg(1);
  const std::string caption = call.ResolveArg(2);
  MovieMenus& menus = MenusOf(call);
  // Header throws a Failure when no bar item matches or the match has no submenu, for example a
  // divider on the bar, so nothing is added then.
  menus.Add(menus.Header(header), caption);
}

void InsertMenuDivider(Call& call) {
  MovieMenus& menus = MenusOf(call);
  // Add sees the "-" caption and makes a separator instead of an item.
  menus.Add(menus.Header(call.ResolveArg(1)), "-");
}

void RemoveMenuHeader(Call& call) {
  MovieMenus& menus = MenusOf(call);
  // The search runs on the bar itself. Remove then drops the record of the header and of every
  // item below it, so a removed header's captions can no longer be found.
  menus.Remove(menus.Menu(HostMenu::kMenuBar), call.ResolveArg(1));
}

void RemoveMenuItem(Call& call) {
  const std::string header = call.ResolveArg(1);
  const std::string caption = call.ResolveArg(2);
  MovieMenus& menus = MenusOf(call);
  // Only the first item matching the caption is removed; a second item with the same caption
  // stays.
  menus.Remove(menus.Header(header), caption);
}

// The context and tray menus: an item in the context menu lets right clicks open it.
template <HostMenu kMenu>
void InsertPopUpItem(Call& call) {
  MovieMenus& menus = MenusOf(call);
  menus.Add(menus.Menu(kMenu), call.ResolveArg(1));
  // kMenu is fixed per instantiation, so the tray versions never change the context-menu switch.
  if (kMenu == HostMenu::kContext) WindowOf(call).SetContextMenuEnabled(true);
}

template <HostMenu kMenu>
void InsertPopUpDivider(Call& call) {
  MovieMenus& menus = MenusOf(call);
  // Takes no argument; the divider always goes at the end.
  menus.Add(menus.Menu(kMenu), "-");
}

template <HostMenu kMenu>
void RemovePopUpItem(Call& call) {
  MovieMenus& menus = MenusOf(call);
  // Remove throws a Failure when nothing in that menu matches the caption.
  menus.Remove(menus.Menu(kMenu), call.ResolveArg(1));
}

void DisableContextMenu(Call& call) {
  // Only the right-click switch changes; a later insertcontextmenuitem switches it back on.
  WindowOf(call).SetContextMenuEnabled(false);
}

void XpMenu(Call& call) {
  const TruthWord gradient = TruthWordOf(call.ResolveArg(1));
  std::optional<bool> gradientOn;
  // Three cases: "true" gives an optional holding true and "false" one holding false. Any other
  // word leaves it empty, so UseDrawnLook only switches the drawn look on and keeps the gradient
  // as it was.
  if (gradient != TruthWord::kOther) gradientOn = gradient == TruthWord::kTrue;
  MenusOf(call).UseDrawnLook(gradientOn);
}

// Each entry holds the command name, its argument note, an empty field, the description shown to
// movie authors and the handler.
constexpr CommandEntry kCommands[] = {
    {"insertmenuheader", "1 caption (resolved)", "",
     "Adds a header at the end of the menu bar. When the first header comes, the window grows by "
     "the bar's height, so the movie area keeps its size.",
     InsertMenuHeader},
    {"insertmenuitem", "1 header caption, 2 item caption (resolved)", "",
     "Adds an item at the end of the header's menu (\"-\": a divider); picking it plays the frame "
     "label named by its caption without the first \"&\". Captions are found without regard to "
     "case or \"&\".",
     InsertMenuItem},
    {"insertmenudivider", "1 header caption (resolved)", "",
     "Adds a divider at the end of the header's menu.", InsertMenuDivider},
    {"removemenuheader", "1 header caption (resolved)", "", "Removes the header with its items.",
     RemoveMenuHeader},
    {"removemenuitem", "1 header caption, 2 item caption (resolved)", "",
     "Removes the item from the header's menu.", RemoveMenuItem},
    {"insertcontextmenuitem", "1 caption (resolved)", "",
     "Adds an item at the end of the context menu (picked as with insertmenuitem) and lets right "
     "clicks open the menu (with the \"host-menu\" setting).",
     InsertPopUpItem<HostMenu::kContext>},
    {"insertcontextmenudivider", "none", "", "Adds a divider at the end of the context menu.",
     InsertPopUpDivider<HostMenu::kContext>},
    {"removecontextmenuitem", "1 caption (resolved)", "", "Removes the item from the context menu.",
     RemovePopUpItem<HostMenu::kContext>},
    {"disablecontextmenu", "none", "",
     "Right clicks open the context menu no more; its items stay.", DisableContextMenu},
    {"trayinsertmenuitem", "1 caption (resolved)", "",
     "Adds an item at the end of the tray icon's menu (picked as with insertmenuitem).",
     InsertPopUpItem<HostMenu::kTray>},
    {"trayinsertmenudivider", "none", "", "Adds a divider at the end of the tray icon's menu.",
     InsertPopUpDivider<HostMenu::kTray>},
    {"trayremovemenuitem", "1 caption (resolved)", "",
     "Removes the item from the tray icon's menu (the exit item too).",
     RemovePopUpItem<HostMenu::kTray>},
    {"xpmenu", "1 \"true\" or \"false\" (resolved)", "",
     "Draws every menu in the XP look; 1 switches its colour gradient on or off (another word "
     "leaves it).",
     XpMenu},
};

}  // namespace

// All entries of kCommands go in under one family heading.
void RegisterMenuCommands(CommandTable& table) {
  table.AddFamily("Menus", kCommands);
}

}  // namespace vantrel
