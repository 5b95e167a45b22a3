#pragma once
#include <oaidl.h>
#include <windows.h>

// The contract between the stand-in Flash control (a test-only COM server, because the real
// control cannot be installed here) and the tests that host it.
namespace fake_flash {

// The server creates its control for whatever class id it was registered under (the tests pick
// a fresh one each run; the real control's is never registered). The control reports this one.
inline constexpr CLSID kClsid = {
    0x5E2B7A41, 0x93C6, 0x4D0F, {0xA8, 0x1E, 0x6C, 0x27, 0xD4, 0x95, 0x0B, 0x3A}};

// The property and method dispatch ids it answers (those of the real control's interface).
enum DispId : DISPID {
  kMovie = 102,
  kLoop = 106,
  kFrameNum = 107,
  kPlay = 112,
  kScaleMode = 120,
  kGotoFrame = 127,
  kFlashVersion = 132,
  kWMode = 133,
  kMenu = 135,
  kBase = 136,
  kScale = 137,
  kBGColor = 140,
  kQuality2 = 141,
  kLoadMovie = 142,
  kTGotoLabel = 144,
  kFSCommand = 150,  // on the event interface
  kSetVariable = 151,
  kGetVariable = 152,
  // Test-only: Fail(description) raises an exception through EXCEPINFO; an empty description
  // leaves only the result code E_ACCESSDENIED.
  kFail = 9000,
};

inline constexpr int kVersion = 0x000A0000;

// Play fires FSCommand with these movie variables' values when "fscommand_command" is set,
// the way a movie's frame script would call fscommand.
inline constexpr wchar_t kCommandVariable[] = L"fscommand_command";
inline constexpr wchar_t kArgsVariable[] = L"fscommand_args";

// Exported functions (the DLL keeps one log for the whole process, one line per event).
using LogFunction = int(WINAPI*)(wchar_t* buffer, int size);  // returns the length
using ClearLogFunction = void(WINAPI*)();
using LiveObjectsFunction = int(WINAPI*)();

}  // namespace fake_flash
