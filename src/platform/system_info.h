#pragma once
#include <windows.h>

#include <string>

namespace vantrel {

// Facts about the machine that several command families read.

// The processor's clock in MHz, from the time-stamp counter over 500 ms at real-time priority.
double MeasureCpuSpeed();

// The root ("D:\") of the first CD-ROM drive in the logical-drive list; empty when none.
std::string FirstCdDrive();

// Callback for EnumWindows: appends "title,handle" for every visible, titled top-level window of
// positive size to the list that `lParam` points to (a std::vector<std::string>). Always
// continues.
BOOL CALLBACK EnumWindowsEntry(HWND window, LPARAM lParam);

// A display of 32 bits per pixel goes to 16 bits at the same size, for colour keys that some
// systems honour only there. Not stored in the system's settings, so it lasts until the next
// log-on at most.
void SwitchDisplayTo16Bits();

}  // namespace vantrel
