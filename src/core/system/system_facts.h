#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

// What the system reports of its version, as getosversion reads it.
struct OsFacts {
  unsigned platformId = 0;  // 1: the Windows 95 family, 2: the NT family
  unsigned major = 0, minor = 0;
  std::string csdVersion;           // service-pack text (95 family: a release letter)
  bool kernelIsMillennium = false;  // kernel32.dll carries product version 4.90
};

// "win95", "win98", "winme", "winnt", "win2k", "winxp" or "other".
std::string OsVersionName(const OsFacts& facts);

// A volume serial number as "1A2B-03C4": both halves in four upper-case hexadecimal digits.
std::string VolumeSerialText(std::uint32_t serial);

// "1024x768:65536": the number of colours is 2 to the power of the bits per pixel.
std::string DisplayModeText(unsigned width, unsigned height, unsigned bitsPerPixel);
// The modes sorted as texts without regard to letter case, joined with ",", duplicates kept.
std::string DisplayModeList(std::vector<std::string> modes);

// Total physical memory in kilobytes, in the shortest general form ("2097152", "2097152.5").
std::string KilobytesText(std::uint64_t bytes);

// The extension of a file name, with its dot (the text from the last dot of the last name on);
// empty when the last name has no dot.
std::string FileExtension(std::string_view name);

// ";entry1;entry2": every window entry preceded by ";".
std::string WindowListText(const std::vector<std::string>& entries);

}  // namespace vantrel
