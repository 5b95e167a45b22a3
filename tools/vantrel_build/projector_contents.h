#pragma once
#include <string>
#include <vector>

#include "build_options.h"

namespace vantrel {

struct NamedData {
  std::string name;  // upper-cased, as Windows stores resource names
  std::string data;
};

// Everything that goes into the projector's resources, read and checked before anything is
// written: a failure here is the author's input at fault.
struct ProjectorContents {
  std::string movie;
  std::string record;
  bool hasOcx = false;
  std::string ocx;
  std::vector<NamedData> embeds;
  // --icon: the pictures (RT_ICON, numbered from kFirstIconId) and the group that lists them.
  std::vector<std::string> iconImages;
  std::string iconGroup;
  // --version-info: the whole version resource; empty keeps the base's.
  std::string version;
  // --utf8: the base's manifest gets the UTF-8 active code page.
  bool utf8 = false;
};

inline constexpr unsigned kFirstIconId = 1;

// Throws Failure naming the file and what is wrong with it.
ProjectorContents GatherContents(const BuildOptions& options);

}  // namespace vantrel
