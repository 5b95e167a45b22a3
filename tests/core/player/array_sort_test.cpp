// Array.sort / sortOn flags and orders, and the case mapping scripts see, played in the engine.
#include <gtest/gtest.h>

#include <functional>

#include "core/player/engine.h"
#include "trace_recorder.h"
#include "swf_builder.h"

namespace vantrel::player {
namespace {

using testing::Actions;
using testing::Movie;
using testing::TraceRecorder;

using Push = std::function<void(Actions&)>;

// Flag bits for sort and sortOn, combined with the | operator; for example, kDescending | kNumeric
// is 18.
constexpr int kCaseInsensitive = 1, kDescending = 2, kUniqueSort = 4, kReturnIndexedArray = 8,
              kNumeric = 16;

// Each Push helper returns a closure that emits the actions pushing one value, so a case can
// describe its values now and build the script later.
Push Str(const std::string& text) {
  return [text](Actions& a) { a.Push(text); };
}
Push Num(double number) {
  return [number](Actions& a) { a.PushDouble(number); };
}
Push Undef() {
  return [](Actions& a) { a.PushUndefined(); };
}
Push Bool(bool value) {
  return [value](Actions& a) { a.PushBool(value); };
}
Push Global(const std::string& name) {
  return [name](Actions& a) { a.GetVariable(name); };
}

// InitArray takes the first item from the top of the stack.
Push Arr(std::vector<Push> items) {
  return [items](Actions& a) {
    // Items are pushed last first, so the first item ends up on top, followed by the count.
    for (auto it = items.rbegin(); it != items.rend(); ++it) (*it)(a);
    a.PushInt(static_cast<int32_t>(items.size())).Op(0x42);
  };
}

// An object printing as its "id" (through the global function "show"), with more fields.
Push Obj(const std::string& id, std::vector<std::pair<std::string, Push>> fields = {}) {
  return [id, fields](Actions& a) {
    // The id and toString pairs go first. show is looked up while the object is built, so it must
    // be defined before any Obj runs.
    a.Push("id").Push(id).Push("toString").GetVariable("show");
    for (const auto& [name, value] : fields) {
      a.Push(name);
      value(a);
    }
    // The pair count includes id and toString, hence fields plus two.
    a.PushInt(static_cast<int32_t>(fields.size() + 2)).Op(0x43);
  };
}

struct SortCase {
  const char* name;
  Push array;
  const char* method;
  std::vector<Push> args;
  std::vector<std::string> traces;  // what the call returns, then the array
  // The movie version the script is played as. The case-mapping cases lower it to check older
  // behaviour.
  int version = 10;
};

// Defines show() and "a", calls a[method](args...), traces the result and then a.
Actions SortScript(const SortCase& c) {
  Actions a;
  Actions show;
  show.GetVariable("this").Push("id").Op(0x4E).Op(0x3E);
  // show and byValue are defined before the array is built, because Obj reads show while building
  // and the compare-function cases read byValue as a global.
  a.Function("show", {}, show);
  Actions compare;  // numbers by value: a - b
  compare.GetVariable("x").GetVariable("y").Op(0x0B).Op(0x3E);
  a.Function("byValue", {"x", "y"}, compare);
  a.Push("a");
  c.array(a);
  a.Op(0x3C);
  // Arguments are pushed last first, then their count, the array and the method name, so the call
  // receives them in the order they are written.
  for (auto it = c.args.rbegin(); it != c.args.rend(); ++it) (*it)(a);
  // The return value is traced before the array, matching the two traces each case lists.
  a.PushInt(static_cast<int32_t>(c.args.size())).GetVariable("a").Push(c.method).Op(0x52).Trace();
  a.GetVariable("a").Trace();
  return a;
}

// Each call builds a fresh engine, so globals from one case never reach another.
std::vector<std::string> Play(const Actions& actions, int version) {
  TraceRecorder host;
  Engine engine(host);
  engine.Load(Movie(version).Frame(actions).Build());
  // One tick runs the first frame's actions, which is all the script needs.
  engine.Tick();
  return host.traces;
}

Push Flags(int flags) {
  return [flags](Actions& a) { a.PushInt(flags); };
}

// By default items compare as text by code unit, so 10 comes before 9 and B before a.
// Case-insensitive ties are not kept in order: the second such case swaps them. A unique sort with
// duplicates returns 0 and leaves the array untouched. An indexed array returns positions, as
// 2,3,1,0 does for d,c,a,b. A non-number first argument returns undefined, and a second number
// overrides the first as flags. sortOn skips fields lent by a prototype.
const SortCase kSortCases[] = {
    {"text_order_by_default",
     Arr({Str("b"), Str("a"), Str("B"), Num(10), Num(9)}),
     "sort",
     {},
     {"10,9,B,a,b", "10,9,B,a,b"}},
    {"numeric", Arr({Num(10), Num(9), Num(1)}), "sort", {Flags(kNumeric)}, {"1,9,10", "1,9,10"}},
    {"numeric_nan_after_numbers",
     Arr({Global("NaN"), Num(2), Num(-1e300), Num(1)}),
     "sort",
     {Flags(kNumeric)},
     {"-1e+300,1,2,NaN", "-1e+300,1,2,NaN"}},
    {"numeric_mixed_with_text_compares_as_text",
     Arr({Num(23), Str("3"), Num(4)}),
     "sort",
     {Flags(kNumeric)},
     {"23,3,4", "23,3,4"}},
    {"descending",
     Arr({Str("a"), Str("c"), Str("b")}),
     "sort",
     {Flags(kDescending)},
     {"c,b,a", "c,b,a"}},
    {"descending_numeric",
     Arr({Num(3), Num(22), Num(4)}),
     "sort",
     {Flags(kDescending | kNumeric)},
     {"22,4,3", "22,4,3"}},
    {"case_insensitive_equal_items_in_order",
     Arr({Str("hëllo"), Str("HËLLO"), Str("TeSt"), Str("test")}),
     "sort",
     {Flags(kCaseInsensitive)},
     {"hëllo,HËLLO,TeSt,test", "hëllo,HËLLO,TeSt,test"}},
    {"case_insensitive_equal_items_swapped_by_the_pivot",
     Arr({Str("TeSt"), Str("hëllo"), Str("HËLLO"), Str("test")}),
     "sort",
     {Flags(kCaseInsensitive)},
     {"HËLLO,hëllo,TeSt,test", "HËLLO,hëllo,TeSt,test"}},
    {"case_insensitive_cyrillic",
     Arr({Str("ж"), Str("Б"), Str("а")}),
     "sort",
     {Flags(kCaseInsensitive)},
     {"а,Б,ж", "а,Б,ж"}},
    {"unique_with_duplicates_returns_0_and_keeps_the_array",
     Arr({Num(4), Num(1), Num(4)}),
     "sort",
     {Flags(kUniqueSort)},
     {"0", "4,1,4"}},
    {"unique_case_insensitive_duplicates",
     Arr({Str("b"), Str("A"), Str("a")}),
     "sort",
     {Flags(kUniqueSort | kCaseInsensitive)},
     {"0", "b,A,a"}},
    {"unique_without_duplicates_sorts",
     Arr({Num(4), Num(1), Num(3)}),
     "sort",
     {Flags(kUniqueSort)},
     {"1,3,4", "1,3,4"}},
    {"indexed_array_leaves_the_array",
     Arr({Str("d"), Str("c"), Str("a"), Str("b")}),
     "sort",
     {Flags(kReturnIndexedArray)},
     {"2,3,1,0", "d,c,a,b"}},
    {"second_number_is_the_flags",
     Arr({Num(2), Num(3), Num(1)}),
     "sort",
     {Flags(kDescending), Flags(kNumeric)},
     {"1,2,3", "1,2,3"}},
    {"first_number_when_the_second_is_not_one",
     Arr({Num(2), Num(3), Num(1)}),
     "sort",
     {Flags(kDescending | kNumeric), Undef()},
     {"3,2,1", "3,2,1"}},
    {"nan_flags_are_none", Arr({Num(2), Num(1)}), "sort", {Global("NaN")}, {"1,2", "1,2"}},
    {"boolean_first_argument_sorts_nothing",
     Arr({Num(2), Num(1)}),
     "sort",
     {Bool(true), Flags(0)},
     {"undefined", "2,1"}},
    {"undefined_first_argument_sorts_nothing",
     Arr({Num(2), Num(1)}),
     "sort",
     {Undef()},
     {"undefined", "2,1"}},
    {"compare_function",
     Arr({Num(10), Num(9), Num(1)}),
     "sort",
     {Global("byValue")},
     {"1,9,10", "1,9,10"}},
    {"compare_function_descending",
     Arr({Num(10), Num(9), Num(1)}),
     "sort",
     {Global("byValue"), Flags(kDescending)},
     {"10,9,1", "10,9,1"}},
    {"compare_function_unique",
     Arr({Num(1), Num(9), Num(1)}),
     "sort",
     {Global("byValue"), Flags(kUniqueSort)},
     {"0", "1,9,1"}},
    {"compare_object_that_cannot_be_called_leaves_the_array",
     Arr({Num(3), Num(1), Num(2)}),
     "sort",
     {Arr({})},
     {"3,1,2", "3,1,2"}},
    {"sort_on_field_as_text",
     Arr({Obj("x", {{"n", Num(3)}}), Obj("y", {{"n", Num(22)}}), Obj("z", {{"n", Num(1)}})}),
     "sortOn",
     {Str("n")},
     {"z,y,x", "z,y,x"}},
    {"sort_on_field_numeric",
     Arr({Obj("x", {{"n", Num(3)}}), Obj("y", {{"n", Num(22)}}), Obj("z", {{"n", Num(1)}})}),
     "sortOn",
     {Str("n"), Flags(kNumeric)},
     {"z,x,y", "z,x,y"}},
    {"sort_on_fields_in_turn",
     Arr({Obj("p", {{"n", Num(2)}, {"b", Num(3)}}), Obj("q", {{"n", Num(1)}, {"b", Num(9)}}),
          Obj("r", {{"n", Num(2)}, {"b", Num(1)}})}),
     "sortOn",
     {Arr({Str("n"), Str("b")})},
     {"q,r,p", "q,r,p"}},
    {"sort_on_flags_per_field",
     Arr({Obj("p", {{"n", Str("foo")}, {"b", Num(2)}}),
          Obj("q", {{"n", Str("BAR")}, {"b", Num(22)}}),
          Obj("r", {{"n", Str("bar")}, {"b", Num(3)}})}),
     "sortOn",
     {Arr({Str("n"), Str("b")}), Arr({Flags(kCaseInsensitive), Flags(kNumeric)})},
     {"r,q,p", "r,q,p"}},
    {"sort_on_flags_of_another_count_are_ignored",
     Arr({Obj("p", {{"n", Str("foo")}, {"b", Num(2)}}),
          Obj("q", {{"n", Str("BAR")}, {"b", Num(22)}}),
          Obj("r", {{"n", Str("bar")}, {"b", Num(3)}})}),
     "sortOn",
     {Arr({Str("n"), Str("b")}), Arr({Flags(kDescending)})},
     {"q,r,p", "q,r,p"}},
    {"sort_on_unique_from_the_first_field",
     Arr({Obj("p", {{"n", Num(1)}, {"b", Num(1)}}), Obj("q", {{"n", Num(1)}, {"b", Num(1)}})}),
     "sortOn",
     {Arr({Str("n"), Str("b")}), Arr({Flags(kUniqueSort), Flags(0)})},
     {"0", "p,q"}},
    {"sort_on_indexed_array_from_the_first_field",
     Arr({Obj("p", {{"n", Num(2)}, {"b", Num(1)}}), Obj("q", {{"n", Num(1)}, {"b", Num(1)}})}),
     "sortOn",
     {Arr({Str("n"), Str("b")}), Arr({Flags(kReturnIndexedArray), Flags(0)})},
     {"1,0", "p,q"}},
    {"sort_on_later_field_whole_sort_flags_are_ignored",
     Arr({Obj("p", {{"n", Num(2)}, {"b", Num(1)}}), Obj("q", {{"n", Num(2)}, {"b", Num(1)}}),
          Obj("r", {{"n", Num(1)}, {"b", Num(1)}})}),
     "sortOn",
     {Arr({Str("n"), Str("b")}), Arr({Flags(0), Flags(kUniqueSort | kReturnIndexedArray)})},
     {"r,p,q", "r,p,q"}},
    {"sort_on_primitives_sorts_them_by_themselves",
     Arr({Str("ccc"), Str("b"), Str("ab")}),
     "sortOn",
     {Str("length"), Flags(kNumeric)},
     {"ab,b,ccc", "ab,b,ccc"}},
    {"sort_on_ignores_fields_a_prototype_lends",
     Arr({Obj("p", {{"__proto__", Obj("pp", {{"n", Num(2)}})}}),
          Obj("q", {{"__proto__", Obj("qp", {{"n", Num(1)}})}})}),
     "sortOn",
     {Str("n"), Flags(kNumeric)},
     {"p,q", "p,q"}},
    {"sort_on_without_arguments", Arr({Num(2), Num(1)}), "sortOn", {}, {"undefined", "2,1"}},
    {"sort_on_no_fields", Arr({Num(2), Num(1)}), "sortOn", {Arr({})}, {"2,1", "2,1"}},
    {"version_6_case_insensitive_latin",
     Arr({Str("\xC3\xA9"), Str("E"), Str("\xC3\x89")}),
     "sort",
     {Flags(kCaseInsensitive)},
     {"E,\xC3\xA9,\xC3\x89", "E,\xC3\xA9,\xC3\x89"},
     6},
    {"version_5_case_insensitive_bytes",
     Arr({Str("\xE9"), Str("E"), Str("\xC9")}),
     "sort",
     {Flags(kCaseInsensitive)},
     {"E,\xE9,\xC9", "E,\xE9,\xC9"},
     5},
};

class ArraySortTest : public ::testing::TestWithParam<SortCase> {};

TEST_P(ArraySortTest, ReturnsAndOrdersAsThePlayer) {
  const SortCase& c = GetParam();
  // The traces must match exactly, including the result being listed before the array.
  EXPECT_EQ(Play(SortScript(c), c.version), c.traces);
}

// Each case is named after its name field, so a failure names the case.
INSTANTIATE_TEST_SUITE_P(Flags, ArraySortTest, ::testing::ValuesIn(kSortCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A getter added with addProperty is not run to read a sort field.
TEST(ArraySortOn, DoesNotRunGetters) {
  Actions a;
  Actions getter;
  // The getter traces when it runs, so any call during the sort would add a trace before the
  // result.
  getter.TraceText("getter ran").PushInt(1).Op(0x3E);
  a.Function("get", {}, getter);
  a.Push("o").Push("id").Push("o").PushInt(1).Op(0x43).Op(0x3C);
  a.PushNull().GetVariable("get").Push("n").PushInt(3).GetVariable("o").Push("addProperty");
  a.Op(0x52).Op(0x17);
  // Builds a one-item array of o the same way Arr does and calls its sortOn with n, so reading n
  // would need the getter.
  a.Push("n").PushInt(1).GetVariable("o").PushInt(1).Op(0x42).Push("sortOn").Op(0x52);
  a.PushInt(0).Op(0x4E).Push("id").Op(0x4E).Trace();
  // Only the id of the sorted object is traced, so the getter never ran.
  EXPECT_EQ(Play(a, 10), std::vector<std::string>{"o"});
}

struct CaseScript {
  const char* name;
  int version;
  std::string text;
  std::string lower;
  std::string upper;
};

// Each row gives the text and what toLowerCase and toUpperCase return. At version 10 each unit
// maps by itself: the sharp s stays in upper case and sigma takes no final form. Text outside the
// basic plane stays as it is. Version 5 maps single bytes.
const CaseScript kCaseScripts[] = {
    {"ascii", 10, "teST 1!", "test 1!", "TEST 1!"},
    {"latin1_and_sharp_s", 10, "\xC3\x89t\xC3\xA9 \xC3\x9F", "\xC3\xA9t\xC3\xA9 \xC3\x9F",
     "\xC3\x89T\xC3\x89 \xC3\x9F"},
    {"greek_sigma_per_letter", 10, "\xCE\xA3\xCE\x91\xCE\xA3",  // ΣΑΣ
     "\xCF\x83\xCE\xB1\xCF\x83", "\xCE\xA3\xCE\x91\xCE\xA3"},
    {"turkish_dotted_and_dotless_i", 10, "\xC4\xB0\xC4\xB1", "i\xC4\xB1", "\xC4\xB0I"},
    {"titlecase_dz", 10, "\xC7\x85", "\xC7\x86", "\xC7\x84"},
    {"cyrillic", 10, "\xD0\x9F\xD1\x80\xD0\xB8", "\xD0\xBF\xD1\x80\xD0\xB8",
     "\xD0\x9F\xD0\xA0\xD0\x98"},                                        // При
    {"outside_the_plane_stays", 10, "\xF0\x90\x90\x80\xF0\x9F\x98\x8B",  // 𐐀😋
     "\xF0\x90\x90\x80\xF0\x9F\x98\x8B", "\xF0\x90\x90\x80\xF0\x9F\x98\x8B"},
    {"version_5_bytes", 5, "a\xE9\xFF\xB5Z", "a\xE9\xFF\xB5z", "A\xC9\xFF\xB5Z"},
};

class StringCaseTest : public ::testing::TestWithParam<CaseScript> {};

TEST_P(StringCaseTest, MapsEachUnit) {
  const CaseScript& c = GetParam();
  Actions a;
  // Zero arguments and the text as target, once for each method, so the two traces are the lower
  // form and then the upper form.
  a.PushInt(0).Push(c.text).Push("toLowerCase").Op(0x52).Trace();
  a.PushInt(0).Push(c.text).Push("toUpperCase").Op(0x52).Trace();
  EXPECT_EQ(Play(a, c.version), (std::vector<std::string>{c.lower, c.upper}));
}

INSTANTIATE_TEST_SUITE_P(Scripts, StringCaseTest, ::testing::ValuesIn(kCaseScripts),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vantrel::player
