#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/failure.h"

namespace vantrel {

struct EmbedFile {
  std::string name;  // as the author wrote it; stored upper-cased
  std::string path;
};

// One --version-info KEY=VALUE: the version resource's name for the key, and the value.
struct VersionEntry {
  std::string name;  // "ProductName", "CompanyName", "FileVersion", ...
  std::string value;
};

// vantrel-build --movie FILE.swf|OLD.exe --out APP.exe [--settings FILE.ini | --record FILE]
//               [--embed NAME=FILE]... [--ocx FILE] [--icon FILE.ico]
//               [--version-info KEY=VALUE]... [--utf8] [--arch x86|x64]
struct BuildOptions {
  std::string movie;
  std::string out;
  std::string settings;
  std::string record;
  std::string ocx;
  std::string icon;
  std::vector<EmbedFile> embeds;
  std::vector<VersionEntry> versionInfo;
  // The numbers of --version-info version=A.B.C.D (missing ones are 0).
  std::uint16_t version[4] = {0, 0, 0, 0};
  // "x86" or "x64"; empty: the builder's own (x86 as shipped).
  std::string arch;
  // The projector's ANSI code page is UTF-8 (the manifest's active code page).
  bool utf8 = false;
  bool help = false;
};

extern const char* const kUsage;

// A command line that does not follow kUsage.
class UsageError : public Failure {
 public:
  using Failure::Failure;
};

// Whether the projector is to be a 64-bit program.
bool WantsX64(const BuildOptions& options);

// Throws UsageError naming the option at fault.
BuildOptions ParseBuildOptions(const std::vector<std::string>& args);

}  // namespace vantrel
