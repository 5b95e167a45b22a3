#pragma once
#include "core/player/input_state.h"
#include "core/swf/movie.h"

namespace vantrel::player {

class Object;
class Vm;

// Whether the clip's content or its children's is under the stage point (twips): shapes by
// their fills and lines, a button by its hit state, texts by their boxes.
bool ClipHitsPoint(Vm& vm, Object* clip, double x, double y);
// The topmost button, or clip with a mouse handler, under the stage point; null for none.
// Other clips let the mouse through to what lies beneath. A clip's hitArea clip takes the
// mouse for it.
Object* MouseTargetAt(Vm& vm, double x, double y);
// Follows the mouse over buttons and such clips after the event: their states, the actions and
// handlers of their transitions, and whether the hand cursor shows.
void TrackMouseTargets(Vm& vm, MouseEvent event);
// Tab and Shift+Tab move the focus between buttons and clips with mouse handlers (tabEnabled
// takes others in or leaves these out), by tabIndex or else in reading order of their places
// on the stage; Enter and Space press and release the focused one.
void TrackFocusKeys(Vm& vm, int keyCode);
// Runs the actions of the buttons on stage that wait for the key (its on(keyPress) code).
void QueueButtonKeyPress(Vm& vm, int pressCode);
// Where the focused one lies on the stage, twips; not valid when nothing has the focus or its
// _focusrect (else the global one) hides the frame.
Rect FocusBounds(Vm& vm);
// The focused clip's own onKeyDown or onKeyUp.
void QueueFocusKey(Vm& vm, bool down);
// What _droptarget names: the innermost clip whose content lies under the stage point (twips),
// leaving out the dragged clip; null for none.
Object* DropTargetAt(Vm& vm, double x, double y, const Object* dragged);

}  // namespace vantrel::player
