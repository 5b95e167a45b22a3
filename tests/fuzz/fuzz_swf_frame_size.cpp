/*
 * Turns any bytes into a frame rectangle and takes its width and height; only crashes count.
 */
#include <cstddef>
#include <cstdint>

#include "core/swf/frame_size.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vantrel::FrameRect rect = vantrel::ReadFrameRect(vantrel::HeaderRectBytes({data, size}));
  (void)vantrel::SwfFrameWidth(rect);
  (void)vantrel::SwfFrameHeight(rect);
  return 0;
}
