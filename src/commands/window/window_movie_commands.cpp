#include <windows.h>

#include <string>

#include "commands/window/window_command_helpers.h"
#include "commands/window/window_commands.h"
#include "core/files/folder_address.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/text.h"

namespace vantrel {
namespace {

// The name is resolved too: an unquoted first argument names the variable holding the target.
void SetVar(Call& call) {
  const std::string name = call.ResolveArg(1);
  call.SetVariable(name, call.ResolveArg(2));
}

void LoadMovie(Call& call) {
  const int layer = call.StrictInt(call.ResolveArg(1));
  const std::string address = call.ResolveArg(2);
  HostOf(call).Player().LoadMovie(layer, ToWide(address));
}

// Puts a file of the program's folder beside the movie's temporary location, so that the movie
// can load it by the same relative path. The shell's copy asks no questions.
void LoadSwf(Call& call) {
  CopyIntoTempFolder(call.ResolveArg(1));
}

void BaseUrl(Call& call) {
  HostOf(call).Player().SetBase(ToWide(call.ResolveArg(1)));
}

void SetSwfDir(Call& call) {
  HostOf(call).Player().SetBase(ToWide(FolderAddress(CurrentFolder())));
}

void SetSwfDirAdv(Call& call) {
  HostOf(call).Player().SetBase(ToWide(FolderAddress(call.ResolveArg(1))));
}

constexpr CommandEntry kCommands[] = {
    {"setvar", "1 variable name (resolved), 2 value (resolved)", "1: the value",
     "Sets a movie variable; an unquoted 1 names the variable that holds the target's name.",
     SetVar},
    {"loadmovie", "1 layer (resolved, integer), 2 address (resolved)", "",
     "Loads a movie into a layer of the player; the built-in player loads layer 0 only (the "
     "movie is replaced) and local files only.",
     LoadMovie},
    {"loadswf", "1 file path relative to the program's folder (resolved)", "",
     "Copies the file from the program's folder to the same relative path below the temporary "
     "folder (making the folders), replacing what was there; nothing is loaded.",
     LoadSwf},
    {"baseurl", "1 address (resolved)", "", "The base address for the movie's relative loads.",
     BaseUrl},
    {"setswfdir", "none", "", "The base address becomes the current folder (\"file:///\" form).",
     SetSwfDir},
    {"setswfdir_adv", "1 folder (resolved)", "",
     "The base address becomes that folder (\"file:///\" form).", SetSwfDirAdv},
};

}  // namespace

void RegisterMovieCommands(CommandTable& table) {
  table.AddFamily("Movie and player", kCommands);
}

}  // namespace vantrel
