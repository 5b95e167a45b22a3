#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/sound/sound_format.h"
#include "core/sound/sound_info.h"
#include "core/swf/movie_header.h"

namespace vantrel::player {

// One block of action bytecode; shared so running code outlives any reload or display change.
using Code = std::shared_ptr<const std::vector<uint8_t>>;

struct Matrix {
  double scaleX = 1, scaleY = 1, rotate0 = 0, rotate1 = 0;
  double translateX = 0, translateY = 0;  // twips
};

// A bounding box in twips; a clip with nothing in it has none (valid false).
struct Rect {
  double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  bool valid = false;
};

// Colour transform of a placement: channel = channel * mul + add, on 0..255 values, then clamped.
struct ColorTransform {
  double mulR = 1, mulG = 1, mulB = 1, mulA = 1;
  double addR = 0, addG = 0, addB = 0, addA = 0;
  bool operator==(const ColorTransform&) const = default;
};

struct ClipEventCode {
  uint32_t events = 0;  // the 32-bit event flag layout
  uint8_t keyCode = 0;
  Code code;
};

// PlaceObject/PlaceObject2/RemoveObject as the timeline applies them.
struct DisplayCommand {
  bool remove = false;
  int depth = 0;
  bool move = false;
  int characterId = -1;
  bool hasName = false;
  std::string name;
  bool hasMatrix = false;
  Matrix matrix;
  int ratio = -1;
  bool hasColorTransform = false;
  ColorTransform colorTransform;
  int clipDepth = 0;  // a mask over the depths above it up to this one; 0 for none
  int blendMode = 0;  // PlaceObject3's, 1 (normal) to 14 (hardlight); 0 when not given
  std::vector<ClipEventCode> clipEvents;
};

// StartSound and StartSound2: a sound of the movie that the frame starts (or stops).
struct SoundStart {
  int soundId = 0;
  sound::SoundInfo info;
};

struct FrameDef {
  std::vector<DisplayCommand> commands;
  std::vector<Code> actions;
  std::vector<Code> initActions;
  std::vector<SoundStart> sounds;
};

// DefineSound: the samples as stored; the player decodes them when they first play.
struct SoundDef {
  sound::SoundFormat format;
  uint32_t sampleCount = 0;  // frames, each channel counted once
  std::vector<uint8_t> data;
};

// A scene of the main timeline. Scripts see one long timeline; a goto into a scene is compiled
// with the scene's first frame as a bias.
struct SceneDef {
  std::string name;
  int firstFrame = 0;  // from 0
};

struct TimelineDef {
  std::vector<FrameDef> frames;
  std::vector<std::pair<std::string, int>> labels;  // frame label and its frame, from 0
  std::vector<SceneDef> scenes;                     // the main timeline's, when it declares them
  // Ended by an End tag right after a ShowFrame. The player treats a timeline without one as
  // still loading: it plays what it has and does not loop.
  bool complete = false;
  int completeFrames = 0;  // frames ended by a ShowFrame tag
};

enum class CharacterKind { Sprite, Shape, Text, Button, Other };

// A character's defining tag as stored, for the renderer to decode when it first draws it.
struct CharacterTag {
  int code = 0;
  std::vector<uint8_t> body;  // after the character id
};

// The transitions a button's actions run on: DefineButton2's conditions, read as a 16-bit
// number; the key of a keyPress is kept apart.
constexpr uint32_t kButtonRollOver = 0x0001;
constexpr uint32_t kButtonRollOut = 0x0002;
constexpr uint32_t kButtonPress = 0x0004;
constexpr uint32_t kButtonRelease = 0x0008;
constexpr uint32_t kButtonDragOut = 0x0010;
constexpr uint32_t kButtonDragOver = 0x0020;
constexpr uint32_t kButtonReleaseOutside = 0x0040;
constexpr uint32_t kButtonMenuDragOver = 0x0080;  // idle to down, for buttons tracked as menus
constexpr uint32_t kButtonMenuDragOut = 0x0100;   // down to idle, for buttons tracked as menus

struct ButtonAction {
  uint32_t conditions = 0;
  int keyCode = 0;  // the keyPress code, 0 for none
  Code code;
};

struct ButtonDef {
  bool trackAsMenu = false;
  std::vector<ButtonAction> actions;
};

// DefineButtonSound: what a button plays as the mouse moves over, away, presses and releases;
// a sound id of 0 plays nothing.
struct ButtonSounds {
  SoundStart rollOut, rollOver, press, release;
};

// The ScriptLimits tag: how deep calls may nest and how long one script may run before the
// player abandons it. A movie without the tag gets the player's defaults.
struct ScriptLimits {
  static constexpr int kDefaultRecursionDepth = 256;
  static constexpr double kDefaultTimeoutSeconds = 15;
  int maxRecursionDepth = kDefaultRecursionDepth;
  double timeoutSeconds = kDefaultTimeoutSeconds;
};

struct Movie {
  MovieHeader header;
  uint32_t backgroundColor = 0xFFFFFF;
  ScriptLimits scriptLimits;
  size_t byteLength = 0;    // bytes the header declares, after decompression, header included
  size_t loadedLength = 0;  // bytes the file holds of them: fewer when it is cut short
  TimelineDef root;
  std::unordered_map<int, std::shared_ptr<const TimelineDef>> sprites;
  std::unordered_map<int, CharacterKind> characters;
  std::unordered_map<int, Rect> bounds;                    // shapes, texts and buttons
  std::unordered_map<int, CharacterTag> definitions;       // shapes, bitmaps, fonts, texts
  std::vector<uint8_t> jpegTables;                         // JPEGTables, shared by DefineBits
  std::unordered_map<std::string, int> exports;            // ExportAssets, by lower-case name
  std::unordered_map<int, std::vector<Code>> initActions;  // DoInitAction, by sprite
  std::unordered_map<int, ButtonDef> buttons;
  std::unordered_map<int, ColorTransform> buttonColors;  // DefineButtonCxform, by button
  std::unordered_map<int, SoundDef> sounds;
  std::unordered_map<int, ButtonSounds> buttonSounds;
};

// The body of a compressed (CWS) movie after its 8-byte header, at most `expected` bytes. A stream
// that is cut short or damaged gives what inflated before the damage, as the Flash Player plays
// what it has; nothing at all throws SwfError.
std::vector<uint8_t> InflateMovieBody(std::span<const uint8_t> compressed, size_t expected);

// Parses FWS and CWS movies as the Flash Player plays them: every complete tag of a short or
// damaged file. Throws SwfError with a message a user can act on when nothing is playable: not
// an SWF file, a compressed body that does not inflate, no frame at all.
std::shared_ptr<const Movie> ParseMovie(std::span<const uint8_t> bytes);

}  // namespace vantrel::player
