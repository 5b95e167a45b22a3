// Speed of the built-in player's engine: actions per second on a loop-heavy movie, script
// function calls per second, the time to parse and start a 5 MB movie, frames per second on a
// long timeline and name lookups among many children. Prints figures;
// never fails on a time.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#ifdef _WIN32
#include <windows.h>
// after windows.h, which it needs
#include <psapi.h>
#else
#include <sys/resource.h>
#endif

#include "../tests/core/player/swf_builder.h"
#include "core/player/engine.h"

namespace {

using vantrel::player::testing::Actions;
using vantrel::player::testing::Bytes;
using vantrel::player::testing::Movie;
using vantrel::player::testing::Put16;
using vantrel::player::testing::Put32;
using vantrel::player::testing::PutString;

// Keeps only the latest traced text, which each benchmark reads back as its result; fscommands are
// dropped.
struct QuietHost : vantrel::player::EngineHost {
  void OnFSCommand(const std::string&, const std::string&) override {}
  void OnTrace(const std::string& text) override { last = text; }
  std::string last;
};

// Passes per frame in both loop movies; main multiplies it by the frame count for its totals.
constexpr int kIterations = 100000;

// r1 counts to kIterations while r2 sums: 15 actions per pass.
Actions CountingLoop() {
  Actions a;
  a.PushInt(0).StoreRegister(1).Op(0x17).PushInt(0).StoreRegister(2).Op(0x17);
  // Each of the three loop lines adds five actions, which gives the 15 per pass that main
  // multiplies by.
  a.Label("loop").PushRegister(1).PushInt(kIterations).Op(0x48).Op(0x12).If("done");
  a.PushRegister(2).PushRegister(1).Op(0x47).StoreRegister(2).Op(0x17);
  a.PushRegister(1).Op(0x50).StoreRegister(1).Op(0x17).Jump("loop");
  // Register 2 reaches the host's last text here, which SecondsFor returns and main prints as the
  // sum.
  a.Label("done").PushRegister(2).Op(0x26);
  return a;
}

// Calls a two-argument script function once per pass.
Actions CallingLoop() {
  Actions body;
  body.PushRegister(1).PushRegister(2).Op(0x47).Op(0x3E);
  Actions a;
  // The function's parameters x and y land in registers 1 and 2, the two registers its body reads
  // and combines.
  a.Function2("add", 3, 0x2A, {{1, "x"}, {2, "y"}}, body);
  a.PushInt(0).StoreRegister(1).Op(0x17).PushInt(0).StoreRegister(2).Op(0x17);
  a.Label("loop").PushRegister(1).PushInt(kIterations).Op(0x48).Op(0x12).If("done");
  // Pushes the two arguments, their count 2 and the name before the call, and the result replaces
  // register 2, so each pass is exactly one call.
  a.PushRegister(1).PushRegister(2).PushInt(2).Push("add").Op(0x3D).StoreRegister(2).Op(0x17);
  a.PushRegister(1).Op(0x50).StoreRegister(1).Op(0x17).Jump("loop");
  a.Label("done").PushRegister(2).Op(0x26);
  return a;
}

// Loads a two-frame movie with the same code in both frames and times only the ticks, not Load;
// the result is the text traced by the last tick.
double SecondsFor(const Actions& frameCode, int frames, std::string& result) {
  QuietHost host;
  vantrel::player::Engine engine(host);
  engine.Load(Movie().Frame(frameCode).Frame(frameCode).Build());
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < frames; ++i) engine.Tick();
  auto elapsed = std::chrono::steady_clock::now() - start;
  result = host.last;
  return std::chrono::duration<double>(elapsed).count();
}

// --- A large movie, laid out as authoring tools write them ---

constexpr size_t kBigMovieBytes = 5u << 20;
constexpr int kShapes = 3000;
constexpr int kSprites = 1000;
constexpr int kClasses = 300;
constexpr int kMethods = 6;
constexpr int kMovieFrames = 600;
constexpr int kPlacedSprites = 200;
// Sprite ids run from 10000 to 10999 and bitmap ids from 20000, above the shape ids 1 to 3000, so
// no two characters share an id.
constexpr int kFirstSpriteId = 10000;
constexpr int kFirstBitmapId = 20000;

// Deterministic filler, so shapes and bitmaps do not compress to nothing.
class Noise {
 public:
  uint8_t Next() {
    // A linear congruential step; uint32_t wraparound gives the modulo 2^32, and bits 16 to 23 are
    // returned. Starting from 1, every run builds the same bytes.
    state_ = state_ * 1103515245u + 12345u;
    return static_cast<uint8_t>(state_ >> 16);
  }
  void Fill(Bytes& out, size_t count) {
    for (size_t i = 0; i < count; ++i) out.push_back(Next());
  }

 private:
  uint32_t state_ = 1;
};

void Append(Bytes& out, const Bytes& more) {
  out.insert(out.end(), more.begin(), more.end());
}

void AddTag(Bytes& out, int code, const Bytes& body) {
  Append(out, Movie::Tag(code, body));
}

// A matrix with only a translation, in 16-bit fields.
Bytes TranslateMatrix(int x, int y) {
  // Bits 32 to 36 hold the width 16 and the top two bits stay zero; for x = 20, y = 10 the value
  // is 0x10'0014'000A. A negative x keeps its 16-bit two's complement.
  uint64_t bits = (uint64_t{16} << 32) | (uint64_t(uint16_t(x)) << 16) | uint16_t(y);
  bits <<= 64 - 39;  // no scale, no rotate, 5 bits of width, two 16-bit fields
  Bytes out;
  // Five bytes, highest first, carry the 39 bits after the shift; the 40th bit is zero padding.
  for (int i = 0; i < 5; ++i) out.push_back(static_cast<uint8_t>(bits >> (56 - 8 * i)));
  return out;
}

Bytes PlaceCharacter(int depth, int characterId, const std::string& name, int x, int y) {
  // The 0x20 bit is set exactly when a name is written after the matrix.
  Bytes body{static_cast<uint8_t>(0x02 | 0x04 | (name.empty() ? 0 : 0x20))};
  Put16(body, static_cast<uint32_t>(depth));
  Put16(body, static_cast<uint32_t>(characterId));
  Append(body, TranslateMatrix(x, y));
  if (!name.empty()) PutString(body, name);
  return Movie::Tag(26, body);
}

Bytes MoveDepth(int depth, int x, int y) {
  // Unlike PlaceCharacter, no character id is written, so the tag changes only the matrix at that
  // depth.
  Bytes body{0x01 | 0x04};
  Put16(body, static_cast<uint32_t>(depth));
  Append(body, TranslateMatrix(x, y));
  return Movie::Tag(26, body);
}

std::string ClassName(int c) {
  return "Widget" + std::to_string(c);
}
std::string MethodName(int m) {
  return "handleEvent" + std::to_string(m);
}

// Pool: the class names, then the method names, then "prototype", "_global", "value", "n".
std::vector<std::string> BigPool() {
  std::vector<std::string> pool;
  // Layout: class c at index c, method m at 300 + m, then "prototype" 306, "_global" 307, "value"
  // 308, "n" 309; the rest is filler up to 4000 entries.
  for (int c = 0; c < kClasses; ++c) pool.push_back(ClassName(c));
  for (int m = 0; m < kMethods; ++m) pool.push_back(MethodName(m));
  for (const char* extra : {"prototype", "_global", "value", "n"}) pool.push_back(extra);
  for (int i = 0; pool.size() < 4000; ++i) pool.push_back("messageText_" + std::to_string(i));
  return pool;
}

// Each class: a constructor setting this.value and methods adding to it; then one instance
// of each class calls every method once.
Actions ClassLibrary() {
  std::vector<std::string> pool = BigPool();
  // With 300 classes and 6 methods these are indexes 306, 307 and 308 of BigPool.
  const uint16_t prototype = kClasses + kMethods, global = prototype + 1, value = prototype + 2;
  Actions a;
  a.ConstantPool(pool);
  for (int c = 0; c < kClasses; ++c) {
    Actions ctor;
    ctor.PushRegister(1).PushConstant(value).PushInt(c).Op(0x4F);
    // _global and the class name are pushed ahead of the constructor so the op after it stores the
    // constructor under that name.
    a.PushConstant(global).Op(0x1C).PushConstant(static_cast<uint16_t>(c));
    a.Function2("", 2, 0x01 | 0x08 | 0x20, {}, ctor).Op(0x4F);
    for (int m = 0; m < kMethods; ++m) {
      Actions method;
      method.PushRegister(1).PushConstant(value).Op(0x4E).PushRegister(2).Op(0x47).Op(0x3E);
      // The class is fetched by name and its prototype read, so each method is stored on the
      // prototype rather than on an instance.
      a.PushConstant(static_cast<uint16_t>(c)).Op(0x1C).PushConstant(prototype).Op(0x4E);
      a.PushConstant(static_cast<uint16_t>(kClasses + m));
      a.Function2("", 3, 0x01 | 0x08 | 0x20, {{2, "x"}}, method).Op(0x4F);
    }
  }
  for (int c = 0; c < kClasses; ++c) {
    // Register 1 is overwritten for every class, so after this loop it holds the instance of class
    // 299.
    a.PushInt(0).PushConstant(static_cast<uint16_t>(c)).Op(0x40).StoreRegister(1).Op(0x17);
    // Method m is called with the argument m and one argument count; the result is discarded.
    for (int m = 0; m < kMethods; ++m)
      a.PushInt(m)
          .PushInt(1)
          .PushRegister(1)
          .PushConstant(static_cast<uint16_t>(kClasses + m))
          .Op(0x52)
          .Op(0x17);
  }
  // The last call's result shows the library worked: value plus argument.
  a.PushInt(kMethods).PushInt(1).PushRegister(1).PushConstant(kClasses).Op(0x52).Trace();
  return a;
}

// A later frame's script: moves a few clips about by name and counts.
Actions FrameScript(int frame) {
  Actions a;
  // Index 0 names the clip this frame moves: frame 250 addresses "clip50".
  a.ConstantPool({"clip" + std::to_string(frame % kPlacedSprites), "_x", "_y", "counter",
                  "status text of frame " + std::to_string(frame)});
  // Forty rounds per frame, each setting the clip's _x, counting and handing out the status text.
  for (int i = 0; i < 40; ++i) {
    a.PushConstant(0).Op(0x1C).PushConstant(1).PushInt(frame + i).Op(0x4F);
    a.PushConstant(3).PushConstant(3).Op(0x1C).Op(0x50).Op(0x1D);
    a.PushConstant(4).Op(0x26);
  }
  return a;
}

Bytes Sprite(int id, int shapeId, Noise& noise) {
  Actions script;
  // Gives n the sprite's own id when the sprite's script runs.
  script.Push("n").PushInt(id).Op(0x1D);
  Bytes body;
  Put16(body, static_cast<uint32_t>(id));
  // Frame count 2, matching the two tag-1 bodies that follow.
  Put16(body, 2);
  Append(body, PlaceCharacter(1, shapeId, "", 0, 0));
  AddTag(body, 12, script.Build());
  AddTag(body, 1, {});
  // The second frame moves the shape to a noise position from 0 to 255 on each axis.
  Append(body, MoveDepth(1, noise.Next(), noise.Next()));
  AddTag(body, 1, {});
  AddTag(body, 0, {});
  return Movie::Tag(39, body);
}

Bytes Definitions(Noise& noise) {
  Bytes out;
  for (int id = 1; id <= kShapes; ++id) {
    Bytes shape;
    Put16(shape, static_cast<uint32_t>(id));
    // 250 plus one noise byte gives 250 to 505 filler bytes per shape; that byte is drawn before
    // Fill starts.
    noise.Fill(shape, 250 + noise.Next());
    AddTag(out, 2, shape);
  }
  for (int i = 0; i < kSprites; ++i)
    Append(out, Sprite(kFirstSpriteId + i, 1 + i % kShapes, noise));
  return out;
}

Bytes Frames(Noise& noise) {
  Bytes out;
  for (int d = 0; d < kPlacedSprites; ++d)
    Append(out,
           PlaceCharacter(d + 1, kFirstSpriteId + d, "clip" + std::to_string(d), d * 20, d * 10));
  // The class library runs in the first frame, so the first Tick after Load includes it.
  AddTag(out, 12, ClassLibrary().Build());
  AddTag(out, 1, {});
  for (int f = 1; f < kMovieFrames; ++f) {
    // Five depths per frame, wrapping at 200: frame 1 moves depths 6 to 10, frame 40 moves depths
    // 1 to 5.
    for (int d = 0; d < 5; ++d)
      Append(out, MoveDepth(1 + (f * 5 + d) % kPlacedSprites, noise.Next(), noise.Next()));
    AddTag(out, 12, FrameScript(f).Build());
    AddTag(out, 1, {});
  }
  AddTag(out, 0, {});
  return out;
}

// DefineBitsLossless tags filling the movie up to its size.
Bytes Bitmaps(size_t bytes, Noise& noise) {
  // A full bitmap is 256 wide with 262144 / 1024 = 256 rows, so 1024 bytes a row, 4 per pixel.
  constexpr size_t kBitmapBytes = 256u << 10;
  Bytes out;
  // Stops once fewer than 16 bytes remain, so the total ends a little under the request; a request
  // of 0 gives no tags.
  for (int id = kFirstBitmapId; out.size() + 16 < bytes; ++id) {
    // The last bitmap shrinks to fit, and its row count pixels / 1024 rounds down.
    size_t pixels = std::min(kBitmapBytes, bytes - out.size() - 16);
    Bytes bitmap;
    Put16(bitmap, static_cast<uint32_t>(id));
    bitmap.push_back(5);
    Put16(bitmap, 256);
    Put16(bitmap, static_cast<uint32_t>(pixels / 1024));
    noise.Fill(bitmap, pixels);
    AddTag(out, 20, bitmap);
  }
  return out;
}

Bytes BigMovie() {
  Noise noise;
  // The noise is drawn for definitions and frames first; bitmaps come last because their size
  // depends on the others' sizes, though they are placed before them.
  Bytes definitions = Definitions(noise);
  Bytes frames = Frames(noise);
  Bytes head = Movie().Body();       // the header of a movie without frames
  head.resize(head.size() - 2 - 2);  // drop its frame count and End tag
  Put16(head, kMovieFrames);
  AddTag(head, 9, {0x33, 0x66, 0x99});
  // The 8 counts the file header written below: signature, version byte and 32-bit length.
  size_t used = 8 + head.size() + definitions.size() + frames.size();
  Bytes body = head;
  // If the rest already reaches 5 MB, no bitmaps are added instead of the size wrapping around.
  Append(body, Bitmaps(kBigMovieBytes > used ? kBigMovieBytes - used : 0, noise));
  Append(body, definitions);
  Append(body, frames);
  Bytes movie{'F', 'W', 'S', 8};
  // The length field covers the whole file, the 8 header bytes included.
  Put32(movie, static_cast<uint32_t>(body.size() + 8));
  Append(movie, body);
  return movie;
}

// The process's peak resident memory so far, in MB.
double PeakMegabytes() {
#ifdef _WIN32
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0;
  // The peak working set, converted from bytes to MB.
  return static_cast<double>(counters.PeakWorkingSetSize) / (1 << 20);
#else
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // ru_maxrss is in kilobytes on Linux, so dividing by 1024 gives MB.
  return static_cast<double>(usage.ru_maxrss) / 1024;
#endif
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  // Takes the upper middle value: with 5 runs, index 2. The vector must not be empty.
  return values[values.size() / 2];
}

void BenchBigMovie(const char* label, const Bytes& movie) {
  constexpr int kRuns = 5;
  // The peak is the process's high-water mark, so it already includes building the movie and any
  // earlier call.
  double peakBefore = PeakMegabytes();
  std::vector<double> loads, ticks;
  std::string result;
  for (int run = 0; run < kRuns; ++run) {
    QuietHost host;
    // A new engine each run, so every Load starts from nothing.
    vantrel::player::Engine engine(host);
    auto start = std::chrono::steady_clock::now();
    engine.Load(movie);
    auto loaded = std::chrono::steady_clock::now();
    engine.Tick();
    auto ticked = std::chrono::steady_clock::now();
    loads.push_back(std::chrono::duration<double>(loaded - start).count());
    ticks.push_back(std::chrono::duration<double>(ticked - loaded).count());
    result = host.last;
  }
  double peakAfter = PeakMegabytes();
  std::printf(
      "%s: %.2f MB, %d frames, %d shapes, %d sprites (%d placed), %d classes (result %s); "
      "median of %d: Load %.1f ms, first Tick %.1f ms, together %.1f ms; peak memory %.0f MB "
      "(%.0f MB before)\n",
      label, static_cast<double>(movie.size()) / (1 << 20), kMovieFrames, kShapes, kSprites,
      kPlacedSprites, kClasses, result.c_str(), kRuns, Median(loads) * 1e3, Median(ticks) * 1e3,
      (Median(loads) + Median(ticks)) * 1e3, peakAfter, peakBefore);
}

// The same movie as authoring tools usually save it: zlib-compressed.
Bytes Compress(const Bytes& movie) {
  // compressBound is the worst-case output size; only the body after the 8-byte header is
  // compressed.
  uLongf size = compressBound(static_cast<uLong>(movie.size() - 8));
  Bytes out(movie.begin(), movie.begin() + 8);
  // Only the signature changes; the length field copied from the header still gives the
  // uncompressed size.
  out[0] = 'C';
  out.resize(8 + size);
  compress(out.data() + 8, &size, movie.data() + 8, static_cast<uLong>(movie.size() - 8));
  // Shrinks to the size compress actually wrote.
  out.resize(8 + size);
  return out;
}

// --- A long timeline, and a clip with many children ---

constexpr int kTimelineFrames = 2000;
constexpr int kTimelineDepths = 50;
constexpr int kTimelineSpriteId = 1;
constexpr int kTimelineTicks = 4000;  // plays the timeline twice, looping once

// Each frame replaces the sprite at one depth and moves the one at the next depth.
Bytes TimelineMovie() {
  Bytes head = Movie().Body();
  head.resize(head.size() - 2 - 2);
  Put16(head, kTimelineFrames);
  Bytes sprite;
  // Sprite 1 has a single empty frame, so placing it costs little beyond the display list work.
  Put16(sprite, kTimelineSpriteId);
  Put16(sprite, 1);
  AddTag(sprite, 1, {});
  AddTag(sprite, 0, {});
  AddTag(head, 39, sprite);
  for (int f = 0; f < kTimelineFrames; ++f) {
    int depth = f % kTimelineDepths + 1;
    // From frame 50 on, the depth is still held by the placement from frame f - 50, so it is
    // removed before being placed again.
    if (f >= kTimelineDepths) {
      Bytes remove;
      Put16(remove, static_cast<uint32_t>(depth));
      AddTag(head, 28, remove);
    }
    Append(head, PlaceCharacter(depth, kTimelineSpriteId, "", f % 400, f % 300));
    // The next depth wraps from 50 to 1; moving starts at frame 50, once every depth holds a clip.
    if (f >= kTimelineDepths) Append(head, MoveDepth(depth % kTimelineDepths + 1, f % 200, 7));
    AddTag(head, 1, {});
  }
  AddTag(head, 0, {});
  Bytes movie{'F', 'W', 'S', 8};
  Put32(movie, static_cast<uint32_t>(head.size() + 8));
  Append(movie, head);
  return movie;
}

void BenchTimeline() {
  QuietHost host;
  vantrel::player::Engine engine(host);
  engine.Load(TimelineMovie());
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kTimelineTicks; ++i) engine.Tick();
  // Only the ticks are timed; building and loading the movie are not.
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("timeline: %d frames, %d depths, %d ticks in %.3f s: %.0f frames/s\n",
              kTimelineFrames, kTimelineDepths, kTimelineTicks, seconds, kTimelineTicks / seconds);
}

constexpr int kNamedChildren = 2000;
constexpr int kLookups = 100000;

// Makes kNamedChildren empty clips, then looks up the lowest one by name kLookups times.
Actions LookupLoop() {
  Actions a;
  a.PushInt(0).StoreRegister(1).Op(0x17);
  a.Label("make").PushRegister(1).PushInt(kNamedChildren).Op(0x48).Op(0x12).If("made");
  // Creates clip "c" + i at depth i by calling createEmptyMovieClip on this with two arguments.
  a.PushRegister(1).Push("c").PushRegister(1).Op(0x47).PushInt(2).Push("this").Op(0x1C);
  a.Push("createEmptyMovieClip").Op(0x52).Op(0x17);
  a.PushRegister(1).Op(0x50).StoreRegister(1).Op(0x17).Jump("make");
  a.Label("made").PushInt(0).StoreRegister(1).Op(0x17);
  a.Label("loop").PushRegister(1).PushInt(kLookups).Op(0x48).Op(0x12).If("done");
  // Looks up c0 and drops the result.
  a.Push("c0").Op(0x1C).Op(0x17);
  a.PushRegister(1).Op(0x50).StoreRegister(1).Op(0x17).Jump("loop");
  // Hands out c0's _name, so the output reads "found c0" when the lookup works.
  a.Label("done").Push("c0").Op(0x1C).Push("_name").Op(0x4E).Op(0x26);
  return a;
}

}  // namespace

int main() {
  Bytes movie = BigMovie();
  BenchBigMovie("5 MB movie (FWS)", movie);
  // The same bytes compressed; the peak memory figures carry over from the uncompressed run.
  BenchBigMovie("5 MB movie (CWS)", Compress(movie));
  constexpr int kFrames = 10;
  std::string result;
  double loopSeconds = SecondsFor(CountingLoop(), kFrames, result);
  // 15 × 100,000 × 10 = 15,000,000 actions.
  double actions = 15.0 * kIterations * kFrames;
  std::printf("loop movie: %d frames of %d passes (sum %s) in %.3f s: %.2f million actions/s\n",
              kFrames, kIterations, result.c_str(), loopSeconds, actions / loopSeconds / 1e6);
  double callSeconds = SecondsFor(CallingLoop(), kFrames, result);
  double calls = static_cast<double>(kIterations) * kFrames;
  std::printf("call movie: %d frames of %d calls (sum %s) in %.3f s: %.0f thousand calls/s\n",
              kFrames, kIterations, result.c_str(), callSeconds, calls / callSeconds / 1e3);
  BenchTimeline();
  // One tick runs the whole script, so the time also covers creating the 2000 clips.
  double lookupSeconds = SecondsFor(LookupLoop(), 1, result);
  std::printf(
      "name lookup: %d children, %d lookups (found %s) in %.3f s: %.0f thousand lookups/s\n",
      kNamedChildren, kLookups, result.c_str(), lookupSeconds, kLookups / lookupSeconds / 1e3);
  return 0;
}
