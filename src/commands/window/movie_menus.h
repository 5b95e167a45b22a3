#pragma once
#include <windows.h>

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "bridge/bridge_host.h"
#include "commands/window/xp_menu_look.h"

namespace vantrel {

// What the movie has built into the window's menus: every item with the caption the movie gave
// it, the access keys the context and tray menus assign by themselves, the picks of the movie's
// items (first1Click) and the drawn look. Items are found by caption without regard to case,
// access-key markers removed on both sides; the first match wins, and a caption that matches
// nothing fails. A caption "-" makes a divider. The family state of the menu commands.
class MovieMenus final : public MenuHandler {
 public:
  explicit MovieMenus(BridgeHost& host);
  ~MovieMenus();
  MovieMenus(const MovieMenus&) = delete;
  MovieMenus& operator=(const MovieMenus&) = delete;

  HMENU Menu(HostMenu menu) { return window_.Menu(menu); }
  // The menu of the bar's header with that caption.
  HMENU Header(const std::string& caption);

  void AddHeader(const std::string& caption);
  // An item at the end of a menu; `menu` is a header's menu, the context or the tray menu.
  void Add(HMENU menu, const std::string& caption);
  // Removes the item found by caption (a header with its items).
  void Remove(HMENU menu, const std::string& caption);

  // The drawn look for every menu from now on; the gradient changes only when one is given.
  void UseDrawnLook(std::optional<bool> gradient);

  // The first1Click of the movie's items: plays the frame label named by the item's caption
  // without its first "&".
  void Picked(UINT id) override;
  void Measure(MEASUREITEMSTRUCT& item) override;
  void Draw(const DRAWITEMSTRUCT& item) override;

 private:
  struct Item {
    std::string caption;  // as the movie gave it
    std::string shown;    // with the access key the menu may have assigned
    MenuItemKind kind;
  };

  void Adopt(HMENU menu);
  UINT NewId();
  void Insert(HMENU menu, const std::string& caption, MenuItemKind kind, HMENU submenu);
  int Position(HMENU menu, const std::string& caption);
  void Forget(HMENU menu, int position);
  bool AssignsAccessKeys(HMENU menu);
  void AssignAccessKeys(HMENU menu);
  void SetOwnerDrawn(HMENU menu);
  std::string Where(HMENU menu);

  BridgeHost& host_;
  HostWindow& window_;
  std::map<UINT, Item> items_;
  UINT nextId_ = kFirstMovieMenuId;
  std::unique_ptr<XpMenuLook> look_;
};

}  // namespace vantrel
