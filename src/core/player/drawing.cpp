/*
 * Builds the render::Shape for a clip's drawing calls step by step. Between calls it keeps the
 * pen, the current fill and line as 1-based indices into the last group's style lists (0 for
 * none), and whether the last path still takes segments. A style change or MoveTo closes that
 * path, so the next segment starts a new one. A fill's outline is closed with a line-less edge
 * back to its start, either when the fill ends or, in a copy, in Snapshot. The snapshot is cached
 * until Changed drops it.
 */
#include "core/player/drawing.h"

#include <algorithm>

namespace vantrel::player {

using render::Path;
using render::Point;
using render::Segment;

render::StyleGroup& Drawing::Group() {
  // A first group is made on demand, so a line or segment drawn before any fill has somewhere to
  // go.
  if (shape_.groups.empty()) shape_.groups.emplace_back();
  return shape_.groups.back();
}

void Drawing::StartGroup() {
  shape_.groups.emplace_back();
  fill_ = 0;
  pathOpen_ = false;
  // The line style carries over into the new group.
  if (line_ > 0) {
    // size() - 2 is the group before the one just added. Style indices are counted per group, so
    // the line is copied over and line_ becomes 1 to keep the same stroke.
    render::LineStyle line = shape_.groups[shape_.groups.size() - 2].lines[line_ - 1];
    shape_.groups.back().lines.push_back(line);
    line_ = 1;
  }
}

void Drawing::BeginFill(const render::FillStyle& fill) {
  // The old outline is closed inside its own group before the new group starts.
  CloseFill();
  StartGroup();
  Group().fills.push_back(fill);
  fill_ = static_cast<int>(Group().fills.size());
  fillStart_ = pen_;
  Changed();
}

void Drawing::EndFill() {
  CloseFill();
  fill_ = 0;
  pathOpen_ = false;
  Changed();
}

void Drawing::SetLine(const render::LineStyle& line) {
  Group().lines.push_back(line);
  line_ = static_cast<int>(Group().lines.size());
  pathOpen_ = false;
  Changed();
}

void Drawing::ClearLine() {
  line_ = 0;
  pathOpen_ = false;
}

Path& Drawing::CurrentPath() {
  auto& paths = Group().paths;
  if (!pathOpen_) {
    Path path;
    path.fill1 = fill_;
    path.line = line_;
    path.start = pen_;
    paths.push_back(path);
    pathOpen_ = true;
  }
  return paths.back();
}

void Drawing::AddSegment(const Segment& segment) {
  // With neither fill nor line, a segment only moves the pen. Nothing is drawn, so the snapshot
  // stays valid.
  if (fill_ == 0 && line_ == 0) {
    pen_ = segment.to;
    return;
  }
  CurrentPath().segments.push_back(segment);
  pen_ = segment.to;
  Changed();
}

bool Drawing::FillOpen() const {
  // A pen already back at the outline's start needs no closing edge. Example: moveTo(0,0),
  // lineTo(100,0), lineTo(0,0) adds none.
  return fill_ > 0 && (pen_.x != fillStart_.x || pen_.y != fillStart_.y);
}

// A fill's outline is closed with a straight edge that carries no line.
Path Drawing::ClosingEdge() const {
  Path closing;
  closing.fill1 = fill_;
  closing.start = pen_;
  Segment back;
  back.to = fillStart_;
  closing.segments.push_back(back);
  return closing;
}

void Drawing::CloseFill() {
  if (!FillOpen()) return;
  Group().paths.push_back(ClosingEdge());
  pen_ = fillStart_;
  pathOpen_ = false;
}

void Drawing::MoveTo(Point to) {
  CloseFill();
  pen_ = to;
  // Each MoveTo starts a new outline, so each sub-outline of a fill closes back to its own start.
  fillStart_ = to;
  pathOpen_ = false;
}

void Drawing::LineTo(Point to) {
  Segment segment;
  segment.to = to;
  AddSegment(segment);
}

void Drawing::CurveTo(Point control, Point to) {
  Segment segment;
  segment.to = to;
  segment.control = control;
  segment.curve = true;
  AddSegment(segment);
}

void Drawing::Clear() {
  shape_ = render::Shape{};
  fill_ = 0;
  line_ = 0;
  pen_ = fillStart_ = Point{};
  pathOpen_ = false;
  Changed();
}

bool Drawing::Empty() const {
  for (const auto& group : shape_.groups)
    if (!group.paths.empty()) return false;
  return true;
}

std::shared_ptr<const render::Shape> Drawing::Snapshot() {
  if (snapshot_) return snapshot_;
  auto shape = std::make_shared<render::Shape>(shape_);
  // The closing edge goes only into the copy. shape_ stays open, so a later LineTo carries on from
  // the pen.
  if (FillOpen()) shape->groups.back().paths.push_back(ClosingEdge());
  Rect& bounds = shape->bounds;
  double pad = 0;
  for (const auto& group : shape->groups) {
    // pad is half the widest line in any group and is added on every side, even around paths
    // without a line. Example: a width of 40 grows each side by 20.
    for (const auto& line : group.lines) pad = std::max(pad, line.width / 2);
    for (const auto& path : group.paths) {
      auto add = [&](Point p) {
        // The first point seeds the bounds. A shape with no paths keeps invalid bounds and gets no
        // pad.
        if (!bounds.valid) bounds = {p.x, p.y, p.x, p.y, true};
        bounds.xMin = std::min(bounds.xMin, p.x);
        bounds.yMin = std::min(bounds.yMin, p.y);
        bounds.xMax = std::max(bounds.xMax, p.x);
        bounds.yMax = std::max(bounds.yMax, p.y);
      };
      add(path.start);
      for (const auto& segment : path.segments) {
        add(segment.to);
        if (segment.curve) add(segment.control);
      }
    }
  }
  if (bounds.valid) {
    bounds.xMin -= pad;
    bounds.yMin -= pad;
    bounds.xMax += pad;
    bounds.yMax += pad;
  }
  snapshot_ = shape;
  return snapshot_;
}

}  // namespace vantrel::player
