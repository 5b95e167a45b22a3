// Hit testing with many buttons on stage: the time the engine takes to follow one mouse move
// (finding the topmost button under the mouse by the shapes of its hit state, and running the
// roll-over and roll-out transitions), for 1 and for 1,000 buttons, beside a plain scan of the
// same buttons' bounding boxes in the same run (the least any hit test by boxes can cost).
//
//     bench_hit_test [MOVES]
//
// Prints one line per case: "buttons N: exact X us/move, boxes Y us/move". Never fails on a time.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "../tests/core/render/tag_writer.h"
#include "core/player/engine.h"

namespace {

using vantrel::render::testing::Bytes;
using vantrel::render::testing::PlaceTag;
using vantrel::render::testing::Records;
using vantrel::render::testing::ShapeTag;
using vantrel::render::testing::SolidFill;
using vantrel::render::testing::BitWriter;
using vantrel::render::testing::WriteMatrix;

constexpr int kDefineShape3 = 32, kDefineButton2 = 34, kPlaceObject2 = 26;
constexpr int kStageWidth = 550, kStageHeight = 400;  // the test movies' stage
constexpr int kColumns = 40, kRows = 25;
constexpr double kCellWidth = double(kStageWidth) / kColumns;
constexpr double kCellHeight = double(kStageHeight) / kRows;
constexpr int kSide = 12;  // pixels; a square ring with a hole of half its side

struct QuietHost : vantrel::player::EngineHost {
  void OnFSCommand(const std::string&, const std::string&) override {}
  void OnTrace(const std::string&) override {}
};

// A ring: the outer square and the hole, both outlines the same way (even-odd makes the hole).
Bytes RingShape(uint16_t id) {
  constexpr int side = kSide * 20, hole = side / 4;
  Records records;
  records.Rect(0, 0, side, side, 0, 1).Rect(hole, hole, side - hole, side - hole, 0, 1);
  return ShapeTag(kDefineShape3, id, {SolidFill(0xFF3060C0)}, {}, records, {0, side, 0, side});
}

// DefineButton2 showing the ring in its up state and hit by it, with no actions.
Bytes RingButton(uint16_t id, uint16_t shape) {
  BitWriter parts;
  parts.Byte(0x01 | 0x08);
  parts.U16(shape);
  parts.U16(1);
  WriteMatrix(parts, {});
  parts.Align();
  parts.Byte(0);
  parts.Byte(0);
  Bytes body = parts.Take();
  BitWriter w;
  w.U16(id);
  w.Byte(0);
  w.U16(0);  // no actions
  w.Append(body);
  return w.Take();
}

struct Box {
  double x0, y0, x1, y1;
};

vantrel::player::testing::Movie ButtonsMovie(int count, std::vector<Box>& boxes) {
  vantrel::player::testing::Movie movie(8);
  movie.RawTag(kDefineShape3, RingShape(1));
  movie.RawTag(kDefineButton2, RingButton(2, 1));
  for (int i = 0; i < count; ++i) {
    double x = (i % kColumns) * kCellWidth, y = (i / kColumns % kRows) * kCellHeight;
    vantrel::render::testing::Placement place;
    place.depth = static_cast<uint16_t>(i + 1);
    place.character = 2;
    place.matrix = {1, 0, 0, 1, static_cast<int32_t>(x * 20), static_cast<int32_t>(y * 20)};
    movie.RawTag(kPlaceObject2, PlaceTag(place));
    boxes.push_back({x, y, x + kSide, y + kSide});
  }
  movie.EmptyFrame();
  return movie;
}

struct Figures {
  double exactMicros, boxMicros;
};

Figures Measure(int count, int moves) {
  std::vector<Box> boxes;
  QuietHost host;
  vantrel::player::Engine engine(host);
  engine.Load(ButtonsMovie(count, boxes).Build());
  engine.SetDisplaySize(kStageWidth, kStageHeight);
  engine.Tick();
  std::mt19937 random(7);
  std::uniform_real_distribution<double> across(0, kStageWidth), down(0, kStageHeight);
  std::vector<std::pair<double, double>> points;
  for (int i = 0; i < moves; ++i) points.push_back({across(random), down(random)});

  using Clock = std::chrono::steady_clock;
  auto start = Clock::now();
  for (auto [x, y] : points) engine.MouseMove(x, y);
  double exact = std::chrono::duration<double, std::micro>(Clock::now() - start).count();

  start = Clock::now();
  long found = 0;
  for (auto [x, y] : points)
    for (auto it = boxes.rbegin(); it != boxes.rend(); ++it)
      if (x >= it->x0 && x < it->x1 && y >= it->y0 && y < it->y1) {
        found += it - boxes.rbegin();
        break;
      }
  double box = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
  if (found < 0) std::puts("");  // keeps the scan from being optimised away
  return {exact / moves, box / moves};
}

}  // namespace

int main(int argc, char** argv) {
  int moves = argc > 1 ? std::atoi(argv[1]) : 20000;
  if (moves <= 0) {
    std::fprintf(stderr, "usage: bench_hit_test [MOVES]\n");
    return 2;
  }
  for (int count : {1, 1000}) {
    Figures figures = Measure(count, moves);
    std::printf("buttons %d: exact %.2f us/move, boxes %.3f us/move\n", count,
                figures.exactMicros, figures.boxMicros);
  }
  return 0;
}
