#pragma once
#include <cstdint>
#include <memory>

#include "core/render/shape.h"

namespace vantrel::player {

// What a clip's drawing methods (beginFill, lineStyle, moveTo, lineTo, curveTo, endFill)
// have drawn: a shape built as they are called, shown beneath the clip's children. Each fill
// starts a style group of its own, so later fills and their lines cover earlier ones.
class Drawing {
 public:
  void BeginFill(const render::FillStyle& fill);
  void EndFill();
  void SetLine(const render::LineStyle& line);
  void ClearLine();
  void MoveTo(render::Point to);
  void LineTo(render::Point to);
  void CurveTo(render::Point control, render::Point to);
  void Clear();

  // The shape as it stands, with an open fill closed; the same object until the next change.
  std::shared_ptr<const render::Shape> Snapshot();
  bool Empty() const;

 private:
  void StartGroup();
  void AddSegment(const render::Segment& segment);
  void CloseFill();
  bool FillOpen() const;
  render::Path ClosingEdge() const;
  render::StyleGroup& Group();
  render::Path& CurrentPath();
  void Changed() { snapshot_.reset(); }

  render::Shape shape_;
  int fill_ = 0;  // current styles in the last group, 0 for none
  int line_ = 0;
  render::Point pen_;
  render::Point fillStart_;  // where the fill's current outline began
  bool pathOpen_ = false;    // the last path takes further segments
  std::shared_ptr<const render::Shape> snapshot_;
};

}  // namespace vantrel::player
