/*
 * Turns the engine's display list into a flat list of draw steps and paints them, redrawing only
 * pixels that changed. StepBuilder walks clips in drawing order, emitting shape and text steps
 * with device matrix, colours and pixel bounds. Mask and group steps bracket masks, clip layers,
 * field cut-outs and blend modes. Render builds the steps, compares them with the last frame's to
 * find dirty rectangles, and DrawSteps replays them into each rectangle with stacks of mask
 * buffers and group canvases.
 */
#include "core/stage_view/renderer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/player/clip.h"
#include "core/player/clip_geometry.h"
#include "core/player/display_access.h"
#include "core/player/drawing.h"
#include "core/player/object.h"
#include "core/render/bitmap_surface.h"

namespace vantrel::render {

using player::ClipState;
using player::Object;

// Decides whether a step is unchanged for dirty-rectangle finding. Shapes, texts and libraries
// compare as pointers, matrices field by field, and surfaceChanges catches bitmap fills whose
// pixels changed.
bool DrawStep::operator==(const DrawStep& other) const {
  auto sameMatrix = [](const Matrix& a, const Matrix& b) {
    return a.scaleX == b.scaleX && a.scaleY == b.scaleY && a.rotate0 == b.rotate0 &&
           a.rotate1 == b.rotate1 && a.translateX == b.translateX && a.translateY == b.translateY;
  };
  return op == other.op && mask == other.mask && shape == other.shape && text == other.text &&
         library == other.library && sameMatrix(toDevice, other.toDevice) &&
         colors == other.colors && bounds == other.bounds && surfaceChanges == other.surfaceChanges;
}

namespace {

// Caps how deep Visit recurses into children.
constexpr int kMaxNesting = 256;
constexpr size_t kMaxDirtyRects = 8;
// Coordinates are clamped before the int cast so a huge scale cannot overflow it.
constexpr double kFarAway = 1e8;

// The pixels a rectangle of twips covers under the matrix, with a pixel to spare for
// anti-aliasing and hairlines.
IntRect DeviceBounds(const Rect& rect, const Matrix& m) {
  // An invalid rectangle gives the default, empty IntRect.
  if (!rect.valid) return {};
  double xs[4], ys[4];
  Point corners[4] = {{rect.xMin, rect.yMin},
                      {rect.xMax, rect.yMin},
                      {rect.xMin, rect.yMax},
                      {rect.xMax, rect.yMax}};
  for (int i = 0; i < 4; ++i) {
    // The affine map: x' = scaleX·x + rotate1·y + translateX, y' = rotate0·x + scaleY·y +
    // translateY.
    xs[i] = m.scaleX * corners[i].x + m.rotate1 * corners[i].y + m.translateX;
    ys[i] = m.rotate0 * corners[i].x + m.scaleY * corners[i].y + m.translateY;
  }
  auto low = [](double v) {
    // Two pixels of margin on each side. Example: x from 10.3 to 50.6 gives pixels 8 to 53.
    return static_cast<int>(std::floor(std::clamp(v, -kFarAway, kFarAway))) - 2;
  };
  auto high = [](double v) {
    return static_cast<int>(std::ceil(std::clamp(v, -kFarAway, kFarAway))) + 2;
  };
  return {low(*std::min_element(xs, xs + 4)), low(*std::min_element(ys, ys + 4)),
          high(*std::max_element(xs, xs + 4)), high(*std::max_element(ys, ys + 4))};
}

// Sums generation + 1 of every bitmap fill's surface; the + 1 makes a surface at generation 0
// differ from none. A new generation changes the sum, so the step compares unequal and is redrawn.
uint64_t SurfaceChanges(const Shape& shape) {
  uint64_t changes = 0;
  for (const StyleGroup& group : shape.groups) {
    for (const FillStyle& fill : group.fills)
      if (fill.surface) changes += fill.surface->Generation() + 1;
    for (const LineStyle& line : group.lines)
      if (line.fill.surface) changes += line.fill.surface->Generation() + 1;
  }
  return changes;
}

// Walks the display list in drawing order and writes the steps that draw it.
class StepBuilder {
 public:
  StepBuilder(CharacterLibrary& library, std::vector<DrawStep>& steps, const Matrix& stage,
              FieldPictures& fields, DeviceFonts* fonts)
      : library_(library), steps_(steps), stage_(stage), fields_(fields), fonts_(fonts) {}

  void Visit(const Object* clip, const Matrix& parent, const ColorTransform& parentColors,
             int nesting) {
    const ClipState& state = *clip->clip;
    if (state.removed || !state.visible || nesting > kMaxNesting) return;
    Matrix toDevice = player::Multiply(parent, state.matrix);
    ColorTransform colors = Concatenate(parentColors, OwnColors(state));
    // While a mask is drawn, blend modes are ignored.
    Blend blend = maskDepth_ ? Blend::Normal : static_cast<Blend>(state.blendMode);
    // Alpha and erase act on the group of a clip beneath them; without one they draw nothing.
    if ((blend == Blend::Alpha || blend == Blend::Erase) && groups_.empty()) return;
    // A clip with a blend mode draws into a group canvas of its own.
    if (blend != Blend::Normal) BeginGroup();
    // A clip drawn as part of a mask does not apply its own setMask mask.
    bool masked = !maskDepth_ && MaskOf(state);
    // The mask steps come before the content, so the content draws through the mask.
    int mask = masked ? MaskWith(state.mask, nesting) : 0;
    Content(state, toDevice, colors);
    Children(state, toDevice, colors, nesting);
    if (masked) EndMask(mask);
    if (blend != Blend::Normal) EndGroup(blend);
  }

  // The clip's content and children under toDevice, as BitmapData.draw shows it: its own
  // place, colours and visibility left out, its setMask mask kept. A clip that masks another
  // draws nothing.
  void VisitAlone(const Object* clip, const Matrix& toDevice, const ColorTransform& colors) {
    const ClipState& state = *clip->clip;
    if (state.removed) return;
    // The clip serving as its parent's setMask mask draws nothing itself.
    if (state.maskOf && state.maskOf->clip && state.maskOf->clip->mask == clip) return;
    Matrix inverse;
    // A setMask mask is placed relative to the stage, so stage_ is re-based to toDevice times the
    // inverse of the clip's stage matrix. The mask then sits where it does relative to the clip. A
    // matrix that cannot be inverted leaves the mask out.
    bool masked = MaskOf(state) && player::Invert(player::ClipToStage(clip), inverse);
    int mask = 0;
    if (masked) {
      stage_ = player::Multiply(toDevice, inverse);
      mask = MaskWith(state.mask, 0);
    }
    Content(state, toDevice, colors);
    Children(state, toDevice, colors, 0);
    if (masked) EndMask(mask);
  }

  // Three pixels of yellow just inside the stage rectangle, over everything.
  void FocusFrame(const Rect& around) {
    // 60 twips are three pixels.
    constexpr double kWidth = 60;
    auto shape = std::make_shared<Shape>();
    shape->bounds = around;
    Rect inner = {around.xMin + kWidth, around.yMin + kWidth, around.xMax - kWidth,
                  around.yMax - kWidth, true};
    // A stage too small for the frame loses the inner rectangle and is filled whole.
    if (inner.xMin >= inner.xMax || inner.yMin >= inner.yMax) inner.valid = false;
    StyleGroup group;
    group.fills.push_back({.kind = FillKind::Solid, .color = 0xFFFFFF00});
    for (const Rect& r : {around, inner}) {
      if (!r.valid) continue;
      Path path;
      // Both rectangles are paths of the same fill; the inner one bounds the hole the frame
      // surrounds.
      path.fill1 = 1;
      path.start = {r.xMin, r.yMin};
      for (Point p : {Point{r.xMax, r.yMin}, Point{r.xMax, r.yMax}, Point{r.xMin, r.yMax},
                      Point{r.xMin, r.yMin}})
        path.segments.push_back({.to = p});
      group.paths.push_back(std::move(path));
    }
    shape->groups.push_back(std::move(group));
    // Drawn with the stage matrix and no colour change, after everything else, so it lies on top.
    AddShape(std::move(shape), stage_, ColorTransform{});
  }

 private:
  static ColorTransform OwnColors(const ClipState& state) {
    ColorTransform colors = state.colorTransform;
    // An alpha other than 100 replaces the alpha multiplier of the colour transform.
    if (state.alpha != 100) colors.mulA = state.alpha / 100;
    return colors;
  }

  // A setMask mask still on the display list.
  static bool MaskOf(const ClipState& state) {
    return state.mask && state.mask->clip && !state.mask->clip->removed;
  }

  int MaskWith(const Object* mask, int nesting) {
    // The mask is drawn in its own parent's place on the stage, not under the masked clip.
    Matrix toDevice = player::Multiply(stage_, player::ClipToStage(mask->clip->parent));
    BeginMask();
    // Like a clip layer, a mask masks even when it is not visible.
    VisitMaskLayer(mask, toDevice, nesting + 1);
    return UseMask();
  }

  void BeginMask() {
    Emit(DrawStep::Op::BeginMask);
    ++maskDepth_;
    // Collects the pixels the mask's drawings cover, for the UseMask step.
    maskArea_ = {};
  }

  // Returns the mask's number, for the step that ends it.
  int UseMask() {
    --maskDepth_;
    // The index of the UseMask step serves as the mask's number, unique within the list.
    int id = static_cast<int>(steps_.size());
    DrawStep& step = Emit(DrawStep::Op::UseMask);
    step.bounds = maskArea_;
    step.mask = id;
    return id;
  }

  void EndMask(int id) { Emit(DrawStep::Op::EndMask).mask = id; }

  void BeginGroup() {
    Emit(DrawStep::Op::BeginGroup);
    groups_.push_back({});
  }

  // The group's step covers all its steps do, so that a change of its mode redraws them.
  void EndGroup(Blend blend) {
    IntRect area = groups_.back();
    groups_.pop_back();
    // A nested group's area also counts for the group around it.
    if (!groups_.empty()) groups_.back() = groups_.back().Union(area);
    DrawStep& step = Emit(DrawStep::Op::EndGroup);
    step.blend = blend;
    step.bounds = area;
  }

  void Children(const ClipState& state, const Matrix& toDevice, const ColorTransform& colors,
                int nesting) {
    // Open clip layers: the last depth each masks, and its mask. A layer inside another's
    // range is cut to it and keeps that shape when the outer one ends.
    std::vector<std::pair<int, int>> clipEnds;
    // Closes every open layer whose last masked depth is below the depth about to be drawn.
    // Example: a layer at depth 1 with clip depth 5 masks depths 2 to 5 and ends before depth 6.
    auto endBefore = [&](int depth) {
      for (auto it = clipEnds.begin(); it != clipEnds.end();) {
        if (it->first >= depth) {
          ++it;
          continue;
        }
        EndMask(it->second);
        it = clipEnds.erase(it);
      }
    };
    for (const auto& [depth, child] : state.children) {
      const ClipState& childState = *child->clip;
      if (childState.removed) continue;
      endBefore(depth);
      if (childState.clipLayer) {
        // Clip layers met while drawing a mask are skipped, since masks are not nested in masks
        // here.
        if (maskDepth_) continue;
        BeginMask();
        VisitMaskLayer(child, toDevice, nesting + 1);
        // The layer is recorded after UseMask, so the later children at or below its clip depth
        // draw through it.
        clipEnds.emplace_back(childState.clipDepth, UseMask());
        continue;
      }
      // A child that serves as some clip's setMask mask is drawn only as that mask.
      if (childState.maskOf && childState.maskOf->clip && childState.maskOf->clip->mask == child)
        continue;
      Visit(child, toDevice, colors, nesting + 1);
    }
    // Closes the layers still open after the last child.
    endBefore(std::numeric_limits<int>::max());
  }

  // A clip layer masks even when it is not visible.
  void VisitMaskLayer(const Object* clip, const Matrix& parent, int nesting) {
    const ClipState& state = *clip->clip;
    Matrix toDevice = player::Multiply(parent, state.matrix);
    // Colour transforms are not carried into a mask.
    Content(state, toDevice, ColorTransform{});
    Children(state, toDevice, ColorTransform{}, nesting);
  }

  void Content(const ClipState& state, const Matrix& toDevice, const ColorTransform& colors) {
    // The drawing lies beneath what was loaded into the clip, as beneath its children.
    if (state.drawing) AddShape(state.drawing->Snapshot(), toDevice, colors);
    if (state.picture) AddShape(state.picture, toDevice, colors);
    if (state.textField) {
      Field(state.textField, toDevice, colors);
      // A clip holding a text field draws nothing of a button or character.
      return;
    }
    if (state.character == player::CharacterKind::Button) {
      // A button draws the parts of its current state; parts never morph, so the ratio is 0.
      if (auto parts = library_.ButtonOf(state.characterId, state.buttonState))
        for (const ButtonPart& part : *parts)
          Character(part.characterId, 0, player::Multiply(toDevice, part.matrix),
                    Concatenate(colors, part.colors));
      return;
    }
    if (state.character == player::CharacterKind::Shape ||
        state.character == player::CharacterKind::Text)
      Character(state.characterId, state.ratio, toDevice, colors);
  }

  // Background and border, then the text cut to the field's box. A field in device fonts is
  // not drawn at all once it is turned or mirrored, as in the player.
  void Field(const std::shared_ptr<player::TextFieldState>& field, const Matrix& toDevice,
             const ColorTransform& inherited) {
    // Upright means no rotation or skew and both scales positive.
    bool upright = toDevice.rotate0 == 0 && toDevice.rotate1 == 0 && toDevice.scaleX > 0 &&
                   toDevice.scaleY > 0;
    if (!field->embedFonts && !upright) return;
    Matrix snapped = toDevice;
    if (upright) SnapToPixels(snapped, field->bounds);
    // Nor does such a field take alpha.
    ColorTransform colors = inherited;
    // A device-font field is drawn at full alpha whatever its clip's alpha.
    if (!field->embedFonts) {
      colors.mulA = 1;
      colors.addA = 0;
    }
    const FieldPicture& picture = fields_.Of(field, fonts_);
    if (picture.box) AddShape(picture.box, snapped, colors);
    if (picture.text->glyphs.empty()) return;
    // Inside a mask the text goes in without a cut-out of its own.
    if (maskDepth_) {
      AddText(picture.text, snapped, colors);
      return;
    }
    BeginMask();
    AddShape(picture.area, snapped, ColorTransform{});
    int mask = UseMask();
    AddText(picture.text, snapped, colors);
    EndMask(mask);
  }

  // Moves an upright field so that its top left corner falls on a whole pixel.
  static void SnapToPixels(Matrix& m, const Rect& bounds) {
    // Example: a corner landing at x = 100.4 moves the translation by -0.4, so it lands on pixel
    // edge 100.
    double x = m.scaleX * bounds.xMin + m.translateX;
    double y = m.scaleY * bounds.yMin + m.translateY;
    m.translateX += std::round(x) - x;
    m.translateY += std::round(y) - y;
  }

  // A shape, morph or static text; other characters draw nothing here.
  void Character(int id, int ratio, const Matrix& toDevice, const ColorTransform& colors) {
    if (auto text = library_.TextOf(id)) {
      AddText(std::move(text), toDevice, colors);
      return;
    }
    // A morph is drawn at the clip's ratio.
    AddShape(library_.IsMorph(id) ? library_.MorphOf(id, ratio) : library_.ShapeOf(id), toDevice,
             colors);
  }

  void AddShape(std::shared_ptr<const Shape> shape, const Matrix& toDevice,
                const ColorTransform& colors) {
    if (!shape || shape->groups.empty()) return;
    Rect bounds = shape->bounds;
    if (DrawStep* step = AddDrawing(DrawStep::Op::Shape, bounds, toDevice, colors)) {
      step->surfaceChanges = SurfaceChanges(*shape);
      step->shape = std::move(shape);
    }
  }

  void AddText(std::shared_ptr<const StaticText> text, const Matrix& toDevice,
               const ColorTransform& colors) {
    if (!text || text->glyphs.empty()) return;
    Rect bounds = text->bounds;
    if (DrawStep* step = AddDrawing(DrawStep::Op::Text, bounds, toDevice, colors))
      step->text = std::move(text);
  }

  // A step that draws within the bounds; none when they cover no pixel.
  DrawStep* AddDrawing(DrawStep::Op op, const Rect& bounds, const Matrix& toDevice,
                       const ColorTransform& colors) {
    // Bounds are not cut to the canvas here; DrawSteps cuts them to the area it redraws.
    IntRect pixels = DeviceBounds(bounds, toDevice);
    if (pixels.Empty()) return nullptr;
    DrawStep& step = Emit(op);
    step.toDevice = toDevice;
    step.colors = colors;
    step.bounds = pixels;
    // While a mask is built, its area grows with every drawing inside it.
    if (maskDepth_) maskArea_ = maskArea_.Union(pixels);
    if (!groups_.empty()) groups_.back() = groups_.back().Union(pixels);
    return &step;
  }

  DrawStep& Emit(DrawStep::Op op) {
    DrawStep& step = steps_.emplace_back();
    step.op = op;
    // Each step keeps its library so that the painter can look up characters later.
    step.library = &library_;
    return step;
  }

  CharacterLibrary& library_;
  std::vector<DrawStep>& steps_;
  Matrix stage_;
  FieldPictures& fields_;
  DeviceFonts* fonts_;
  int maskDepth_ = 0;
  IntRect maskArea_;
  std::vector<IntRect> groups_;  // the area each open group covers so far
};

void AddRect(std::vector<IntRect>& rects, const IntRect& rect, const IntRect& canvas) {
  // Only the part on the canvas is kept, and a rectangle wholly off it is dropped.
  IntRect clipped = rect.Intersect(canvas);
  if (!clipped.Empty()) rects.push_back(clipped);
}

// Overlapping rectangles become one; too many become their union.
std::vector<IntRect> Merge(std::vector<IntRect> rects) {
  bool merged = true;
  // Repeats until no two rectangles overlap, starting over after each merge, since the grown
  // rectangle may now overlap ones already passed.
  while (merged) {
    merged = false;
    for (size_t i = 0; i < rects.size() && !merged; ++i)
      for (size_t j = i + 1; j < rects.size(); ++j) {
        if (rects[i].Intersect(rects[j]).Empty()) continue;
        rects[i] = rects[i].Union(rects[j]);
        rects.erase(rects.begin() + static_cast<ptrdiff_t>(j));
        merged = true;
        break;
      }
  }
  // More than eight rectangles become their one union.
  if (rects.size() > kMaxDirtyRects) {
    IntRect all;
    for (const IntRect& rect : rects) all = all.Union(rect);
    return {all};
  }
  return rects;
}

void Intersect(MaskBuffer& mask, const MaskBuffer& outer) {
  // Multiplies coverages with rounding. Example: 255 and 128 give (32640 + 127) / 255 = 128. Both
  // buffers are made over the same area, so their sizes agree.
  for (size_t i = 0; i < mask.alpha.size(); ++i)
    mask.alpha[i] = static_cast<uint8_t>((mask.alpha[i] * outer.alpha[i] + 127) / 255);
}

}  // namespace

void DrawGlyphs(ShapePainter& painter, const StaticText& text, const Matrix& toDevice,
                const ColorTransform& colors, CharacterLibrary* library, ShapeOptions options,
                const Target& target) {
  Target glyphTarget = target;
  for (const PlacedGlyph& glyph : text.glyphs) {
    Matrix matrix = player::Multiply(toDevice, glyph.matrix);
    // Each glyph's own pixels only: a long text would otherwise sweep its whole area per glyph.
    glyphTarget.clip = DeviceBounds(glyph.glyph->bounds, matrix).Intersect(target.clip);
    if (glyphTarget.clip.Empty()) continue;
    // Each glyph fills with its own colour.
    options.fillColor = glyph.color;
    painter.Draw(*glyph.glyph, matrix, colors, library, options, glyphTarget);
  }
}

std::vector<DrawStep> ClipSteps(const player::Object* clip, const Matrix& toDevice,
                                const ColorTransform& colors, CharacterLibrary& library,
                                FieldPictures& fields, DeviceFonts* fonts) {
  std::vector<DrawStep> steps;
  StepBuilder builder(library, steps, toDevice, fields, fonts);
  // Uses the given matrix as the stage matrix too, until VisitAlone re-bases it for a setMask
  // mask.
  builder.VisitAlone(clip, toDevice, colors);
  return steps;
}

void DrawSteps(const std::vector<DrawStep>& steps, const IntRect& area, Canvas& canvas,
               const ShapeOptions& options, ShapePainter& painter) {
  std::vector<MaskBuffer> building;
  // Masks in use by number; the one made last is what draws through, the others having been
  // cut into it.
  std::vector<std::pair<int, MaskBuffer>> active;
  // Groups being drawn, each on a canvas of its own until it ends.
  std::vector<Canvas> groups;
  for (const DrawStep& step : steps) {
    // Steps draw into the innermost open group, or into the canvas when none is open.
    Canvas& into = groups.empty() ? canvas : groups.back();
    switch (step.op) {
      case DrawStep::Op::BeginGroup: {
        Canvas& group = groups.emplace_back();
        group.width = canvas.width;
        group.height = canvas.height;
        // A group starts transparent and as large as the canvas.
        group.pixels.assign(canvas.pixels.size(), 0);
        continue;
      }
      case DrawStep::Op::EndGroup: {
        // An EndGroup without an open group is ignored.
        if (groups.empty()) continue;
        Canvas group = std::move(groups.back());
        groups.pop_back();
        // The group is composited into the group around it, or into the canvas, within the area.
        Composite(step.blend, group, groups.empty() ? canvas : groups.back(), area);
        continue;
      }
      case DrawStep::Op::BeginMask:
        // A mask buffer covers only the area being redrawn and starts fully transparent.
        building.push_back(
            {area, std::vector<uint8_t>(static_cast<size_t>(area.Width()) * area.Height(), 0)});
        continue;
      case DrawStep::Op::UseMask: {
        if (building.empty()) continue;
        MaskBuffer mask = std::move(building.back());
        building.pop_back();
        // A new mask is cut by the one in use, so a clip masked twice shows only where both cover.
        if (!active.empty()) Intersect(mask, active.back().second);
        active.emplace_back(step.mask, std::move(mask));
        continue;
      }
      case DrawStep::Op::EndMask:
        // Removes the mask by number, wherever it is in the stack; later masks were already cut by
        // it.
        std::erase_if(active, [&](const auto& entry) { return entry.first == step.mask; });
        continue;
      default:
        break;
    }
    // The target carries the innermost active mask and, while one is being built, the buffer under
    // construction. Its clip is the step's pixels within the area.
    Target target{&into, active.empty() ? nullptr : &active.back().second,
                  building.empty() ? nullptr : &building.back(), step.bounds.Intersect(area)};
    if (target.clip.Empty()) continue;
    if (step.op == DrawStep::Op::Shape) {
      painter.Draw(*step.shape, step.toDevice, step.colors, step.library, options, target);
      continue;
    }
    DrawGlyphs(painter, *step.text, step.toDevice, step.colors, step.library, options, target);
  }
}

CharacterLibrary& Renderer::LibraryFor(const std::shared_ptr<const player::Movie>& movie) {
  // operator[] inserts a null entry for a new movie.
  auto& library = libraries_[movie.get()];
  if (!library) {
    // Only the movie being played is kept.
    for (auto it = libraries_.begin(); it != libraries_.end();)
      it = it->first != movie.get() ? libraries_.erase(it) : std::next(it);
    libraries_[movie.get()] = std::make_unique<CharacterLibrary>(movie);
    return *libraries_[movie.get()];
  }
  return *library;
}

std::vector<DrawStep> Renderer::BuildSteps(const player::Engine& engine, int width, int height) {
  std::vector<DrawStep> steps;
  const Object* root = player::DisplayAccess::Root(engine);
  auto movie = player::DisplayAccess::PlayedMovie(engine);
  if (!root || !movie) return steps;
  player::StageLayout layout = engine.Layout();
  // The layout's scale per twip is divided by 20 to scale twips into pixels; the offsets are used
  // as pixels.
  Matrix stage{layout.scaleX / 20, layout.scaleY / 20, 0, 0, layout.offsetX, layout.offsetY};
  // The geometric mean of the two scales. Example: scales 2 and 0.5 give a stage scale of 1.
  stageScale_ = std::sqrt(std::fabs(stage.scaleX * stage.scaleY));
  StepBuilder builder(LibraryFor(movie), steps, stage, fields_,
                      player::DisplayAccess::Fonts(engine));
  builder.Visit(root, stage, ColorTransform{}, 0);
  Rect focus = player::DisplayAccess::FocusRect(engine);
  // The focus frame comes last so it lies over the movie.
  if (focus.valid) builder.FocusFrame(focus);
  // Called after the walk, so fields not drawn this frame leave the cache.
  fields_.EndFrame();
  return steps;
}

std::vector<IntRect> Renderer::DirtyRects(const std::vector<DrawStep>& steps) const {
  IntRect canvas{0, 0, width_, height_};
  std::vector<IntRect> rects;
  const std::vector<DrawStep>& old = steps_;
  // With equal counts, steps are compared pair by pair, and a changed pair dirties both its old
  // and new bounds.
  if (steps.size() == old.size()) {
    for (size_t i = 0; i < steps.size(); ++i)
      if (!(steps[i] == old[i])) {
        AddRect(rects, steps[i].bounds, canvas);
        AddRect(rects, old[i].bounds, canvas);
      }
    return Merge(std::move(rects));
  }
  // Steps came or went: what lies between the common start and the common end changed.
  size_t prefix = 0;
  while (prefix < steps.size() && prefix < old.size() && steps[prefix] == old[prefix]) ++prefix;
  size_t suffix = 0;
  while (suffix < steps.size() - prefix && suffix < old.size() - prefix &&
         steps[steps.size() - 1 - suffix] == old[old.size() - 1 - suffix])
    ++suffix;
  for (size_t i = prefix; i < steps.size() - suffix; ++i) AddRect(rects, steps[i].bounds, canvas);
  for (size_t i = prefix; i < old.size() - suffix; ++i) AddRect(rects, old[i].bounds, canvas);
  return Merge(std::move(rects));
}

void Renderer::Draw(const std::vector<DrawStep>& steps, const IntRect& area, Canvas& canvas) {
  // The background is always drawn opaque.
  uint32_t background = 0xFF000000u | background_;
  for (int y = area.y0; y < area.y1; ++y)
    std::fill(canvas.Row(y) + area.x0, canvas.Row(y) + area.x1, background);
  ShapeOptions options;
  // Low quality turns off both anti-aliasing and bitmap smoothing.
  options.antiAlias = quality_ != player::Quality::Low;
  options.smoothBitmaps = quality_ != player::Quality::Low;
  options.stageScale = stageScale_;
  DrawSteps(steps, area, canvas, options, painter_);
}

std::vector<IntRect> Renderer::Render(const player::Engine& engine, Canvas& canvas,
                                      uint32_t backgroundRgb) {
  player::Quality quality = engine.GetQuality();
  // A new canvas size, background or quality makes the last frame's pixels useless for comparison.
  if (canvas.width != width_ || canvas.height != height_ || backgroundRgb != background_ ||
      quality != quality_)
    valid_ = false;
  width_ = canvas.width;
  height_ = canvas.height;
  background_ = backgroundRgb & 0xFFFFFF;
  quality_ = quality;
  std::vector<DrawStep> steps = BuildSteps(engine, width_, height_);
  // Before a valid frame, the whole canvas is redrawn.
  std::vector<IntRect> rects = valid_ ? DirtyRects(steps) : std::vector<IntRect>{canvas.Area()};
  // A canvas with no pixels draws nothing.
  if (canvas.Area().Empty()) rects.clear();
  for (const IntRect& rect : rects) Draw(steps, rect, canvas);
  // Kept for the next frame's comparison.
  steps_ = std::move(steps);
  valid_ = true;
  return rects;
}

std::vector<std::string> Renderer::Problems() const {
  std::vector<std::string> problems;
  // Gathers the problems of every library held.
  for (const auto& [movie, library] : libraries_)
    problems.insert(problems.end(), library->Problems().begin(), library->Problems().end());
  return problems;
}

}  // namespace vantrel::render
