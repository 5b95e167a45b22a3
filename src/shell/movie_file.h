#pragma once
#include <string>

#include "core/swf/frame_size.h"

namespace vantrel {

// The first of "rf.swf", "rf1.swf", "rf2.swf", ... that does not exist in the folder (which ends
// with a backslash); the name without the folder.
std::string PickMovieFileName(const std::string& folder);

// The frame-size rectangle from the movie file's header (read, deny write). A compressed movie's
// rectangle is read from its unpacked header. Throws Failure when the file cannot be opened.
FrameRect ReadSwfHeaderBytes(const std::string& path);

}  // namespace vantrel
