#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/player/movie.h"

namespace vantrel::player {

class GcCell;
class Object;

// Display state of a movie clip (or of a plain display object placed on a timeline).
struct ClipState {
  std::shared_ptr<const TimelineDef> timeline;  // null for shapes, text and buttons
  CharacterKind character = CharacterKind::Sprite;
  int currentFrame = -1;  // from 0; -1 before the first frame is shown
  bool playing = true;
  bool removed = false;
  bool placedByScript = false;
  int placeKey = -1;  // the timeline command that placed it
  std::string name;
  int depth = 0;
  Object* parent = nullptr;
  std::map<int, Object*> children;  // by depth
  Matrix matrix;
  double alpha = 100;
  bool visible = true;
  std::vector<ClipEventCode> clipEvents;
  void Trace(std::vector<GcCell*>& work) const;

  int TotalFrames() const { return timeline ? static_cast<int>(timeline->frames.size()) : 1; }
};

}  // namespace vantrel::player
