#pragma once
#include <oaidl.h>
#include <windows.h>

#include <memory>

#include "player/player_control.h"

namespace vantrel {

// The Shockwave Flash control and its event interface.
inline constexpr CLSID kShockwaveFlashClsid = {
    0xD27CDB6E, 0xAE6D, 0x11CF, {0x96, 0xB8, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
inline constexpr IID kShockwaveFlashEventsIid = {
    0xD27CDB6D, 0xAE6D, 0x11CF, {0x96, 0xB8, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
// FSCommand(command, args) on the event interface.
inline constexpr DISPID kFSCommandDispId = 150;

// The player backend that drives the installed Flash control. Its window fills the parent's
// client area and holds the control's own window as a child; moving or sizing it resizes the
// control. Returns nullptr when the control cannot be created (not registered, or it refuses to
// activate), so the caller can fall back to the built-in player. OLE must be initialised on
// the calling thread.
std::unique_ptr<PlayerControl> CreateActiveXPlayer(HWND parent,
                                                   const CLSID& clsid = kShockwaveFlashClsid);

}  // namespace vantrel
