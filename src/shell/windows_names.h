#pragma once
#include <string>

namespace vantrel {

// What the system's extended version information says, reduced to what the names need.
struct VersionFacts {
  unsigned platformId = 0;  // 1: the Windows 9x family, 2: the NT family
  unsigned major = 0, minor = 0;
  std::string csdVersion;    // service-pack text (9x: a release letter)
  unsigned productType = 0;  // 1 workstation, 2 domain controller, 3 server
  unsigned suiteMask = 0;
};

VersionFacts CurrentVersionFacts();

// "Windows 95" ... "Windows Server 2003"; empty for any system newer or unknown.
std::string ShortWindowsName(const VersionFacts& facts);

// "Microsoft Windows 95" ... "Microsoft Windows XP Professional"; "MS OS unknown" otherwise.
std::string DetailedWindowsName(const VersionFacts& facts);

}  // namespace vantrel
