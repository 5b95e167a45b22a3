/*
 * Turns the builder's command-line arguments into a BuildOptions record and throws UsageError on
 * any bad input. ParseBuildOptions walks the arguments in option-value pairs: single-valued
 * options go through SetOnce, --embed through ParseEmbed and --version-info through
 * AddVersionEntry. Once every argument is read, CheckComplete enforces the rules that span several
 * options. --help returns at once and skips that check. WantsX64 then reads the parsed arch to
 * choose the projector's architecture.
 */
#include "build_options.h"

#include <algorithm>

#include "core/text/ascii.h"

namespace vantrel {

const char* const kUsage =
    "usage: vantrel-build --movie FILE.swf|OLD.exe --out APP.exe\n"
    "                     [--settings FILE.ini | --record FILE] [--embed NAME=FILE]... [--ocx "
    "FILE]\n"
    "                     [--icon FILE.ico] [--version-info KEY=VALUE]... [--utf8]\n"
    "                     [--arch x86|x64]\n"
    "  --version-info keys: product, company, version (A.B.C.D), description, copyright\n";

namespace {

// The projector's own resources: an embedded file of the same name would be mistaken for them.
bool IsReservedName(const std::string& name) {
  // The comparison ignores case because resource names match in any case.
  const std::string lower = AsciiLower(name);
  return lower == "flashres" || lower == "inires" || lower == "ocxres";
}

EmbedFile ParseEmbed(const std::string& value) {
  // Splits at the first '=', so the path may itself contain '=': "a=b=c" gives name "a" and path
  // "b=c".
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

struct VersionKey {
  const char* key;
  const char* name;
};
// Maps the lower-case option keys to the string names written into the version resource.
constexpr VersionKey kVersionKeys[] = {
    {"product", "ProductName"},      {"company", "CompanyName"},
    {"version", "ProductVersion"},   {"description", "FileDescription"},
    {"copyright", "LegalCopyright"},
};

// One to four numbers from 0 to 65535 parted by dots.
void ParseVersionNumbers(const std::string& text, std::uint16_t (&numbers)[4]) {
  const std::string problem = "--version-info version '" + text +
                              "' must be one to four numbers from 0 to 65535 "
                              "parted by dots (such as 1.2.0.5)";
  std::size_t start = 0;
  // "1.2" sets numbers[0] = 1 and numbers[1] = 2 and returns, leaving numbers[2] and numbers[3] as
  // the caller had them. "1.2.3.4.5" runs past four parts and reaches the throw below.
  for (int i = 0; i < 4; ++i) {
    const std::size_t dot = text.find('.', start);
    const std::string part = text.substr(start, dot == std::string::npos ? dot : dot - start);
    // The empty check rejects "1..2" and a trailing dot. The length limit keeps stoul from getting
    // an overlong number, and "65536" passes the length test but fails the range test.
    if (part.empty() || part.size() > 5 ||
        part.find_first_not_of("0123456789") != std::string::npos || std::stoul(part) > 65535) {
      throw UsageError(problem);
    }
    numbers[i] = static_cast<std::uint16_t>(std::stoul(part));
    if (dot == std::string::npos) return;
    start = dot + 1;
  }
  throw UsageError(problem);
}

void AddVersionEntry(BuildOptions& options, const std::string& value) {
  const std::size_t equals = value.find('=');
  if (equals == std::string::npos) {
    throw UsageError("--version-info needs KEY=VALUE, got '" + value + "'");
  }
  // The key is lower-cased, so "Version=1.0" is accepted; the error message still quotes the
  // spelling given.
  const std::string key = AsciiLower(value.substr(0, equals));
  const std::string text = value.substr(equals + 1);
  const VersionKey* found = nullptr;
  for (const VersionKey& candidate : kVersionKeys) {
    if (key == candidate.key) found = &candidate;
  }
  if (found == nullptr) {
    throw UsageError("--version-info key '" + value.substr(0, equals) +
                     "' is unknown (product, company, version, description, copyright)");
  }
  if (text.empty()) throw UsageError("--version-info " + key + " has no value");
  // Duplicates are found by resource name, and a repeated version is caught through its
  // ProductVersion entry.
  for (const VersionEntry& entry : options.versionInfo) {
    if (entry.name == found->name) throw UsageError("--version-info " + key + " given twice");
  }
  if (key == "version") {
    // A version also fills the numeric array and a FileVersion entry with the same text, pushed
    // ahead of ProductVersion.
    ParseVersionNumbers(text, options.version);
    options.versionInfo.push_back({"FileVersion", text});
  }
  options.versionInfo.push_back({found->name, text});
}

void SetOnce(std::string& slot, const std::string& option, const std::string& value) {
  // An empty slot means unset, which is why an empty value is refused: it could not be told apart
  // from a missing option.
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
  // An empty arch is allowed and left for WantsX64 to settle.
  if (!options.arch.empty() && options.arch != "x86" && options.arch != "x64") {
    throw UsageError("--arch must be x86 or x64, got '" + options.arch + "'");
  }
  // Only when asked for by name: a builder that is itself 64-bit (a test build) carries the
  // controls of its own architecture.
  if (options.arch == "x64" && !options.ocx.empty()) {
    throw UsageError("--ocx cannot go into an x64 projector: the Flash player control is 32-bit");
  }
  // Each name is compared with every earlier one, ignoring case, matching the case-insensitive
  // resource look-up.
  for (std::size_t i = 0; i < options.embeds.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      if (AsciiLower(options.embeds[i].name) == AsciiLower(options.embeds[j].name)) {
        throw UsageError("--embed name '" + options.embeds[i].name + "' given twice");
      }
    }
  }
}

}  // namespace

bool WantsX64(const BuildOptions& options) {
  // With no --arch, the builder's own pointer size decides: 8 bytes means x64.
  return options.arch.empty() ? sizeof(void*) == 8 : options.arch == "x64";
}

BuildOptions ParseBuildOptions(const std::vector<std::string>& args) {
  BuildOptions options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& option = args[i];
    // Help returns before any later argument is checked, though errors in earlier arguments have
    // already been thrown.
    if (option == "--help" || option == "-h") {
      options.help = true;
      return options;
    }
    if (option == "--utf8") {
      if (options.utf8) throw UsageError("--utf8 given twice");
      options.utf8 = true;
      continue;
    }
    const bool known = option == "--movie" || option == "--out" || option == "--settings" ||
                       option == "--record" || option == "--embed" || option == "--ocx" ||
                       option == "--icon" || option == "--version-info" || option == "--arch";
    if (!known) throw UsageError("unknown option '" + option + "'");
    if (i + 1 == args.size()) throw UsageError(option + " needs a value");
    // The next argument is taken as the value even if it starts with "--": "--out --utf8" makes
    // "--utf8" the output path.
    const std::string& value = args[++i];
    // The option was already found in the known list, so exactly one of these branches runs.
    if (option == "--movie") SetOnce(options.movie, option, value);
    if (option == "--out") SetOnce(options.out, option, value);
    if (option == "--settings") SetOnce(options.settings, option, value);
    if (option == "--record") SetOnce(options.record, option, value);
    if (option == "--ocx") SetOnce(options.ocx, option, value);
    if (option == "--icon") SetOnce(options.icon, option, value);
    if (option == "--arch") SetOnce(options.arch, option, value);
    if (option == "--embed") options.embeds.push_back(ParseEmbed(value));
    if (option == "--version-info") AddVersionEntry(options, value);
  }
  CheckComplete(options);
  return options;
}

}  // namespace vantrel
