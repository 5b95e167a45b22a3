// The bundled demo movie (demo/demo.swf): a click on each of its buttons calls the host commands
// it names, and the answers the host writes back show in its text field.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "core/player/engine.h"

namespace vantrel::player {
namespace {

// Answers the demo's commands as the projector would, with fixed values.
class DemoHost : public EngineHost {
 public:
  // Logs each command with its arguments, then writes that command's fixed answers into the
  // movie's variables through `engine`. The test must set `engine` before the movie sends any
  // command.
  void OnFSCommand(const std::string& command, const std::string& args) override {
    calls.push_back(command + " " + args);
    // The map is rebuilt on each call. Because of that, loadfromfile hands back whatever the
    // latest savetofile stored in `saved`.
    std::map<std::string, std::map<std::string, std::string>> answers = {
        {"vantrel.getenvvar", {{"machine", "TESTBOX"}}},
        {"vantrel.tempdir", {{"folder", "C:\\temp\\"}}},
        {"vantrel.loadfromfile", {{"back", saved}}},
        {"vantrel.getposition", {{"left", "100"}, {"top", "50"}}},
    };
    // savetofile copies the movie's "note" variable into `saved`. If the variable is unset,
    // `saved` becomes the empty string.
    if (command == "vantrel.savetofile") saved = engine->GetVariable("note").value_or("");
    // operator[] inserts an empty map for a command with no entry. So savetofile, position and
    // alpha set no variables.
    for (const auto& [name, value] : answers[command]) engine->SetVariable(name, value);
  }
  void OnTrace(const std::string& text) override {
    // Only traces that begin with "shown: " count, and the seven characters of that prefix are
    // dropped. For example, "shown: Hi" leaves "Hi".
    if (text.rfind("shown: ", 0) == 0) shown = text.substr(7);
  }

  // Assigned after the Engine is built, because the Engine takes the host in its constructor.
  Engine* engine = nullptr;
  std::vector<std::string> calls;
  std::string saved, shown;
};

// Reads the whole file as raw bytes. A missing file yields an empty vector, which the test's
// ASSERT_FALSE stops on.
std::vector<uint8_t> DemoMovie() {
  std::ifstream file(std::string(VANTREL_SOURCE_DIR) + "/demo/demo.swf", std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST(DemoMovie, EachButtonCallsTheHostAndShowsTheAnswer) {
  struct Case {
    const char* name;
    double x, y;  // the middle of the button, stage pixels (demo/make_demo.py places them)
    std::vector<std::string> calls;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {"computer name", 175, 160, {"vantrel.getenvvar \"COMPUTERNAME\",machine"},
       "This computer is called TESTBOX."},
      {"file", 465, 160,
       {"vantrel.tempdir folder", "vantrel.savetofile path,note", "vantrel.loadfromfile path,back"},
       "Wrote C:\\temp\\vantrel-demo.txt and read back: Hello from the Vantrel demo"},
      {"move", 175, 240,
       {"vantrel.getposition left,top", "vantrel.position newleft,newtop"},
       "The window moved to 140, 90."},
      {"translucent", 465, 240, {"vantrel.alpha opacity"}, "The window's opacity is now 170 of 255."},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh host and engine, so a saved note or logged call from one button
    // cannot leak into the next case.
    DemoHost host;
    Engine engine(host);
    host.engine = &engine;
    std::vector<uint8_t> movie = DemoMovie();
    ASSERT_FALSE(movie.empty());
    engine.Load(movie);
    engine.SetDisplaySize(640, 480);
    // The test expects the greeting to have been traced by the time two frames have played.
    engine.Tick();
    engine.Tick();
    EXPECT_EQ(host.shown, "Click a button: it calls the host, and the answer shows here.");
    // Drops any commands issued while the movie loaded, so only the click's commands are compared.
    host.calls.clear();
    engine.MouseMove(c.x, c.y);
    // The hand cursor over the button's middle confirms the coordinates actually hit a button
    // before clicking.
    EXPECT_TRUE(engine.HandCursor()) << c.name;
    engine.MouseDown();
    engine.MouseUp();
    EXPECT_EQ(host.calls, c.calls) << c.name;
    EXPECT_EQ(host.shown, c.shown) << c.name;
    // The answer must also reach the output field's text, not only the trace.
    EXPECT_EQ(engine.GetVariable("_root.output.text").value_or(""), c.shown) << c.name;
  }
}

}  // namespace
}  // namespace vantrel::player
