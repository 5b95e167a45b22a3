/*
 * Makes a clip follow the mouse for a script drag. StartDrag clears the one DragState in vm.input,
 * then records the clip, the clip's offset from the mouse in its parent's coordinates and the
 * sorted limits, and calls FollowDrag at once. FollowDrag maps the stage mouse into the parent's
 * space, rounds and clamps the new origin, writes it into the clip's matrix and records the drop
 * target. StopDrag records the drop target one last time and clears the state. A clip that is no
 * longer live ends the drag at the next FollowDrag.
 */
#include "core/player/dragging.h"

#include <algorithm>
#include <cmath>

#include "core/player/clip_geometry.h"
#include "core/player/mouse_targets.h"
#include "core/player/vm.h"
#include "core/swf/geometry.h"

namespace vantrel::player {
namespace {

// A clip is live only while it still has clip state that is not marked removed.
bool Live(const Object* clip) {
  return clip && clip->clip && !clip->clip->removed;
}

struct Point {
  double x, y;
};

// The mouse in the space the clip's place is measured in.
bool MouseInParent(Vm& vm, Object* clip, Point& out) {
  Matrix toParent;
  // A parent matrix with no inverse, such as one scaled to zero, gives the mouse no place in that
  // space, so callers give up.
  if (!Invert(ClipToStage(clip->clip->parent), toParent)) return false;
  // The mouse goes through TransformRect as a zero-size rect, so its min corner is the mapped
  // point.
  Rect p = TransformRect({vm.input.mouseX, vm.input.mouseY, vm.input.mouseX, vm.input.mouseY, true},
                         toParent);
  out = {p.xMin, p.yMin};
  return true;
}

void NoteDropTarget(Vm& vm, Object* clip) {
  clip->clip->dropTarget = DropTargetAt(vm, vm.input.mouseX, vm.input.mouseY, clip);
}

}  // namespace

void StartDrag(Vm& vm, Object* clip, bool lockCenter, const Rect& limits) {
  DragState& drag = vm.input.drag;
  // Clearing first means a start that fails still ends any earlier drag.
  drag = {};
  if (!Live(clip) || !clip->clip->parent) return;
  Point mouse;
  if (!MouseInParent(vm, clip, mouse)) return;
  const Matrix& m = clip->clip->matrix;
  drag.clip = clip;
  drag.lockCenter = lockCenter;
  // Example: an origin at x 400 twips and the mouse at x 300 gives an offset of 100, so the origin
  // stays 100 twips right of the mouse. With lockCenter the offset is 0 and the origin sits on the
  // mouse.
  drag.offsetX = lockCenter ? 0 : m.translateX - mouse.x;
  drag.offsetY = lockCenter ? 0 : m.translateY - mouse.y;
  bool finite = std::isfinite(limits.xMin) && std::isfinite(limits.yMin) &&
                std::isfinite(limits.xMax) && std::isfinite(limits.yMax);
  // Limits with a NaN or infinite corner are dropped. Swapped corners are reordered so std::clamp
  // always gets min <= max.
  if (limits.valid && finite)
    drag.limits = {std::min(limits.xMin, limits.xMax), std::min(limits.yMin, limits.yMax),
                   std::max(limits.xMin, limits.xMax), std::max(limits.yMin, limits.yMax), true};
  FollowDrag(vm);
}

void StopDrag(Vm& vm) {
  DragState& drag = vm.input.drag;
  if (Live(drag.clip)) NoteDropTarget(vm, drag.clip);
  drag = {};
}

void FollowDrag(Vm& vm) {
  DragState& drag = vm.input.drag;
  if (!Live(drag.clip)) {
    drag = {};
    return;
  }
  Point mouse;
  if (!MouseInParent(vm, drag.clip, mouse)) return;
  // Example: a mouse at 300.4 with an offset of 100 rounds to 400 before the limits apply.
  double x = std::round(mouse.x + drag.offsetX), y = std::round(mouse.y + drag.offsetY);
  if (drag.limits.valid) {
    x = std::clamp(x, drag.limits.xMin, drag.limits.xMax);
    y = std::clamp(y, drag.limits.yMin, drag.limits.yMax);
  }
  ClipState& state = *drag.clip->clip;
  state.matrix.translateX = x;
  state.matrix.translateY = y;
  state.transformedByScript = true;
  NoteDropTarget(vm, drag.clip);
}

}  // namespace vantrel::player
