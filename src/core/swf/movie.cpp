/*
 * Turns the bytes of an SWF file into a Movie. ParseMovie checks the signature and the declared
 * length, inflates a CWS body in bounded steps, reads the header, then hands the tag stream to
 * TagParser. TagParser walks each timeline's tags: it gathers display commands, actions and sounds
 * into one FrameDef per frame, and files definitions, bounds, exports, buttons and sprites into
 * the one shared Movie. A tag whose contents fail to parse is dropped on its own, while a tag that
 * runs past the end of the data stops its timeline.
 */
#include "core/swf/movie.h"

#include <zlib.h>

#include <algorithm>
#include <iterator>
#include <optional>

#include "core/swf/geometry.h"
#include "core/swf/swf_reader.h"
#include "core/text/ascii.h"

namespace vantrel::player {
namespace {

constexpr size_t kHeaderBytes = 8;
// 256 shifted left by 20 caps the inflated movie at 256 MiB, whatever length the header declares.
constexpr size_t kMaxMovieBytes = 256u << 20;
// The deepest sprite nesting ParseSprite accepts.
constexpr int kMaxSpriteNesting = 8;

// Tag codes, as held in the upper ten bits of each tag's header word.
enum TagCode : int {
  kEnd = 0,
  kShowFrame = 1,
  kDefineShape = 2,
  kPlaceObject = 4,
  kRemoveObject = 5,
  kDefineBits = 6,
  kDefineButton = 7,
  kJpegTables = 8,
  kSetBackgroundColor = 9,
  kDefineFont = 10,
  kDefineText = 11,
  kDoAction = 12,
  kDefineSound = 14,
  kStartSound = 15,
  kDefineButtonSound = 17,
  kDefineButtonCxform = 23,
  kDefineBitsLossless = 20,
  kDefineBitsJpeg2 = 21,
  kDefineShape2 = 22,
  kPlaceObject2 = 26,
  kRemoveObject2 = 28,
  kDefineShape3 = 32,
  kDefineText2 = 33,
  kDefineButton2 = 34,
  kDefineBitsJpeg3 = 35,
  kDefineBitsLossless2 = 36,
  kDefineEditText = 37,
  kDefineSprite = 39,
  kFrameLabel = 43,
  kDefineMorphShape = 46,
  kDefineFont2 = 48,
  kExportAssets = 56,
  kDoInitAction = 59,
  kScriptLimits = 65,
  kPlaceObject3 = 70,
  kDefineFont3 = 75,
  kDefineShape4 = 83,
  kDefineMorphShape2 = 84,
  kDefineSceneAndFrameLabelData = 86,
  kStartSound2 = 89,
  kDefineBitsJpeg4 = 90,
};

}  // namespace

// Decompresses in steps so that a small file declaring a huge length costs only what it holds.
std::vector<uint8_t> InflateMovieBody(std::span<const uint8_t> input, size_t expected) {
  // Output grows by at most 64 KiB per inflate call.
  constexpr size_t kStep = 1 << 16;
  constexpr size_t kTypicalRatio = 8;
  std::vector<uint8_t> output;
  // Room for a typical ratio at once, so the output is seldom moved; more grows as it comes.
  output.reserve(std::min(expected, input.size() * kTypicalRatio + kStep));
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) throw SwfError{"cannot start decompressing the movie"};
  stream.next_in = const_cast<Bytef*>(input.data());
  stream.avail_in = static_cast<uInt>(input.size());
  int status = Z_OK;
  // The loop stops once expected bytes are out, or on stream end or any status other than Z_OK.
  while (output.size() < expected && status == Z_OK) {
    size_t before = output.size();
    output.resize(std::min(expected, before + kStep));
    stream.next_out = output.data() + before;
    stream.avail_out = static_cast<uInt>(output.size() - before);
    // avail_out then tells how much of the new room stayed unused, and the next line trims it off.
    status = inflate(&stream, Z_NO_FLUSH);
    output.resize(output.size() - stream.avail_out);
    // Input ended before the stream did: what inflated so far is kept.
    if (status == Z_BUF_ERROR && stream.avail_in == 0) break;
  }
  inflateEnd(&stream);
  // Every error status also ends the loop without throwing, so a partly corrupt stream yields its
  // good prefix. Only an empty result throws.
  if (output.empty())
    throw SwfError{"the compressed movie does not inflate: its compressed data is corrupt"};
  return output;
}

namespace {

// Each action block gets its own shared, immutable copy of its bytes.
Code CopyCode(std::span<const uint8_t> bytes) {
  return std::make_shared<const std::vector<uint8_t>>(bytes.begin(), bytes.end());
}

// Layout: a reserved U16, the all-events flags (read and discarded), then event records until a
// zero flags word. Version 5 and below use 16-bit flags; later versions use 32-bit flags.
std::vector<ClipEventCode> ReadClipActions(SwfReader& reader, int version) {
  std::vector<ClipEventCode> events;
  reader.U16();
  auto readFlags = [&]() -> uint32_t { return version <= 5 ? reader.U16() : reader.U32(); };
  readFlags();
  while (true) {
    uint32_t flags = readFlags();
    if (flags == 0) break;
    uint32_t size = reader.U32();
    auto body = reader.Bytes(size);
    ClipEventCode event;
    event.events = flags;
    size_t skip = 0;
    // With flag bit 0x00020000 set (version 6 and up), the first body byte is a key code and is
    // kept apart from the action bytes.
    if (version > 5 && (flags & 0x00020000) && !body.empty()) {
      event.keyCode = body[0];
      skip = 1;
    }
    event.code = CopyCode(body.subspan(skip));
    events.push_back(std::move(event));
  }
  return events;
}

// The filter records of PlaceObject3, passed over by their sizes.
void SkipFilters(SwfReader& reader) {
  enum : uint8_t { kGradientGlow = 4, kConvolution = 5, kGradientBevel = 7 };
  // By filter id: drop shadow, blur, glow, bevel, -, -, colour matrix; the others' sizes
  // depend on their contents.
  constexpr size_t kFixedSizes[] = {23, 9, 15, 27, 0, 0, 80};
  int count = reader.U8();
  for (int i = 0; i < count; ++i) {
    uint8_t id = reader.U8();
    size_t size = 0;
    if (id == kGradientGlow || id == kGradientBevel) {
      // Gradient glow and gradient bevel: a colour count, then 5 bytes per colour plus 19 fixed
      // bytes. For example, 2 colours give 29 bytes.
      size = reader.U8() * size_t{5} + 19;
    } else if (id == kConvolution) {
      size_t columns = reader.U8(), rows = reader.U8();
      // Convolution: 8 fixed bytes after the two dimensions, 4 bytes per matrix cell, and 5
      // trailing bytes. A 3-by-3 matrix gives 8 + 36 + 5 = 49.
      size = 8 + columns * rows * 4 + 5;
    } else if (id < std::size(kFixedSizes)) {
      size = kFixedSizes[id];
    } else {
      // An unknown id makes every later record's size unknowable, so the caller's catch drops the
      // whole tag.
      throw SwfError{"an unknown filter in PlaceObject3"};
    }
    reader.Bytes(size);
  }
}

// The flag bits say which fields follow, read in this fixed order. PlaceObject3 adds a second flag
// byte for a class name, filters, blend mode and cache-as-bitmap.
DisplayCommand ReadPlaceObject2(SwfReader& reader, int version, bool third) {
  DisplayCommand command;
  uint8_t flags = reader.U8();
  uint8_t flags3 = third ? reader.U8() : 0;
  command.depth = reader.U16();
  command.move = flags & 0x01;
  // The class name is read only to get past it.
  if (third && (flags3 & 0x08)) reader.CString();
  if (flags & 0x02) command.characterId = reader.U16();
  if (flags & 0x04) {
    command.hasMatrix = true;
    command.matrix = ReadMatrix(reader);
  }
  if (flags & 0x08) {
    command.hasColorTransform = true;
    command.colorTransform = ReadColorTransform(reader, true);
  }
  if (flags & 0x10) command.ratio = reader.U16();
  if (flags & 0x20) {
    command.hasName = true;
    command.name = reader.CString();
  }
  if (flags & 0x40) command.clipDepth = reader.U16();
  if (third && (flags3 & 0x01)) SkipFilters(reader);
  if (third && (flags3 & 0x02)) command.blendMode = reader.U8();
  if (third && (flags3 & 0x04)) reader.U8();  // cacheAsBitmap
  // Clip actions come last, so every optional field before them must already have been consumed.
  if (flags & 0x80) command.clipEvents = ReadClipActions(reader, version);
  return command;
}

// PlaceObject always carries a matrix. A colour transform, read without alpha, is present only
// when bytes remain in the tag.
DisplayCommand ReadPlaceObject(SwfReader& reader) {
  DisplayCommand command;
  command.characterId = reader.U16();
  command.depth = reader.U16();
  command.hasMatrix = true;
  command.matrix = ReadMatrix(reader);
  if (!reader.AtEnd()) {
    command.hasColorTransform = true;
    command.colorTransform = ReadColorTransform(reader, false);
  }
  return command;
}

// The same parser serves the root and every sprite timeline, so definitions from any depth land in
// the one Movie.
class TagParser {
 public:
  TagParser(Movie& movie) : movie_(movie) {}

  // As the Flash Player does, every complete tag plays: the tags stop at the first one that runs
  // past the end (the timeline is then incomplete), and a tag whose contents are malformed is
  // left out.
  void ParseTimeline(SwfReader& reader, TimelineDef& timeline, int nesting) {
    // pending holds the tags since the last ShowFrame, and pendingUsed records whether any of them
    // added to it.
    FrameDef pending;
    bool pendingUsed = false;
    while (!reader.AtEnd()) {
      if (reader.Remaining() < 2) break;
      uint16_t codeAndLength = reader.U16();
      // The header word packs a 10-bit code and a 6-bit length, and a length of 0x3F means a
      // 32-bit length follows. For example, 0x0040 is code 1 (ShowFrame) with length 0.
      int code = codeAndLength >> 6;
      uint32_t length = codeAndLength & 0x3F;
      if (length == 0x3F) {
        if (reader.Remaining() < 4) break;
        length = reader.U32();
      }
      // A tag longer than what remains ends the whole timeline, not just the tag.
      if (length > reader.Remaining()) break;
      // Each tag is read through its own reader, so a parser that reads short cannot shift where
      // the next tag starts.
      SwfReader body(reader.Bytes(length));
      if (code == kEnd) {
        // Reaching End marks the timeline complete unless frame content is waiting without a
        // ShowFrame.
        timeline.complete = !pendingUsed;
        break;
      }
      if (code == kShowFrame) {
        timeline.frames.push_back(std::move(pending));
        // completeFrames counts only frames closed by ShowFrame, so frames.size() can exceed it by
        // one after the loop.
        ++timeline.completeFrames;
        pending = FrameDef{};
        pendingUsed = false;
        continue;
      }
      // A malformed tag is dropped and parsing goes on with the next one; because the throw skips
      // the |=, pendingUsed does not change for that tag.
      try {
        pendingUsed |= ParseTag(code, body, timeline, pending, nesting);
      } catch (const SwfError&) {
      }
    }
    // A last frame without a ShowFrame is still kept when it holds anything.
    if (pendingUsed) timeline.frames.push_back(std::move(pending));
  }

 private:
  // Returns whether the tag added to the frame being gathered. Definitions and settings go to the
  // movie and return false.
  bool ParseTag(int code, SwfReader& body, TimelineDef& timeline, FrameDef& frame, int nesting) {
    int version = movie_.header.version;
    // Labels name the frame the pending tags belong to, which is the count of frames already
    // closed.
    int frameIndex = static_cast<int>(timeline.frames.size());
    switch (code) {
      case kSetBackgroundColor: {
        uint32_t r = body.U8(), g = body.U8(), b = body.U8();
        // Packed as 0xRRGGBB; for example, 255, 128, 0 gives 0xFF8000.
        movie_.backgroundColor = (r << 16) | (g << 8) | b;
        return false;
      }
      case kDoAction:
        frame.actions.push_back(CopyCode(body.Bytes(body.Remaining())));
        return true;
      case kDoInitAction: {
        int sprite = body.U16();
        Code code = CopyCode(body.Bytes(body.Remaining()));
        // Init actions are filed both under their sprite id in the movie and in the frame they
        // arrived in.
        movie_.initActions[sprite].push_back(code);
        frame.initActions.push_back(std::move(code));
        return true;
      }
      case kExportAssets:
        ParseExports(body);
        return false;
      case kScriptLimits: {
        // A zero keeps the default: the player gives every script some depth and time.
        int depth = body.U16();
        int seconds = body.U16();
        if (depth > 0) movie_.scriptLimits.maxRecursionDepth = depth;
        if (seconds > 0) movie_.scriptLimits.timeoutSeconds = seconds;
        return false;
      }
      case kFrameLabel:
        AddLabel(timeline, body.CString(), frameIndex);
        return false;
      case kDefineSceneAndFrameLabelData:
        ParseScenes(body, timeline);
        return false;
      case kPlaceObject:
        frame.commands.push_back(ReadPlaceObject(body));
        return true;
      case kPlaceObject2:
      case kPlaceObject3:
        frame.commands.push_back(ReadPlaceObject2(body, version, code == kPlaceObject3));
        return true;
      case kRemoveObject:
        // RemoveObject carries a character id before the depth. Skipping it lets both forms give a
        // removal by depth alone.
        body.U16();
        [[fallthrough]];
      case kRemoveObject2: {
        DisplayCommand command;
        command.remove = true;
        command.depth = body.U16();
        frame.commands.push_back(command);
        return true;
      }
      case kDefineSprite:
        ParseSprite(body, nesting);
        return false;
      case kDefineButtonCxform: {
        int id = body.U16();
        movie_.buttonColors[id] = ReadColorTransform(body, false);
        return false;
      }
      case kDefineSound:
        ParseSound(body);
        return false;
      case kDefineButtonSound:
        ParseButtonSounds(body);
        return false;
      case kStartSound:
      case kStartSound2:
        // A StartSound2 whose name matches no export adds nothing and returns false.
        return ParseStartSound(body, code == kStartSound2, frame);
      case kJpegTables: {
        auto tables = body.Bytes(body.Remaining());
        // The movie keeps the last JPEGTables tag's bytes.
        movie_.jpegTables.assign(tables.begin(), tables.end());
        return false;
      }
      default:
        // Every other code goes to NoteCharacter, which ignores tags that define neither a
        // character nor a font.
        NoteCharacter(code, body);
        return false;
    }
  }

  // Movies that carry both forms name the same label twice; it is kept once.
  static void AddLabel(TimelineDef& timeline, std::string name, int frame) {
    // A duplicate is dropped only when both name and frame match; the same name at another frame
    // is kept as a second entry.
    for (const auto& [existing, at] : timeline.labels)
      if (at == frame && existing == name) return;
    timeline.labels.emplace_back(std::move(name), frame);
  }

  static void ParseScenes(SwfReader& body, TimelineDef& timeline) {
    uint32_t sceneCount = body.EncodedU32();
    for (uint32_t i = 0; i < sceneCount; ++i) {
      SceneDef scene;
      // Frame numbers are clamped to 0xFFFF before narrowing to int.
      scene.firstFrame = static_cast<int>(std::min<uint32_t>(body.EncodedU32(), 0xFFFF));
      scene.name = body.CString();
      timeline.scenes.push_back(std::move(scene));
    }
    uint32_t labelCount = body.EncodedU32();
    for (uint32_t i = 0; i < labelCount; ++i) {
      int frame = static_cast<int>(std::min<uint32_t>(body.EncodedU32(), 0xFFFF));
      AddLabel(timeline, body.CString(), frame);
    }
  }

  void ParseSprite(SwfReader& body, int nesting) {
    // The root timeline is nesting 0, so sprites nest eight deep. A deeper DefineSprite throws,
    // and the enclosing timeline's catch drops just that tag.
    if (nesting >= kMaxSpriteNesting) throw SwfError{"sprites are nested too deeply"};
    int id = body.U16();
    // The declared frame count is skipped; the sprite's frames come from its own ShowFrame tags.
    body.U16();
    auto sprite = std::make_shared<TimelineDef>();
    ParseTimeline(body, *sprite, nesting + 1);
    // The sprite is registered only after its timeline is parsed; definitions inside it are
    // already in the movie.
    movie_.characters[id] = CharacterKind::Sprite;
    movie_.sprites[id] = std::move(sprite);
  }

  void ParseSound(SwfReader& body) {
    int id = body.U16();
    SoundDef sound;
    sound.format = sound::ReadSoundFormat(body.U8());
    sound.sampleCount = body.U32();
    auto data = body.Bytes(body.Remaining());
    sound.data.assign(data.begin(), data.end());
    movie_.sounds[id] = std::move(sound);
  }

  void ParseButtonSounds(SwfReader& body) {
    int id = body.U16();
    ButtonSounds sounds;
    // The four transitions are read in this fixed order, and a zero sound id has no info record
    // after it.
    for (SoundStart* start : {&sounds.rollOut, &sounds.rollOver, &sounds.press, &sounds.release}) {
      start->soundId = body.U16();
      if (start->soundId != 0) start->info = sound::ReadSoundInfo(body);
    }
    movie_.buttonSounds[id] = std::move(sounds);
  }

  // StartSound2 names the sound by the name it is exported under.
  bool ParseStartSound(SwfReader& body, bool byName, FrameDef& frame) {
    SoundStart start;
    if (byName) {
      // Exports are keyed lower-case, so the lookup ignores case. A StartSound2 that comes before
      // the ExportAssets naming it finds nothing.
      auto exported = movie_.exports.find(AsciiLower(body.CString()));
      if (exported == movie_.exports.end()) return false;
      start.soundId = exported->second;
    } else {
      start.soundId = body.U16();
    }
    start.info = sound::ReadSoundInfo(body);
    frame.sounds.push_back(std::move(start));
    return true;
  }

  void ParseExports(SwfReader& body) {
    int count = body.U16();
    for (int i = 0; i < count; ++i) {
      int id = body.U16();
      // A later export of the same name replaces the earlier id.
      movie_.exports[AsciiLower(body.CString())] = id;
    }
  }

  // The up state's characters under their matrices; the button's own record holds no bounds.
  Rect ButtonBounds(SwfReader& body, bool second) {
    // DefineButton2 has a flags byte and an action offset before its records.
    if (second) {
      body.U8();
      body.U16();
    }
    Rect bounds;
    while (true) {
      uint8_t flags = body.U8();
      if (flags == 0) break;
      int id = body.U16();
      body.U16();
      Matrix matrix = ReadMatrix(body);
      auto child = movie_.bounds.find(id);
      // Only records with bit 0x01 count, and only for children whose bounds were already noted; a
      // child defined later adds nothing.
      if ((flags & 0x01) && child != movie_.bounds.end())
        bounds = UnionRect(bounds, TransformRect(child->second, matrix));
      if (!second) continue;
      // Only DefineButton2 records carry a colour transform.
      ReadColorTransform(body, true);
      // Filters and blend modes have records of many sizes; the records after them are skipped.
      if (flags & 0x30) break;
    }
    // With no counted record, the Rect stays invalid, meaning no bounds.
    return bounds;
  }

  // DefineButton runs its one block of actions on release; DefineButton2 lists blocks with
  // the transitions they run on.
  static ButtonDef ButtonActions(SwfReader body, bool second) {
    ButtonDef button;
    if (!second) {
      // DefineButton records are skipped up to their zero end byte, and every byte after is the
      // one action block.
      while (body.U8() != 0) {
        body.U16();
        body.U16();
        ReadMatrix(body);
      }
      button.actions.push_back({kButtonRelease, 0, CopyCode(body.Bytes(body.Remaining()))});
      return button;
    }
    button.trackAsMenu = body.U8() & 0x01;
    // The offset counts from its own field.
    size_t actionOffset = body.U16();
    // An offset below 2 means no action blocks follow. Otherwise the offset minus its own 2 bytes
    // is skipped; for example, 40 skips 38 bytes of records.
    if (actionOffset < 2) return button;
    body.Skip(actionOffset - 2);
    while (body.Remaining() >= 4) {
      size_t size = body.U16();
      uint32_t conditions = body.U16();
      // A block's size counts its 4-byte header, so size 10 gives 6 action bytes. A size of 0
      // marks the last block, which takes all remaining bytes.
      size_t length = size == 0 ? body.Remaining() : size - std::min<size_t>(size, 4);
      if (length > body.Remaining()) break;
      button.actions.push_back(
          {conditions & 0x1FF, static_cast<int>(conditions >> 9), CopyCode(body.Bytes(length))});
      if (size == 0) break;
    }
    return button;
  }

  // Bounds come right after the id in shapes and texts. A malformed record leaves the
  // character without bounds rather than failing the movie.
  void NoteBounds(int code, int id, SwfReader& body) {
    try {
      if (code == kDefineButton || code == kDefineButton2)
        movie_.bounds[id] = ButtonBounds(body, code == kDefineButton2);
      else if (code != kDefineBits)
        movie_.bounds[id] = ReadRect(body);
    } catch (const SwfError&) {
    }
  }

  // Sorts defining tags into placeable kinds. Font tags give no kind.
  static std::optional<CharacterKind> KindOf(int code) {
    switch (code) {
      case kDefineShape:
      case kDefineShape2:
      case kDefineShape3:
      case kDefineShape4:
      case kDefineMorphShape:
      case kDefineMorphShape2:
        return CharacterKind::Shape;
      case kDefineText:
      case kDefineText2:
      case kDefineEditText:
        return CharacterKind::Text;
      case kDefineButton:
      case kDefineButton2:
        return CharacterKind::Button;
      case kDefineBits:
      case kDefineBitsJpeg2:
      case kDefineBitsJpeg3:
      case kDefineBitsJpeg4:
      case kDefineBitsLossless:
      case kDefineBitsLossless2:
        return CharacterKind::Other;
      default:
        return std::nullopt;
    }
  }

  // The renderer decodes the tags of every character and of fonts; text fields are read when
  // placed.
  static bool Drawn(int code) {
    if (code == kDefineFont || code == kDefineFont2 || code == kDefineFont3) return true;
    return KindOf(code).has_value();
  }

  void NoteCharacter(int code, SwfReader& body) {
    // A tag too short for an id is ignored.
    if (body.Remaining() < 2) return;
    bool drawn = Drawn(code);
    auto kind = KindOf(code);
    if (!drawn && !kind) return;
    int id = body.U16();
    if (drawn) {
      // The stored body starts after the id and is read from a copy, so body stays put for the
      // button and bounds parsing below.
      SwfReader copy = body;
      auto rest = copy.Bytes(copy.Remaining());
      CharacterTag& tag = movie_.definitions[id];
      tag.code = code;
      tag.body.assign(rest.begin(), rest.end());
    }
    if (!kind) return;
    // A later definition with the same id replaces the kind and the stored tag.
    movie_.characters[id] = *kind;
    if (*kind == CharacterKind::Button) {
      // Malformed button actions leave the button without an entry, but its kind and bounds are
      // still noted.
      try {
        movie_.buttons[id] = ButtonActions(body, code == kDefineButton2);
      } catch (const SwfError&) {
      }
    }
    if (*kind != CharacterKind::Other) NoteBounds(code, id, body);
  }

  Movie& movie_;
};

// A 5-bit field width, then four signed fields, padded to a byte. The frame rate is 8.8 fixed
// point, so 0x1800 reads as 24.0.
void ReadHeader(SwfReader& reader, MovieHeader& header) {
  reader.AlignByte();
  int bits = static_cast<int>(reader.UBits(5));
  header.xMinTwips = reader.SBits(bits);
  header.xMaxTwips = reader.SBits(bits);
  header.yMinTwips = reader.SBits(bits);
  header.yMaxTwips = reader.SBits(bits);
  reader.AlignByte();
  uint16_t rate = reader.U16();
  header.frameRate = rate / 256.0;
  header.frameCount = reader.U16();
}

}  // namespace

std::shared_ptr<const Movie> ParseMovie(std::span<const uint8_t> bytes) {
  if (bytes.size() < kHeaderBytes) throw SwfError{"not an SWF movie: the file is too short"};
  // Only the first byte tells the two forms apart: 'F' is plain and 'C' is zlib.
  bool compressed = bytes[0] == 'C';
  if (!(bytes[0] == 'F' || compressed) || bytes[1] != 'W' || bytes[2] != 'S')
    throw SwfError{"not an SWF movie: the signature is neither FWS nor CWS"};
  auto movie = std::make_shared<Movie>();
  movie->header.version = bytes[3];
  movie->header.compressed = compressed;
  // Little-endian, counting the whole file including its header. The top byte is widened first, so
  // shifting it by 24 cannot overflow int.
  size_t declared = bytes[4] | (bytes[5] << 8) | (bytes[6] << 16) | (size_t(bytes[7]) << 24);
  if (declared < kHeaderBytes)
    throw SwfError{"the movie's declared length is shorter than its header"};

  std::vector<uint8_t> inflated;
  std::span<const uint8_t> body;
  if (compressed) {
    // More than the player inflates for one movie is left out (the machine's memory).
    inflated = InflateMovieBody(bytes.subspan(kHeaderBytes),
                                std::min(declared, kMaxMovieBytes) - kHeaderBytes);
    body = inflated;
  } else {
    // A file shorter than its header says plays what it holds.
    body = bytes.subspan(kHeaderBytes, std::min(bytes.size(), declared) - kHeaderBytes);
  }
  // byteLength keeps the declared size, while loadedLength counts the bytes actually present,
  // which can be fewer.
  movie->byteLength = declared;
  movie->loadedLength = kHeaderBytes + body.size();
  SwfReader reader(body);
  try {
    ReadHeader(reader, movie->header);
  } catch (const SwfError&) {
    throw SwfError{"the movie is truncated: it ends inside its header"};
  }
  TagParser(*movie).ParseTimeline(reader, movie->root, 0);
  // No frame is an error either way; complete tells whether the movie ended properly or was cut
  // short.
  if (movie->root.frames.empty())
    throw SwfError{movie->root.complete ? "the movie has no frame to play"
                                        : "the movie is truncated before its first frame"};
  return movie;
}

}  // namespace vantrel::player
