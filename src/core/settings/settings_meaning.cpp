#include "core/settings/settings_meaning.h"

#include <initializer_list>
#include <string_view>
#include <utility>

#include "core/settings/settings_lines.h"

namespace vantrel {
namespace {

namespace sl = settings_line;

template <typename T>
T Pick(const SettingsRecord& record, int number, T other,
       std::initializer_list<std::pair<std::string_view, T>> codes) {
  for (const auto& [code, value] : codes) {
    if (record.LineIs(number, code)) return value;
  }
  return other;
}

std::int32_t NumberOr0(const SettingsRecord& record, int number) {
  return record.HasLine(number) ? record.NumberLine(number) : 0;
}

void ReadWindowLines(const SettingsRecord& r, SettingsMeaning& m) {
  m.transparentBackground = r.LineIs(sl::kTransparentBackground, "TBG");
  m.border = Pick(r, sl::kBorder, Border::kSizeable,
                  {{"BT1", Border::kSingle},
                   {"BT2", Border::kSizeable},
                   {"BT3", Border::kDialog},
                   {"BT4", Border::kTool},
                   {"BT5", Border::kSizeableTool},
                   {"BT6", Border::kNone}});
  if (r.HasLine(sl::kTitle)) m.title = r.Line(sl::kTitle);
  m.stayOnTop = r.LineIs(sl::kStayOnTop, "SOT1");
  m.sizeMode = Pick(r, sl::kSizeMode, SizeMode::kDesign,
                    {{"MAX", SizeMode::kMaximised},
                     {"MIN", SizeMode::kMinimised},
                     {"FLA", SizeMode::kMovie},
                     {"CUS", SizeMode::kCustom}});
  if (m.sizeMode == SizeMode::kCustom) {
    m.height = NumberOr0(r, sl::kHeight);
    m.width = NumberOr0(r, sl::kWidth);
  }
  m.placement = Pick(r, sl::kPosition, Placement::kDesktopCentre,
                     {{"CEN", Placement::kScreenCentre}, {"CUS", Placement::kCustom}});
  m.top = NumberOr0(r, sl::kTop);
  m.left = NumberOr0(r, sl::kLeft);
}

void ReadPlayerLines(const SettingsRecord& r, SettingsMeaning& m) {
  m.lowQuality = r.LineIs(sl::kQuality, "LO");
  m.playerMenu = r.LineIs(sl::kPlayerMenu, "SM1");
  m.leftButton = Pick(r, sl::kLeftButton, LeftButton::kMovie,
                      {{"LC1", LeftButton::kDrag}, {"ALLOFF", LeftButton::kNoInput}});
  m.rightButton = Pick(r, sl::kRightButton, RightButton::kPlayer,
                       {{"RC1", RightButton::kDrag}, {"RC3", RightButton::kHostMenu}});
  m.closeRule = Pick(r, sl::kClosing, CloseRule::kEscape,
                     {{"NOKE", CloseRule::kNoEscape}, {"AF4", CloseRule::kExitCommandOnly}});
  m.translucent = r.LineIs(sl::kTranslucent, "TR1");
  m.opacity = NumberOr0(r, sl::kOpacity);
  m.fadeIn = r.LineIs(sl::kFadeIn, "FI1");
  m.fadeInStep = NumberOr0(r, sl::kFadeInStep);
  m.fadeOut = r.LineIs(sl::kFadeOut, "FO1");
  m.fadeOutStep = NumberOr0(r, sl::kFadeOutStep);
  if (r.HasLine(sl::kBase) && !r.LineIs(sl::kBase, "NO")) m.base = r.Line(sl::kBase);
  m.exactFit = r.LineIs(sl::kExactFit, "KAR1");
  m.noScale = r.LineIs(sl::kNoScale, "SCA1");
}

void ReadColourAndShellLines(const SettingsRecord& r, SettingsMeaning& m) {
  m.keepBackingColour = r.LineIs(sl::kBackingColour, "NO");
  if (r.HasLine(sl::kBackingColour) && !m.keepBackingColour) {
    m.backingColour = r.ColourLine(sl::kBackingColour);
  }
  if (r.HasLine(sl::kBackgroundColour)) {
    m.background = r.Line(sl::kBackgroundColour);
    m.colourKey = r.ColourLine(sl::kBackgroundColour);
  }
  m.trayIcon = r.LineIs(sl::kTrayIcon, "SIT1");
  m.taskbarButton = !r.LineIs(sl::kNoTaskbarButton, "SIT1");
  m.titleBar = !r.LineIs(sl::kNoTitleBar, "SC1");
  m.loop = r.LineIs(sl::kLoop, "LM1");
  m.reinstall = r.LineIs(sl::kReinstall, "Yes");
}

}  // namespace

SettingsMeaning ReadSettingsMeaning(const SettingsRecord& record) {
  SettingsMeaning meaning;
  ReadWindowLines(record, meaning);
  ReadPlayerLines(record, meaning);
  ReadColourAndShellLines(record, meaning);
  return meaning;
}

}  // namespace vantrel
