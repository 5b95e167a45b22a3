// Input text fields as a user drives them through the engine: a click focuses and places the
// caret, keys and characters edit, the bound variable and onChanged follow; Tab and the Selection
// object move the focus; the clipboard keys copy, cut and paste. Glyphs are square: a 10-pixel
// character is 10 pixels wide.
#include <gtest/gtest.h>

#include "clip_builder.h"
#include "core/player/clipboard.h"
#include "core/player/engine.h"
#include "trace_recorder.h"
#include "square_fonts.h"

namespace vantrel::player {
namespace {

using namespace testing;

constexpr int kTab = 9, kBackspace = 8, kShift = 16, kControl = 17, kEnd = 35, kHome = 36,
              kLeft = 37;

// Stands in for the system's clipboard, which the Windows player gives the engine.
struct NoteClipboard : Clipboard {
  std::u16string Text() override { return text; }
  void SetText(std::u16string_view given) override { text = given; }
  std::u16string text;
};

struct Player {
  TraceRecorder host;
  Engine engine{host};
  std::shared_ptr<NoteClipboard> clipboard = std::make_shared<NoteClipboard>();

  explicit Player(const Actions& script) {
    engine.SetDeviceFonts(std::make_shared<SquareFonts>());
    engine.SetClipboard(clipboard);
    engine.Load(MovieOf(8, {ActionTag(script), ShowFrameTag()}));
    engine.Tick();
  }
  void Key(int code, int ascii = 0) {
    engine.KeyDown(code, ascii);
    if (ascii) engine.CharTyped(static_cast<char16_t>(ascii));
    engine.KeyUp(code, ascii);
  }
  void Type(const std::string& text) {
    for (char c : text) Key(c >= 'a' && c <= 'z' ? c - 32 : c, c);
  }
  void With(int modifier, int code) {
    engine.KeyDown(modifier, 0);
    Key(code);
    engine.KeyUp(modifier, 0);
  }
  void Click(double x, double y) {
    engine.MouseMove(x, y);
    engine.MouseDown();
    engine.MouseUp();
  }
  std::string Var(const std::string& path) { return engine.GetVariable(path).value_or("?"); }
};

// this.createTextField(name, depth, x, y, width, height) in a 10-pixel format, type input.
void InputField(Actions& a, const std::string& name, int depth, double y) {
  CallOn(a, testing::Var("this"), "createTextField",
         {Str(name), Num(depth), Num(10), Num(y), Num(200), Num(40)})
      .Op(0x17);
  a.Push("tf").PushInt(0).Push("TextFormat").Op(0x40).Op(0x3C);
  Set(a, "tf.size", Num(10));
  CallOn(a, testing::Var(name), "setNewTextFormat", {testing::Var("tf")}).Op(0x17);
  Set(a, name + ".type", Str("input"));
}

// object.member = function(params) { body }.
void Handler(Actions& a, const std::string& object, const std::string& member,
             const std::vector<std::string>& params, const Actions& body) {
  a.GetVariable(object).Push(member);
  a.Function("", params, body);
  a.Op(0x4F);
}

// Pushes Selection.method() joined to what is on the stack.
void JoinSelection(Actions& a, const char* method) {
  a.Push(" ").Op(0x47);
  CallOn(a, testing::Var("Selection"), method);
  a.Op(0x47);
}

// Traces the focus and the selection: "focus begin end caret".
void TraceSelection(Actions& a) {
  CallOn(a, testing::Var("Selection"), "getFocus");
  JoinSelection(a, "getBeginIndex");
  JoinSelection(a, "getEndIndex");
  JoinSelection(a, "getCaretIndex");
  a.Trace();
}

TEST(TextInput, ClickThenTypeWritesTheVariable) {
  Actions a;
  InputField(a, "t", 1, 20);
  Set(a, "t.variable", Str("v"));
  Actions changed;
  changed.Push("changed ");
  PushV(changed, Mem("f", "text"));
  changed.Op(0x47).Push(" ").Op(0x47);
  PushV(changed, testing::Var("_root.v"));
  changed.Op(0x47);
  JoinSelection(changed, "getCaretIndex");
  changed.Trace();
  Handler(a, "t", "onChanged", {"f"}, changed);
  Actions setFocus;
  setFocus.Push("set focus from ").GetVariable("old").Op(0x47).Trace();
  Handler(a, "t", "onSetFocus", {"old"}, setFocus);
  a.Op(0x07);  // stop
  Player p(a);
  p.Click(12, 25);
  p.Type("ab");
  p.Key(kLeft);
  p.Type("X");
  p.Key(kBackspace, 8);
  p.engine.Tick();
  EXPECT_EQ(p.host.traces, (std::vector<std::string>{"set focus from null", "changed a a 1",
                                                      "changed ab ab 2", "changed aXb aXb 2",
                                                      "changed ab ab 1"}));
  EXPECT_EQ(p.Var("v"), "ab");
  // Characters beyond ASCII come as UTF-16 units and reach the variable as UTF-8.
  p.engine.CharTyped(u'\u00e9');
  p.engine.CharTyped(u'\u4e2d');
  EXPECT_EQ(p.Var("v"), "a\xc3\xa9\xe4\xb8\xad" "b");
}

TEST(TextInput, TabFocusKeysAndTheClipboard) {
  Actions a;
  InputField(a, "a", 1, 20);
  Set(a, "a.text", Str("hello world"));
  InputField(a, "b", 2, 80);
  Set(a, "b.restrict", Str("0-9"));
  Set(a, "b.maxChars", Num(3));
  // A Key listener traces the selection after every key but Shift and Control.
  Actions up;
  CallOn(up, testing::Var("Key"), "getCode");
  up.PushInt(kShift).Op(0x49).If("skip");
  CallOn(up, testing::Var("Key"), "getCode");
  up.PushInt(kControl).Op(0x49).If("skip");
  TraceSelection(up);
  up.Label("skip");
  a.Push("l").PushInt(0).Push("Object").Op(0x40).Op(0x3C);
  Handler(a, "l", "onKeyUp", {}, up);
  CallOn(a, testing::Var("Key"), "addListener", {testing::Var("l")}).Op(0x17);
  a.Op(0x07);
  Player p(a);
  p.Key(kTab, 9);
  p.With(kControl, 'C');
  EXPECT_EQ(p.clipboard->text, u"hello world");
  p.Key(kHome);
  p.With(kShift, kEnd);
  p.With(kControl, 'X');
  p.With(kControl, 'V');
  p.With(kControl, 'V');
  EXPECT_EQ(p.Var("a.text"), "hello worldhello world");
  p.Key(kTab, 9);
  p.Type("1x2345");
  p.With(kControl, 'V');
  EXPECT_EQ(p.Var("b.text"), "123");
  p.With(kShift, kTab);
  EXPECT_EQ(p.host.traces, (std::vector<std::string>{
                               "_level0.a 0 11 11", "_level0.a 0 11 11", "_level0.a 0 0 0",
                               "_level0.a 0 11 11", "_level0.a 0 0 0", "_level0.a 11 11 11",
                               "_level0.a 22 22 22", "_level0.b 0 0 0", "_level0.b 1 1 1",
                               "_level0.b 1 1 1", "_level0.b 2 2 2", "_level0.b 3 3 3",
                               "_level0.b 3 3 3", "_level0.b 3 3 3", "_level0.b 3 3 3",
                               "_level0.a 0 22 22"}));
}

TEST(TextInput, SelectionObjectWordsAndFocusLost) {
  Actions a;
  InputField(a, "t", 1, 20);
  Set(a, "t.text", Str("one two three"));
  Actions kill;
  kill.Push("kill focus to ").GetVariable("next").Op(0x47).Trace();
  Handler(a, "t", "onKillFocus", {"next"}, kill);
  a.Push("s").PushInt(0).Push("Object").Op(0x40).Op(0x3C);
  Actions moved;
  moved.Push("moved ").GetVariable("from").Op(0x47).Push(" ").Op(0x47);
  moved.GetVariable("to").Op(0x47).Trace();
  Handler(a, "s", "onSetFocus", {"from", "to"}, moved);
  CallOn(a, testing::Var("Selection"), "addListener", {testing::Var("s")}).Op(0x17);
  CallOn(a, testing::Var("Selection"), "setFocus", {Str("t")}).Trace();
  TraceSelection(a);
  CallOn(a, testing::Var("Selection"), "setSelection", {Num(4), Num(7)}).Op(0x17);
  TraceSelection(a);
  a.Op(0x07);
  Player p(a);
  // A double click on "three" selects it; the copy shows what is selected.
  p.engine.MouseMove(12 + 10 * 10, 25);
  p.engine.MouseDown();
  p.engine.MouseDoubleClick();
  p.engine.MouseUp();
  p.With(kControl, 'C');
  EXPECT_EQ(p.clipboard->text, u"three");
  // A drag selects from the press to where the mouse is let go.
  p.engine.MouseMove(12, 25);
  p.engine.MouseDown();
  p.engine.MouseMove(12 + 30, 25);
  p.engine.MouseUp();
  p.With(kControl, 'C');
  EXPECT_EQ(p.clipboard->text, u"one");
  p.Click(400, 300);
  EXPECT_EQ(p.host.traces, (std::vector<std::string>{
                               "true", "_level0.t 0 13 13", "_level0.t 4 7 7",
                               "moved null _level0.t", "kill focus to null",
                               "moved _level0.t null"}));
}

}  // namespace
}  // namespace vantrel::player
