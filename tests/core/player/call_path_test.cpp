// Script function calls build an activation object and an arguments array only when the body
// may use them. These cases check the scan that decides it, and that calls behave the same
// whichever way it decides.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/player/code_scan.h"
#include "core/player/engine.h"
#include "trace_recorder.h"
#include "core/player/vm.h"
#include "swf_builder.h"

namespace vantrel::player {
namespace {

using testing::Actions;
using testing::Bytes;
using testing::Movie;
using testing::TraceRecorder;

// These are the function2 header bits as these cases use them. kRegistersOnly suppresses this,
// arguments and super together, so such a body reaches values only through registers or outer
// scopes.
constexpr uint16_t kSuppressThis = 0x02, kSuppressArguments = 0x08, kSuppressSuper = 0x20;
constexpr uint16_t kPreloadThis = 0x01;
constexpr uint16_t kRegistersOnly = kSuppressThis | kSuppressArguments | kSuppressSuper;

// One scan case: a body and its header, with what MayName and NeedsActivation are expected to
// report for it.
struct ScanCase {
  const char* name;
  bool function2;
  uint16_t flags;
  // One entry per parameter. Register 0 means the parameter is kept by name, and in
  // f2_parameter_by_name that alone requires an activation.
  std::vector<uint8_t> paramRegisters;
  // The entries that the body's PushConstant indexes refer to.
  std::vector<std::string> pool;
  std::function<void(Actions&)> body;
  bool needsActivation;
  bool namesArguments;
  bool namesSuper;
};

// Every version-1 case here needs an activation. The cases show that arguments and super are found
// by name in any letter case, whether the name is in the pool handed in or in a ConstantPool
// action inside the body. Each case whose name cannot be read off a literal counts as naming both:
// a computed name, a name from a variable, an assignment, a target path, a jump, or unreadable
// code.
const ScanCase kScanCases[] = {
    {"v1_written_names",
     false,
     0,
     {0},
     {},
     [](Actions& a) { a.GetVariable("x").Trace(); },
     true,
     false,
     false},
    {"v1_arguments_written",
     false,
     0,
     {},
     {},
     [](Actions& a) { a.GetVariable("arguments").Trace(); },
     true,
     true,
     false},
    {"v1_arguments_in_capitals",
     false,
     0,
     {},
     {},
     [](Actions& a) { a.GetVariable("ARGUMENTS").Trace(); },
     true,
     true,
     false},
    {"v1_arguments_in_constant_pool",
     false,
     0,
     {},
     {"x", "arguments"},
     [](Actions& a) { a.PushConstant(0).Op(0x1C).Trace(); },
     true,
     true,
     false},
    {"v1_constant_pool_action_in_body",
     false,
     0,
     {},
     {},
     [](Actions& a) { a.ConstantPool({"arguments"}).PushConstant(0).Op(0x1C).Trace(); },
     true,
     true,
     false},
    {"v1_constant_names",
     false,
     0,
     {},
     {"x"},
     [](Actions& a) {
       // Pool entry 0 is x, and neither the call to f nor the construction of Object names
       // arguments, so only the activation is expected.
       a.PushConstant(0).Op(0x1C).Trace();
       a.PushInt(0).Push("f").Op(0x3D).Op(0x17);
       a.PushInt(0).Push("Object").Op(0x40).Op(0x17);
     },
     true,
     false,
     false},
    {"v1_computed_name",
     false,
     0,
     {},
     {},
     [](Actions& a) { a.Push("argu").Push("ments").Op(0x21).Op(0x1C).Trace(); },
     true,
     true,
     true},
    {"v1_name_from_variable",
     false,
     0,
     {},
     {},
     [](Actions& a) { a.GetVariable("n").Op(0x1C).Trace(); },
     true,
     true,
     true},
    {"v1_assignment",
     false,
     0,
     {},
     {},
     [](Actions& a) { a.SetVariable("x", "1"); },
     true,
     true,
     true},
    {"v1_target_path",
     false,
     0,
     {},
     {},
     [](Actions& a) { a.Push("x").PushInt(0).Op(0x22).Trace(); },
     true,
     true,
     true},
    {"v1_jump_onto_lookup",
     false,
     0,
     {},
     {},
     [](Actions& a) {
       // The jump skips Push("x"), so the lookup gets the joined "arguments". Reading the body
       // straight through would see x at that point instead.
       a.Push("argu").Push("ments").Op(0x21).Jump("lookup").Push("x");
       a.Label("lookup").Op(0x1C).Trace();
     },
     true,
     true,
     true},
    {"v1_jump_into_an_action",
     false,
     0,
     {},
     {},
     [](Actions& a) {
       // Action 0x99 carries a two-byte operand of 2, which, as the case name says, lands inside
       // the following action, so the names the body reads cannot be known.
       a.Op(0x99, Bytes{2, 0});
       a.Push("x").Op(0x1C).Trace();
     },
     true,
     true,
     true},
    {"f2_registers_only",
     true,
     kRegistersOnly,
     {1, 2},
     {},
     [](Actions& a) { a.PushRegister(1).PushRegister(2).Op(0x47).Op(0x3E); },
     false,
     false,
     false},
    {"f2_this_preloaded_globals_read",
     true,
     kPreloadThis | kSuppressArguments,
     {2},
     {},
     [](Actions& a) { a.GetVariable("Math").Push("x").Op(0x4E).Op(0x3E); },
     false,
     false,
     false},
    {"f2_parameter_by_name",
     true,
     kRegistersOnly,
     {1, 0},
     {},
     [](Actions& a) { a.PushRegister(1).Op(0x3E); },
     true,
     false,
     false},
    {"f2_this_by_name",
     true,
     kSuppressArguments,
     {},
     {},
     [](Actions& a) { a.GetVariable("this").Op(0x3E); },
     true,
     false,
     false},
    {"f2_arguments_by_name",
     true,
     kSuppressThis,
     {},
     {},
     [](Actions& a) { a.GetVariable("arguments").Op(0x3E); },
     true,
     true,
     false},
    {"f2_arguments_never_named",
     true,
     kSuppressThis,
     {},
     {},
     [](Actions& a) { a.GetVariable("x").Op(0x3E); },
     false,
     false,
     false},
    {"f2_var",
     true,
     kRegistersOnly,
     {},
     {},
     [](Actions& a) { a.Push("v").PushInt(1).Op(0x3C); },
     true,
     false,
     false},
    {"f2_var_declared",
     true,
     kRegistersOnly,
     {},
     {},
     [](Actions& a) { a.Push("v").Op(0x41); },
     true,
     false,
     false},
    {"f2_assignment",
     true,
     kRegistersOnly,
     {},
     {},
     [](Actions& a) { a.SetVariable("v", "1"); },
     true,
     true,
     true},
    {"f2_nested_function",
     true,
     kRegistersOnly,
     {},
     {},
     [](Actions& a) { a.Function("", {}, Actions().PushInt(1).Op(0x3E)).Op(0x3E); },
     true,
     false,
     false},
    {"v1_super_written",
     false,
     0,
     {},
     {},
     [](Actions& a) { a.GetVariable("super").Trace(); },
     true,
     false,
     true},
    {"v1_super_in_constant_pool",
     false,
     0,
     {},
     {"Super"},
     [](Actions& a) { a.PushConstant(0).Op(0x1C).Trace(); },
     true,
     false,
     true},
};

// These function2 cases need no activation: registers only, a preloaded this with a global such as
// Math read by name, and arguments left unsuppressed but never named. Each of these does need one:
// a parameter in register 0, reading this or arguments by name, either var action, an assignment,
// and a nested function.
class CodeScanTest : public ::testing::TestWithParam<ScanCase> {};

// The body is scanned over its whole code, with one placeholder name per parameter register.
// names.arguments is stored on def before NeedsActivation is called with def.
TEST_P(CodeScanTest, FindsWhatCallsMustBuild) {
  const ScanCase& c = GetParam();
  Actions body;
  c.body(body);
  FunctionDef def;
  def.code = std::make_shared<const std::vector<uint8_t>>(body.Code());
  def.end = def.code->size();
  def.isFunction2 = c.function2;
  def.flags = c.flags;
  def.paramRegisters = c.paramRegisters;
  def.params.assign(c.paramRegisters.size(), "p");
  auto pool = std::make_shared<ConstantPool>();
  for (const std::string& text : c.pool) pool->push_back(Value::Str(text));
  def.constantPool = std::move(pool);
  LocalNames names = MayName(def);
  def.namesArguments = names.arguments;
  def.needsActivation = NeedsActivation(def);
  EXPECT_EQ(def.namesArguments, c.namesArguments);
  EXPECT_EQ(names.super, c.namesSuper);
  EXPECT_EQ(def.needsActivation, c.needsActivation);
}

INSTANTIATE_TEST_SUITE_P(Core, CodeScanTest, ::testing::ValuesIn(kScanCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Each case builds a frame script, and its traces must match whichever path the scan picked for
// the functions it defines.
struct CallCase {
  const char* name;
  std::function<void(Actions&)> build;
  std::vector<std::string> traces;
};

// Calls f with the given integers and traces what it returns.
Actions& CallAndTrace(Actions& a, const std::string& function, std::vector<int> args) {
  // Arguments go on last first, so the first integer ends nearest the count; 0x3D then calls the
  // function by name, as CallFn does.
  for (auto it = args.rbegin(); it != args.rend(); ++it) a.PushInt(*it);
  return a.PushInt(static_cast<int>(args.size())).Push(function).Op(0x3D).Trace();
}

const CallCase kCallCases[] = {
    {"arguments_by_written_name",
     [](Actions& a) {
       Actions body;
       // For f(4, 5, 6) arguments.length is 3 and arguments[1] is 5.
       body.GetVariable("arguments").Push("length").Op(0x4E).Trace();
       body.GetVariable("arguments").PushInt(1).Op(0x4E).Op(0x3E);
       a.Function("f", {}, body);
       CallAndTrace(a, "f", {4, 5, 6});
     },
     {"3", "5"}},
    {"arguments_by_computed_name",
     [](Actions& a) {
       Actions body;
       // 0x21 joins the two texts and 0x1C looks the result up, as eval("argu" + "ments") would,
       // so arguments must exist even though it is never written; f(7, 8) gives length 2.
       body.Push("argu").Push("ments").Op(0x21).Op(0x1C).Push("length").Op(0x4E).Op(0x3E);
       a.Function("f", {}, body);
       CallAndTrace(a, "f", {7, 8});
     },
     {"2"}},
    {"arguments_named_by_the_caller",
     [](Actions& a) {
       Actions body;
       body.GetVariable("n").Op(0x1C).Push("length").Op(0x4E).Op(0x3E);
       a.Function("f", {"n"}, body);
       // The caller passes f("arguments", 9): 9 goes on first, then the text, then the count 2, so
       // eval(n).length is 2.
       a.PushInt(9).Push("arguments").PushInt(2).Push("f").Op(0x3D).Trace();
     },
     {"2"}},
    {"jump_onto_a_lookup",
     [](Actions& a) {
       Actions body;
       // The jump skips Push("x"), so the lookup reads arguments and f(1, 2, 3, 4) returns 4.
       body.Push("argu").Push("ments").Op(0x21).Jump("lookup").Push("x");
       body.Label("lookup").Op(0x1C).Push("length").Op(0x4E).Op(0x3E);
       a.Function("f", {}, body);
       CallAndTrace(a, "f", {1, 2, 3, 4});
     },
     {"4"}},
    {"callee_is_the_function",
     [](Actions& a) {
       Actions body;
       // arguments.callee is compared with f by 0x66 and must be the same function.
       body.GetVariable("arguments").Push("callee").Op(0x4E).GetVariable("f").Op(0x66).Op(0x3E);
       a.Function("f", {}, body);
       CallAndTrace(a, "f", {});
     },
     {"true"}},
    {"registers_only_function_reads_timeline_and_globals",
     [](Actions& a) {
       // _global.g is 5 and the timeline's t is 6. f reads both by name although it has no
       // activation, and adds x from register 1: 6 + 5 + 1 = 12.
       a.GetVariable("_global").Push("g").PushInt(5).Op(0x4F);
       a.Push("t").PushInt(6).Op(0x1D);
       Actions body;
       body.GetVariable("t").GetVariable("g").Op(0x47).PushRegister(1).Op(0x47).Op(0x3E);
       a.Function2("f", 2, kRegistersOnly, {{1, "x"}}, body);
       CallAndTrace(a, "f", {1});
     },
     {"12"}},
    {"registers_only_function_assigns_the_timeline",
     [](Actions& a) {
       Actions body;
       // With no activation to hold it, t set inside f lands on the timeline, so f returns
       // undefined and t then reads 3.
       body.Push("t").PushRegister(1).Op(0x1D);
       a.Function2("f", 2, kRegistersOnly, {{1, "x"}}, body);
       CallAndTrace(a, "f", {3});
       a.GetVariable("t").Trace();
     },
     {"undefined", "3"}},
    {"var_stays_local_and_closures_see_it",
     [](Actions& a) {
       Actions inner;
       inner.GetVariable("v").Op(0x3E);
       Actions body;
       // var v = 3 stays inside f: the closure f returns reads 3 through it, while v on the
       // timeline stays undefined.
       body.Push("v").PushInt(3).Op(0x3C);
       body.Function("", {}, inner).Op(0x3E);
       a.Function2("f", 1, kRegistersOnly, {}, body);
       a.PushInt(0).Push("f").Op(0x3D).StoreRegister(1).Op(0x17);
       // An undefined method name makes 0x52 call the function in register 1 itself, with no
       // arguments.
       a.PushInt(0).PushRegister(1).PushUndefined().Op(0x52).Trace();
       a.GetVariable("v").Trace();
     },
     {"3", "undefined"}},
    {"inner_function_sees_outer_arguments",
     [](Actions& a) {
       Actions inner;
       inner.GetVariable("arguments").Push("length").Op(0x4E).Op(0x3E);
       Actions body;
       // The inner function suppresses its own arguments, so reading arguments by name reaches
       // f's, and f(1, 2) gives 2.
       body.Function2("", 1, kRegistersOnly, {}, inner).StoreRegister(1).Op(0x17);
       body.PushInt(0).PushRegister(1).PushUndefined().Op(0x52).Op(0x3E);
       a.Function("f", {}, body);
       CallAndTrace(a, "f", {1, 2});
     },
     {"2"}},
    {"super_method_from_a_prototype_method",
     [](Actions& a) {
       // Base.prototype.m = function () { return 1; }
       a.Function("Base", {}, Actions());
       a.GetVariable("Base").Push("prototype").Op(0x4E).Push("m");
       a.Function("", {}, Actions().PushInt(1).Op(0x3E)).Op(0x4F);
       // Sub extends Base; Sub.prototype.m = function () { return super.m() + 10; }
       a.Function("Sub", {}, Actions());
       // m returns super.m() + 10 = 11. n reaches super through eval("su" + "per") and gets Base's
       // m, which returns 1.
       a.GetVariable("Sub").GetVariable("Base").Op(0x69);
       Actions m;
       m.PushInt(0).GetVariable("super").Push("m").Op(0x52).PushInt(10).Op(0x47).Op(0x3E);
       a.GetVariable("Sub").Push("prototype").Op(0x4E).Push("m").Function("", {}, m).Op(0x4F);
       // Computed: eval("su" + "per").m()
       Actions n;
       n.PushInt(0).Push("su").Push("per").Op(0x21).Op(0x1C).Push("m").Op(0x52).Op(0x3E);
       a.GetVariable("Sub").Push("prototype").Op(0x4E).Push("n").Function("", {}, n).Op(0x4F);
       a.PushInt(0).Push("Sub").Op(0x40).StoreRegister(1).Op(0x17);
       a.PushInt(0).PushRegister(1).Push("m").Op(0x52).Trace();
       a.PushInt(0).PushRegister(1).Push("n").Op(0x52).Trace();
     },
     {"11", "1"}},
    {"recursion_in_registers",
     [](Actions& a) {
       Actions body;
       // fib keeps n in register 1 and returns it when n < 2, otherwise fib(n - 1) + fib(n - 2)
       // called by name. Each call has its own registers, so fib(15) gives 610.
       body.PushRegister(1).PushInt(2).Op(0x48).If("small");
       body.PushRegister(1).PushInt(1).Op(0x0B).PushInt(1).Push("fib").Op(0x3D);
       body.PushRegister(1).PushInt(2).Op(0x0B).PushInt(1).Push("fib").Op(0x3D);
       body.Op(0x47).Op(0x3E);
       body.Label("small").PushRegister(1).Op(0x3E);
       a.Function2("fib", 2, kRegistersOnly, {{1, "n"}}, body);
       CallAndTrace(a, "fib", {15});
     },
     {"610"}},
};

class CallPathTest : public ::testing::TestWithParam<CallCase> {};

// Runs the case as the one frame of a version 8 movie, ticking once.
TEST_P(CallPathTest, TracesMatch) {
  const CallCase& c = GetParam();
  Actions actions;
  c.build(actions);
  TraceRecorder host;
  Engine engine(host);
  engine.Load(Movie(8).Frame(actions).Build());
  engine.Tick();
  EXPECT_EQ(host.traces, c.traces);
}

INSTANTIATE_TEST_SUITE_P(Core, CallPathTest, ::testing::ValuesIn(kCallCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vantrel::player
