/*
 * Tests the system probes on the live machine. MeasureCpuSpeed must leave process and thread
 * priorities as it found them. FirstCdDrive is checked against the drive list. EnumWindowsEntry,
 * used as an EnumWindows callback, collects an entry per window into the vector passed as the
 * LPARAM.
 */
#include "platform/system_info.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

namespace vantrel {
namespace {

TEST(SystemInfo, MeasuresAPlausibleClockAndRestoresPriorities) {
  const DWORD priorityClass = GetPriorityClass(GetCurrentProcess());
  const int threadPriority = GetThreadPriority(GetCurrentThread());
  // Priorities are read before and compared after, so any change made while measuring must be
  // undone.
  const double mhz = MeasureCpuSpeed();
  EXPECT_GT(mhz, 100.0);
  EXPECT_EQ(GetPriorityClass(GetCurrentProcess()), priorityClass);
  EXPECT_EQ(GetThreadPriority(GetCurrentThread()), threadPriority);
}

TEST(SystemInfo, FirstCdDriveIsACdRootOrEmpty) {
  const std::string drive = FirstCdDrive();
  if (!drive.empty()) {
    EXPECT_EQ(drive.size(), 3u);
    EXPECT_EQ(GetDriveTypeA(drive.c_str()), static_cast<UINT>(DRIVE_CDROM));
  }
  char drives[512] = {};
  // The zeroed buffer receives NUL-separated roots ending in an empty string, and the loop steps
  // past each root's terminator.
  GetLogicalDriveStringsA(sizeof drives, drives);
  bool anyCd = false;
  for (const char* root = drives; *root; root += strlen(root) + 1) {
    anyCd = anyCd || GetDriveTypeA(root) == DRIVE_CDROM;
  }
  // A non-empty result is required exactly when some drive is a CD drive.
  EXPECT_EQ(anyCd, !drive.empty());
}

TEST(SystemInfo, ListsVisibleTitledWindowsWithTheirHandles) {
  HWND shown = CreateWindowExA(0, "STATIC", "vantrel shown window", WS_POPUP | WS_VISIBLE, 10, 10,
                               50, 40, nullptr, nullptr, nullptr, nullptr);
  HWND hidden = CreateWindowExA(0, "STATIC", "vantrel hidden window", WS_POPUP, 10, 10, 50, 40,
                                nullptr, nullptr, nullptr, nullptr);
  // This window is visible but zero wide, and it must be left out just like the hidden one.
  HWND flat = CreateWindowExA(0, "STATIC", "vantrel flat window", WS_POPUP | WS_VISIBLE, 10, 10, 0,
                              40, nullptr, nullptr, nullptr, nullptr);
  std::vector<std::string> list;
  EnumWindows(EnumWindowsEntry, reinterpret_cast<LPARAM>(&list));
  const auto has = [&](const std::string& entry) {
    return std::find(list.begin(), list.end(), entry) != list.end();
  };
  const auto entryOf = [](const char* title, HWND window) {
    // Entries are the title, a comma and the handle in decimal.
    return std::string(title) + "," + std::to_string(reinterpret_cast<std::uintptr_t>(window));
  };
  EXPECT_TRUE(has(entryOf("vantrel shown window", shown)));
  EXPECT_FALSE(has(entryOf("vantrel hidden window", hidden)));
  EXPECT_FALSE(has(entryOf("vantrel flat window", flat)));
  DestroyWindow(shown);
  DestroyWindow(hidden);
  DestroyWindow(flat);
}

}  // namespace
}  // namespace vantrel
