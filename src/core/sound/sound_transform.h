#pragma once

namespace vantrel::sound {

// How loud a playing sound is and where it goes: the share of each input channel in each output
// channel (1 is all of it) and an overall volume (1 is full).
struct SoundTransform {
  double leftToLeft = 1, leftToRight = 0;
  double rightToRight = 1, rightToLeft = 0;
  double volume = 1;

  bool operator==(const SoundTransform&) const = default;
};

// A sound under `inner` heard through `outer`, as a clip's sounds are heard through its parents.
inline SoundTransform Combine(const SoundTransform& outer, const SoundTransform& inner) {
  SoundTransform t;
  t.leftToLeft = outer.leftToLeft * inner.leftToLeft + outer.rightToLeft * inner.leftToRight;
  t.leftToRight = outer.leftToRight * inner.leftToLeft + outer.rightToRight * inner.leftToRight;
  t.rightToLeft = outer.leftToLeft * inner.rightToLeft + outer.rightToLeft * inner.rightToRight;
  t.rightToRight = outer.leftToRight * inner.rightToLeft + outer.rightToRight * inner.rightToRight;
  t.volume = outer.volume * inner.volume;
  return t;
}

}  // namespace vantrel::sound
