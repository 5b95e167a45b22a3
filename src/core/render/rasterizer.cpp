#include "core/render/rasterizer.h"

#include <algorithm>
#include <bit>
#include <cmath>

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

void Rasterizer::Begin(const IntRect& clip, int samplesPerAxis) {
  clip_ = clip;
  samples_ = std::max(1, samplesPerAxis);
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

int Rasterizer::StyleSlot(int style) {
  int& slot = slotOf_[static_cast<size_t>(style)];
  if (slot >= 0) return slot;
  slot = slotsUsed_++;
  size_t cells = static_cast<size_t>(clip_.Width()) + 2;
  if (slots_.size() < static_cast<size_t>(slotsUsed_)) {
    slots_.resize(static_cast<size_t>(slotsUsed_));
    direct_.resize(slots_.size() * cells, 0);
    delta_.resize(slots_.size() * cells, 0);
  }
  StyleRow& row = slots_[static_cast<size_t>(slot)];
  row.style = style;
  row.minX = clip_.Width() + 1;
  row.maxX = -1;
  return slot;
}

// Samples k0..k1-1 of the line (k counts samples from the clip's left edge) belong to the style.
void Rasterizer::AddSpan(int style, int64_t k0, int64_t k1) {
  int64_t limit = static_cast<int64_t>(clip_.Width()) * samples_;
  k0 = std::max<int64_t>(k0, 0);
  k1 = std::min<int64_t>(k1, limit);
  if (k0 >= k1) return;
  int slot = StyleSlot(style);
  size_t cells = static_cast<size_t>(clip_.Width()) + 2;
  int32_t* direct = &direct_[static_cast<size_t>(slot) * cells];
  int32_t* delta = &delta_[static_cast<size_t>(slot) * cells];
  int p0 = static_cast<int>(k0 / samples_), p1 = static_cast<int>(k1 / samples_);
  int r0 = static_cast<int>(k0 % samples_), r1 = static_cast<int>(k1 % samples_);
  if (p0 == p1) {
    direct[p0] += r1 - r0;
  } else {
    direct[p0] += samples_ - r0;
    delta[p0 + 1] += samples_;
    delta[p1] -= samples_;
    direct[p1] += r1;
  }
  StyleRow& row = slots_[static_cast<size_t>(slot)];
  row.minX = std::min(row.minX, p0);
  row.maxX = std::max(row.maxX, std::min(p1, clip_.Width() - 1));
}

void Rasterizer::SampleLine(double y, FillRule rule) {
  while (nextEdge_ < edges_.size() && edges_[nextEdge_].yTop <= y)
    active_.push_back(static_cast<int>(nextEdge_++));
  crossings_.clear();
  size_t kept = 0;
  for (int index : active_) {
    const Edge& edge = edges_[static_cast<size_t>(index)];
    if (edge.yBottom <= y) continue;
    active_[kept++] = index;
    if (edge.yTop > y) continue;
    crossings_.push_back({edge.xTop + (y - edge.yTop) * edge.dxdy, edge.west, edge.east});
  }
  active_.resize(kept);
  if (crossings_.empty()) return;
  std::sort(crossings_.begin(), crossings_.end(),
            [](const Crossing& a, const Crossing& b) { return a.x < b.x; });
  double origin = clip_.x0;
  // Crossings far outside the clip are held just outside it, where they cover the same samples.
  double limit = clip_.Width() + 1.0;
  auto sampleAt = [&](double x) {
    double offset = std::clamp(x - origin, -1.0, limit);
    return static_cast<int64_t>(std::ceil(offset * samples_ - 0.5));
  };
  auto toggle = [&](int style, int step) {
    if (style <= 0) return;
    int& w = winding_[static_cast<size_t>(style)];
    w += step;
    bool in = rule == FillRule::NonZero ? w != 0 : (w & 1) != 0;
    uint64_t bit = uint64_t{1} << (style & 63);
    uint64_t& word = inside_[static_cast<size_t>(style >> 6)];
    word = in ? (word | bit) : (word & ~bit);
  };
  auto winner = [&]() {
    for (size_t i = inside_.size(); i-- > 0;)
      if (inside_[i]) return static_cast<int>(i * 64 + 63 - std::countl_zero(inside_[i]));
    return 0;
  };
  for (size_t i = 0; i < crossings_.size(); ++i) {
    const Crossing& c = crossings_[i];
    toggle(c.west, -1);
    toggle(c.east, +1);
    if (i + 1 == crossings_.size()) break;
    int style = winner();
    if (style > 0) AddSpan(style, sampleAt(c.x), sampleAt(crossings_[i + 1].x));
  }
  // Every region closes by the end of the line in a well-formed shape; an open one does not
  // leak into the next line.
  std::fill(winding_.begin(), winding_.end(), 0);
  std::fill(inside_.begin(), inside_.end(), 0);
}

void Rasterizer::EmitRow(int y, CoverageSink& sink) {
  runs_.clear();
  size_t cells = static_cast<size_t>(clip_.Width()) + 2;
  int full = samples_ * samples_;
  int scale = 256 / full;
  size_t needed = 0;
  for (int slot = 0; slot < slotsUsed_; ++slot) {
    const StyleRow& row = slots_[static_cast<size_t>(slot)];
    needed += static_cast<size_t>(std::max(0, row.maxX - row.minX + 1));
  }
  if (coverage_.size() < needed) coverage_.resize(needed);
  size_t offset = 0;
  for (int slot = 0; slot < slotsUsed_; ++slot) {
    StyleRow& row = slots_[static_cast<size_t>(slot)];
    int32_t* direct = &direct_[static_cast<size_t>(slot) * cells];
    int32_t* delta = &delta_[static_cast<size_t>(slot) * cells];
    int count = row.maxX - row.minX + 1;
    if (count > 0) {
      uint16_t* out = &coverage_[offset];
      int32_t running = 0;
      for (int x = row.minX; x <= row.maxX; ++x) {
        running += delta[x];
        out[x - row.minX] = static_cast<uint16_t>((direct[x] + running) * scale);
      }
      runs_.push_back({row.style, clip_.x0 + row.minX, clip_.x0 + row.maxX + 1, out});
      offset += static_cast<size_t>(count);
    }
    if (count > 0) {
      size_t end = std::min(cells, static_cast<size_t>(row.maxX) + 2);
      std::fill(direct + row.minX, direct + end, 0);
      std::fill(delta + row.minX, delta + end, 0);
    }
    slotOf_[static_cast<size_t>(row.style)] = -1;
  }
  slotsUsed_ = 0;
  if (!runs_.empty()) sink.Row(y, runs_);
}

void Rasterizer::RenderRow(int y, FillRule rule, CoverageSink& sink) {
  for (int s = 0; s < samples_; ++s) SampleLine(y + (s + 0.5) / samples_, rule);
  EmitRow(y, sink);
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
  winding_.assign(styles, 0);
  inside_.assign((styles + 63) / 64, 0);
  slotOf_.assign(styles, -1);
  slotsUsed_ = 0;
  // The per-slot cells are laid out for one clip width; another width starts them afresh.
  size_t cells = static_cast<size_t>(clip_.Width()) + 2;
  if (cells != cellsPerSlot_) {
    cellsPerSlot_ = cells;
    slots_.clear();
    direct_.clear();
    delta_.clear();
  }
  active_.clear();
  nextEdge_ = 0;
  for (int y = y0; y < y1; ++y) RenderRow(y, rule, sink);
}

}  // namespace vantrel::render
