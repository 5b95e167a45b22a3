#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/render/blend.h"
#include "core/sound/sound_transform.h"
#include "core/swf/movie.h"

namespace vantrel::render {
struct Shape;
}

namespace vantrel::player {

class GcCell;
class Object;
class Drawing;
struct TextFieldState;

// Timeline depths start at 1; scripts see them shifted down by this, so that their own depths
// start at 0 above everything the timeline places.
constexpr int kTimelineDepthOffset = 16384;

// Clip event flags of PlaceObject2 clip actions.
constexpr uint32_t kEventLoad = 0x0001;
constexpr uint32_t kEventEnterFrame = 0x0002;
constexpr uint32_t kEventUnload = 0x0004;
constexpr uint32_t kEventMouseMove = 0x0008;
constexpr uint32_t kEventMouseDown = 0x0010;
constexpr uint32_t kEventMouseUp = 0x0020;
constexpr uint32_t kEventKeyDown = 0x0040;
constexpr uint32_t kEventKeyUp = 0x0080;
constexpr uint32_t kEventKeyPress = 0x20000;

// A button's states, as the flags of its records.
constexpr uint8_t kButtonUp = 0x01;
constexpr uint8_t kButtonOver = 0x02;
constexpr uint8_t kButtonDown = 0x04;
constexpr uint8_t kButtonHit = 0x08;

// What the timeline puts at one depth at a given frame.
struct TimelinePlacement {
  int key = -1;  // frame * 65536 + the command's index in it
  const DisplayCommand* command = nullptr;
  Matrix matrix;
  ColorTransform colorTransform;
  int ratio = 0;
  int clipDepth = 0;
  int blendMode = 0;
  std::string name;
  bool hasName = false;
};

// How a clip's pixels meet those beneath it, by PlaceObject3's numbers, which the blendMode
// property names. A clip with any mode but normal is drawn as a group of its own first.
using BlendMode = render::Blend;

// Display state of a movie clip (or of a plain display object placed on a timeline).
struct ClipState {
  std::shared_ptr<const TimelineDef> timeline;  // null for shapes, text and buttons
  CharacterKind character = CharacterKind::Sprite;
  int currentFrame = -1;  // from 0; -1 before the first frame is shown
  bool playing = true;
  bool removed = false;
  bool placedByScript = false;
  int placeKey = -1;  // the timeline command that placed it
  int characterId = -1;
  // Timeline placements of children that scripts moved to other depths; the timeline does not
  // place them again until it goes back.
  std::set<int> releasedPlacements;
  // The timeline's placements as of placementsFrame, by script depth, so that a step forward
  // applies only the new frames' commands; going back builds them again from the first frame.
  std::shared_ptr<const TimelineDef> placementsOf;
  std::map<int, TimelinePlacement> placements;
  int placementsFrame = -1;
  std::string name;
  int depth = 0;
  Object* parent = nullptr;
  // Sound objects' volume and pan for this clip; its sounds are heard through its parents' too.
  sound::SoundTransform soundTransform;
  std::map<int, Object*> children;  // by script depth
  // The same children by name folded to lower case, for lookups by name.
  std::unordered_multimap<std::string, Object*> childNames;
  Matrix matrix;
  // _xscale and _yscale (percent), _rotation (degrees) and the skew between the axes (radians),
  // kept as scripts set them: the matrix alone loses the sign of a scale and whole turns.
  bool scaleRotationKnown = false;
  double xScale = 100, yScale = 100, rotation = 0, skew = 0;
  bool transformedByScript = false;  // the timeline no longer moves it
  double alpha = 100;
  bool visible = true;
  ColorTransform colorTransform;
  bool colorTransformedByScript = false;  // the timeline no longer sets its colours
  int ratio = 0;                          // where a morph shape stands, 0 to 65535
  BlendMode blendMode = BlendMode::Normal;
  // A clip layer masks its siblings above it up to this script depth; it is not drawn itself.
  bool clipLayer = false;
  int clipDepth = 0;
  Object* mask = nullptr;            // setMask: the clip whose shape this one shows through
  Object* maskOf = nullptr;          // the clip this one masks
  bool maskedByScript = false;       // taken by setMask: the timeline makes it no clip layer again
  std::shared_ptr<Drawing> drawing;  // what the drawing methods drew, beneath the children
  std::shared_ptr<const render::Shape> picture;  // a JPEG, PNG or GIF loaded into the clip
  std::shared_ptr<TextFieldState> textField;     // set for text fields only
  std::vector<ClipEventCode> clipEvents;
  uint8_t buttonState = kButtonUp;  // the state a button shows
  Object* dropTarget = nullptr;     // what lay under the mouse when it was last dragged
  // The clip's own _focusrect; unset, the global one holds.
  bool focusRectSet = false;
  bool focusRect = true;
  void Trace(std::vector<GcCell*>& work) const;

  int TotalFrames() const { return timeline ? static_cast<int>(timeline->frames.size()) : 1; }
};

// Keep the parent's childNames in step with its children: a child is listed while it is in
// its parent's children, under its current name.
void ListChildName(Object* child);
void UnlistChildName(Object* child);
void RenameClip(Object* clip, std::string name);

}  // namespace vantrel::player
