/*
 * Machine queries used by commands: a processor clock estimate, the first optical drive, a
 * window-listing callback and a display depth change.
 */
#include "platform/system_info.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/failure.h"
#include "platform/system_error.h"

namespace vantrel {

double MeasureCpuSpeed() {
  const HANDLE process = GetCurrentProcess();
  const HANDLE thread = GetCurrentThread();
  const DWORD priorityClass = GetPriorityClass(process);
  const int threadPriority = GetThreadPriority(thread);
  // Real-time priority makes the thread wake promptly after each sleep, so the counted interval
  // stays close to 500 ms. The previous priorities are restored afterwards.
  SetPriorityClass(process, REALTIME_PRIORITY_CLASS);
  SetThreadPriority(thread, THREAD_PRIORITY_TIME_CRITICAL);
  Sleep(10);
  const unsigned long long start = __builtin_ia32_rdtsc();
  Sleep(500);
  const unsigned long long end = __builtin_ia32_rdtsc();
  SetThreadPriority(thread, threadPriority);
  SetPriorityClass(process, priorityClass);
  // Ticks over 500 ms divided by 500000 gives ticks per microsecond, that is MHz; for example,
  // 1,500,000,000 ticks give 3000.
  return static_cast<std::uint32_t>(end - start) / 500000.0;
}

std::string FirstCdDrive() {
  char drives[129] = {};
  // The list holds root strings, each ended by a null, with one more null at the end. A return
  // larger than the buffer is the size needed, and that is reported as out of memory.
  const DWORD length = GetLogicalDriveStringsA(sizeof drives, drives);
  if (length > sizeof drives) throw Failure(SystemMessage(ERROR_OUTOFMEMORY));
  for (const char* root = drives; *root != '\0'; root += std::strlen(root) + 1) {
    if (GetDriveTypeA(root) == DRIVE_CDROM) return root;
  }
  return {};
}

BOOL CALLBACK EnumWindowsEntry(HWND window, LPARAM lParam) {
  char title[256] = {};
  if (GetWindowTextA(window, title, sizeof title) == 0) return TRUE;
  if (!IsWindowVisible(window)) return TRUE;
  RECT rect{};
  GetWindowRect(window, &rect);
  if (rect.right - rect.left <= 0 || rect.bottom - rect.top <= 0) return TRUE;
  auto& list = *reinterpret_cast<std::vector<std::string>*>(lParam);
  list.push_back(std::string(title) + "," +
                 std::to_string(reinterpret_cast<std::uintptr_t>(window)));
  return TRUE;
}

void SwitchDisplayTo16Bits() {
  HWND active = GetActiveWindow();
  HDC dc = GetDC(active);
  const int bitsPerPixel = GetDeviceCaps(dc, BITSPIXEL);
  ReleaseDC(active, dc);
  if (bitsPerPixel != 32) return;
  DEVMODEA mode{};
  mode.dmSize = sizeof mode;
  mode.dmBitsPerPel = 16;
  mode.dmPelsWidth = GetSystemMetrics(SM_CXSCREEN);
  mode.dmPelsHeight = GetSystemMetrics(SM_CYSCREEN);
  mode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
  ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN);
}

}  // namespace vantrel
