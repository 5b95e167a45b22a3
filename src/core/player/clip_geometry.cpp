/*
 * Converts between a clip's matrix and the _xscale, _yscale and _rotation values scripts see, and
 * measures clips in twips and pixels. Decompose fills the kept scale, rotation and skew from the
 * matrix once, marked by scaleRotationKnown. Each setter decomposes first, changes one value,
 * marks the clip as moved by script and rebuilds only the matrix columns that value affects.
 * PlaceClipMatrix clears the mark so the next read decomposes the new matrix. Bounds come from a
 * text field, the character's own bounds, or the drawing, picture and children under their
 * matrices.
 */
#include "core/player/clip_geometry.h"

#include <cmath>

#include "core/player/drawing.h"
#include "core/player/object.h"
#include "core/player/text_field.h"

namespace vantrel::player {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwipsPerPixel = 20;
// Deeper children are left out of a clip's bounds rather than exhausting the native stack.
constexpr int kMaxBoundsNesting = 256;

double Radians(double degrees) {
  return degrees * kPi / 180;
}

// Takes scale, rotation and skew from the matrix unless a script set them.
void Decompose(ClipState& state) {
  if (state.scaleRotationKnown) return;
  const Matrix& m = state.matrix;
  double rotationX = std::atan2(m.rotate0, m.scaleX);
  double rotationY = std::atan2(-m.rotate1, m.scaleY);
  state.xScale = std::sqrt(m.scaleX * m.scaleX + m.rotate0 * m.rotate0) * 100;
  state.yScale = std::sqrt(m.rotate1 * m.rotate1 + m.scaleY * m.scaleY) * 100;
  state.rotation = rotationX * 180 / kPi;
  state.skew = rotationY - rotationX;
  state.scaleRotationKnown = true;
}

// Rewrites only the x column; the y column and the translation stay. Example: rotation 90 and
// xScale 50 give scaleX 0 and rotate0 0.5.
void UpdateXAxis(ClipState& state) {
  double angle = Radians(state.rotation);
  state.matrix.scaleX = std::cos(angle) * state.xScale / 100;
  state.matrix.rotate0 = std::sin(angle) * state.xScale / 100;
}

// The y axis stands at rotation plus skew, so a new rotation or yScale keeps the angle between the
// axes.
void UpdateYAxis(ClipState& state) {
  double angle = Radians(state.rotation) + state.skew;
  state.matrix.rotate1 = -std::sin(angle) * state.yScale / 100;
  state.matrix.scaleY = std::cos(angle) * state.yScale / 100;
}

// What the drawing methods drew and a loaded picture lie beneath the children.
Rect OwnContentBounds(const ClipState& state) {
  Rect bounds;
  if (state.drawing && !state.drawing->Empty()) bounds = state.drawing->Snapshot()->bounds;
  if (state.picture) bounds = UnionRect(bounds, state.picture->bounds);
  return bounds;
}

// A text field's bounds come first, then bounds the movie lists for the character id; only a clip
// with neither is measured from its drawing, picture and children.
Rect BoundsAt(const Movie& movie, const Object* clip, int nesting) {
  const ClipState& state = *clip->clip;
  if (state.textField) return state.textField->bounds;
  if (auto own = movie.bounds.find(state.characterId); own != movie.bounds.end())
    return own->second;
  Rect bounds = OwnContentBounds(state);
  // At the nesting limit the clip counts its own content but none of its children.
  if (nesting >= kMaxBoundsNesting) return bounds;
  for (const auto& [depth, child] : state.children) {
    if (child->clip->removed) continue;
    Rect inChild = BoundsAt(movie, child, nesting + 1);
    bounds = UnionRect(bounds, TransformRect(inChild, child->clip->matrix));
  }
  return bounds;
}

// The clip's own bounds carried through its matrix into the parent's space, so rotation and scale
// show in _width and _height.
Rect ParentSpaceBounds(const Movie& movie, const Object* clip) {
  return TransformRect(ClipBounds(movie, clip), clip->clip->matrix);
}

struct Size {
  double width, height;  // pixels, in the clip's own space
};

// The untransformed size; invalid bounds give 0 by 0, which the setters below treat as nothing to
// scale.
Size OwnSize(const Movie& movie, const Object* clip) {
  Rect bounds = ClipBounds(movie, clip);
  if (!bounds.valid) return {0, 0};
  return {(bounds.xMax - bounds.xMin) / kTwipsPerPixel,
          (bounds.yMax - bounds.yMin) / kTwipsPerPixel};
}

}  // namespace

// Reads may decompose and so write the kept values, which is why the getters take the state
// mutably.
double ClipXScale(ClipState& state) {
  Decompose(state);
  return state.xScale;
}

double ClipYScale(ClipState& state) {
  Decompose(state);
  return state.yScale;
}

double ClipRotation(ClipState& state) {
  Decompose(state);
  return state.rotation;
}

void SetClipXScale(ClipState& state, double percent) {
  Decompose(state);
  state.xScale = percent;
  state.transformedByScript = true;
  UpdateXAxis(state);
}

void SetClipYScale(ClipState& state, double percent) {
  Decompose(state);
  state.yScale = percent;
  state.transformedByScript = true;
  UpdateYAxis(state);
}

// fmod keeps the sign, then one turn is added or taken away. Example: 370 becomes 10, -190 becomes
// 170, 540 becomes 180.
void SetClipRotation(ClipState& state, double degrees) {
  Decompose(state);
  degrees = std::fmod(degrees, 360);
  if (degrees < -180)
    degrees += 360;
  else if (degrees > 180)
    degrees -= 360;
  state.rotation = degrees;
  state.transformedByScript = true;
  UpdateXAxis(state);
  UpdateYAxis(state);
}

// transformedByScript is left as it was.
void PlaceClipMatrix(ClipState& state, const Matrix& matrix) {
  state.matrix = matrix;
  state.scaleRotationKnown = false;
}

Rect ClipBounds(const Movie& movie, const Object* clip) {
  return BoundsAt(movie, clip, 0);
}

// Each step up puts the parent's matrix as Multiply's first operand, with the clip's own matrix
// innermost; the walk stops at a null parent or an object without clip state.
Matrix ClipToStage(const Object* clip) {
  Matrix result;
  for (const Object* current = clip; current && current->clip; current = current->clip->parent)
    result = Multiply(current->clip->matrix, result);
  return result;
}

double ClipWidth(const Movie& movie, const Object* clip) {
  Rect bounds = ParentSpaceBounds(movie, clip);
  return bounds.valid ? (bounds.xMax - bounds.xMin) / kTwipsPerPixel : 0;
}

double ClipHeight(const Movie& movie, const Object* clip) {
  Rect bounds = ParentSpaceBounds(movie, clip);
  return bounds.valid ? (bounds.yMax - bounds.yMin) / kTwipsPerPixel : 0;
}

// The player sets the scale to the size over the unscaled size, whatever the rotation.
void SetClipWidth(const Movie& movie, Object* clip, double pixels) {
  Size size = OwnSize(movie, clip);
  if (size.width > 0) SetClipXScale(*clip->clip, pixels / size.width * 100);
}

void SetClipHeight(const Movie& movie, Object* clip, double pixels) {
  Size size = OwnSize(movie, clip);
  if (size.height > 0) SetClipYScale(*clip->clip, pixels / size.height * 100);
}

}  // namespace vantrel::player
