#pragma once
#include "core/swf/movie.h"

namespace vantrel::player {

class GcCell;
class Object;
class Vm;

// The clip startDrag made follow the mouse: its place keeps the offset it had from the mouse,
// or its centre (its origin) sits on the mouse, inside the limits in its parent's space.
struct DragState {
  Object* clip = nullptr;
  bool lockCenter = false;
  double offsetX = 0, offsetY = 0;  // twips, parent space: the clip's origin minus the mouse
  Rect limits;                      // twips, parent space; not valid for no limits
};

// Only one clip follows the mouse at a time; a new startDrag ends the earlier one.
void StartDrag(Vm& vm, Object* clip, bool lockCenter, const Rect& limits);
void StopDrag(Vm& vm);
// Moves the dragged clip to the mouse and notes what lies under the mouse (_droptarget).
void FollowDrag(Vm& vm);

}  // namespace vantrel::player
