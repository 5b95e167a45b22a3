#include "core/net/remote_control.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/failure.h"

namespace vantrel {
namespace {

using Params = std::vector<std::string>;

// Stands in for the movie player, which exists only on Windows: keeps variables in a map,
// records every call in order and rejects what a test tells it to.
class RecordingPlayer : public RemotePlayer {
 public:
  // GetVariable throws Failure for any name missing from this map, which the cases use as an
  // unknown variable.
  std::map<std::string, std::string> variables;
  std::vector<std::string> calls;
  std::string rejectLabel;  // TGotoLabel to this label fails
  // When set, each SetVariable is still recorded, but then throws before the map changes.
  bool rejectSet = false;
  // What the movie does on the main thread while RunTogether's steps wait for their turn, inside
  // TGotoLabel (a frame's actions) and inside Play.
  std::function<void()> beforeTurn, onLabel, onPlay;

  std::string GetVariable(const std::string& name) override {
    calls.push_back("get " + name);
    auto found = variables.find(name);
    if (found == variables.end()) throw Failure("Unspecified error");
    return found->second;
  }
  void SetVariable(const std::string& name, const std::string& value) override {
    calls.push_back("set " + name + "=" + value);
    if (rejectSet) throw Failure("rejected");
    variables[name] = value;
  }
  void TGotoLabel(const std::string& target, const std::string& label) override {
    calls.push_back("label " + target + " " + label);
    if (label == rejectLabel) throw Failure("no such label");
    if (onLabel) onLabel();
  }
  void GotoFrame(int frame) override { calls.push_back("frame " + std::to_string(frame)); }
  void Play() override {
    calls.push_back("play");
    if (onPlay) onPlay();
  }
  // The hook runs before any step, so code in beforeTurn happens ahead of the request's goto. The
  // steps then run on the calling thread.
  void RunTogether(const std::function<void()>& steps) override {
    if (beforeTurn) beforeTurn();
    steps();
  }
};

// Collects everything the request writes, so the answer can be compared as one string.
class StringWriter : public AnswerWriter {
 public:
  std::string bytes;
  void Write(std::string_view text) override { bytes += text; }
};

struct Served {
  std::string answer;
  std::optional<std::string> failure;
};

// Turns a thrown Failure into its message but keeps whatever was written before the throw, so a
// test can check the answer and the failure together.
Served Serve(const Params& params, RecordingPlayer& player, HttpResumeState& resume,
             const std::atomic<bool>& stopping) {
  StringWriter writer;
  Served served;
  try {
    ServeRemoteRequest(params, {player, resume, writer, {',', '.'}, stopping});
  } catch (const Failure& failure) {
    served.failure = failure.message();
  }
  served.answer = writer.bytes;
  return served;
}

struct Case {
  const char* name;
  Params params;
  std::string answer;
  bool fails;
  std::vector<std::string> calls;
};

TEST(ServeRemoteRequest, AnswersEachCommandWord) {
  // A get for a missing variable answers nothing and does not fail. A missing parameter fails
  // before any player call, yet set and the goto words still write their answer. Command words are
  // case sensitive, and an unknown word answers nothing. Frame numbers parse leniently: "1,234"
  // gives 1, text gives 0, and a trailing minus negates, so "5-" gives -5.
  const Case cases[] = {
      {"get", {"get", "score"}, "12\r\n", false, {"get score"}},
      {"get ignores more", {"get", "score", "x", "y"}, "12\r\n", false, {"get score"}},
      {"get missing variable", {"get", "nothing"}, "", false, {"get nothing"}},
      {"get without name", {"get"}, "", true, {}},
      {"set", {"set", "score", "5"}, "OK\r\n", false, {"set score=5"}},
      {"set without value", {"set", "score"}, "OK\r\n", true, {}},
      {"set empty value", {"set", "score", ""}, "OK\r\n", false, {"set score="}},
      {"gotoframe", {"gotoframe", "12"}, "Gone!\r\n", false, {"frame 12"}},
      {"gotoframe lenient", {"gotoframe", "1,234"}, "Gone!\r\n", false, {"frame 1"}},
      {"gotoframe text", {"gotoframe", "abc"}, "Gone!\r\n", false, {"frame 0"}},
      {"gotoframe negative", {"gotoframe", "5-"}, "Gone!\r\n", false, {"frame -5"}},
      {"gotoframe without number", {"gotoframe"}, "Gone!\r\n", true, {}},
      {"gotolabel", {"gotolabel", "intro"}, "Gone!\r\n", false, {"label / intro"}},
      {"gotolabel rejected", {"gotolabel", "bad"}, "Gone!\r\n", true, {"label / bad"}},
      {"gotolabel without label", {"gotolabel"}, "Gone!\r\n", true, {}},
      {"capital word", {"Get", "score"}, "", false, {}},
      {"unknown word", {"jump", "score"}, "", false, {}},
      {"empty word", {"", "score"}, "", false, {}},
      {"no parameters", {}, "", true, {}},
  };
  // Each case gets a fresh player, with score set to 12 and the label bad rejected, so calls from
  // one case never leak into the next.
  for (const auto& c : cases) {
    RecordingPlayer player;
    player.variables["score"] = "12";
    player.rejectLabel = "bad";
    HttpResumeState resume;
    std::atomic<bool> stopping = false;
    Served served = Serve(c.params, player, resume, stopping);
    EXPECT_EQ(served.answer, c.answer) << c.name;
    EXPECT_EQ(served.failure.has_value(), c.fails) << c.name;
    EXPECT_EQ(player.calls, c.calls) << c.name;
  }
}

// A failing SetVariable is swallowed and the answer is still OK. This differs from a set that
// lacks its value, which throws.
TEST(ServeRemoteRequest, SwallowsARejectedSet) {
  RecordingPlayer player;
  player.rejectSet = true;
  HttpResumeState resume;
  std::atomic<bool> stopping = false;
  Served served = Serve({"set", "a", "b"}, player, resume, stopping);
  EXPECT_EQ(served.answer, "OK\r\n");
  EXPECT_FALSE(served.failure);
}

struct FailedHoldCase {
  const char* name;
  Params params;
  std::vector<std::string> calls;
};

TEST(ServeRemoteRequest, AHeldRequestWhoseStepFailsAnswersAtOnce) {
  // A held request whose steps cannot run is never held; it answers at once and fails. Missing
  // data or a missing label fails before any call. A rejected label fails after httpparams was
  // set, and without playing.
  const FailedHoldCase cases[] = {
      {"no data", {"gotolabel_ret", "ask"}, {}},
      {"no label", {"gotolabel_ret"}, {}},
      {"label rejected", {"gotolabel_ret", "bad", "d"}, {"set httpparams=d", "label / bad"}},
  };
  for (const auto& c : cases) {
    RecordingPlayer player;
    player.rejectLabel = "bad";
    HttpResumeState resume;
    // Preset text shows that such a request answers with whatever text is current when it fails.
    resume.SetResponseText("as it stands");
    std::atomic<bool> stopping = false;
    Served served = Serve(c.params, player, resume, stopping);
    EXPECT_EQ(served.answer, "as it stands\r\n") << c.name;
    EXPECT_TRUE(served.failure) << c.name;
    EXPECT_EQ(player.calls, c.calls) << c.name;
  }
}

// Yields until exactly count requests are held. It gives up with a test failure after ten seconds,
// so a hold that never happens cannot hang the suite.
void WaitUntilHeld(const HttpResumeState& resume, int count) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (resume.HeldRequests() != count) {
    if (std::chrono::steady_clock::now() > deadline) {
      ADD_FAILURE() << "not " << count << " held request(s) within 10 s";
      return;
    }
    std::this_thread::yield();
  }
}

TEST(ServeRemoteRequest, HoldsUntilTheMovieResumes) {
  RecordingPlayer player;
  HttpResumeState resume;
  std::atomic<bool> stopping = false;
  resume.Resume();  // an earlier resume does not release a later request
  Served served;
  std::thread request([&] {
    served = Serve({"gotolabel_ret", "ask", "a&b"}, player, resume, stopping);
  });
  // The calls are read only after the request is held, when all its steps have finished.
  WaitUntilHeld(resume, 1);
  // Holding clears the resume flag, which is why the earlier Resume released nothing.
  EXPECT_FALSE(resume.ResumeFlag());
  EXPECT_EQ(player.calls, (std::vector<std::string>{"set httpparams=a&b", "label / ask", "play"}));
  // The text must be set before Resume, because the released request sends the text that is
  // current then.
  resume.SetResponseText("the answer");
  resume.Resume();
  request.join();
  EXPECT_EQ(served.answer, "the answer\r\n");
  EXPECT_FALSE(served.failure);
  // The flag stays set after the release until another request clears it by being held.
  EXPECT_TRUE(resume.ResumeFlag());
  EXPECT_EQ(resume.ResponseText(), "the answer");  // sending it does not clear it
}

struct ResumeTimingCase {
  const char* name;
  // Points at the hook the case fires, so one loop can place the resume before the turn, inside
  // the goto or inside play.
  std::function<void()> RecordingPlayer::*when;
  bool releasedAtOnce;
};

// The movie resumes (answering an earlier request) while the held request's steps wait for the
// main thread, from the actions of the goto's frame, or once the movie plays.
TEST(ServeRemoteRequest, OnlyAResumeFromTheGotoOnReleasesTheRequest) {
  const ResumeTimingCase cases[] = {
      {"before its turn", &RecordingPlayer::beforeTurn, false},
      {"in the goto", &RecordingPlayer::onLabel, true},
      {"in play", &RecordingPlayer::onPlay, true},
  };
  for (const auto& c : cases) {
    RecordingPlayer player;
    HttpResumeState resume;
    std::atomic<bool> stopping = false;
    // The hook sets new text and resumes. This runs on the request's own thread, during its steps.
    player.*c.when = [&] {
      resume.SetResponseText("then");
      resume.Resume();
    };
    Served served;
    std::thread request([&] {
      served = Serve({"gotolabel_ret", "ask", "d"}, player, resume, stopping);
    });
    // A resume before the steps' turn comes before the flag is cleared, so the request is held
    // anyway and needs a second Resume with other text.
    if (!c.releasedAtOnce) {
      WaitUntilHeld(resume, 1);
      resume.SetResponseText("later");
      resume.Resume();
    }
    request.join();
    EXPECT_EQ(served.answer, c.releasedAtOnce ? "then\r\n" : "later\r\n") << c.name;
    EXPECT_EQ(player.calls, (std::vector<std::string>{"set httpparams=d", "label / ask", "play"}))
        << c.name;
  }
}

TEST(ServeRemoteRequest, OneResumeReleasesEveryHeldRequestWithTheSameText) {
  RecordingPlayer first, second, third;
  HttpResumeState resume;
  std::atomic<bool> stopping = false;
  Served a, b;
  std::thread one([&] { a = Serve({"gotolabel_ret", "x", "1"}, first, resume, stopping); });
  std::thread two([&] { b = Serve({"gotolabel_ret", "y", "2"}, second, resume, stopping); });
  // Both requests must be held at the same time before the single Resume releases them.
  WaitUntilHeld(resume, 2);
  resume.SetResponseText("shared");
  resume.Resume();
  one.join();
  two.join();
  EXPECT_EQ(a.answer, "shared\r\n");
  EXPECT_EQ(b.answer, "shared\r\n");
  // A request that clears the flag after the resume does not undo the release of the others,
  // and is held itself until the next resume.
  Served c;
  // The third request clears the flag when it is held, after the first two were already released.
  std::thread three([&] { c = Serve({"gotolabel_ret", "z", "3"}, third, resume, stopping); });
  WaitUntilHeld(resume, 1);
  // No new text is set here, so the third request gets the text left over from the last answer.
  resume.Resume();
  three.join();
  EXPECT_EQ(c.answer, "shared\r\n");
}

// With no response text ever set, a released request sends only the line end.
TEST(ServeRemoteRequest, AReleaseBeforeAnyAnswerSendsAnEmptyLine) {
  RecordingPlayer player;
  HttpResumeState resume;
  std::atomic<bool> stopping = false;
  Served served;
  std::thread request([&] {
    served = Serve({"gotolabel_ret", "a", "b"}, player, resume, stopping);
  });
  WaitUntilHeld(resume, 1);
  resume.Resume();
  request.join();
  EXPECT_EQ(served.answer, "\r\n");
}

TEST(ServeRemoteRequest, StoppingReleasesHeldRequestsWithTheCurrentText) {
  RecordingPlayer player;
  HttpResumeState resume;
  resume.SetResponseText("current");
  std::atomic<bool> stopping = false;
  Served served;
  std::thread request([&] {
    served = Serve({"gotolabel_ret", "a", "b"}, player, resume, stopping);
  });
  WaitUntilHeld(resume, 1);
  // Stopping is seen only after Wake rouses the waiters. The request then answers with the current
  // text without any Resume and leaves the flag clear.
  stopping = true;
  resume.Wake();
  request.join();
  EXPECT_EQ(served.answer, "current\r\n");
  EXPECT_FALSE(resume.ResumeFlag());
}

TEST(ErrorAnswer, IsAPlainHttpAnswerWithTheReasonAsBody) {
  // Content-Length counts the reason's bytes, here 31. The reason is the whole body, and the
  // connection closes after it.
  EXPECT_EQ(ErrorAnswer(500, "The request has no parameter 2."),
            "HTTP/1.0 500 Internal Server Error\r\nContent-Type: text/plain\r\n"
            "Content-Length: 31\r\nConnection: close\r\n\r\nThe request has no parameter 2.");
  // The reason phrase follows the status code, and it is present even when the body is empty.
  EXPECT_EQ(ErrorAnswer(400, "").substr(0, 26), "HTTP/1.0 400 Bad Request\r\n");
  EXPECT_EQ(ErrorAnswer(501, "x").substr(0, 30), "HTTP/1.0 501 Not Implemented\r\n");
}

}  // namespace
}  // namespace vantrel
