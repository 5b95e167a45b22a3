/*
 * Checks how WindowStyleFor maps a border kind and the no-title-bar flag to style and
 * extended-style bits. It then applies each result to a real STATIC window with ApplyWindowStyle
 * and reads the bits back. Each case lists bits that must be set and bits that must be clear, and
 * leaves all other bits unchecked.
 */
#include "shell/window_style.h"

#include <gtest/gtest.h>

#include <string>

namespace vantrel {
namespace {

struct StyleCase {
  Border border;
  bool noTitleBar;
  DWORD present, absent, exPresent, exAbsent;
};

class WindowStyleTest : public testing::TestWithParam<StyleCase> {};

HWND PlainWindow() {
  // WS_OVERLAPPEDWINDOW already sets the caption, the thick frame and both boxes. The
  // must-be-clear checks therefore prove that ApplyWindowStyle removes bits and does not only add
  // them.
  return CreateWindowExA(0, "STATIC", "style test", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr,
                         nullptr, GetModuleHandleA(nullptr), nullptr);
}

TEST_P(WindowStyleTest, BitsMatchTheBorderStyle) {
  const StyleCase& c = GetParam();
  WindowStyle style = WindowStyleFor(c.border, c.noTitleBar);
  EXPECT_EQ(style.style & c.present, c.present);
  EXPECT_EQ(style.style & c.absent, 0u);
  EXPECT_EQ(style.exStyle & c.exPresent, c.exPresent);
  EXPECT_EQ(style.exStyle & c.exAbsent, 0u);

  HWND window = PlainWindow();
  ASSERT_NE(window, nullptr);
  ApplyWindowStyle(window, style);
  DWORD live = static_cast<DWORD>(GetWindowLongPtrA(window, GWL_STYLE));
  DWORD liveEx = static_cast<DWORD>(GetWindowLongPtrA(window, GWL_EXSTYLE));
  EXPECT_EQ(live & c.present, c.present);
  EXPECT_EQ(live & c.absent, 0u);
  EXPECT_EQ(liveEx & c.exPresent, c.exPresent);
  EXPECT_EQ(liveEx & c.exAbsent, 0u);
  DestroyWindow(window);
}

constexpr DWORD kBoxes = WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

// Without a title bar every border becomes a popup. Sizeable keeps a thick frame and Single keeps
// only a thin border. Neither keeps WS_DLGFRAME, and since WS_CAPTION is WS_BORDER plus
// WS_DLGFRAME, no caption remains.
INSTANTIATE_TEST_SUITE_P(
    Borders, WindowStyleTest,
    testing::Values(
        StyleCase{Border::kSizeable, false, WS_CAPTION | WS_THICKFRAME | WS_SYSMENU | kBoxes,
                  WS_POPUP, 0, WS_EX_TOOLWINDOW},
        StyleCase{Border::kSingle, false, WS_CAPTION | WS_SYSMENU | kBoxes,
                  WS_THICKFRAME | WS_POPUP, 0, WS_EX_TOOLWINDOW},
        StyleCase{Border::kDialog, false, WS_CAPTION | WS_SYSMENU, WS_THICKFRAME | kBoxes,
                  WS_EX_DLGMODALFRAME, WS_EX_TOOLWINDOW},
        StyleCase{Border::kTool, false, WS_CAPTION, WS_THICKFRAME | kBoxes, WS_EX_TOOLWINDOW, 0},
        StyleCase{Border::kSizeableTool, false, WS_CAPTION | WS_THICKFRAME, kBoxes,
                  WS_EX_TOOLWINDOW, 0},
        StyleCase{Border::kNone, false, WS_POPUP, WS_CAPTION | WS_THICKFRAME | WS_SYSMENU, 0,
                  WS_EX_TOOLWINDOW | WS_EX_DLGMODALFRAME},
        StyleCase{Border::kSizeable, true, WS_POPUP | WS_BORDER | WS_THICKFRAME, WS_DLGFRAME, 0, 0},
        StyleCase{Border::kSingle, true, WS_POPUP | WS_BORDER, WS_DLGFRAME | WS_THICKFRAME, 0, 0},
        StyleCase{Border::kNone, true, WS_POPUP, WS_CAPTION | WS_THICKFRAME, 0, 0}),
    [](const auto& info) { return std::to_string(info.index); });

}  // namespace
}  // namespace vantrel
