#pragma once
#include <cstdint>

#include "swfsdk/swf_stream.h"

namespace vantrel::swf {

struct FColor {
  int red = 0, green = 0, blue = 0, alpha = 255;
  bool alphaPresent = false;

  void WriteToStream(FSWFStream& stream) const;
};

// Twips; the constructor takes the corners as (Xmin, Ymin, Xmax, Ymax).
struct FRect {
  int32_t xMin = 0, xMax = 0, yMin = 0, yMax = 0;

  FRect(int32_t xMinimum, int32_t yMinimum, int32_t xMaximum, int32_t yMaximum)
      : xMin(xMinimum), xMax(xMaximum), yMin(yMinimum), yMax(yMaximum) {}
  void WriteToStream(FSWFStream& stream) const;
};

// Scales and skews in 16.16 fixed point, translation in twips.
class FMatrix {
 public:
  FMatrix(bool hasScale, int32_t scaleX, int32_t scaleY, bool hasRotate, int32_t rotateSkew0,
          int32_t rotateSkew1, int32_t translateX, int32_t translateY);
  void WriteToStream(FSWFStream& stream) const;

 private:
  bool hasScale_;
  int scaleBits_;
  int32_t scaleX_, scaleY_;
  bool hasRotate_;
  int rotateBits_;
  int32_t rotateSkew0_, rotateSkew1_;
  int translateBits_;
  int32_t translateX_, translateY_;
};

}  // namespace vantrel::swf
