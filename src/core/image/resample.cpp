/*
 * Resizes a raster in two separable passes, first stretching each source row to the new width into
 * an intermediate raster, then stretching each column of that to the new height. AxisTaps
 * precomputes, for one axis, the first source index and normalised weights of every destination
 * pixel; Blend applies one such run to red, green and blue and returns an opaque pixel. Nearest
 * uses one tap. Linear and cubic B-spline kernels are widened by the shrink factor, so that
 * shrinking averages over every covered source pixel.
 */
#include "core/image/resample.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/failure.h"

namespace vantrel::image {
namespace {

// Each destination pixel of one axis as a weighted run of source pixels.
struct Taps {
  int first = 0;
  std::vector<float> weights;
};

float LinearKernel(float x) {
  x = std::fabs(x);
  return x < 1 ? 1 - x : 0;
}

// Cubic B-spline: weight 4/6 at distance 0 and 1/6 at 1, zero from 2 on, and never negative.
float SplineKernel(float x) {
  x = std::fabs(x);
  if (x < 1) return (3 * x * x * x - 6 * x * x + 4) / 6;
  if (x < 2) return (2 - x) * (2 - x) * (2 - x) / 6;
  return 0;
}

// Weights for one axis: the kernel widened by the shrink factor when shrinking, so that every
// source pixel counts.
std::vector<Taps> AxisTaps(int sourceSize, int targetSize, ResampleFilter filter) {
  std::vector<Taps> axis(static_cast<size_t>(targetSize));
  const float scale = static_cast<float>(sourceSize) / static_cast<float>(targetSize);
  for (int t = 0; t < targetSize; ++t) {
    Taps& taps = axis[static_cast<size_t>(t)];
    // The destination pixel's centre in source coordinates. For nearest, source 3 to target 2
    // gives centres 0.75 and 2.25, hence pixels 0 and 2.
    const float centre = (static_cast<float>(t) + 0.5f) * scale;
    if (filter == ResampleFilter::kNearest) {
      taps.first = std::min(static_cast<int>(centre), sourceSize - 1);
      taps.weights = {1.0f};
      continue;
    }
    const float radius = filter == ResampleFilter::kLinear ? 1.0f : 2.0f;
    const float stretch = std::max(scale, 1.0f);
    const float sourceCentre = centre - 0.5f;
    // Linear, source 4 to target 2, t = 0: sourceCentre 0.5 and reach 2 give taps -1..2. Their
    // distances -0.75, -0.25, 0.25 and 0.75 weigh 0.25, 0.75, 0.75 and 0.25, normalised to 0.125,
    // 0.375, 0.375 and 0.125.
    const int first = static_cast<int>(std::floor(sourceCentre - radius * stretch)) + 1;
    const int last = static_cast<int>(std::ceil(sourceCentre + radius * stretch)) - 1;
    taps.first = first;
    float total = 0;
    for (int s = first; s <= last; ++s) {
      const float distance = (static_cast<float>(s) - sourceCentre) / stretch;
      const float w =
          filter == ResampleFilter::kLinear ? LinearKernel(distance) : SplineKernel(distance);
      taps.weights.push_back(w);
      total += w;
    }
    // Normalising makes the weights sum to 1, so a flat colour stays exactly that colour; an
    // all-zero run is left unscaled.
    if (total > 0)
      for (float& w : taps.weights) w /= total;
  }
  return axis;
}

uint32_t Channel(uint32_t pixel, int shift) {
  return (pixel >> shift) & 0xFF;
}

// The weighted sum of a run of pixels along one axis; pixels past the edge repeat the edge.
uint32_t Blend(const Taps& taps, int size, const auto& pixelAt) {
  std::array<float, 3> sum{};
  for (size_t k = 0; k < taps.weights.size(); ++k) {
    // Taps before 0 or past the end read the edge pixel, as with the -1 tap above.
    const int s = std::clamp(taps.first + static_cast<int>(k), 0, size - 1);
    const uint32_t pixel = pixelAt(s);
    for (int c = 0; c < 3; ++c)
      sum[c] += taps.weights[k] * static_cast<float>(Channel(pixel, 16 - 8 * c));
  }
  uint32_t result = 0xFF000000u;
  for (int c = 0; c < 3; ++c) {
    // The sum is rounded and held to a byte; the source's alpha is not carried, and the result is
    // always opaque.
    const auto value = static_cast<uint32_t>(std::clamp(std::lround(sum[c]), 0L, 255L));
    result |= value << (16 - 8 * c);
  }
  return result;
}

}  // namespace

Raster ResampleBitmap(const Raster& source, int width, int height, int filterCode) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  // The product is taken in 64 bits, so large widths and heights cannot overflow before the limit
  // test.
  if (int64_t{width} * height > kMaxRasterPixels) throw Failure("The picture size is too large");
  Raster target(width, height, PixelFormat::kRgb32);
  // The target is allocated before this test, so an unknown filter code still yields the requested
  // size, all zero.
  if (filterCode < 1 || filterCode > 3 || target.pixels.empty() || source.pixels.empty())
    return target;
  const auto filter = static_cast<ResampleFilter>(filterCode);
  const std::vector<Taps> across = AxisTaps(source.width, width, filter);
  const std::vector<Taps> down = AxisTaps(source.height, height, filter);

  // The intermediate has the new width but the source height; the second pass reads its columns.
  Raster wide(width, source.height, PixelFormat::kRgb32);
  for (int y = 0; y < source.height; ++y) {
    for (int x = 0; x < width; ++x) {
      wide.At(x, y) = Blend(across[static_cast<size_t>(x)], source.width,
                            [&](int s) { return source.At(s, y); });
    }
  }
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      target.At(x, y) =
          Blend(down[static_cast<size_t>(y)], source.height, [&](int s) { return wide.At(x, s); });
    }
  }
  return target;
}

}  // namespace vantrel::image
