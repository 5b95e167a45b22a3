/*
 * Names the running Windows release from the version record that GetVersionExA fills.
 * CurrentVersionFacts reads that record into VersionFacts. ShortWindowsName and
 * DetailedWindowsName then work only on those facts, choosing by platform id, then by major and
 * minor version. The detailed NT names also depend on product type and suite mask. A release the
 * tables do not know gets an empty short name or the text "MS OS unknown".
 */
#include "shell/windows_names.h"

#include <windows.h>

#include <cstdio>

namespace vantrel {
namespace {

constexpr unsigned kWin9x = VER_PLATFORM_WIN32_WINDOWS;
constexpr unsigned kWinNt = VER_PLATFORM_WIN32_NT;

// 9x releases mark their second editions with a letter in the service-pack text.
char ReleaseLetter(const std::string& csd) {
  std::size_t first = csd.find_first_not_of(' ');
  // An empty or all-blank text gives the zero character, which matches none of the letters that
  // ShortWindowsName tests.
  return first == std::string::npos ? '\0' : csd[first];
}

std::string NtShortName(const VersionFacts& f) {
  char text[32];
  // NT 3.x and 4.x are named from their numbers, so major 4, minor 0 gives "Windows NT 4.0".
  if (f.major == 3 || f.major == 4) {
    std::snprintf(text, sizeof text, "Windows NT %u.%u", f.major, f.minor);
    return text;
  }
  if (f.major != 5) return {};
  switch (f.minor) {
    case 0:
      return "Windows 2000";
    case 1:
      return "Windows XP";
    case 2:
      return "Windows Server 2003";
  }
  return {};
}

std::string NtDetailedName(const VersionFacts& f) {
  // Any major version 3 gets the 3.51 text, whatever the minor version.
  if (f.major == 3) return "Microsoft Windows NT 3.51";
  if (f.major == 4) {
    switch (f.productType) {
      case VER_NT_WORKSTATION:
        return "Microsoft Windows NT 4.0 Workstation";
      case VER_NT_DOMAIN_CONTROLLER:
        return "Microsoft Windows NT 4.0 Domain Controller";
      case VER_NT_SERVER:
        return "Microsoft Windows NT 4.0 Server";
    }
    return "MS OS unknown";
  }
  if (f.major == 5 && f.minor == 0) {
    // Enterprise is tested before datacenter, so a mask that holds both names the Advanced Server.
    if (f.suiteMask & VER_SUITE_ENTERPRISE) return "Microsoft Windows 2000 Advanced Server";
    if (f.suiteMask & VER_SUITE_DATACENTER) return "Microsoft Windows 2000 DataCenter Server";
    return "Microsoft Windows 2000";
  }
  if (f.major == 5 && f.minor == 1) {
    if (f.suiteMask & VER_SUITE_ENTERPRISE) return "Microsoft Windows XP .NET Server";
    if (f.suiteMask & VER_SUITE_PERSONAL) return "Microsoft Windows XP Home Edition";
    return "Microsoft Windows XP Professional";
  }
  return "MS OS unknown";
}

}  // namespace

VersionFacts CurrentVersionFacts() {
  OSVERSIONINFOEXA info{};
  info.dwOSVersionInfoSize = sizeof info;
  // When the extended record size is refused, the retry asks only for the basic fields. The zeroed
  // product type and suite mask stay 0. If both calls fail, the empty facts give an empty short
  // name and "MS OS unknown".
  if (!GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&info))) {
    info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
    if (!GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&info))) return {};
  }
  return {info.dwPlatformId, info.dwMajorVersion, info.dwMinorVersion,
          info.szCSDVersion, info.wProductType,   info.wSuiteMask};
}

std::string ShortWindowsName(const VersionFacts& f) {
  if (f.platformId == kWinNt) return NtShortName(f);
  if (f.platformId != kWin9x || f.major != 4) return {};
  char letter = ReleaseLetter(f.csdVersion);
  switch (f.minor) {
    case 0:
      // For 95, letter B or C marks OSR2. For 98, letter A marks the second edition.
      return letter == 'B' || letter == 'C' ? "Windows 95 OSR2" : "Windows 95";
    case 10:
      return letter == 'A' ? "Windows 98 SE" : "Windows 98";
    case 90:
      return "Windows ME";
  }
  return {};
}

std::string DetailedWindowsName(const VersionFacts& f) {
  if (f.platformId == kWinNt) return NtDetailedName(f);
  // Unlike ShortWindowsName, the 9x names here do not check the major version.
  if (f.platformId == kWin9x) {
    switch (f.minor) {
      case 0:
        return "Microsoft Windows 95";
      case 10:
        return "Microsoft Windows 98";
      case 90:
        return "Microsoft Windows Millenium Edition";
    }
  }
  return "MS OS unknown";
}

}  // namespace vantrel
