#pragma once
#include <string>

#include "projector_contents.h"

namespace vantrel {

// The vantrel.exe in the builder's own folder: every projector is a copy of it.
std::string BaseProjectorPath();

// Whether both names lead to the same path (compared as Windows does, without regard to case).
bool IsSameFileName(const std::string& a, const std::string& b);

// Copies the base projector to a temporary file beside out, adds the resources and renames the
// file to out only when complete; on failure nothing is left behind. Throws SystemError.
void WriteProjector(const std::string& baseExe, const std::string& out,
                    const ProjectorContents& contents);

}  // namespace vantrel
