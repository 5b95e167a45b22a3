#pragma once
#include <string>

#include "projector_contents.h"

namespace vantrel {

// The projector in the builder's own folder that every projector is a copy of: vantrel.exe when
// it is of the architecture asked for, else vantrel32.exe or vantrel64.exe. Throws Failure when
// none of them is.
std::string BaseProjectorPath(bool x64);

// Whether both names lead to the same path (compared as Windows does, without regard to case).
bool IsSameFileName(const std::string& a, const std::string& b);

// Copies the base projector to a temporary file beside out, adds the resources and renames the
// file to out only when complete; on failure nothing is left behind. Throws SystemError.
void WriteProjector(const std::string& baseExe, const std::string& out,
                    const ProjectorContents& contents);

}  // namespace vantrel
