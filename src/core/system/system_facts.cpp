/*
 * Turns raw system facts into the texts the system commands report: an OS family name, a volume
 * serial, display modes, memory in kilobytes, a file extension and a window list. Each function
 * formats values the caller has already read.
 */
#include "core/system/system_facts.h"

#include <algorithm>
#include <cstdio>

#include "core/system/process_start.h"
#include "core/text/ascii.h"

namespace vantrel {
namespace {

constexpr unsigned kWindows95Platform = 1;
constexpr unsigned kNtPlatform = 2;

std::string Windows95FamilyName(const OsFacts& facts) {
  // Trimming lets a release letter padded with blanks still match.
  const std::string release = TrimBlanks(facts.csdVersion);
  if (facts.minor == 90) return "winme";
  if (facts.minor >= 10 && facts.minor < 90) {
    if (facts.kernelIsMillennium) return "winme";
    return release == "A" ? "other" : "win98";
  }
  // Minors below 10 with release letter B or C, and minors above 90, give "other".
  if (facts.minor < 10) return release == "B" || release == "C" ? "other" : "win95";
  return "other";
}

std::string NtFamilyName(const OsFacts& facts) {
  if (facts.major == 5 && facts.minor == 1) return "winxp";
  if (facts.major == 5 && facts.minor == 0) return "win2k";
  if (facts.major == 4 && facts.minor == 0) return "winnt";
  return "other";
}

}  // namespace

std::string OsVersionName(const OsFacts& facts) {
  if (facts.platformId == kNtPlatform) return NtFamilyName(facts);
  // A 95-family platform whose major version is not 4 falls through to "other".
  if (facts.platformId == kWindows95Platform && facts.major == 4) return Windows95FamilyName(facts);
  return "other";
}

std::string VolumeSerialText(std::uint32_t serial) {
  char text[16];
  // 0x1A2B03C4 gives "1A2B-03C4"; the nine characters and the terminator fit the 16-byte buffer.
  std::snprintf(text, sizeof text, "%04X-%04X", static_cast<unsigned>(serial >> 16),
                static_cast<unsigned>(serial & 0xFFFF));
  return text;
}

std::string DisplayModeText(unsigned width, unsigned height, unsigned bitsPerPixel) {
  // A shift by 64 or more is undefined, so such depths report 0 colours; 32 bits gives 4294967296.
  const unsigned long long colours = bitsPerPixel < 64 ? 1ULL << bitsPerPixel : 0;
  return std::to_string(width) + "x" + std::to_string(height) + ":" + std::to_string(colours);
}

std::string DisplayModeList(std::vector<std::string> modes) {
  // stable_sort keeps modes that differ only in case in their input order; the vector is taken by
  // value, so the caller's list is untouched.
  std::stable_sort(modes.begin(), modes.end(), [](const std::string& a, const std::string& b) {
    return AsciiLower(a) < AsciiLower(b);
  });
  std::string list;
  for (const std::string& mode : modes) {
    if (!list.empty()) list += ',';
    list += mode;
  }
  return list;
}

std::string KilobytesText(std::uint64_t bytes) {
  char text[40];
  // 1536 bytes gives "1.5"; %.15g drops the point and trailing zeros for whole results.
  std::snprintf(text, sizeof text, "%.15g", static_cast<double>(bytes) / 1024.0);
  return text;
}

std::string FileExtension(std::string_view name) {
  const auto nameStart = name.find_last_of("\\/:");
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos) return {};
  // A dot before the last separator belongs to a folder: "C:\a.b\file" gives empty, "x.tar.gz"
  // gives ".gz" and "name." gives ".".
  if (nameStart != std::string_view::npos && dot < nameStart) return {};
  return std::string(name.substr(dot));
}

std::string WindowListText(const std::vector<std::string>& entries) {
  std::string list;
  for (const std::string& entry : entries) list += ";" + entry;
  return list;
}

}  // namespace vantrel
