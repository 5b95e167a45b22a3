/*
 * Measures and paints owner-drawn menu items for XpMenuLook. Measure answers item sizes from the
 * caption's size in the look's font. Draw paints the background, the icon column, and the divider
 * line or the selection and caption. The font is created in the constructor and deleted in the
 * destructor, and gradient_ chooses how the icon column is shaded. Colours are mixed from system
 * colours on every draw.
 */
#include "commands/window/xp_menu_look.h"

#include <algorithm>

#include "core/text/menu_captions.h"

namespace vantrel {
namespace {

constexpr int kTextGap = 8;
constexpr int kDividerHeight = 5;
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

void Fill(HDC dc, const RECT& area, COLORREF colour) {
  SetBkColor(dc, colour);
  // ExtTextOut with ETO_OPAQUE and no text fills the rectangle with the background colour, so no
  // brush is needed.
  ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &area, nullptr, 0, nullptr);
}

void Frame(HDC dc, const RECT& area, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  FrameRect(dc, &area, brush);
  DeleteObject(brush);
}

// ODS_HOTLIGHT counts as well, so hot-tracked items are drawn selected too.
bool Selected(UINT state) {
  return (state & (ODS_SELECTED | ODS_HOTLIGHT)) != 0;
}

void DrawSelection(HDC dc, const RECT& area) {
  const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
  Fill(dc, area, MixColours(highlight, GetSysColor(COLOR_BTNFACE), XpMenuLook::kDimLevel));
  Frame(dc, area, highlight);
}

}  // namespace

COLORREF MixColours(COLORREF a, COLORREF b, int percent) {
  // Each channel is mixed with integer arithmetic that truncates; 100 gives a and 0 gives b. For
  // example, 30 per cent of 0 with 236 gives 165.
  auto mix = [percent](int x, int y) { return (x * percent + y * (100 - percent)) / 100; };
  return RGB(mix(GetRValue(a), GetRValue(b)), mix(GetGValue(a), GetGValue(b)),
             mix(GetBValue(a), GetBValue(b)));
}

XpMenuLook::XpMenuLook() {
  HDC screen = GetDC(nullptr);
  // A negative height asks for a character height in pixels. At 96 dpi, 8 points gives MulDiv(8,
  // 96, 72) = 11, so the height is -11.
  const int height = -MulDiv(kFontPoints, GetDeviceCaps(screen, LOGPIXELSY), 72);
  ReleaseDC(nullptr, screen);
  font_ = CreateFontA(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                      OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                      DEFAULT_PITCH | FF_SWISS, kFontName);
}

XpMenuLook::~XpMenuLook() {
  DeleteObject(font_);
}

SIZE XpMenuLook::TextSize(const std::string& caption) const {
  // Access-key markers are removed so that they do not add to the measured width.
  const std::string shown = WithoutAccessKeyMarkers(caption);
  HDC screen = GetDC(nullptr);
  HGDIOBJ old = SelectObject(screen, font_);
  SIZE size{};
  GetTextExtentPoint32A(screen, shown.c_str(), static_cast<int>(shown.size()), &size);
  TEXTMETRICA metrics{};
  GetTextMetricsA(screen, &metrics);
  // cy is replaced by the font's full line height, so every caption, even an empty one, gets the
  // same height.
  size.cy = metrics.tmHeight;
  SelectObject(screen, old);
  ReleaseDC(nullptr, screen);
  return size;
}

void XpMenuLook::Measure(MEASUREITEMSTRUCT& item, const std::string& caption,
                         MenuItemKind kind) const {
  const SIZE text = TextSize(caption);
  switch (kind) {
    case MenuItemKind::kHeader:
      item.itemWidth = static_cast<UINT>(text.cx + 2 * kTextGap);
      item.itemHeight = static_cast<UINT>(text.cy + 6);
      break;
    case MenuItemKind::kDivider:
      item.itemWidth = kIconWidth;
      item.itemHeight = kDividerHeight;
      break;
    case MenuItemKind::kItem:
      item.itemWidth = static_cast<UINT>(kIconWidth + 2 * kTextGap + text.cx);
      // Items are at least kIconWidth - 2 = 22 pixels high. A 14-pixel line gives max(22, 22), so
      // 22.
      item.itemHeight = static_cast<UINT>(std::max<LONG>(kIconWidth - 2, text.cy + 8));
      break;
  }
}

void XpMenuLook::Draw(const DRAWITEMSTRUCT& item, const std::string& caption,
                      MenuItemKind kind) const {
  HDC dc = item.hDC;
  const RECT& area = item.rcItem;
  // SaveDC and RestoreDC undo the font, colours and background mode set below before the DC goes
  // back to the menu.
  const int savedState = SaveDC(dc);
  if (kind == MenuItemKind::kHeader) {
    Fill(dc, area, GetSysColor(COLOR_BTNFACE));
    if (Selected(item.itemState)) DrawSelection(dc, area);
    // Headers get no icon column; their caption is centred across the whole item.
    DrawCaption(dc, area, caption, DT_CENTER, item.itemState);
    RestoreDC(dc, savedState);
    return;
  }
  Fill(dc, area, GetSysColor(COLOR_BTNFACE));
  DrawIconColumn(dc, area);
  const int textLeft = area.left + kIconWidth + kTextGap;
  if (kind == MenuItemKind::kDivider) {
    const int middle = (area.top + area.bottom) / 2;
    // kGreyLevel 10 gives a line of 10 per cent black and 90 per cent menu colour.
    const COLORREF line = MixColours(kBlack, GetSysColor(COLOR_BTNFACE), kGreyLevel);
    // The line is one pixel high, at the item's middle, from the text column to the right edge.
    Fill(dc, RECT{textLeft, middle, area.right, middle + 1}, line);
  } else {
    if (Selected(item.itemState)) DrawSelection(dc, area);
    // The caption starts after the icon column and one gap, and stops one gap short of the right
    // edge.
    DrawCaption(dc, RECT{textLeft, area.top, area.right - kTextGap, area.bottom}, caption, DT_LEFT,
                item.itemState);
  }
  RestoreDC(dc, savedState);
}

// With the gradient the column runs from white at its left edge to the icon background colour.
void XpMenuLook::DrawIconColumn(HDC dc, const RECT& item) const {
  const COLORREF background = GetSysColor(COLOR_BTNFACE);
  if (!gradient_) {
    Fill(dc, RECT{item.left, item.top, item.left + kIconWidth, item.bottom}, background);
    return;
  }
  for (int x = 0; x < kIconWidth; ++x) {
    // The white share falls from 100 at x = 0 to 0 at x = 23; x = 12 gives 100 - 1200/23 = 48.
    const int whitePercent = 100 - x * 100 / (kIconWidth - 1);
    Fill(dc, RECT{item.left + x, item.top, item.left + x + 1, item.bottom},
         MixColours(kWhite, background, whitePercent));
  }
}

void XpMenuLook::DrawCaption(HDC dc, RECT area, const std::string& caption, UINT format,
                             UINT state) const {
  // The font is not selected back here; the RestoreDC in Draw does that.
  SelectObject(dc, font_);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_MENUTEXT));
  // Without DT_NOPREFIX, DrawText underlines the access key. DT_HIDEPREFIX drops the underline
  // while ODS_NOACCEL says keyboard cues are hidden.
  if (state & ODS_NOACCEL) format |= DT_HIDEPREFIX;
  DrawTextA(dc, caption.c_str(), static_cast<int>(caption.size()), &area,
            format | DT_SINGLELINE | DT_VCENTER);
}

}  // namespace vantrel
