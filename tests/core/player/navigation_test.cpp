// Target paths, getURL requests and scene-relative gotos, each as a table of small movies.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/player/engine.h"
#include "core/player/url_request.h"
#include "core/swf/movie.h"
#include "swf_builder.h"

namespace vantrel::player {
namespace {

using testing::Actions;
using testing::Bytes;
using testing::Movie;
using testing::Put16;
using testing::PutString;

// Records FSCommand names (without their arguments), traces and URL requests. Its player version
// string reappears as $version among the sent variables.
struct Host : EngineHost {
  void OnFSCommand(const std::string& command, const std::string& args) override {
    commands.push_back(command);
  }
  void OnTrace(const std::string& text) override { traces.push_back(text); }
  void OnUrlRequest(const UrlRequest& request) override { requests.push_back(request); }
  std::string PlayerVersion() const override { return "TST 1,2,3,4"; }
  std::vector<std::string> traces, commands;
  std::vector<UrlRequest> requests;
};

void Append(Bytes& out, const Bytes& more) {
  out.insert(out.end(), more.begin(), more.end());
}

// PlaceObject2 with a character and an instance name.
Bytes PlaceBody(int depth, int characterId, const std::string& name) {
  // The flag byte declares a character id and a name. Depth, id and name follow in that order,
  // with no matrix.
  Bytes body{0x22};
  Put16(body, depth);
  Put16(body, characterId);
  PutString(body, name);
  return body;
}

// A one-frame sprite that places the given sprite as the named child (or nothing).
Bytes SpriteBody(int id, int childId = 0, const std::string& childName = "") {
  // Writes a frame count of 1. The placement is added only when childId is nonzero, followed by
  // two empty tags with codes 1 and 0.
  Bytes body;
  Put16(body, id);
  Put16(body, 1);
  if (childId) Append(body, Movie::Tag(26, PlaceBody(1, childId, childName)));
  Append(body, Movie::Tag(1, {}));
  Append(body, Movie::Tag(0, {}));
  return body;
}

// The root holds clip "a", which holds "b", which holds "c"; the root, a and b each have a
// variable v naming its owner. The script runs on the root's first frame.
Movie NestedClips(const Actions& script, int version = 10) {
  // Frame 1 sets the v values on the root, a and b; c gets none. Each member write pushes object,
  // name, value, and the next line first reads a.b before setting its v.
  Actions setup;
  setup.SetVariable("v", "root v");
  setup.GetVariable("a").Push("v").Push("a v").Op(0x4F);
  setup.GetVariable("a").Push("b").Op(0x4E).Push("v").Push("b v").Op(0x4F);
  Movie movie(version);
  // Sprites are defined innermost first, because each one's placement names an id defined before
  // it. Only sprite 1 is placed on the root, as "a".
  movie.RawTag(39, SpriteBody(3))
      .RawTag(39, SpriteBody(2, 3, "c"))
      .RawTag(39, SpriteBody(1, 2, "b"))
      .RawTag(26, PlaceBody(1, 1, "a"));
  movie.Frame(setup);
  // The script is frame 2, so callers tick twice: once for the setup and once for the script.
  movie.Frame(script);
  return movie;
}

std::vector<std::string> Play(const Movie& movie, int ticks, Host& host) {
  Engine engine(host);
  engine.Load(movie.Build());
  // Returns a copy of the traces; the host keeps the requests and commands for the caller.
  for (int i = 0; i < ticks; ++i) engine.Tick();
  return host.traces;
}

// Emits the action with the path as its string payload. An empty path goes back to the original
// target, which TraceTargetName uses to undo its change.
Actions& SetTarget(Actions& a, const std::string& path) {
  Bytes p;
  PutString(p, path);
  return a.Op(0x8B, p);
}

// tellTarget(path) { trace(_name); }
Actions& TraceTargetName(Actions& a, const std::string& path) {
  // Traces the current target's _name through property 13 on the empty path. When the path names
  // no clip, this traces "undefined".
  SetTarget(a, path).Push("").PushInt(13).Op(0x22).Trace();
  return SetTarget(a, "");
}

struct PathCase {
  const char* name;
  const char* path;
  const char* variable;  // trace(eval(path))
  const char* target;    // tellTarget(path) { trace(_name); }
};

// Paths resolve against the tree built by NestedClips. A variable reference gives its value, a
// path ending on a clip evaluates to its dotted path such as _level0.a.b, and tellTarget traces
// the clip's _name or undefined. "../a" fails because the root has no parent. One trailing colon
// still names b, but two do not.
const PathCase kPathCases[] = {
    {"slash_then_colon", "/a/b:v", "b v", "undefined"},
    {"dots", "a.b.v", "b v", "undefined"},
    {"colons", "a:b:v", "b v", "undefined"},
    {"relative_slash_then_colon", "a/b:v", "b v", "undefined"},
    {"root_variable", "/:v", "root v", "undefined"},
    {"root_named_then_slash", "_root/a:v", "a v", "undefined"},
    {"slash_path_names_a_clip", "a/b", "_level0.a.b", "b"},
    {"absolute_slash_path", "/a/b/c", "_level0.a.b.c", "c"},
    {"dot_path_to_a_clip", "_root.a.b", "_level0.a.b", "b"},
    {"dot_after_slash_is_part_of_the_name", "a/b.c", "_level0.a.b.c", "undefined"},
    {"parent_by_dots_then_colon", "a/b/..:v", "a v", "undefined"},
    {"parent_by_dots_slash", "a/b/../b", "undefined", "b"},
    {"parent_by_name", "_root/a/b/_parent", "_level0.a", "a"},
    {"parent_of_root", "../a", "undefined", "undefined"},
    {"leading_colons_skipped", "::a.:b:v", "b v", "undefined"},
    {"one_trailing_colon", "a:b:", "undefined", "b"},
    {"two_trailing_colons", "a:b::", "undefined", "undefined"},
    {"trailing_slash", "a/b/", "_level0.a.b", "b"},
    {"this_first_in_a_variable_path", "this:v", "root v", "undefined"},
    {"this_not_special_for_tell_target", "this.a", "_level0.a", "undefined"},
    {"missing_clip", "a/x:v", "undefined", "undefined"},
    {"empty_name", "a//b", "undefined", "undefined"},
};

class TargetPaths : public ::testing::TestWithParam<PathCase> {};

TEST_P(TargetPaths, ResolveAsThePlayerDoes) {
  const PathCase& c = GetParam();
  Actions script;
  // The same path is evaluated as a variable name first, then used as a tellTarget target, and
  // each adds one trace.
  script.GetVariable(c.path).Trace();
  TraceTargetName(script, c.path);
  Host host;
  auto traces = Play(NestedClips(script), 2, host);
  EXPECT_EQ(traces, (std::vector<std::string>{c.variable, c.target}));
}

INSTANTIATE_TEST_SUITE_P(Forms, TargetPaths, ::testing::ValuesIn(kPathCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct SetCase {
  const char* name;
  const char* path;    // set(path, "x")
  const char* owner;   // the clip the value must land on
  const char* member;  // under this name
};

// "a/b/...w" lands w on a, as the parent step would. "a/w", with a slash but no colon or dot, is
// stored on the root under the literal name "a/w".
const SetCase kSetCases[] = {
    {"slash_then_colon", "a/b:w", "a.b", "w"},
    {"slash_then_dot_inside_a_name", "a/b.w", "a.b", "w"},
    {"parent_by_dots", "a/b/..:w", "a", "w"},
    {"parent_by_three_dots", "a/b/...w", "a", "w"},
    {"colons", "a::w", "a", "w"},
    {"this_first", "this:w", "_root", "w"},
    {"slash_only_is_a_plain_name", "a/w", "_root", "a/w"},
};

class SetByPath : public ::testing::TestWithParam<SetCase> {};

TEST_P(SetByPath, StoresOnTheClipThePathNames) {
  const SetCase& c = GetParam();
  Actions script;
  // Stores "x" through the path, then reads owner.member back by plain names and traces it.
  script.SetVariable(c.path, "x");
  script.GetVariable(c.owner).Push(c.member).Op(0x4E).Trace();
  Host host;
  EXPECT_EQ(Play(NestedClips(script), 2, host), std::vector<std::string>{"x"});
}

INSTANTIATE_TEST_SUITE_P(Forms, SetByPath, ::testing::ValuesIn(kSetCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TargetPaths, ThisInAFunctionPathIsTheFunctionsThis) {
  Actions body;
  // Inside a function, "this" at the head of a path is the function's this. f is stored on a and
  // called as a.f(), so this:v reads "a v" rather than the root's v.
  body.GetVariable("this:v").Trace();
  Actions script;
  script.GetVariable("a").Push("f").Function("", {}, body).Op(0x4F);
  // Pushes argument count 0, object a and name f, makes the method call, and drops its result.
  script.PushInt(0).GetVariable("a").Push("f").Op(0x52).Op(0x17);
  Host host;
  EXPECT_EQ(Play(NestedClips(script), 2, host), std::vector<std::string>{"a v"});
}

TEST(TargetPaths, AMissingTellTargetLeavesNoTargetButVariablesGoToTheRoot) {
  Actions script;
  // With a missing target, _name traces undefined and stop acts on nothing. The variable write
  // still lands on the root, where it is read back after the target is reset.
  SetTarget(script, "nowhere");
  script.Push("").PushInt(13).Op(0x22).Trace();  // _name of no clip
  script.SetVariable("w", "x");
  script.Op(0x07);  // stop acts on nothing
  SetTarget(script, "");
  script.GetVariable("w").Trace();
  Host host;
  EXPECT_EQ(Play(NestedClips(script), 2, host), (std::vector<std::string>{"undefined", "x"}));
}

// getURL2: the URL and the target are pushed, the flags are the action's one byte.
Actions& GetUrl2(Actions& a, const std::string& url, const std::string& target, uint8_t flags) {
  // Pushes the URL first and the target on top of it.
  return a.Push(url).Push(target).Op(0x9A, Bytes{flags});
}

struct UrlCase {
  const char* name;
  const char* url;
  const char* target;
  uint8_t flags;
  UrlRequestKind kind;
  UrlMethod method;
  const char* wantUrl;
  const char* wantTarget;
  const char* wantBody;
};

// The root's variables, newest first: second, first, v, then the player's $version.
constexpr const char* kForm =
    "second=a%26b%3Dc%2Ed%2De%5Ff%2A&first=1%202%20%C3%A9&v=root%20v&"
    "%24version=TST%201%2C2%2C3%2C4";

// The low flag bits choose the method: 1 Get, 2 Post, 0 none. With Get the URL gets "?", or "&" if
// it already has a query, and the test appends kForm; with Post kForm becomes the body. A _levelN
// target makes a movie load even with flags 0, 0x40 turns "a" into _level0.a, 0x80 loads
// variables, and "BLANK" comes back as "_blank".
const UrlCase kUrlCases[] = {
    {"plain", "http://h/p", "_self", 0, UrlRequestKind::Navigate, UrlMethod::None, "http://h/p",
     "_self", ""},
    {"get_appends_a_query", "http://h/p", "", 1, UrlRequestKind::Navigate, UrlMethod::Get,
     "http://h/p?", "", ""},
    {"get_extends_a_query", "http://h/p?q=1", "w", 1, UrlRequestKind::Navigate, UrlMethod::Get,
     "http://h/p?q=1&", "w", ""},
    {"post_gives_a_body", "http://h/p", "BLANK", 2, UrlRequestKind::Navigate, UrlMethod::Post,
     "http://h/p", "_blank", kForm},
    {"level_target_loads_a_movie", "m.swf", "_level1", 0, UrlRequestKind::LoadMovie,
     UrlMethod::None, "m.swf", "_level1", ""},
    {"load_movie_into_a_clip", "m.swf", "a", 0x40, UrlRequestKind::LoadMovie, UrlMethod::None,
     "m.swf", "_level0.a", ""},
    {"load_variables_into_a_level", "v.txt", "_level0", 0x80 | 2, UrlRequestKind::LoadVariables,
     UrlMethod::Post, "v.txt", "_level0", kForm},
    {"load_variables_into_a_clip_by_get", "v.txt", "/a/b", 0xC0 | 1, UrlRequestKind::LoadVariables,
     UrlMethod::Get, "v.txt?", "_level0.a.b", ""},
};

class UrlRequests : public ::testing::TestWithParam<UrlCase> {};

TEST_P(UrlRequests, CarryMethodVariablesAndKind) {
  const UrlCase& c = GetParam();
  Actions script;
  // first is set before second, so second is newest and comes first in kForm and in variables[0].
  // "1 2 é" is encoded byte by byte as 1%202%20%C3%A9, and every punctuation character in the
  // second value is escaped.
  script.SetVariable("first", "1 2 \xC3\xA9").SetVariable("second", "a&b=c.d-e_f*");
  GetUrl2(script, c.url, c.target, c.flags);
  Host host;
  Play(NestedClips(script), 2, host);
  ASSERT_EQ(host.requests.size(), 1u);
  const UrlRequest& request = host.requests[0];
  std::string wantUrl = c.wantUrl;
  if (c.method == UrlMethod::Get) wantUrl += kForm;
  EXPECT_EQ(request.kind, c.kind);
  EXPECT_EQ(request.method, c.method);
  EXPECT_EQ(request.url, wantUrl);
  EXPECT_EQ(request.target, c.wantTarget);
  EXPECT_EQ(request.body, c.wantBody);
  if (c.method == UrlMethod::None) {
    EXPECT_TRUE(request.variables.empty());
  } else {
    using Pair = std::pair<std::string, std::string>;
    // There are four variables: second, first, v, then $version last.
    ASSERT_EQ(request.variables.size(), 4u);
    EXPECT_EQ(request.variables[0], (Pair{"second", "a&b=c.d-e_f*"}));
    EXPECT_EQ(request.variables[3], (Pair{"$version", "TST 1,2,3,4"}));
  }
}

INSTANTIATE_TEST_SUITE_P(Flags, UrlRequests, ::testing::ValuesIn(kUrlCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(UrlRequests, FsCommandIsACommandWhateverTheFlags) {
  Actions script;
  // A URL starting "FSCommand:" goes to OnFSCommand with the text after the prefix, here "hello".
  // No UrlRequest is made, even though the Post flag is set.
  GetUrl2(script, "FSCommand:hello", "there", 2);
  Host host;
  Play(NestedClips(script), 2, host);
  EXPECT_TRUE(host.requests.empty());
  EXPECT_EQ(host.commands, std::vector<std::string>{"hello"});
}

TEST(UrlRequests, VariablesComeFromTheCurrentTarget) {
  Actions script;
  // With a as the target, only a's variable v is sent. The expected body holds no root variables
  // and no $version.
  SetTarget(script, "a");
  GetUrl2(script, "http://h/", "", 2);
  Host host;
  Play(NestedClips(script), 2, host);
  ASSERT_EQ(host.requests.size(), 1u);
  EXPECT_EQ(host.requests[0].body, "v=a%20v");
}

TEST(UrlRequests, HostsThatKnowOnlyOnGetUrlStillGetPagesButNotLoads) {
  // This host overrides OnGetUrl but neither OnUrlRequest nor PlayerVersion. The Get navigation
  // reaches it with the query built into the URL, carrying the $version this host gets, WIN
  // 8,0,0,0. The load into _level2 does not reach it.
  struct OldHost : EngineHost {
    void OnFSCommand(const std::string&, const std::string&) override {}
    void OnTrace(const std::string&) override {}
    void OnGetUrl(const std::string& url, const std::string& target) override {
      urls.push_back(url + "|" + target);
    }
    std::vector<std::string> urls;
  } host;
  Actions script;
  script.SetVariable("k", "v");
  GetUrl2(script, "http://h/", "_blank", 1);
  GetUrl2(script, "m.swf", "_level2", 0);
  Movie movie(8);
  movie.Frame(script);
  Engine engine(host);
  engine.Load(movie.Build());
  engine.Tick();
  EXPECT_EQ(host.urls,
            std::vector<std::string>{"http://h/?k=v&%24version=WIN%208%2C0%2C0%2C0|_blank"});
}

struct EncodeCase {
  const char* name;
  std::string text;
  const char* encoded;
};

// Only ASCII letters and digits pass through unchanged. Every other byte, including those above
// 127, becomes % and two uppercase hex digits. "ab\0cd" is built with an explicit length of 5 so
// the NUL is inside the string, and encoding stops there.
const EncodeCase kEncodeCases[] = {
    {"letters_and_digits_stay", "aZ09", "aZ09"},
    {"punctuation_is_escaped", " .-_*+/@", "%20%2E%2D%5F%2A%2B%2F%40"},
    {"bytes_above_ascii", "\xC3\xA9\xFF", "%C3%A9%FF"},
    {"ends_at_nul", std::string("ab\0cd", 5), "ab"},
    {"empty", "", ""},
};

class UrlEncoding : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(UrlEncoding, AsEscapeGivesIt) {
  EXPECT_EQ(UrlEncode(GetParam().text), GetParam().encoded);
}

INSTANTIATE_TEST_SUITE_P(Texts, UrlEncoding, ::testing::ValuesIn(kEncodeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(UrlEncoding, LevelTargets) {
  // The name must be "_level" in any case followed by one or more digits and nothing else.
  EXPECT_TRUE(IsLevelTarget("_level0"));
  EXPECT_TRUE(IsLevelTarget("_LEVEL12"));
  EXPECT_FALSE(IsLevelTarget("_level"));
  EXPECT_FALSE(IsLevelTarget("_level1a"));
  EXPECT_FALSE(IsLevelTarget("_blank"));
}

// Six frames; frame N > 1 traces "frame N". Frame 2 has the label "Two"; the scene tag
// declares scenes at frames 1 and 4 and the label "Six" on frame 6.
Movie SceneMovie(const Actions& firstFrame) {
  // The scene tag holds the scene count 2, then each scene's zero-based first frame and name (0
  // "Scene 1", 3 "Scene 2"). It ends with a label count of 1 and "Six" on zero-based frame 5.
  Bytes scenes{2, 0};
  PutString(scenes, "Scene 1");
  scenes.push_back(3);
  PutString(scenes, "Scene 2");
  scenes.push_back(1);
  scenes.push_back(5);
  PutString(scenes, "Six");
  Movie movie(10);
  movie.RawTag(86, scenes);
  movie.Frame(firstFrame);
  for (int frame = 2; frame <= 6; ++frame) {
    Actions a;
    a.TraceText("frame " + std::to_string(frame));
    // Only frame 2 is labelled, "Two"; frame 1 holds the caller's actions.
    movie.Frame(a, frame == 2 ? "Two" : "");
  }
  return movie;
}

struct SceneCase {
  const char* name;
  bool label;
  const char* frame;  // a number or a label
  uint16_t bias;
  std::vector<std::string> traces;  // _currentframe after the goto, then the frames run
};

// The bias is added to the frame number or to the label's frame: "1" with bias 3 goes to frame 4,
// label "Two" (frame 2) to 5, and "0" to 3. A result before frame 1, or an unknown label, leaves
// the playhead on 1. 9 + 3 = 12 lands on the last frame, 6, without running its actions. Labels
// match regardless of case.
const SceneCase kSceneCases[] = {
    {"number_in_second_scene", false, "1", 3, {"4", "frame 4"}},
    {"label_moves_with_the_bias", true, "Two", 3, {"5", "frame 5"}},
    {"label_from_the_scene_tag", true, "Six", 0, {"6", "frame 6"}},
    {"labels_ignore_case", true, "two", 0, {"2", "frame 2"}},
    {"frame_zero_plus_bias", false, "0", 3, {"3", "frame 3"}},
    {"before_the_first_frame", false, "-5", 3, {"1"}},
    {"past_the_end_lands_on_the_last_frame_without_its_actions", false, "9", 3, {"6"}},
    {"unknown_label", true, "Nine", 3, {"1"}},
};

class SceneGotos : public ::testing::TestWithParam<SceneCase> {};

TEST_P(SceneGotos, AddTheSceneBias) {
  const SceneCase& c = GetParam();
  Actions first;
  if (c.label)
    first.Push(c.frame);
  else
    first.PushInt(std::stoi(c.frame));
  // The goto's payload is the flag byte and the 16-bit bias. The flag does not ask to play, so the
  // movie stops on the new frame.
  Bytes payload{0x02};  // bias present, stop
  Put16(payload, c.bias);
  first.Op(0x9F, payload);
  // Traces _currentframe straight after the goto. The new frame's actions run after the current
  // list finishes, so "4" comes before "frame 4".
  first.Push("").PushInt(4).Op(0x22).Trace();
  Host host;
  // Only one tick runs: frame 1, plus whatever the goto brings.
  EXPECT_EQ(Play(SceneMovie(first), 1, host), c.traces);
}

INSTANTIATE_TEST_SUITE_P(Cases, SceneGotos, ::testing::ValuesIn(kSceneCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SceneGotos, TheSceneTagIsRead) {
  // Scene frames and label frames are zero-based: "Scene 2" starts at 3, and "Six" is on 5.
  auto movie = ParseMovie(SceneMovie(Actions()).Build());
  ASSERT_EQ(movie->root.scenes.size(), 2u);
  EXPECT_EQ(movie->root.scenes[1].name, "Scene 2");
  EXPECT_EQ(movie->root.scenes[1].firstFrame, 3);
  auto six = std::find(movie->root.labels.begin(), movie->root.labels.end(),
                       std::pair<std::string, int>{"Six", 5});
  EXPECT_NE(six, movie->root.labels.end());
}

// As the Flash Player does, a damaged tag is left out and the rest of the movie plays.
TEST(SceneGotos, ATruncatedSceneTagIsLeftOut) {
  Movie movie(10);
  // The tag claims two scenes but holds no names. Parsing drops it and still yields the movie's
  // single frame.
  movie.RawTag(86, Bytes{2, 0});
  movie.EmptyFrame();
  auto parsed = ParseMovie(movie.Build());
  EXPECT_TRUE(parsed->root.scenes.empty());
  EXPECT_EQ(parsed->root.frames.size(), 1u);
}

}  // namespace
}  // namespace vantrel::player
