/*
 * Keeps a record, keyed by menu item ID, of the items in the window's menu bar, context menu and
 * tray menu, and edits the Win32 menus to match. Each item's ID is also stored as its item data,
 * so picks (Picked) and owner-draw messages (Measure, Draw) find the record. A lookup by caption
 * walks a menu's positions and maps each position's ID back to its record. The constructor adopts
 * the items already in the window's menus and registers the object as the window's menu handler;
 * the destructor unregisters it. After UseDrawnLook, existing and new items are owner-drawn by the
 * look.
 */
#include "commands/window/movie_menus.h"

#include "core/failure.h"
#include "core/text/menu_captions.h"
#include "platform/text.h"

namespace vantrel {
namespace {

constexpr char kDividerCaption[] = "-";
// The fields Insert sets on every new item; MIIM_SUBMENU is added only for headers.
constexpr UINT kItemFields = MIIM_ID | MIIM_FTYPE | MIIM_STRING | MIIM_DATA;

// info is zero-initialised, so a failed query yields ID 0.
UINT ItemId(HMENU menu, int position) {
  MENUITEMINFOA info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_ID;
  GetMenuItemInfoA(menu, static_cast<UINT>(position), TRUE, &info);
  return info.wID;
}

// Captions longer than 255 characters are cut; a failed call leaves the zeroed buffer, giving an
// empty string.
std::string MenuText(HMENU menu, int position) {
  char text[256] = {};
  GetMenuStringA(menu, static_cast<UINT>(position), text, sizeof text, MF_BYPOSITION);
  return text;
}

// Markers are stripped from both sides before a case-insensitive comparison in the user's locale,
// so the movie can name an item without its "&" or in other letter case.
bool SameCaption(const std::string& a, const std::string& b) {
  const std::string left = WithoutAccessKeyMarkers(a);
  const std::string right = WithoutAccessKeyMarkers(b);
  return CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, left.data(),
                        static_cast<int>(left.size()), right.data(),
                        static_cast<int>(right.size())) == CSTR_EQUAL;
}

}  // namespace

// The window's existing items are adopted before the handler is set, so the first pick or draw
// message already finds their records.
MovieMenus::MovieMenus(BridgeHost& host) : host_(host), window_(host.Window()) {
  for (HostMenu menu : {HostMenu::kMenuBar, HostMenu::kContext, HostMenu::kTray}) {
    Adopt(window_.Menu(menu));
  }
  window_.SetMenuHandler(this);
}

MovieMenus::~MovieMenus() {
  // Unregistering stops the window from calling into a destroyed object.
  window_.SetMenuHandler(nullptr);
}

// The window's own items (the tray's exit item) are found and drawn like the movie's.
void MovieMenus::Adopt(HMENU menu) {
  const int count = GetMenuItemCount(menu);
  for (int position = 0; position < count; ++position) {
    const UINT id = ItemId(menu, position);
    const std::string text = MenuText(menu, position);
    items_[id] = {text, text, MenuItemKind::kItem};
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_DATA;
    info.dwItemData = id;
    SetMenuItemInfoA(menu, static_cast<UINT>(position), TRUE, &info);
  }
}

// Takes IDs round-robin from kFirstMovieMenuId to kLastMovieMenuId, skipping any in use. It tries
// each ID at most once per call, so it fails only when every ID is taken. Example: with nextId_ at
// kLastMovieMenuId, that ID is returned if free and nextId_ wraps to kFirstMovieMenuId.
UINT MovieMenus::NewId() {
  constexpr UINT kCount = kLastMovieMenuId - kFirstMovieMenuId + 1;
  for (UINT tried = 0; tried < kCount; ++tried) {
    const UINT id = nextId_;
    nextId_ = id == kLastMovieMenuId ? kFirstMovieMenuId : id + 1;
    if (!items_.contains(id)) return id;
  }
  throw Failure("The menus hold as many items as they can.");
}

HMENU MovieMenus::Header(const std::string& caption) {
  HMENU bar = Menu(HostMenu::kMenuBar);
  // Position throws when no item matches; GetSubMenu gives null for a match without a submenu.
  HMENU header = GetSubMenu(bar, Position(bar, caption));
  if (!header) throw Failure("\"" + caption + "\" in the menu bar is no header.");
  return header;
}

void MovieMenus::AddHeader(const std::string& caption) {
  // "-" becomes a separator on the bar with no submenu; any other caption gets a new, empty popup
  // menu.
  const bool divider = caption == kDividerCaption;
  Insert(Menu(HostMenu::kMenuBar), caption,
         divider ? MenuItemKind::kDivider : MenuItemKind::kHeader,
         divider ? nullptr : CreatePopupMenu());
  // The window is told after every change to the bar.
  window_.MenuBarChanged();
}

void MovieMenus::Add(HMENU menu, const std::string& caption) {
  const bool divider = caption == kDividerCaption;
  // Items never get a submenu; only AddHeader makes those.
  Insert(menu, caption, divider ? MenuItemKind::kDivider : MenuItemKind::kItem, nullptr);
}

void MovieMenus::Insert(HMENU menu, const std::string& caption, MenuItemKind kind, HMENU submenu) {
  const UINT id = NewId();
  // The record goes in before the Win32 item, under the same ID that becomes its command ID and
  // its item data.
  items_[id] = {caption, caption, kind};
  MENUITEMINFOA info{};
  info.cbSize = sizeof info;
  info.fMask = kItemFields | (submenu ? MIIM_SUBMENU : 0);
  info.fType =
      (kind == MenuItemKind::kDivider ? MFT_SEPARATOR : MFT_STRING) | (look_ ? MFT_OWNERDRAW : 0);
  info.wID = id;
  info.hSubMenu = submenu;
  info.dwItemData = id;
  info.dwTypeData = const_cast<char*>(caption.c_str());
  // Inserting at the item count appends at the end; the menu copies the caption text.
  InsertMenuItemA(menu, static_cast<UINT>(GetMenuItemCount(menu)), TRUE, &info);
  // The context and tray menus only: the new item may take an access key, and items added earlier
  // keep theirs.
  if (AssignsAccessKeys(menu)) AssignAccessKeys(menu);
}

void MovieMenus::Remove(HMENU menu, const std::string& caption) {
  // Position throws before anything is removed when no item matches.
  const int position = Position(menu, caption);
  // Forget runs first because it reads the IDs and submenus at that position, which DeleteMenu
  // removes.
  Forget(menu, position);
  DeleteMenu(menu, static_cast<UINT>(position), MF_BYPOSITION);
  if (menu == Menu(HostMenu::kMenuBar)) window_.MenuBarChanged();
}

int MovieMenus::Position(HMENU menu, const std::string& caption) {
  const int count = GetMenuItemCount(menu);
  for (int position = 0; position < count; ++position) {
    const auto found = items_.find(ItemId(menu, position));
    if (found != items_.end() && SameCaption(found->second.caption, caption)) return position;
  }
  // Where names the menu in the message, such as the header's caption for a header's menu.
  throw Failure("There is no item \"" + caption + "\" in " + Where(menu) + ".");
}

// Drops what is kept of the item and, for a header, of the items below it.
void MovieMenus::Forget(HMENU menu, int position) {
  if (HMENU submenu = GetSubMenu(menu, position)) {
    for (int below = GetMenuItemCount(submenu) - 1; below >= 0; --below) Forget(submenu, below);
  }
  items_.erase(ItemId(menu, position));
}

// Names a menu for failure messages; a header's menu is named by its header's recorded caption.
std::string MovieMenus::Where(HMENU menu) {
  if (menu == Menu(HostMenu::kMenuBar)) return "the menu bar";
  if (menu == Menu(HostMenu::kContext)) return "the context menu";
  if (menu == Menu(HostMenu::kTray)) return "the tray menu";
  HMENU bar = Menu(HostMenu::kMenuBar);
  const int count = GetMenuItemCount(bar);
  for (int position = 0; position < count; ++position) {
    if (GetSubMenu(bar, position) == menu) {
      return "the menu \"" + items_.at(ItemId(bar, position)).caption + "\"";
    }
  }
  return "the menu";
}

bool MovieMenus::AssignsAccessKeys(HMENU menu) {
  // The bar and the headers' menus keep exactly the captions the movie gives.
  return menu == Menu(HostMenu::kContext) || menu == Menu(HostMenu::kTray);
}

// Items keep the keys they have; an item without one takes the first free letter or digit.
void MovieMenus::AssignAccessKeys(HMENU menu) {
  const int count = GetMenuItemCount(menu);
  std::string used;
  // The first pass collects the keys the shown texts already carry.
  for (int position = 0; position < count; ++position) {
    if (const char key = AccessKeyOf(items_.at(ItemId(menu, position)).shown)) used += key;
  }
  for (int position = 0; position < count; ++position) {
    Item& item = items_.at(ItemId(menu, position));
    // Dividers and items that already have a key are left alone.
    if (item.kind == MenuItemKind::kDivider || AccessKeyOf(item.shown) != 0) continue;
    item.shown = WithAccessKey(item.shown, used);
    // Each new key is added to used at once, so two items in the same pass do not get the same
    // key.
    if (const char key = AccessKeyOf(item.shown)) used += key;
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_STRING;
    // Only the shown text and the menu string change; caption stays as the movie gave it, so
    // lookups and picks still use it. The pointer into the map's string stays valid for the call.
    info.dwTypeData = item.shown.data();
    SetMenuItemInfoA(menu, static_cast<UINT>(position), TRUE, &info);
  }
}

void MovieMenus::UseDrawnLook(std::optional<bool> gradient) {
  // Only the first call creates the look and marks every item of the three menus and their
  // submenus owner-drawn; later calls only change the gradient. Example: a first xpmenu with
  // "maybe" switches the look on and leaves the gradient untouched.
  if (!look_) {
    look_ = std::make_unique<XpMenuLook>();
    for (HostMenu menu : {HostMenu::kMenuBar, HostMenu::kContext, HostMenu::kTray}) {
      SetOwnerDrawn(Menu(menu));
    }
    window_.MenuBarChanged();
  }
  if (gradient) look_->SetGradient(*gradient);
}

void MovieMenus::SetOwnerDrawn(HMENU menu) {
  const int count = GetMenuItemCount(menu);
  for (int position = 0; position < count; ++position) {
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE;
    GetMenuItemInfoA(menu, static_cast<UINT>(position), TRUE, &info);
    // The flag is ORed in, keeping the separator or string type already set.
    info.fType |= MFT_OWNERDRAW;
    SetMenuItemInfoA(menu, static_cast<UINT>(position), TRUE, &info);
    if (HMENU submenu = GetSubMenu(menu, position)) SetOwnerDrawn(submenu);
  }
}

void MovieMenus::Picked(UINT id) {
  const auto found = items_.find(id);
  // Unknown IDs, headers and dividers do nothing.
  if (found == items_.end() || found->second.kind != MenuItemKind::kItem) return;
  // The target "/" with the caption minus its first "&": an item "&Start" plays the frame label
  // "Start".
  host_.Player().TGotoLabel(L"/", ToWide(WithoutFirstAmpersand(found->second.caption)));
}

void MovieMenus::Measure(MEASUREITEMSTRUCT& item) {
  const auto found = items_.find(static_cast<UINT>(item.itemData));
  // Without the drawn look or a record nothing is measured; the shown text is measured, so
  // assigned access keys count.
  if (look_ && found != items_.end()) look_->Measure(item, found->second.shown, found->second.kind);
}

void MovieMenus::Draw(const DRAWITEMSTRUCT& item) {
  const auto found = items_.find(static_cast<UINT>(item.itemData));
  // Draws the shown text, with any assigned access key, in the item's kind.
  if (look_ && found != items_.end()) look_->Draw(item, found->second.shown, found->second.kind);
}

}  // namespace vantrel
