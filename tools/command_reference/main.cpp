// Prints the movie authors' command reference (Markdown) from the command table the projector
// dispatches with, so the reference never drifts from the commands.
#include <cstdio>
#include <string>

#include "shell/command_registry.h"

int main() {
  const std::string reference = vantrel::CommandReference(vantrel::AllCommands(), &vantrel::StandardProjectorCommands());
  std::fwrite(reference.data(), 1, reference.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}
