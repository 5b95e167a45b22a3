#include "commands/local/extraction_commands.h"

#include <optional>
#include <string_view>

#include "core/bridge/call.h"
#include "core/failure.h"
#include "core/text/ascii.h"
#include "platform/files.h"
#include "platform/resources.h"

namespace vantrel {
namespace {

constexpr const char* kEmbedType = "RT_RCDATA";

// The settings record and the player control file never leave the program.
bool IsWithheld(const std::string& name) {
  return name == "INIRES" || name == "OCXRES";
}

// The movie is stored under the numeric RCDATA type, the embedded files under the named type.
std::optional<std::string_view> EmbeddedFile(const std::string& name) {
  if (auto data = OwnNamedTypeResource(kEmbedType, name)) return data;
  if (AsciiLower(name) == "flashres") return OwnRcDataResource(name);
  return std::nullopt;
}

// The resource is found before the target is touched, and the target is replaced in one step,
// so a missing resource or a failed write leaves an existing file as it was.
void Extract(const std::string& name, const std::string& target) {
  if (IsWithheld(name)) return;
  const std::optional<std::string_view> data = EmbeddedFile(name);
  if (!data) throw Failure("Resource " + name + " not found");
  WriteFileText(target, std::string(*data));
}

void ExtractToTemp(Call& call) {
  const std::string name = call.ResolveArg(1);
  Extract(name, TempDir() + call.ResolveArg(2));
}

void ExtractAbsolute(Call& call) {
  const std::string name = call.ResolveArg(1);
  Extract(name, call.ResolveArg(2));
}

void ExtractToAppDir(Call& call) {
  const std::string name = call.ResolveArg(1);
  Extract(name, CurrentFolder() + "\\" + call.ResolveArg(2));
}

constexpr CommandEntry kCommands[] = {
    {"extract", "1 resource name (resolved), 2 file name (resolved)", "",
     "Writes the embedded file to the temporary folder under the name; INIRES and OCXRES do "
     "nothing, FLASHRES gives the movie.",
     ExtractToTemp},
    {"extract_abs", "1 resource name (resolved), 2 file path (resolved)", "",
     "Writes the embedded file to the path (absolute, or relative to the current folder).",
     ExtractAbsolute},
    {"extract_appdir", "1 resource name (resolved), 2 file name (resolved)", "",
     "Writes the embedded file to the current folder under the name.", ExtractToAppDir},
};

}  // namespace

void RegisterExtractionCommands(CommandTable& table) {
  table.AddFamily("Extraction", kCommands);
}

}  // namespace vantrel
