#pragma once
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <vector>

namespace vantrel::sound::signals {

// A sine of the given frequency and peak, `frames` samples long at `rate`.
inline std::vector<int16_t> Sine(double frequency, int rate, size_t frames, double peak,
                                 double phase = 0) {
  std::vector<int16_t> samples(frames);
  for (size_t i = 0; i < frames; ++i) {
    double t = static_cast<double>(i) / rate;
    samples[i] = static_cast<int16_t>(
        std::lround(peak * std::sin(2 * std::numbers::pi * frequency * t + phase)));
  }
  return samples;
}

// The frequency of a signal counted by its upward zero crossings over the whole stretch.
inline double MeasuredFrequency(const std::vector<int>& samples, int rate) {
  int crossings = 0;
  size_t first = 0, last = 0;
  for (size_t i = 1; i < samples.size(); ++i) {
    if (samples[i - 1] < 0 && samples[i] >= 0) {
      if (crossings == 0) first = i;
      last = i;
      ++crossings;
    }
  }
  if (crossings < 2) return 0;
  return (crossings - 1) * static_cast<double>(rate) / static_cast<double>(last - first);
}

inline int Peak(const std::vector<int>& samples) {
  int peak = 0;
  for (int s : samples) peak = std::max(peak, std::abs(s));
  return peak;
}

}  // namespace vantrel::sound::signals
