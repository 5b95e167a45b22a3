#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "core/render/shape.h"

namespace vantrel::render {

// Pixels from x0, y0 up to but not including x1, y1.
struct IntRect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;

  bool Empty() const { return x1 <= x0 || y1 <= y0; }
  int Width() const { return x1 - x0; }
  int Height() const { return y1 - y0; }
  IntRect Intersect(const IntRect& other) const;
  IntRect Union(const IntRect& other) const;  // the box around both; an empty one adds nothing
  bool operator==(const IntRect&) const = default;
};

enum class FillRule : uint8_t { EvenOdd, NonZero };

// What one style covers of one row: coverage[i] (0 to 256) is for pixel x0 + i.
struct CoverageRun {
  int style = 0;
  int x0 = 0, x1 = 0;
  const uint16_t* coverage = nullptr;
};

class CoverageSink {
 public:
  virtual ~CoverageSink() = default;
  virtual void Row(int y, std::span<const CoverageRun> runs) = 0;
};

// Scanline rasterizer for edges with a style on each side. Each sample point belongs to at most
// one style: of the styles whose region holds it, the one with the highest number. Anti-aliased
// with a grid of samples per pixel (4 x 4 for the high quality), one sample for none.
class Rasterizer {
 public:
  void Begin(const IntRect& clip, int samplesPerAxis);
  // An edge in pixels from a to b; `left` is the style on the left of travel (screen
  // coordinates, y down), `right` the one on its right; 0 for none.
  void AddEdge(Point a, Point b, int left, int right);
  bool HasEdges() const { return !edges_.empty(); }
  void Render(FillRule rule, CoverageSink& sink);

 private:
  struct Edge {
    double yTop, yBottom, xTop, dxdy;
    int west, east;  // styles on the smaller-x and larger-x side of the edge
  };
  struct Crossing {
    double x;
    int west, east;
  };
  struct StyleRow {
    int style = 0;
    int minX = 0, maxX = -1;  // cells touched, relative to the clip
  };

  void RenderRow(int y, FillRule rule, CoverageSink& sink);
  void SampleLine(double y, FillRule rule);
  void AddSpan(int style, int64_t k0, int64_t k1);
  int StyleSlot(int style);
  void EmitRow(int y, CoverageSink& sink);

  IntRect clip_;
  int samples_ = 4;
  std::vector<Edge> edges_;
  std::vector<int> active_;
  size_t nextEdge_ = 0;
  std::vector<Crossing> crossings_;
  std::vector<int> winding_;      // by style
  std::vector<uint64_t> inside_;  // bit per style
  std::vector<int> slotOf_;       // style -> slot, -1 for none
  std::vector<StyleRow> slots_;
  int slotsUsed_ = 0;
  std::vector<int32_t> direct_, delta_;  // per slot: cellsPerSlot_ cells each
  size_t cellsPerSlot_ = 0;
  std::vector<uint16_t> coverage_;
  std::vector<CoverageRun> runs_;
  int maxStyle_ = 0;
};

}  // namespace vantrel::render
