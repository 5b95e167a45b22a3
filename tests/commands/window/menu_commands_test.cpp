/*
 * Drives the menu commands through a CommandBridge, the way a movie's fscommand calls would,
 * against a TestWindow that owns real Win32 menus, then reads those menus back with the menu API.
 * The fixture sends each command as "vantrel." plus its name and catches error boxes with a
 * watcher that presses Ignore. Picks go straight to the menu handler that the commands register on
 * the window, and a LabelRecorder player records the labels they play. XpMenuDrawing measures the
 * tray's exit item, draws it into a bitmap and samples four of its pixels.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "../../bridge/message_box_watcher.h"
#include "bridge/command_bridge.h"
#include "commands/window/xp_menu_look.h"
#include "platform/text.h"
#include "shell/command_registry.h"
#include "stand_in_window.h"
#include "support/stand_in_player.h"

namespace vantrel {
namespace {

// The Flash control cannot exist here: the stand-in records the labels the picks play.
class LabelRecorder final : public StandInPlayer {
 public:
  // Records each play as target and label joined by one space, so a pick of "Save" aimed at "/"
  // reads "/ Save".
  void TGotoLabel(const std::wstring& target, const std::wstring& label) override {
    played.push_back(ToAnsi(target) + " " + ToAnsi(label));
  }
  std::vector<std::string> played;
};

std::string Caption(HMENU menu, int position) {
  // The zeroed buffer makes a failed lookup give an empty string, and captions longer than 255
  // characters are cut.
  char text[256] = {};
  GetMenuStringA(menu, static_cast<UINT>(position), text, sizeof text, MF_BYPOSITION);
  return text;
}

MENUITEMINFOA ItemInfo(HMENU menu, int position) {
  MENUITEMINFOA info{};
  info.cbSize = sizeof info;
  // Asks only for type, id, item data and submenu; the fields left out stay zero, and a failed
  // lookup gives an id of 0.
  info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_DATA | MIIM_SUBMENU;
  GetMenuItemInfoA(menu, static_cast<UINT>(position), TRUE, &info);
  return info;
}

// The captions as the menu shows them; "-" for a divider.
std::vector<std::string> Captions(HMENU menu) {
  std::vector<std::string> captions;
  for (int position = 0; position < GetMenuItemCount(menu); ++position) {
    // A divider has no caption of its own, so it is listed as "-" to match what insertmenudivider
    // adds.
    const bool divider = ItemInfo(menu, position).fType & MFT_SEPARATOR;
    captions.push_back(divider ? "-" : Caption(menu, position));
  }
  return captions;
}

class MenuCommands : public ::testing::Test {
 protected:
  void Run(const std::string& command, const std::string& args = "") {
    // Sends the command as the movie would, with the "vantrel." prefix and wide strings, so it
    // goes through the bridge's own lookup.
    bridge_.ShockwaveFlash1FSCommand(ToWide("vantrel." + command), ToWide(args));
  }
  // The error report's text, pressed away with Ignore; empty when none showed.
  std::string ReportOf(const std::string& command, const std::string& args) {
    // The watcher starts before the command runs, so a box raised during Run is seen and closed
    // with Ignore instead of blocking the test; it stops waiting after 10000.
    MessageBoxWatcher watcher("Ignore", 10000);
    Run(command, args);
    return watcher.StopAndResult().text;
  }
  HMENU Bar() { return window_.Menu(HostMenu::kMenuBar); }
  HMENU Context() { return window_.Menu(HostMenu::kContext); }
  HMENU Tray() { return window_.Menu(HostMenu::kTray); }
  // The drop-down under the bar header at that position, or null when that item has no submenu.
  HMENU Header(int position) { return GetSubMenu(Bar(), position); }
  // What a click on the item at that position does.
  void Pick(HMENU menu, int position) {
    // menuHandler is set only once a command installs it through SetMenuHandler; the assertion
    // ends just this helper, not the test.
    ASSERT_NE(window_.menuHandler, nullptr);
    window_.menuHandler->Picked(ItemInfo(menu, position).wID);
  }

  TestWindow window_;
  LabelRecorder player_;
  // Declared after window_ and player_ so both exist when the bridge is built, and destroyed
  // before them.
  CommandBridge bridge_{player_, window_.Handle(), AllCommands(), &window_};
};

TEST_F(MenuCommands, TheMenuBarKeepsCaptionsAsGiven) {
  Run("insertmenuheader", "\"File\"");
  Run("insertmenuitem", "\"File\",\"Open\"");
  // Headers are found regardless of case, so "file" and "FILE" both reach "File"; "@amp@" in the
  // text comes out as an ampersand.
  Run("insertmenudivider", "\"file\"");
  Run("insertmenuitem", "\"FILE\",\"Sa@amp@ve\"");
  // An item captioned "-" becomes a divider, the fourth entry below.
  Run("insertmenuitem", "\"File\",\"-\"");
  Run("insertmenuheader", "\"Edit\"");
  EXPECT_EQ(Captions(Bar()), (std::vector<std::string>{"File", "Edit"}));
  EXPECT_EQ(Captions(Header(0)), (std::vector<std::string>{"Open", "-", "Sa&ve", "-"}));
  EXPECT_EQ(GetMenuItemCount(Header(1)), 0);
  // The bar is set on the window once it has a header.
  EXPECT_EQ(GetMenu(window_.Handle()), Bar());
}

TEST_F(MenuCommands, ItemsAreFoundWithoutCaseOrMarkersFirstMatchFirst) {
  Run("insertmenuheader", "\"@amp@File\"");
  for (const char* item : {"Twin", "Sa@amp@ve", "Other", "twin"}) {
    Run("insertmenuitem", std::string("\"File\",\"") + item + "\"");
  }
  // "TWIN" matches both twins, but only the first one, "Twin", is removed; "@amp@save" matches
  // "Sa&ve" because ampersands are ignored when comparing.
  Run("removemenuitem", "\"file\",\"TWIN\"");
  Run("removemenuitem", "\"F@amp@ILE\",\"@amp@save\"");
  EXPECT_EQ(Captions(Header(0)), (std::vector<std::string>{"Other", "twin"}));
  Run("trayinsertmenuitem", "\"Fish @amp@@amp@ Chips\"");
  Run("trayremovemenuitem", "\"fish @amp@@amp@ chips\"");
  // The tray starts with its exit item, so removing it by plain lower-case text leaves the tray
  // empty.
  Run("trayremovemenuitem", "\"exit test\"");
  EXPECT_EQ(GetMenuItemCount(Tray()), 0);
}

TEST_F(MenuCommands, AHeaderGoesWithItsItemsAndTheBarWithTheLastHeader) {
  Run("insertmenuheader", "\"File\"");
  Run("insertmenuitem", "\"File\",\"Open\"");
  // Removing the header takes its items with it, and with no header left the window loses its bar.
  Run("removemenuheader", "\"FILE\"");
  EXPECT_EQ(GetMenuItemCount(Bar()), 0);
  EXPECT_EQ(GetMenu(window_.Handle()), nullptr);
  // The header is gone, so adding an item under it reports an error.
  EXPECT_NE(ReportOf("insertmenuitem", "\"File\",\"Open\""), "");
}

TEST_F(MenuCommands, LookupsThatFindNothingAreReported) {
  Run("insertmenuheader", "\"File\"");
  // A header captioned "-" is a divider, so the third case finds it but refuses it as a header.
  Run("insertmenuheader", "\"-\"");
  struct Case {
    const char* command;
    const char* args;
    const char* message;
  };
  const Case cases[] = {
      {"insertmenuitem", "\"Nope\",\"x\"", "There is no item \"Nope\" in the menu bar."},
      {"insertmenudivider", "\"Nope\"", "There is no item \"Nope\" in the menu bar."},
      {"insertmenuitem", "\"-\",\"x\"", "\"-\" in the menu bar is no header."},
      {"removemenuheader", "\"Nope\"", "There is no item \"Nope\" in the menu bar."},
      {"removemenuitem", "\"File\",\"Nope\"", "There is no item \"Nope\" in the menu \"File\"."},
      {"removecontextmenuitem", "\"Nope\"", "There is no item \"Nope\" in the context menu."},
      {"trayremovemenuitem", "\"Nope\"", "There is no item \"Nope\" in the tray menu."},
  };
  for (const Case& c : cases) {
    const std::string report = ReportOf(c.command, c.args);
    // Only the message has to occur somewhere in the report's text.
    EXPECT_NE(report.find(c.message), std::string::npos) << c.command << ": " << report;
  }
}

TEST_F(MenuCommands, PopUpMenusGiveEachItemAFreeAccessKey) {
  for (const char* item : {"Save", "Settings", "-", "Sa@amp@ve as", "???"}) {
    Run("trayinsertmenuitem", std::string("\"") + item + "\"");
  }
  EXPECT_EQ(Captions(Tray()),
            (std::vector<std::string>{"&Exit Test", "&Save", "Se&ttings", "-", "Sa&ve as", "???"}));
  // Removing "&Save" frees S, so "Stop", added at the end of the tray, takes it.
  Run("trayremovemenuitem", "\"save\"");
  Run("trayinsertmenuitem", "\"Stop\"");
  EXPECT_EQ(Captions(Tray()),
            (std::vector<std::string>{"&Exit Test", "Se&ttings", "-", "Sa&ve as", "???", "&Stop"}));
  Run("insertcontextmenuitem", "\"Open\"");
  Run("insertcontextmenuitem", "\"open\"");
  // Keys are compared regardless of case: once O is taken, "open" moves on to p.
  EXPECT_EQ(Captions(Context()), (std::vector<std::string>{"&Open", "o&pen"}));
}

TEST_F(MenuCommands, APickPlaysTheCaptionWithoutItsFirstAmpersand) {
  Run("insertmenuheader", "\"Food\"");
  Run("insertmenuitem", "\"Food\",\"Fish @amp@@amp@ Chips\"");
  Run("insertmenudivider", "\"Food\"");
  Run("trayinsertmenuitem", "\"Save\"");
  Run("trayinsertmenuitem", "\"Fish @amp@@amp@ Chips\"");
  Run("insertcontextmenuitem", "\"Sa@amp@ve\"");
  Pick(Header(0), 0);
  Pick(Header(0), 1);  // a divider plays nothing
  Pick(Bar(), 0);      // nor does a header
  // Tray position 0 is the exit item, so positions 1 and 2 are the two added items.
  Pick(Tray(), 1);
  Pick(Tray(), 2);
  Pick(Context(), 0);
  EXPECT_EQ(Caption(Tray(), 1), "&Save");
  // The shown caption gains an access key while "&&" stays a literal ampersand; the played label
  // instead comes from the text as given, "Fish && Chips" minus its first ampersand.
  EXPECT_EQ(Caption(Tray(), 2), "&Fish && Chips");
  // Six picks give four plays, because the divider and the header play nothing, and each label
  // goes to target "/".
  EXPECT_EQ(player_.played,
            (std::vector<std::string>{"/ Fish & Chips", "/ Save", "/ Fish & Chips", "/ Save"}));
}

TEST_F(MenuCommands, OnlyAnItemEnablesTheContextMenuAndDisablingKeepsItsItems) {
  // A divider alone leaves the context menu off.
  Run("insertcontextmenudivider");
  EXPECT_FALSE(window_.State().contextMenuEnabled);
  Run("insertcontextmenuitem", "\"Open\"");
  EXPECT_TRUE(window_.State().contextMenuEnabled);
  Run("disablecontextmenu");
  EXPECT_FALSE(window_.State().contextMenuEnabled);
  // Both the divider and "Open" are still there after disabling.
  EXPECT_EQ(GetMenuItemCount(Context()), 2);
}

// Every item is owner-drawn in the look, those of the window and those added later too.
TEST_F(MenuCommands, XpMenuDrawsEveryItem) {
  Run("insertmenuheader", "\"File\"");
  Run("insertmenuitem", "\"File\",\"Open\"");
  // Even the word "maybe" switches the look on, and the look reaches items added later as well as
  // the bar and header made before it.
  Run("xpmenu", "\"maybe\"");
  Run("trayinsertmenuitem", "\"Save\"");
  Run("insertcontextmenudivider");
  // The tray's exit item, made with the window, is checked along with the added ones.
  for (HMENU menu : {Bar(), Header(0), Tray(), Context()}) {
    for (int position = 0; position < GetMenuItemCount(menu); ++position) {
      EXPECT_TRUE(ItemInfo(menu, position).fType & MFT_OWNERDRAW) << Caption(menu, position);
    }
  }
}

class XpMenuDrawing : public MenuCommands {
 protected:
  // Four sample pixels: just inside the icon column's left edge, the column's last pixel near the
  // top, the item's right edge, and one just inside the top-right corner.
  struct Picture {
    COLORREF left, right, border, middle;
  };
  // Draws the tray's exit item (selected or not) into a bitmap of its measured size.
  Picture DrawExitItem(bool selected) {
    // Position 0 of the tray is the exit item that TestWindow creates.
    const MENUITEMINFOA info = ItemInfo(Tray(), 0);
    MEASUREITEMSTRUCT measure{ODT_MENU, 0, info.wID, 0, 0, info.dwItemData};
    // Measured first so that the bitmap has exactly the item's size.
    window_.menuHandler->Measure(measure);
    const int width = static_cast<int>(measure.itemWidth);
    const int height = static_cast<int>(measure.itemHeight);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    // Made compatible with the screen rather than with the memory DC, which would give a one-pixel
    // monochrome bitmap.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(dc, bitmap);
    DRAWITEMSTRUCT draw{ODT_MENU,
                        0,
                        info.wID,
                        ODA_DRAWENTIRE,
                        static_cast<UINT>(selected ? ODS_SELECTED : 0),
                        reinterpret_cast<HWND>(Tray()),
                        dc,
                        RECT{0, 0, width, height},
                        info.dwItemData};
    window_.menuHandler->Draw(draw);
    // Sampled while the bitmap is still selected, since GetPixel reads through the DC.
    const Picture picture{GetPixel(dc, 1, height / 2), GetPixel(dc, XpMenuLook::kIconWidth - 1, 1),
                          GetPixel(dc, width - 1, height / 2), GetPixel(dc, width - 2, 2)};
    // The old bitmap goes back into the DC before the new one is deleted, because a bitmap still
    // selected into a DC must not be deleted.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return picture;
  }
};

TEST_F(XpMenuDrawing, TheGradientShadesTheIconColumnAndTheSelectionIsFramed) {
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
  Run("xpmenu", "\"true\"");
  Picture picture = DrawExitItem(false);
  // Unselected, the icon column starts as white mixed into the button face at level 96 and ends as
  // plain face at its right edge; the item's border is face too.
  EXPECT_EQ(picture.left, MixColours(RGB(255, 255, 255), face, 96));
  EXPECT_EQ(picture.right, face);
  EXPECT_EQ(picture.border, face);
  Run("xpmenu", "\"other\"");
  EXPECT_EQ(DrawExitItem(false).left, picture.left) << "another word leaves the gradient on";
  // Selected, the item is framed in the highlight colour and filled with highlight dimmed toward
  // face by kDimLevel.
  picture = DrawExitItem(true);
  EXPECT_EQ(picture.border, highlight);
  EXPECT_EQ(picture.middle, MixColours(highlight, face, XpMenuLook::kDimLevel));
  Run("xpmenu", "\"false\"");
  // "false" turns the gradient off, leaving the column plain face.
  EXPECT_EQ(DrawExitItem(false).left, face);
}

}  // namespace
}  // namespace vantrel
