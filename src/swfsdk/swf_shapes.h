/*
 * Declares the shape-definition types that write themselves into an FSWFStream: fill styles, a
 * fill-style array, a line-style array, shape records and the shape that holds them. FShapeWStyle
 * and FDTDefineShape own their styles and records through unique_ptr, so each object is written by
 * the one container that holds it. Records get their style-index widths after construction through
 * SetFillBits and SetLineBits. FDTDefineShape is built in a fixed order: AddFillStyle calls, then
 * CloseStyles, then AddShapeRecord calls, then WriteToStream.
 */
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "swfsdk/swf_objects.h"

namespace vantrel::swf {

// Abstract base: every fill style writes its own bytes, and arrays hold them only through this
// interface.
class FAFillStyle {
 public:
  virtual ~FAFillStyle() = default;
  virtual void WriteToStream(FSWFStream& stream) const = 0;
};

// Adds nothing to the base; FFillStyleBitmap derives through it.
class FFillStyle : public FAFillStyle {};

class FFillStyleBitmap : public FFillStyle {
 public:
  // The matrix is moved in rather than copied a second time.
  FFillStyleBitmap(bool tiled, uint16_t bitmapId, FMatrix matrix)
      : tiled_(tiled), bitmapId_(bitmapId), matrix_(std::move(matrix)) {}
  void WriteToStream(FSWFStream& stream) const override;

 private:
  bool tiled_;
  uint16_t bitmapId_;
  FMatrix matrix_;
};

// Owns its styles; Count is the number of styles added so far.
class FFillStyleArray {
 public:
  // A missing style fails an assertion.
  void AddFillStyle(std::unique_ptr<FAFillStyle> style);
  size_t Count() const { return styles_.size(); }
  void WriteToStream(FSWFStream& stream) const;

 private:
  std::vector<std::unique_ptr<FAFillStyle>> styles_;
};

// No line styles are made; the array writes its count.
class FLineStyleArray {
 public:
  size_t Count() const { return 0; }
  void WriteToStream(FSWFStream& stream) const;
};

class FShapeRec {
 public:
  virtual ~FShapeRec() = default;
  virtual void WriteToStream(FSWFStream& stream) const = 0;
  // Records without style indices keep these defaults, which ignore the width.
  virtual void SetFillBits(int) {}
  virtual void SetLineBits(int) {}
};

// A style change that moves the pen and picks styles 1 and line; no new styles.
class FShapeRecChange : public FShapeRec {
 public:
  // Each member is a separate optional, so a record can pick any subset of the three styles.
  struct Styles {
    std::optional<uint32_t> fillStyle0, fillStyle1, lineStyle;
  };
  // A move to (deltaX, deltaY) when `moveTo` is set.
  FShapeRecChange(bool moveTo, int32_t deltaX, int32_t deltaY, Styles styles);
  void WriteToStream(FSWFStream& stream) const override;
  void SetFillBits(int bits) override { fillBits_ = bits; }
  void SetLineBits(int bits) override { lineBits_ = bits; }

 private:
  bool moveTo_;
  int moveBits_;
  // Both widths stay 0 until the owning shape passes them in through SetFillBits and SetLineBits.
  int fillBits_ = 0, lineBits_ = 0;
  int32_t deltaX_, deltaY_;
  Styles styles_;
};

class FShapeRecEdgeStraight : public FShapeRec {
 public:
  FShapeRecEdgeStraight(int32_t dx, int32_t dy);
  void WriteToStream(FSWFStream& stream) const override;

 private:
  bool generalLine_;
  bool verticalLine_;
  int bits_;
  int32_t dx_, dy_;
};

class FShapeRecEnd : public FShapeRec {
 public:
  void WriteToStream(FSWFStream& stream) const override;
};

class FShapeWStyle {
 public:
  FShapeWStyle(FFillStyleArray fills, FLineStyleArray lines);
  void AddShapeRecord(std::unique_ptr<FShapeRec> record);
  void WriteToStream(FSWFStream& stream) const;

 private:
  // Owned by value, so the shape keeps its style arrays alive for as long as it keeps its records.
  FFillStyleArray fills_;
  FLineStyleArray lines_;
  int fillBits_, lineBits_;
  std::vector<std::unique_ptr<FShapeRec>> records_;
};

// Styles first, then CloseStyles, then the records: other orders fail assertions.
class FDTDefineShape : public FDT {
 public:
  FDTDefineShape(CharacterIds& ids, FRect bounds) : FDT(ids), bounds_(bounds) {}
  void AddFillStyle(std::unique_ptr<FAFillStyle> style);
  void CloseStyles();
  void AddShapeRecord(std::unique_ptr<FShapeRec> record);
  void WriteToStream(FSWFStream& stream) override;

 private:
  FRect bounds_;
  std::unique_ptr<FShapeWStyle> shape_;
  FFillStyleArray fills_;
  FLineStyleArray lines_;
};

}  // namespace vantrel::swf
