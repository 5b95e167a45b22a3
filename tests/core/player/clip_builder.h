/*
 * Builds raw SWF bytes for the clip tests and gives them bytecode shorthands. The tags cover
 * bit-packed rectangles and matrices, sprites, placements, exports and init actions, and MovieOf
 * wraps them in one uncompressed movie. BitWriter packs the bit fields, and RectBytes and
 * MatrixBytes size each field with SignedBits. Each of those two starts a fresh writer, so every
 * record ends on a byte boundary. The tag builders wrap their bodies with Movie::Tag, and MovieOf
 * counts frames from the ShowFrame tags it is given. The V operands feed PushV, which the call,
 * trace and object helpers use to push their values.
 */
#pragma once
// Display tags for the clip tests: shapes with bounds, sprites, placements, exported symbols
// and their init actions, and a few bytecode shorthands for calling methods.
#include <cmath>
#include <string>
#include <vector>

#include "swf_builder.h"

namespace vantrel::player::testing {

// Writes each field most significant bit first, filling every byte from its top bit down. A new
// zero byte starts whenever used_ wraps to 0, so the unused low bits of the last byte stay 0;
// Put(5, 5) on a fresh writer gives 0x28.
class BitWriter {
 public:
  void Put(uint32_t value, int bits) {
    for (int i = bits - 1; i >= 0; --i) {
      if (used_ == 0) bytes_.push_back(0);
      if ((value >> i) & 1) bytes_.back() |= static_cast<uint8_t>(0x80 >> used_);
      used_ = (used_ + 1) % 8;
    }
  }
  // Keeps only the low bits of the two's-complement value, so -4 in 4 bits is written as 1100.
  void PutSigned(int32_t value, int bits) { Put(static_cast<uint32_t>(value), bits); }
  Bytes Done() const { return bytes_; }

 private:
  Bytes bytes_;
  int used_ = 0;
};

// Bits a signed field needs for every value given.
inline int SignedBits(std::initializer_list<int32_t> values) {
  // Grows the width until every value fits in [-2^(bits-1), 2^(bits-1)). For 0, 2000, 0 and 1000
  // it stops at 12, since 2000 < 2048.
  int bits = 1;
  for (int32_t v : values)
    while (v < -(1 << (bits - 1)) || v >= (1 << (bits - 1))) ++bits;
  return bits;
}

inline Bytes RectBytes(int32_t xMin, int32_t xMax, int32_t yMin, int32_t yMax) {
  BitWriter w;
  int bits = SignedBits({xMin, xMax, yMin, yMax});
  // The five-bit width comes first, then the four edges in the order xMin, xMax, yMin, yMax, all
  // at that one width.
  w.Put(static_cast<uint32_t>(bits), 5);
  for (int32_t v : {xMin, xMax, yMin, yMax}) w.PutSigned(v, bits);
  return w.Done();
}

struct PlacementMatrix {
  double scaleX = 1, scaleY = 1, rotate0 = 0, rotate1 = 0;
  int32_t translateX = 0, translateY = 0;  // twips
};

inline Bytes MatrixBytes(const PlacementMatrix& m) {
  BitWriter w;
  // Scale and rotation terms are 16.16 fixed point, so 2.0 becomes 131072.
  auto fixed = [](double v) { return static_cast<int32_t>(std::lround(v * 65536)); };
  // A flag bit says whether a scale part follows, and it is written only when either factor
  // differs from 1. Rotation follows the same rule, written only when either term is nonzero.
  bool scale = m.scaleX != 1 || m.scaleY != 1;
  w.Put(scale, 1);
  if (scale) {
    int bits = SignedBits({fixed(m.scaleX), fixed(m.scaleY)});
    w.Put(static_cast<uint32_t>(bits), 5);
    w.PutSigned(fixed(m.scaleX), bits);
    w.PutSigned(fixed(m.scaleY), bits);
  }
  bool rotate = m.rotate0 != 0 || m.rotate1 != 0;
  w.Put(rotate, 1);
  if (rotate) {
    int bits = SignedBits({fixed(m.rotate0), fixed(m.rotate1)});
    w.Put(static_cast<uint32_t>(bits), 5);
    w.PutSigned(fixed(m.rotate0), bits);
    w.PutSigned(fixed(m.rotate1), bits);
  }
  // Translation is always written, with its own width. The default matrix therefore packs to 9
  // bits, which take two bytes.
  int bits = SignedBits({m.translateX, m.translateY});
  w.Put(static_cast<uint32_t>(bits), 5);
  w.PutSigned(m.translateX, bits);
  w.PutSigned(m.translateY, bits);
  return w.Done();
}

inline void Append(Bytes& out, const Bytes& more) {
  out.insert(out.end(), more.begin(), more.end());
}

// DefineShape with the bounds (twips) and no fills, lines or edges.
inline Bytes ShapeTag(int id, int32_t xMin, int32_t xMax, int32_t yMin, int32_t yMax) {
  Bytes body;
  Put16(body, static_cast<uint32_t>(id));
  Append(body, RectBytes(xMin, xMax, yMin, yMax));
  Append(body, Bytes{0, 0, 0, 0});
  return Movie::Tag(2, body);
}

// DefineEditText with the bounds and nothing else set.
inline Bytes EditTextTag(int id, int32_t xMin, int32_t xMax, int32_t yMin, int32_t yMax) {
  Bytes body;
  Put16(body, static_cast<uint32_t>(id));
  Append(body, RectBytes(xMin, xMax, yMin, yMax));
  Append(body, Bytes{0, 0, 0});
  return Movie::Tag(37, body);
}

// PlaceObject2 of a new character; an empty name places it unnamed.
inline Bytes PlaceTag(int depth, int id, const std::string& name, const PlacementMatrix& m = {}) {
  // Bit 0x20 is set exactly when a name follows the matrix, so an empty name writes neither the
  // bit nor the text.
  Bytes body{static_cast<uint8_t>(0x02 | 0x04 | (name.empty() ? 0 : 0x20))};
  Put16(body, static_cast<uint32_t>(depth));
  Put16(body, static_cast<uint32_t>(id));
  Append(body, MatrixBytes(m));
  if (!name.empty()) PutString(body, name);
  return Movie::Tag(26, body);
}

// PlaceObject2 moving what is at the depth to the matrix.
inline Bytes MoveTag(int depth, const PlacementMatrix& m) {
  // This flag byte lacks the 0x02 bit that PlaceTag pairs with its character id, and no id is
  // written, only the depth and the matrix.
  Bytes body{0x01 | 0x04};
  Put16(body, static_cast<uint32_t>(depth));
  Append(body, MatrixBytes(m));
  return Movie::Tag(26, body);
}

inline Bytes ShowFrameTag() {
  return Movie::Tag(1, {});
}

inline Bytes ActionTag(const Actions& actions) {
  return Movie::Tag(12, actions.Build());
}

// DefineSprite with the tags of all its frames (ShowFrame tags included).
inline Bytes SpriteTag(int id, int frames, const std::vector<Bytes>& tags) {
  // Unlike MovieOf, the frame count is taken as given rather than counted, and an end tag closes
  // the sprite's own list of tags.
  Bytes body;
  Put16(body, static_cast<uint32_t>(id));
  Put16(body, static_cast<uint32_t>(frames));
  for (const Bytes& tag : tags) Append(body, tag);
  Append(body, Movie::Tag(0, {}));
  return Movie::Tag(39, body);
}

inline Bytes ExportTag(int id, const std::string& name) {
  Bytes body;
  // One export entry: a count of 1, then the id and its name.
  Put16(body, 1);
  Put16(body, static_cast<uint32_t>(id));
  PutString(body, name);
  return Movie::Tag(56, body);
}

inline Bytes InitActionTag(int sprite, const Actions& actions) {
  Bytes body;
  Put16(body, static_cast<uint32_t>(sprite));
  Append(body, actions.Build());
  return Movie::Tag(59, body);
}

// An operand for the bytecode shorthands: a number, a text, a variable (or path) or a member.
struct V {
  enum Kind { Number, Text, Variable, Member, Undefined } kind;
  double number = 0;
  // text holds the text, the variable path or the object name, depending on kind; member is used
  // only by Member.
  std::string text, member;
};
inline V Num(double n) {
  return {V::Number, n, "", ""};
}
inline V Str(std::string s) {
  return {V::Text, 0, std::move(s), ""};
}
inline V Var(std::string path) {
  return {V::Variable, 0, std::move(path), ""};
}
inline V Mem(std::string object, std::string member) {
  return {V::Member, 0, std::move(object), std::move(member)};
}
inline V Undef() {
  return {V::Undefined, 0, "", ""};
}

inline void PushV(Actions& a, const V& v) {
  switch (v.kind) {
    case V::Number:
      a.PushDouble(v.number);
      break;
    case V::Text:
      a.Push(v.text);
      break;
    case V::Variable:
      a.GetVariable(v.text);
      break;
    case V::Member:
      a.GetVariable(v.text).Push(v.member).Op(0x4E);
      break;
    case V::Undefined:
      a.PushUndefined();
      break;
  }
}

inline void PushArgs(Actions& a, const std::vector<V>& args) {
  // Arguments go on last first, with the count on top, so {a, b} leaves b, a, 2.
  for (auto it = args.rbegin(); it != args.rend(); ++it) PushV(a, *it);
  a.PushInt(static_cast<int32_t>(args.size()));
}

// object.method(args), the result left on the stack.
inline Actions& CallOn(Actions& a, const V& object, const std::string& method,
                       const std::vector<V>& args = {}) {
  // The object and the method name go above the arguments, the layout that every 0x52 call in
  // these tests uses.
  PushArgs(a, args);
  PushV(a, object);
  return a.Push(method).Op(0x52);
}

inline Actions& CallFn(Actions& a, const std::string& function, const std::vector<V>& args = {}) {
  PushArgs(a, args);
  return a.Push(function).Op(0x3D);
}

// Traces the pieces joined together.
inline Actions& TraceJoin(Actions& a, const std::vector<V>& parts) {
  // parts must hold at least one value. Each later part is joined onto the running result with
  // 0x47, so 10, Str(" ") and 20 trace "10 20".
  PushV(a, parts[0]);
  for (size_t i = 1; i < parts.size(); ++i) {
    PushV(a, parts[i]);
    a.Op(0x47);
  }
  return a.Trace();
}

inline Actions& Set(Actions& a, const std::string& path, const V& value) {
  a.Push(path);
  PushV(a, value);
  return a.Op(0x1D);
}

// { name: value, ... } on the stack.
inline Actions& InitObject(Actions& a, const std::vector<std::pair<std::string, V>>& fields) {
  for (auto& [name, value] : fields) {
    a.Push(name);
    PushV(a, value);
  }
  // The count is of pairs, not of stack items: two fields push four values and then 2.
  a.PushInt(static_cast<int32_t>(fields.size()));
  return a.Op(0x43);
}

// A movie of the tags as given (ShowFrame tags included), uncompressed.
inline Bytes MovieOf(int version, const std::vector<Bytes>& tags) {
  Bytes body{0x80, 0x00, 0x01, 0x57, 0xC0, 0x00, 0x00, 0xFA, 0x00};
  Put16(body, 12 << 8);
  uint32_t frames = 0;
  // Frames are counted as the top-level tags that equal ShowFrameTag() byte for byte. ShowFrame
  // tags inside a SpriteTag are part of that tag's body, so they are not counted.
  for (const Bytes& tag : tags) frames += tag == ShowFrameTag();
  Put16(body, frames);
  for (const Bytes& tag : tags) Append(body, tag);
  Append(body, Movie::Tag(0, {}));
  Bytes out{'F', 'W', 'S', static_cast<uint8_t>(version)};
  // The length covers the whole file: the body plus 8 header bytes, which are three signature
  // letters, the version byte and this 32-bit length.
  Put32(out, static_cast<uint32_t>(body.size() + 8));
  Append(out, body);
  return out;
}

}  // namespace vantrel::player::testing
