#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vantrel {

// The texts of a version resource (name such as u"ProductName", value) and its version numbers.
struct VersionTexts {
  std::vector<std::pair<std::u16string, std::u16string>> strings;
  std::array<std::uint16_t, 4> version{};
};

// The language of the version resource's texts (U.S. English, Unicode), as the base has it.
inline constexpr std::uint16_t kVersionLanguage = 0x0409;

// The VS_VERSIONINFO resource of an application: the fixed part with the version numbers as
// file and product version, and one string table of the texts.
std::string VersionResource(const VersionTexts& texts);

}  // namespace vantrel
