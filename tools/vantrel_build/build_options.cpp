#include "build_options.h"

#include <algorithm>

#include "core/text/ascii.h"

namespace vantrel {

const char* const kUsage =
    "usage: vantrel-build --movie FILE.swf --out APP.exe [--settings FILE.ini | --record FILE]\n"
    "                     [--embed NAME=FILE]... [--ocx FILE]\n";

namespace {

// The projector's own resources: an embedded file of the same name would be mistaken for them.
bool IsReservedName(const std::string& name) {
  const std::string lower = AsciiLower(name);
  return lower == "flashres" || lower == "inires" || lower == "ocxres";
}

EmbedFile ParseEmbed(const std::string& value) {
  const std::size_t equals = value.find('=');
  if (equals == std::string::npos) {
    throw UsageError("--embed needs NAME=FILE, got '" + value + "'");
  }
  EmbedFile embed{value.substr(0, equals), value.substr(equals + 1)};
  if (embed.name.empty()) throw UsageError("--embed '" + value + "' has an empty name");
  if (embed.path.empty()) throw UsageError("--embed '" + value + "' has no file");
  // A leading '#' makes Windows read the name as a number.
  if (embed.name.front() == '#') {
    throw UsageError("--embed name '" + embed.name + "' must not begin with '#'");
  }
  if (IsReservedName(embed.name)) {
    throw UsageError("--embed name '" + embed.name +
                     "' is reserved for the projector (FLASHRES, INIRES, OCXRES)");
  }
  return embed;
}

void SetOnce(std::string& slot, const std::string& option, const std::string& value) {
  if (!slot.empty()) throw UsageError(option + " given twice");
  if (value.empty()) throw UsageError(option + " needs a non-empty value");
  slot = value;
}

void CheckComplete(const BuildOptions& options) {
  if (options.movie.empty()) throw UsageError("--movie FILE.swf is missing");
  if (options.out.empty()) throw UsageError("--out APP.exe is missing");
  if (!options.settings.empty() && !options.record.empty()) {
    throw UsageError("give --settings or --record, not both");
  }
  for (std::size_t i = 0; i < options.embeds.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      if (AsciiLower(options.embeds[i].name) == AsciiLower(options.embeds[j].name)) {
        throw UsageError("--embed name '" + options.embeds[i].name + "' given twice");
      }
    }
  }
}

}  // namespace

BuildOptions ParseBuildOptions(const std::vector<std::string>& args) {
  BuildOptions options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& option = args[i];
    if (option == "--help" || option == "-h") {
      options.help = true;
      return options;
    }
    const bool known = option == "--movie" || option == "--out" || option == "--settings" ||
                       option == "--record" || option == "--embed" || option == "--ocx";
    if (!known) throw UsageError("unknown option '" + option + "'");
    if (i + 1 == args.size()) throw UsageError(option + " needs a value");
    const std::string& value = args[++i];
    if (option == "--movie") SetOnce(options.movie, option, value);
    if (option == "--out") SetOnce(options.out, option, value);
    if (option == "--settings") SetOnce(options.settings, option, value);
    if (option == "--record") SetOnce(options.record, option, value);
    if (option == "--ocx") SetOnce(options.ocx, option, value);
    if (option == "--embed") options.embeds.push_back(ParseEmbed(value));
  }
  CheckComplete(options);
  return options;
}

}  // namespace vantrel
