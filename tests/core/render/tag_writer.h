#pragma once
// Writes the display tags the renderer reads (shapes, bitmaps, placements) for test movies,
// bit by bit from the file format, apart from the product's own reading code.
#include <zlib.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "../player/swf_builder.h"

namespace vantrel::render::testing {

using player::testing::Bytes;
using player::testing::Put16;
using player::testing::Put32;

class BitWriter {
 public:
  void Bits(uint32_t value, int count) {
    for (int i = count - 1; i >= 0; --i) {
      if (used_ == 0) bytes_.push_back(0);
      if ((value >> i) & 1) bytes_.back() |= static_cast<uint8_t>(0x80 >> used_);
      used_ = (used_ + 1) % 8;
    }
  }
  void Signed(int32_t value, int count) {
    Bits(static_cast<uint32_t>(value) & ((1u << count) - 1), count);
  }
  void Align() { used_ = 0; }
  void Byte(uint8_t value) {
    Align();
    bytes_.push_back(value);
  }
  void U16(uint32_t value) {
    Align();
    Put16(bytes_, value);
  }
  void Append(const Bytes& more) {
    Align();
    bytes_.insert(bytes_.end(), more.begin(), more.end());
  }
  Bytes Take() { return bytes_; }

 private:
  Bytes bytes_;
  int used_ = 0;
};

// Bits to hold a signed value.
inline int SignedBits(int32_t value) {
  int bits = 1;
  while (value >= (1 << (bits - 1)) || value < -(1 << (bits - 1))) ++bits;
  return bits;
}

inline void WriteRect(BitWriter& w, int32_t x0, int32_t x1, int32_t y0, int32_t y1) {
  w.Align();
  w.Bits(31, 5);
  for (int32_t v : {x0, x1, y0, y1}) w.Signed(v, 31);
  w.Align();
}

// MATRIX with scale and rotate/skew terms (as numbers) and a translation in twips.
struct Mat {
  double a = 1, b = 0, c = 0, d = 1;
  int32_t tx = 0, ty = 0;
};

inline void WriteMatrix(BitWriter& w, const Mat& m) {
  w.Align();
  auto fixed = [](double v) { return static_cast<int32_t>(std::lround(v * 65536)); };
  w.Bits(1, 1);
  w.Bits(31, 5);
  w.Signed(fixed(m.a), 31);
  w.Signed(fixed(m.d), 31);
  w.Bits(1, 1);
  w.Bits(31, 5);
  w.Signed(fixed(m.b), 31);
  w.Signed(fixed(m.c), 31);
  w.Bits(31, 5);
  w.Signed(m.tx, 31);
  w.Signed(m.ty, 31);
  w.Align();
}

inline void WriteRgba(BitWriter& w, uint32_t argb) {
  for (int shift : {16, 8, 0, 24}) w.Byte(static_cast<uint8_t>(argb >> shift));
}

// Fill styles of DefineShape3 (colours with alpha).
inline Bytes SolidFill(uint32_t argb) {
  BitWriter w;
  w.Byte(0x00);
  WriteRgba(w, argb);
  return w.Take();
}

struct Stop {
  uint8_t ratio;
  uint32_t argb;
};

// type 0x10 linear, 0x12 radial, 0x13 focal; spread 0 pad, 1 reflect, 2 repeat.
inline Bytes GradientFill(uint8_t type, const Mat& m, const std::vector<Stop>& stops,
                          int spread = 0, double focal = 0) {
  BitWriter w;
  w.Byte(type);
  WriteMatrix(w, m);
  w.Bits(static_cast<uint32_t>(spread), 2);
  w.Bits(0, 2);
  w.Bits(static_cast<uint32_t>(stops.size()), 4);
  for (const Stop& stop : stops) {
    w.Byte(stop.ratio);
    WriteRgba(w, stop.argb);
  }
  if (type == 0x13) w.U16(static_cast<uint16_t>(static_cast<int16_t>(focal * 256)));
  return w.Take();
}

// type 0x40 repeating smoothed, 0x41 clipped smoothed, 0x42 repeating, 0x43 clipped.
inline Bytes BitmapFill(uint8_t type, uint16_t bitmap, const Mat& m) {
  BitWriter w;
  w.Byte(type);
  w.U16(bitmap);
  WriteMatrix(w, m);
  return w.Take();
}

// LINESTYLE2 of DefineShape4: caps 0 round, 1 none, 2 square; joins 0 round, 1 bevel, 2 miter.
inline Bytes Line4(uint16_t width, uint32_t argb, int cap, int join, double miter = 3) {
  BitWriter w;
  w.U16(width);
  w.Bits(static_cast<uint32_t>(cap), 2);
  w.Bits(static_cast<uint32_t>(join), 2);
  w.Bits(0, 4);
  w.Bits(0, 5);
  w.Bits(0, 1);
  w.Bits(static_cast<uint32_t>(cap), 2);
  if (join == 2) w.U16(static_cast<uint32_t>(miter * 256));
  WriteRgba(w, argb);
  return w.Take();
}

// LINESTYLE of DefineShape3.
inline Bytes Line3(uint16_t width, uint32_t argb) {
  BitWriter w;
  w.U16(width);
  WriteRgba(w, argb);
  return w.Take();
}

// Shape records in absolute twips (edges up to 65535 twips long); each Move starts a path with
// the styles given.
class Records {
 public:
  Records& Move(int32_t x, int32_t y, int fill0, int fill1, int line) {
    w_.Bits(0, 1);
    w_.Bits(0x0F, 5);  // line, fill1, fill0, move
    w_.Bits(31, 5);
    w_.Signed(x, 31);
    w_.Signed(y, 31);
    w_.Bits(static_cast<uint32_t>(fill0), 8);
    w_.Bits(static_cast<uint32_t>(fill1), 8);
    w_.Bits(static_cast<uint32_t>(line), 8);
    x_ = x;
    y_ = y;
    return *this;
  }
  Records& Line(int32_t x, int32_t y) {
    w_.Bits(1, 1);
    w_.Bits(1, 1);
    w_.Bits(15, 4);  // 17 bits a value
    w_.Bits(1, 1);   // general line
    w_.Signed(x - x_, 17);
    w_.Signed(y - y_, 17);
    x_ = x;
    y_ = y;
    return *this;
  }
  Records& Curve(int32_t cx, int32_t cy, int32_t x, int32_t y) {
    w_.Bits(1, 1);
    w_.Bits(0, 1);
    w_.Bits(15, 4);
    for (int32_t v : {cx - x_, cy - y_, x - cx, y - cy}) w_.Signed(v, 17);
    x_ = x;
    y_ = y;
    return *this;
  }
  Records& Rect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int fill0, int fill1 = 0,
                int line = 0) {
    return Move(x0, y0, fill0, fill1, line).Line(x1, y0).Line(x1, y1).Line(x0, y1).Line(x0, y0);
  }
  Bytes Finish() {
    w_.Bits(0, 6);
    w_.Align();
    return w_.Take();
  }

 private:
  BitWriter w_;
  int32_t x_ = 0, y_ = 0;
};

struct Bounds {
  int32_t xMin = -20000, xMax = 20000, yMin = -20000, yMax = 20000;
};

// DefineShape3 (code 32) or DefineShape4 (code 83, with its flags byte) with 8-bit style indexes.
inline Bytes ShapeTag(int code, uint16_t id, const std::vector<Bytes>& fills,
                      const std::vector<Bytes>& lines, Records& records, Bounds bounds = {},
                      uint8_t shape4Flags = 0) {
  BitWriter w;
  w.U16(id);
  WriteRect(w, bounds.xMin, bounds.xMax, bounds.yMin, bounds.yMax);
  if (code == 83) {
    WriteRect(w, bounds.xMin, bounds.xMax, bounds.yMin, bounds.yMax);
    w.Byte(shape4Flags);
  }
  w.Byte(static_cast<uint8_t>(fills.size()));
  for (const Bytes& fill : fills) w.Append(fill);
  w.Byte(static_cast<uint8_t>(lines.size()));
  for (const Bytes& line : lines) w.Append(line);
  w.Byte(0x88);  // 8 bits for fill and line indexes
  w.Append(records.Finish());
  return w.Take();
}

// PlaceObject2 of a character with a matrix, and optionally a colour transform with alpha
// (multipliers in 8.8 then additions, a r g b order as r g b a) and a clip depth.
struct Placement {
  uint16_t depth = 1;
  uint16_t character = 1;
  Mat matrix;
  bool hasColors = false;
  int16_t mul[4] = {256, 256, 256, 256};  // r g b a
  int16_t add[4] = {0, 0, 0, 0};
  uint16_t clipDepth = 0;
  std::string name;
};

inline Bytes PlaceTag(const Placement& p) {
  BitWriter w;
  uint8_t flags = 0x02 | 0x04 | (p.hasColors ? 0x08 : 0) | (p.name.empty() ? 0 : 0x20) |
                  (p.clipDepth ? 0x40 : 0);
  w.Byte(flags);
  w.U16(p.depth);
  w.U16(p.character);
  WriteMatrix(w, p.matrix);
  if (p.hasColors) {
    w.Bits(1, 1);
    w.Bits(1, 1);
    w.Bits(15, 4);
    for (int16_t v : p.mul) w.Signed(v, 15);
    for (int16_t v : p.add) w.Signed(v, 15);
    w.Align();
  }
  if (!p.name.empty()) {
    Bytes name;
    player::testing::PutString(name, p.name);
    w.Append(name);
  }
  if (p.clipDepth) w.U16(p.clipDepth);
  return w.Take();
}

// DefineSprite (code 39) of one frame that places one character.
inline Bytes SpriteTag(uint16_t id, const Placement& inside) {
  Bytes sprite;
  Put16(sprite, id);
  Put16(sprite, 1);
  Bytes place = player::testing::Movie::Tag(26, PlaceTag(inside));
  sprite.insert(sprite.end(), place.begin(), place.end());
  for (uint8_t b : {0x40, 0x00, 0x00, 0x00}) sprite.push_back(b);  // ShowFrame, End
  return sprite;
}

// DefineBitsLossless2 (code 36) of 32-bit premultiplied ARGB pixels.
inline Bytes LosslessTag(uint16_t id, int width, int height, const std::vector<uint32_t>& argb) {
  Bytes raw;
  for (uint32_t p : argb)
    for (int shift : {24, 16, 8, 0}) raw.push_back(static_cast<uint8_t>(p >> shift));
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  Bytes packed(size);
  compress(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()));
  packed.resize(size);
  Bytes body;
  Put16(body, id);
  body.push_back(5);
  Put16(body, static_cast<uint32_t>(width));
  Put16(body, static_cast<uint32_t>(height));
  body.insert(body.end(), packed.begin(), packed.end());
  return body;
}

}  // namespace vantrel::render::testing
