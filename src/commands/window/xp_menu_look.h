#pragma once
#include <windows.h>

#include <string>

namespace vantrel {

enum class MenuItemKind { kItem, kHeader, kDivider };

// The drawn XP look of the menus (xpmenu): items drawn by their owner on the menu colour, with an
// icon column at their left (shaded when the gradient is on), the selection filled and framed in
// the highlight colour, captions in Arial of 8 points. Colours are the system's own.
class XpMenuLook {
 public:
  // The look's design settings.
  static constexpr int kIconWidth = 24;
  // How much of the highlight colour the selection's fill keeps, in per cent.
  static constexpr int kDimLevel = 30;
  // How much darker than the menu colour divider lines are, in per cent.
  static constexpr int kGreyLevel = 10;
  static constexpr char kFontName[] = "Arial";
  static constexpr int kFontPoints = 8;

  XpMenuLook();
  ~XpMenuLook();
  XpMenuLook(const XpMenuLook&) = delete;
  XpMenuLook& operator=(const XpMenuLook&) = delete;

  void SetGradient(bool on) { gradient_ = on; }
  bool Gradient() const { return gradient_; }

  // `caption` is the item's caption as the menu shows it, access-key marker included.
  void Measure(MEASUREITEMSTRUCT& item, const std::string& caption, MenuItemKind kind) const;
  void Draw(const DRAWITEMSTRUCT& item, const std::string& caption, MenuItemKind kind) const;

 private:
  SIZE TextSize(const std::string& caption) const;
  void DrawIconColumn(HDC dc, const RECT& item) const;
  void DrawCaption(HDC dc, RECT area, const std::string& caption, UINT format, UINT state) const;

  HFONT font_;
  bool gradient_ = false;
};

// The colour that is `percent` per cent `a` and the rest `b`.
COLORREF MixColours(COLORREF a, COLORREF b, int percent);

}  // namespace vantrel
