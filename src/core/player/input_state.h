#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "core/player/dragging.h"
#include "core/player/stage.h"

namespace vantrel::player {

class GcCell;
class Object;
class Vm;

// What the host set about the display; kept by the engine across movie loads.
struct StageSettings {
  ScaleMode scaleMode = ScaleMode::ShowAll;
  uint8_t align = 0;
  bool showMenu = true;
  Quality quality = Quality::High;
  int displayWidth = 0;  // the player's client area in pixels; 0 until the host reports it
  int displayHeight = 0;
};

// Keyboard, mouse and stage as the movie's Key, Mouse and Stage objects see them.
struct InputState {
  std::array<bool, 256> down{};
  std::array<bool, 256> toggled{};
  int lastCode = 0;
  int lastAscii = 0;
  double mouseX = 0, mouseY = 0;  // twips on the stage
  bool cursorVisible = true;
  StageSettings stage;
  Object* keyObject = nullptr;
  Object* mouseObject = nullptr;
  Object* stageObject = nullptr;
  // The button or clip with mouse handlers the mouse is over, the one pressed, and whether the
  // hand cursor shows over it.
  Object* mouseOver = nullptr;
  Object* mousePressed = nullptr;
  bool handCursor = false;
  Object* focus = nullptr;  // the button Tab moved to, framed in yellow, or a text field
  bool focusRect = true;    // the global _focusrect: whether the focus shows its frame
  DragState drag;
  Object* selectionObject = nullptr;
  Object* selecting = nullptr;  // the text field the mouse selects in while its button is down
  double caretSince = 0;        // the movie clock's time the caret's blink starts from

  void Trace(std::vector<GcCell*>& work) const;
};

enum class MouseEvent { Move, Down, Up };

// Input events queue the clips' events and the listeners' broadcast; the caller drains the
// queue when no script runs.
void QueueKeyEvent(Vm& vm, bool down, int keyCode, int ascii);
void QueueMouseEvent(Vm& vm, MouseEvent event);
void QueueMouseWheel(Vm& vm, int delta);
void QueueStageResize(Vm& vm);
// The mouse position in the clip's own coordinates, pixels.
double MouseInClip(Vm& vm, Object* clip, bool vertical);
// Stage.width and Stage.height: the movie's size, or the display's under "noScale".
double StageWidth(Vm& vm);
double StageHeight(Vm& vm);

// Gives the object _listeners, addListener, removeListener and broadcastMessage
// (builtins_broadcaster.cpp).
void MakeBroadcaster(Vm& vm, Object* target);
void InstallAsBroadcaster(Vm& vm);
void InstallInputBuiltins(Vm& vm);
void InstallStageBuiltins(Vm& vm);

}  // namespace vantrel::player
