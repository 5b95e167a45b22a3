/*
 * Drives the built-in player against small SWF files that test_movie.h writes into the temporary
 * folder, and checks what the player does through the outside effects it has. The fixture gives
 * each test a hidden parent window, a player, a recorder of debug-output lines, and lists of the
 * FS commands and load failures the player reports. Playback only moves while window messages are
 * pumped, so tests call PumpUntil or PumpFrames between an action and what they check. Traces from
 * the movie arrive as OutputDebugStringA text and are caught by TraceRecorder.
 */
#include "player/builtin_player.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/text.h"
#include "platform/files.h"
#include "test_movie.h"

namespace vantrel {
namespace {

using test::ActionBytes;
using test::MovieBytes;

// OutputDebugStringA raises this exception with the text; a vectored handler sees it first.
constexpr DWORD kDebugPrint = 0x40010006;

// Collects each text passed to OutputDebugStringA while it exists. Only one can be active at a
// time, because the static current_ points at the newest instance and the destructor sets it to
// null.
class TraceRecorder {
 public:
  TraceRecorder() {
    current_ = this;
    // A first argument of 1 puts this handler ahead of others already registered, so it sees the
    // debug-print exception before any of them can consume it.
    handle_ = AddVectoredExceptionHandler(1, &TraceRecorder::Handler);
  }
  ~TraceRecorder() {
    RemoveVectoredExceptionHandler(handle_);
    current_ = nullptr;
  }
  const std::vector<std::string>& lines() const { return lines_; }
  bool Saw(const std::string& line) const {
    for (const std::string& l : lines_) {
      if (l == line) return true;
    }
    return false;
  }

 private:
  static LONG CALLBACK Handler(EXCEPTION_POINTERS* pointers) {
    const EXCEPTION_RECORD* record = pointers->ExceptionRecord;
    if (current_ && record->ExceptionCode == kDebugPrint && record->NumberParameters >= 2) {
      // The length counts the terminating null, which is dropped below. A length of 0 gives an
      // empty line rather than a wrapped size.
      auto length = static_cast<std::size_t>(record->ExceptionInformation[0]);
      const char* text = reinterpret_cast<const char*>(record->ExceptionInformation[1]);
      current_->lines_.emplace_back(text, length > 0 ? length - 1 : 0);
    }
    // Continuing the search leaves the debug print to be handled as usual. The handler only reads
    // the record and never stops it.
    return EXCEPTION_CONTINUE_SEARCH;
  }
  static inline TraceRecorder* current_ = nullptr;
  void* handle_ = nullptr;
  std::vector<std::string> lines_;
};

// Runs the message loop until the condition holds, for at most a few seconds.
bool PumpUntil(const std::function<bool()>& done) {
  // There are at most 300 rounds, each waiting up to 10 ms for input, so a condition that never
  // holds gives up after about three seconds.
  for (int i = 0; i < 300 && !done(); ++i) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  return done();
}

// Lets a few frames pass.
void PumpFrames(int frames) {
  int ticks = 0;
  // The condition is checked once per round, so PumpFrames(3) first returns true on its 31st call,
  // after 30 rounds.
  PumpUntil([&] { return ++ticks > frames * 10; });
}

class BuiltinPlayerTest : public testing::Test {
 protected:
  // parent_ is declared before player_, so the window already exists when the player is built on
  // it.
  BuiltinPlayerTest()
      : parent_(CreateWindowExA(0, "STATIC", "player test", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300,
                                nullptr, nullptr, GetModuleHandleA(nullptr), nullptr)),
        player_(parent_) {
    player_.OnFSCommand([this](const std::wstring& command, const std::wstring& args) {
      commands_.emplace_back(command, args);
    });
    player_.SetLoadFailureReport([this](const std::wstring& path, const std::string& reason) {
      loadFailures_.emplace_back(path, reason);
    });
  }
  ~BuiltinPlayerTest() override {
    for (const std::string& path : files_) DeleteFileA(path.c_str());
    DestroyWindow(parent_);
  }

  std::string WriteMovie(const MovieBytes& movie) {
    // The process id and the count of files written so far keep names apart within a run and
    // between runs. Each path is kept so the destructor can delete it.
    std::string path = TempDir() + "vantrel-player-" + std::to_string(GetCurrentProcessId()) + "-" +
                       std::to_string(files_.size()) + ".swf";
    WriteFileText(path, movie.File());
    files_.push_back(path);
    return path;
  }

  // Frame 1 sets v, traces, echoes the host's variable, sends a command and stops; frame 2
  // ("two") traces and stops.
  static MovieBytes TwoFrameMovie(int version) {
    // The 0x336699 background is the colour the background test expects whenever no valid colour
    // has been set.
    MovieBytes movie(version, 0x336699);
    movie.Frame(ActionBytes()
                    .SetVariable("v", "hello")
                    .Trace("frame one")
                    .TraceVariable("greeting")
                    .FSCommand("vantrel.test", "a,b")
                    .Stop());
    movie.Frame(ActionBytes().Trace("at two").Stop(), "two");
    return movie;
  }

  HWND parent_;
  BuiltinPlayer player_;
  TraceRecorder traces_;
  std::vector<std::pair<std::wstring, std::wstring>> commands_;
  std::vector<std::string> files_;
  std::vector<std::pair<std::wstring, std::string>> loadFailures_;
};

TEST_F(BuiltinPlayerTest, FirstFrameRunsWithTheHostsVariables) {
  player_.SetMovie(ToWide(WriteMovie(TwoFrameMovie(6))));
  ASSERT_TRUE(player_.MovieLoaded());
  // This is set before any pumping, so frame 1's TraceVariable already sees it. Its UTF-8 form is
  // what the trace line below shows.
  player_.SetVariable(L"greeting", L"hi \u00fc");
  ASSERT_TRUE(PumpUntil([&] { return traces_.Saw("frame one"); }));
  EXPECT_EQ(traces_.lines(), (std::vector<std::string>{"frame one", "hi \xc3\xbc"}));
  ASSERT_EQ(commands_.size(), 1u);
  EXPECT_EQ(commands_[0].first, L"vantrel.test");
  EXPECT_EQ(commands_[0].second, L"a,b");
  EXPECT_EQ(player_.GetVariable(L"v"), L"hello");
  // The first frame ends with Stop, and frame numbers count from zero.
  EXPECT_EQ(player_.FrameNum(), 0);
}

// No browser or mail program can run here, so the test takes the opener's place.
TEST_F(BuiltinPlayerTest, GetUrlOpensOnlyWebAndMailAddresses) {
  std::vector<std::wstring> opened;
  player_.SetUrlOpener([&](const std::wstring& url) { opened.push_back(url); });
  MovieBytes movie(8, 0xFFFFFF);
  movie.Frame(ActionBytes()
                  .SetVariable("a", "b c")
                  .GetUrl2("http://example.com/get", "_blank", 1)
                  .GetUrl2("https://example.com/post", "", 2)
                  .GetUrl("file:///C:/windows/notepad.exe", "")
                  .GetUrl("javascript:alert(1)", "_self")
                  .GetUrl("http://example.com/m.swf", "_level1")
                  .GetUrl("mailto:someone@example.com", "")
                  .Trace("done")
                  .Stop());
  player_.SetMovie(ToWide(WriteMovie(movie)));
  ASSERT_TRUE(PumpUntil([&] { return traces_.Saw("done"); }));
  // Only the http, https and mailto addresses reach the opener. The GET request carries the
  // movie's variables, percent-encoded, as a query. The POST request is opened without one.
  EXPECT_EQ(opened, (std::vector<std::wstring>{
                        L"http://example.com/get?a=b%20c&%24version=WIN%208%2C0%2C0%2C0",
                        L"https://example.com/post", L"mailto:someone@example.com"}));
}

TEST_F(BuiltinPlayerTest, MissingVariableFailsWithUnspecifiedError) {
  // Looking up a name that does not exist throws the same error whether or not a movie is loaded.
  for (bool loaded : {false, true}) {
    if (loaded) player_.SetMovie(ToWide(WriteMovie(TwoFrameMovie(6))));
    try {
      player_.GetVariable(L"nothing_here");
      ADD_FAILURE() << "no failure, loaded " << loaded;
    } catch (const PlayerError& error) {
      EXPECT_EQ(error.message, "Unspecified error") << loaded;
    }
  }
}

TEST_F(BuiltinPlayerTest, GotoLabelPlaysTheLabelledFrame) {
  player_.SetMovie(ToWide(WriteMovie(TwoFrameMovie(6))));
  ASSERT_TRUE(PumpUntil([&] { return traces_.Saw("frame one"); }));
  player_.TGotoLabel(L"/", L"two");
  ASSERT_TRUE(PumpUntil([&] { return traces_.Saw("at two"); }));
  EXPECT_EQ(player_.FrameNum(), 1);
  // GotoFrame takes effect at once, with no pumping, unlike the label jump above.
  player_.GotoFrame(0);
  EXPECT_EQ(player_.FrameNum(), 0);
}

TEST_F(BuiltinPlayerTest, UnreadableMovieDoesNotPlay) {
  player_.SetMovie(ToWide(WriteMovie(TwoFrameMovie(6))));
  ASSERT_TRUE(PumpUntil([&] { return traces_.Saw("frame one"); }));
  for (const std::wstring& path :
       {ToWide(TempDir() + "vantrel-no-such-movie.swf"), std::wstring()}) {
    // A missing file and an empty path both unload the playing movie, so its variables are gone.
    player_.SetMovie(path);
    EXPECT_FALSE(player_.MovieLoaded());
    EXPECT_THROW(player_.GetVariable(L"v"), PlayerError);
  }
  std::size_t before = traces_.lines().size();
  player_.TGotoLabel(L"/", L"two");
  PumpFrames(3);
  // With nothing loaded, the label jump plays no frame and no new trace appears.
  EXPECT_EQ(traces_.lines().size(), before);
  // The missing file is reported, naming it; no movie at all is no failure.
  ASSERT_EQ(loadFailures_.size(), 1u);
  EXPECT_EQ(loadFailures_[0].first, ToWide(TempDir() + "vantrel-no-such-movie.swf"));
  EXPECT_EQ(loadFailures_[0].second, "the file cannot be read");
}

// A movie with nothing playable is reported with the file and the reason; one cut short plays
// the frames it holds and is not reported.
TEST_F(BuiltinPlayerTest, AMovieWithNothingPlayableIsReported) {
  std::string notAMovie =
      TempDir() + "vantrel-player-not-a-movie-" + std::to_string(GetCurrentProcessId()) + ".swf";
  WriteFileText(notAMovie, "GIF89a not a movie");
  files_.push_back(notAMovie);
  player_.SetMovie(ToWide(notAMovie));
  EXPECT_FALSE(player_.MovieLoaded());
  ASSERT_EQ(loadFailures_.size(), 1u);
  EXPECT_EQ(loadFailures_[0].first, ToWide(notAMovie));
  EXPECT_NE(loadFailures_[0].second.find("not an SWF movie"), std::string::npos);

  std::string whole = TwoFrameMovie(6).File();
  std::string cut =
      TempDir() + "vantrel-player-cut-" + std::to_string(GetCurrentProcessId()) + ".swf";
  // These last two bytes are the two zero bytes that MovieBytes::File appends after the tags.
  WriteFileText(cut, whole.substr(0, whole.size() - 2));  // without its End tag
  files_.push_back(cut);
  player_.SetMovie(ToWide(cut));
  EXPECT_TRUE(player_.MovieLoaded());
  ASSERT_TRUE(PumpUntil([&] { return traces_.Saw("frame one"); }));
  EXPECT_EQ(loadFailures_.size(), 1u);
}

TEST_F(BuiltinPlayerTest, TextsFollowTheMoviesVersion) {
  struct Case {
    int version;
    std::wstring sent, received;
  };
  for (const Case& c : {Case{6, L"\u03bb\u00e9", L"\u03bb\u00e9"}, Case{5, L"\u00e9", L"\u00e9"}}) {
    player_.SetMovie(ToWide(WriteMovie(TwoFrameMovie(c.version))));
    player_.SetVariable(L"text", c.sent);
    // Each case loads a fresh movie of that version and reads the text back through it.
    EXPECT_EQ(player_.GetVariable(L"text"), c.received) << c.version;
  }
}

TEST_F(BuiltinPlayerTest, LoadMovieReplacesLayerZeroOnly) {
  std::string first = WriteMovie(TwoFrameMovie(6));
  MovieBytes other(6, 0xFFFFFF);
  other.Frame(ActionBytes().Trace("other movie").Stop());
  std::string second = WriteMovie(other);
  player_.SetMovie(ToWide(first));
  ASSERT_TRUE(PumpUntil([&] { return traces_.Saw("frame one"); }));
  // Loading into layer 1 leaves layer 0 running: its variable v survives, and the other movie's
  // trace never appears.
  player_.LoadMovie(1, ToWide(second));
  PumpFrames(3);
  EXPECT_FALSE(traces_.Saw("other movie"));
  EXPECT_EQ(player_.GetVariable(L"v"), L"hello");

  std::string folder = second.substr(0, second.find_last_of('\\') + 1);
  std::string name = second.substr(folder.size());
  // The base is a file URL, with backslashes turned into forward slashes, so that the bare name
  // given to LoadMovie resolves to the second file.
  std::string base = "file:///" + folder;
  for (char& c : base) {
    if (c == '\\') c = '/';
  }
  player_.SetBase(ToWide(base));
  player_.LoadMovie(0, ToWide(name));
  ASSERT_TRUE(PumpUntil([&] { return traces_.Saw("other movie"); }));
  // Replacing layer 0 drops the first movie's variables.
  EXPECT_THROW(player_.GetVariable(L"v"), PlayerError);
}

TEST_F(BuiltinPlayerTest, StoresPropertiesAndPaintsTheRightBackground) {
  EXPECT_EQ(player_.FlashVersion(), BuiltinPlayer::kFlashVersion);
  player_.SetScaleMode(2);
  player_.SetWMode(L"transparent");
  player_.SetMenu(false);
  player_.SetQuality2(L"Low");
  player_.SetScale(L"NoScale");
  player_.SetBase(L"file:///C:/x/");
  player_.SetLoop(false);
  EXPECT_EQ(player_.ScaleMode(), 2);
  EXPECT_EQ(player_.WMode(), L"transparent");
  EXPECT_FALSE(player_.Menu());
  EXPECT_EQ(player_.Quality2(), L"Low");
  EXPECT_EQ(player_.Scale(), L"NoScale");
  EXPECT_EQ(player_.Base(), L"file:///C:/x/");
  EXPECT_FALSE(player_.Loop());

  player_.SetMovie(ToWide(WriteMovie(TwoFrameMovie(6))));
  struct Case {
    std::wstring bgColor;
    COLORREF painted;
  };
  // BGColor gives back the text exactly as set. The painted colour falls back to the movie's own
  // background when the text is empty or too short, and it accepts six hex digits with or without
  // a leading '#'.
  for (const Case& c : {Case{L"", RGB(0x33, 0x66, 0x99)}, Case{L"#FF8000", RGB(0xFF, 0x80, 0x00)},
                        Case{L"#12", RGB(0x33, 0x66, 0x99)}, Case{L"00FF00", RGB(0, 0xFF, 0)}}) {
    player_.SetBGColor(c.bgColor);
    EXPECT_EQ(player_.BGColor(), c.bgColor);
    EXPECT_EQ(player_.BackgroundColour(), c.painted) << ToAnsi(c.bgColor);
  }
}

}  // namespace
}  // namespace vantrel
