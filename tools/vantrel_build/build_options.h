#pragma once
#include <string>
#include <vector>

#include "core/failure.h"

namespace vantrel {

struct EmbedFile {
  std::string name;  // as the author wrote it; stored upper-cased
  std::string path;
};

// vantrel-build --movie FILE.swf --out APP.exe [--settings FILE.ini | --record FILE]
//               [--embed NAME=FILE]... [--ocx FILE]
struct BuildOptions {
  std::string movie;
  std::string out;
  std::string settings;
  std::string record;
  std::string ocx;
  std::vector<EmbedFile> embeds;
  bool help = false;
};

extern const char* const kUsage;

// A command line that does not follow kUsage.
class UsageError : public Failure {
 public:
  using Failure::Failure;
};

// Throws UsageError naming the option at fault.
BuildOptions ParseBuildOptions(const std::vector<std::string>& args);

}  // namespace vantrel
