#include "core/render/rasterizer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace vantrel::render {

IntRect IntRect::Intersect(const IntRect& other) const {
  IntRect r{std::max(x0, other.x0), std::max(y0, other.y0), std::min(x1, other.x1),
            std::min(y1, other.y1)};
  if (r.Empty()) return {};
  return r;
}

IntRect IntRect::Union(const IntRect& other) const {
  if (Empty()) return other;
  if (other.Empty()) return *this;
  return {std::min(x0, other.x0), std::min(y0, other.y0), std::max(x1, other.x1),
          std::max(y1, other.y1)};
}

void Rasterizer::Begin(const IntRect& clip, bool antiAlias) {
  clip_ = clip;
  antiAlias_ = antiAlias;
  edges_.clear();
  maxStyle_ = 0;
}

void Rasterizer::AddEdge(Point a, Point b, int left, int right) {
  if (left == right || a.y == b.y) return;
  if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y))
    return;
  // Going down the screen, the left of travel is the larger-x side.
  bool down = b.y > a.y;
  Point top = down ? a : b, bottom = down ? b : a;
  if (bottom.y <= clip_.y0 || top.y >= clip_.y1) return;
  Edge edge;
  edge.yTop = top.y;
  edge.yBottom = bottom.y;
  edge.xTop = top.x;
  edge.dxdy = (bottom.x - top.x) / (bottom.y - top.y);
  edge.west = down ? right : left;
  edge.east = down ? left : right;
  maxStyle_ = std::max({maxStyle_, left, right});
  edges_.push_back(edge);
}

inline int Rasterizer::StyleSlot(int style) {
  int slot = slotOf_[static_cast<size_t>(style)];
  return slot >= 0 ? slot : NewSlot(style);
}

int Rasterizer::NewSlot(int style) {
  int& slot = slotOf_[static_cast<size_t>(style)];
  slot = slotsUsed_++;
  if (slots_.size() < static_cast<size_t>(slotsUsed_)) {
    slots_.resize(static_cast<size_t>(slotsUsed_));
    cover_.resize(slots_.size() * cellsPerSlot_, 0);
    area_.resize(slots_.size() * cellsPerSlot_, 0);
    listed_.resize(slots_.size() * cellsPerSlot_, 0);
  }
  StyleRow& row = slots_[static_cast<size_t>(slot)];
  row.style = style;
  row.first = static_cast<int>(cellsPerSlot_);
  row.last = -1;
  return slot;
}

// A piece of an edge within one row, `height` tall, from xa to xb (pixels from the clip's left
// edge): each cell it passes gets the part of the height spent in it, signed for the style.
void Rasterizer::AddCells(int style, double sign, double xa, double xb, double height) {
  int slot = StyleSlot(style);
  double* cover = &cover_[static_cast<size_t>(slot) * cellsPerSlot_];
  double* area = &area_[static_cast<size_t>(slot) * cellsPerSlot_];
  uint8_t* listed = &listed_[static_cast<size_t>(slot) * cellsPerSlot_];
  StyleRow& row = slots_[static_cast<size_t>(slot)];
  auto add = [&](int x, double h, double inside) {
    if (!listed[x]) {
      listed[x] = 1;
      row.first = std::min(row.first, x);
      row.last = std::max(row.last, x);
    }
    cover[x] += h;
    area[x] += h * inside;
  };
  int width = clip_.Width();
  if (xa > xb) std::swap(xa, xb);
  // Left of the clip an edge covers all the clip's cells to its right, as if it ran along the
  // clip's left edge; right of the clip it covers none of them.
  if (xb <= 0) {
    add(0, sign * height, 0);
    return;
  }
  if (xa >= width) return;
  double slope = height / (xb - xa);  // height per pixel across
  if (xa < 0) {
    add(0, sign * (-xa) * slope, 0);
    xa = 0;
  }
  double end = std::min(xb, double(width));
  int first = static_cast<int>(xa), last = static_cast<int>(std::ceil(end)) - 1;
  if (first >= last || xb == xa) {
    double h = xb == xa ? height : (end - xa) * slope;
    add(first, sign * h, (xa + end) / 2 - first);
    return;
  }
  add(first, sign * (first + 1 - xa) * slope, (xa - first + 1) / 2);
  double step = sign * slope;
  for (int x = first + 1; x < last; ++x) add(x, step, 0.5);
  add(last, sign * (end - last) * slope, (end - last) / 2);
}

void Rasterizer::AddPiece(const Edge& edge, double y0, double y1) {
  double origin = clip_.x0;
  double xa = edge.xTop + (y0 - edge.yTop) * edge.dxdy - origin;
  double xb = edge.xTop + (y1 - edge.yTop) * edge.dxdy - origin;
  // Held within reach of the clip, where they cover the same cells.
  xa = std::clamp(xa, -1.0, clip_.Width() + 1.0);
  xb = std::clamp(xb, -1.0, clip_.Width() + 1.0);
  double height = y1 - y0;
  if (edge.east > 0) AddCells(edge.east, +1, xa, xb, height);
  if (edge.west > 0) AddCells(edge.west, -1, xa, xb, height);
}

namespace {

// How much of a pixel a style's accumulated winding covers, 0 to 256.
inline uint16_t CoverageOf(double winding, FillRule rule, bool antiAlias) {
  double w = std::fabs(winding);
  if (w < 1e-9) return 0;
  if (rule == FillRule::EvenOdd && w > 1) w = w <= 2 ? 2 - w : 1 - std::fabs(1 - std::fmod(w, 2.0));
  double c = std::min(1.0, w);
  if (!antiAlias) return c >= 0.5 ? 256 : 0;
  return static_cast<uint16_t>(c * 256 + 0.5);
}

}  // namespace

// Where styles overlap, the highest style keeps its coverage and lower ones get what is left.
void Rasterizer::ShareOverlaps() {
  bool oneStyle = std::all_of(runs_.begin(), runs_.end(),
                              [&](const CoverageRun& run) { return run.style == runs_[0].style; });
  if (oneStyle) return;  // the runs of one style never overlap
  for (CoverageRun& run : runs_) run.wholeX1 = run.wholeX0;
  std::sort(runs_.begin(), runs_.end(),
            [](const CoverageRun& a, const CoverageRun& b) { return a.style > b.style; });
  taken_.assign(static_cast<size_t>(clip_.Width()), 0);
  for (CoverageRun& run : runs_) {
    for (int x = run.x0; x < run.x1; ++x) {
      uint16_t& taken = taken_[static_cast<size_t>(x - clip_.x0)];
      uint16_t& c = run.coverage[x - run.x0];
      c = std::min<uint16_t>(c, static_cast<uint16_t>(256 - taken));
      taken = static_cast<uint16_t>(taken + c);
    }
  }
}

// The first cell from `from` up to `last` that an edge crossed; last + 1 when none did.
inline int NextListed(const uint8_t* listed, int from, int last) {
  for (; from + 8 <= last + 1; from += 8) {
    uint64_t eight;
    std::memcpy(&eight, listed + from, sizeof eight);
    if (eight == 0) continue;
    if constexpr (std::endian::native == std::endian::little)
      return from + std::countr_zero(eight) / 8;
    break;
  }
  while (from <= last && !listed[from]) ++from;
  return from;
}

// One style's coverage of the row, from the cells edges crossed, left to right: between them it
// is that of the winding so far. A long enough stretch it does not cover splits its run in two.
void Rasterizer::EmitStyle(StyleRow& row, int slot, FillRule rule) {
  constexpr int kGapToSplit = 8;
  if (row.last < row.first) return;
  size_t offset = static_cast<size_t>(slot) * cellsPerSlot_;
  double* cover = &cover_[offset];
  double* area = &area_[offset];
  uint8_t* listed = &listed_[offset];
  int width = clip_.Width();
  uint16_t* out = &coverage_[static_cast<size_t>(slot) * static_cast<size_t>(width)];
  int wholeFrom = 0, wholeTo = 0;  // the longest stretch of the run covered wholly
  auto emit = [&](int from, int to) {
    if (to > from)
      runs_.push_back({row.style, clip_.x0 + from, clip_.x0 + to, out + from, clip_.x0 + wholeFrom,
                       clip_.x0 + wholeTo});
    wholeFrom = wholeTo = 0;
  };
  auto fill = [&](int from, int to, uint16_t coverage) {
    std::fill(out + from, out + to, coverage);
    if (coverage == 256 && to - from > wholeTo - wholeFrom) {
      wholeFrom = from;
      wholeTo = to;
    }
  };
  double running = 0;
  uint16_t between = 0;
  int runStart = row.first, x = runStart;
  for (int cell = row.first; cell <= row.last; cell = NextListed(listed, cell + 1, row.last)) {
    if (cell > x) {
      if (between == 0 && cell - x >= kGapToSplit) {
        emit(runStart, x);
        runStart = cell;
      } else {
        fill(x, cell, between);
      }
    }
    out[cell] = CoverageOf(running + cover[cell] - area[cell], rule, antiAlias_);
    running += cover[cell];
    between = CoverageOf(running, rule, antiAlias_);
    cover[cell] = area[cell] = 0;
    listed[cell] = 0;
    x = cell + 1;
  }
  // Past the last edge the coverage stays as it is up to the clip's right edge.
  if (between > 0) {
    fill(x, width, between);
    x = width;
  }
  emit(runStart, x);
  row.first = static_cast<int>(cellsPerSlot_);
  row.last = -1;
}

void Rasterizer::EmitRow(int y, FillRule rule, CoverageSink& sink) {
  runs_.clear();
  int width = clip_.Width();
  if (coverage_.size() < static_cast<size_t>(slotsUsed_) * static_cast<size_t>(width))
    coverage_.resize(static_cast<size_t>(slotsUsed_) * static_cast<size_t>(width));
  for (int slot = 0; slot < slotsUsed_; ++slot) {
    StyleRow& row = slots_[static_cast<size_t>(slot)];
    EmitStyle(row, slot, rule);
    slotOf_[static_cast<size_t>(row.style)] = -1;
  }
  slotsUsed_ = 0;
  ShareOverlaps();
  if (!runs_.empty()) sink.Row(y, runs_);
}

void Rasterizer::Render(FillRule rule, CoverageSink& sink) {
  if (edges_.empty() || clip_.Empty()) return;
  std::sort(edges_.begin(), edges_.end(),
            [](const Edge& a, const Edge& b) { return a.yTop < b.yTop; });
  double top = edges_.front().yTop, bottom = top;
  for (const Edge& edge : edges_) bottom = std::max(bottom, edge.yBottom);
  int y0 = static_cast<int>(std::floor(std::clamp<double>(top, clip_.y0, clip_.y1)));
  int y1 = static_cast<int>(std::ceil(std::clamp<double>(bottom, clip_.y0, clip_.y1)));
  size_t styles = static_cast<size_t>(maxStyle_) + 1;
  slotOf_.assign(styles, -1);
  slotsUsed_ = 0;
  // The per-slot cells are laid out for the widest clip so far; a wider one starts them afresh.
  size_t cells = static_cast<size_t>(clip_.Width()) + 2;
  if (cells > cellsPerSlot_) {
    cellsPerSlot_ = cells;
    slots_.clear();
    cover_.clear();
    listed_.clear();
    area_.clear();
  }
  active_.clear();
  size_t next = 0;
  for (int y = y0; y < y1; ++y) {
    double rowTop = y, rowBottom = y + 1.0;
    while (next < edges_.size() && edges_[next].yTop < rowBottom)
      active_.push_back(static_cast<int>(next++));
    size_t kept = 0;
    for (int index : active_) {
      const Edge& edge = edges_[static_cast<size_t>(index)];
      if (edge.yBottom <= rowTop) continue;
      active_[kept++] = index;
      AddPiece(edge, std::max(edge.yTop, rowTop), std::min(edge.yBottom, rowBottom));
    }
    active_.resize(kept);
    EmitRow(y, rule, sink);
  }
}

}  // namespace vantrel::render
