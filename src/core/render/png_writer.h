#pragma once
#include <cstdint>
#include <vector>

#include "core/render/canvas.h"

namespace vantrel::render {

// The canvas as a PNG file: 8-bit RGBA, colours taken out of their premultiplied form.
std::vector<uint8_t> EncodePng(const Canvas& canvas);

}  // namespace vantrel::render
