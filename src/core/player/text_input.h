#pragma once
#include "core/player/input_state.h"

namespace vantrel::player {

class Object;
class Vm;
struct TextFieldState;

// The text field state of a display object; null for anything else.
TextFieldState* TextFieldOf(Object* object);
// An input field that Tab stops at.
bool IsTabField(Vm& vm, Object* object);

// Moves the keyboard focus (null: to nothing). A text field that gets it has its text selected;
// onKillFocus, onSetFocus and the Selection listeners' onSetFocus are queued.
void ChangeFocus(Vm& vm, Object* next);

// The keys a focused text field takes before anything else sees them: editing and caret keys,
// the clipboard keys, and in an input field the keys that type (ascii: the character typed, 0
// for none; the character itself comes to TypeCharacter). True when the field took the key.
bool FieldTakesKey(Vm& vm, int keyCode, int ascii);
// A character typed (one UTF-16 unit) into the focused input field.
void TypeCharacter(Vm& vm, char16_t unit);
// Clicks focus a selectable field and set its caret; a drag selects; a click elsewhere takes
// the focus from a field.
void TrackFieldMouse(Vm& vm, MouseEvent event);
void SelectWordAtMouse(Vm& vm);
// The caret's blink, by the movie's clock.
void BlinkCaret(Vm& vm);

void InstallSelectionBuiltins(Vm& vm);

}  // namespace vantrel::player
