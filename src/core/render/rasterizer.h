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

// What one style covers of one row: coverage[i] (0 to 256) is for pixel x0 + i. Every pixel
// from wholeX0 up to wholeX1 (within the run; often none) is covered wholly.
struct CoverageRun {
  int style = 0;
  int x0 = 0, x1 = 0;
  uint16_t* coverage = nullptr;
  int wholeX0 = 0, wholeX1 = 0;
};

class CoverageSink {
 public:
  virtual ~CoverageSink() = default;
  virtual void Row(int y, std::span<const CoverageRun> runs) = 0;
};

// Scanline rasterizer for edges with a style on each side, by the exact area each style's
// region covers of each pixel. Where regions of several styles overlap, the style with the
// highest number takes what it covers and the others share the rest. Without anti-aliasing a
// pixel belongs wholly to a style that covers at least half of it.
class Rasterizer {
 public:
  void Begin(const IntRect& clip, bool antiAlias);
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
  struct StyleRow {
    int style = 0;
    int first = 0, last = -1;  // the range of cells edges cross in this row, relative to the clip
  };

  void AddPiece(const Edge& edge, double y0, double y1);
  void AddCells(int style, double sign, double xa, double xb, double height);
  int StyleSlot(int style);
  int NewSlot(int style);  // the first cell of a style in this row
  void EmitRow(int y, FillRule rule, CoverageSink& sink);
  void EmitStyle(StyleRow& row, int slot, FillRule rule);
  void ShareOverlaps();

  IntRect clip_;
  bool antiAlias_ = true;
  std::vector<Edge> edges_;
  std::vector<int> active_;
  std::vector<int> slotOf_;  // style -> slot, -1 for none
  std::vector<StyleRow> slots_;
  int slotsUsed_ = 0;
  // Per slot, cellsPerSlot_ cells each: the height of edges crossing the cell and that height
  // times where in the cell they cross (0 left, 1 right).
  std::vector<double> cover_, area_;
  std::vector<uint8_t> listed_;  // per slot and cell: 1 while the cell is in its row's list
  size_t cellsPerSlot_ = 0;
  std::vector<uint16_t> coverage_;
  std::vector<CoverageRun> runs_;
  std::vector<uint16_t> taken_;
  int maxStyle_ = 0;
};

}  // namespace vantrel::render
