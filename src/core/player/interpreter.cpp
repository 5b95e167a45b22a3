/*
 * Runs the action bytecode of one activation. Execute starts or checks the script clock at the
 * outermost level, counts the nesting depth and hands the activation to an Interpreter, which
 * steps through the bytes with its own value stack. RunRange decodes each action and tries
 * FastStep for the commonest ones, falling back to Step, which reads the action's payload through
 * a SwfReader. With and Try blocks recurse through RunBlock, and a jump out of a block comes back
 * as Flow::Jump with its target in exitPc, so the enclosing range continues there. Names, calls,
 * conversions and clip operations go through the Vm, while registers, the constant pool, the
 * target and the scope chain live in the Activation. PooledValues recycles stack and argument
 * vectors through a per-thread spare list.
 */
#include "core/player/interpreter.h"

#include <cmath>
#include <cstring>
#include <exception>
#include <limits>
#include <random>

#include "core/player/dragging.h"
#include "core/player/opcodes.h"
#include "core/player/url_request.h"
#include "core/swf/swf_reader.h"
#include "core/text/ascii.h"

namespace vantrel::player {
namespace {

// How a range of actions ended: it ran past its end (Normal), met Return, jumped outside its
// bounds (Jump, with the target in exitPc), or met an End action or bytes that do not decode
// (End).
enum class Flow { Normal, Return, Jump, End };

// One generator for RandomNumber, seeded once from the system's random device on first use and
// shared by every interpreter.
std::mt19937& Random() {
  static std::mt19937 generator(std::random_device{}());
  return generator;
}

// Spare vectors, most recently returned last; a few suffice for any depth of nesting reached
// in practice, since a call returns its vectors before its caller does.
std::vector<std::vector<Value>>& SpareValueVectors() {
  // Per thread, so pooled vectors never pass between threads; PooledValues takes from the back and
  // gives back to the back.
  thread_local std::vector<std::vector<Value>> spare;
  return spare;
}

// Lives for one Execute call only, so its value stack starts empty, and whatever is left on it
// when the run ends is dropped with it.
class Interpreter {
 public:
  Interpreter(Vm& vm, Activation& act) : vm_(vm), act_(act) {}

  // A Return's value lands in result; any other ending, including a jump out of the whole range,
  // leaves it undefined.
  Value Run() {
    Value result;
    size_t exitPc = 0;
    RunRange(act_.begin, act_.end, result, exitPc);
    return result;
  }

 private:
  Value Pop() {
    // Popping an empty stack yields undefined rather than failing, so code that underflows the
    // stack reads undefined values.
    if (stack_.empty()) return {};
    Value value = std::move(stack_.back());
    stack_.pop_back();
    return value;
  }
  void Push(Value&& value) { stack_.push_back(std::move(value)); }
  void Push(const Value& value) { stack_.push_back(value); }
  double PopNumber() { return vm_.ToNumber(Pop()); }

  // The clip that GetProperty and SetProperty name: an object as it is, an empty path the
  // current target, anything else a target path.
  Object* PropertyClip(const Value& path) {
    // With no current target nothing is named, not even an object given directly.
    if (!act_.target) return nullptr;
    if (path.IsObject()) return path.object;
    const std::string text = vm_.ToString(path);
    if (text.empty()) return act_.target;
    return vm_.ResolveTargetPath(act_.target, text);
  }
  std::string PopString() { return vm_.ToString(Pop()); }
  SharedString PopName() {
    // A string on top is moved out without conversion; any other value goes through ToShared.
    if (!stack_.empty() && stack_.back().IsString()) {
      SharedString name = std::move(stack_.back().string);
      stack_.pop_back();
      return name;
    }
    return vm_.ToShared(Pop());
  }
  // A tellTarget to a clip that does not exist leaves no target; variables then go to the root.
  Object* TargetOrRoot() const { return act_.target ? act_.target : vm_.root; }
  // What "this" names: the function's this, or on a timeline the current target.
  Object* ThisObject() const {
    // Inside a function a this that is not an object, such as undefined or a number, names
    // nothing.
    if (act_.inFunction) return act_.thisValue.IsObject() ? act_.thisValue.object : nullptr;
    return TargetOrRoot();
  }
  // A function's registers past its own count are the running frame script's.
  Value* RegisterSlot(uint8_t index) {
    // Example: in a function with 2 registers, index 3 reaches the frame script's register 3 when
    // vm_.frameRegisters is set; an index of 4 or more past the count gives null, so stores to it
    // are dropped and reads give undefined.
    if (index < act_.registerCount) return &act_.registers[index];
    if (act_.inFunction && index < 4 && vm_.frameRegisters) return &vm_.frameRegisters[index];
    return nullptr;
  }
  Value Register(uint8_t index) {
    Value* slot = RegisterSlot(index);
    return slot ? *slot : Value();
  }
  Value BoolV1(bool b) { return Value::Bool(b); }
  // From version 6 strings are measured and cut as UTF-8; before that only the MB forms of the
  // string actions do so.
  bool Utf8() const { return vm_.version >= 6; }

  // Pops a count, then up to that many values, the first popped becoming the first argument. A
  // count that is NaN, zero or negative gives no arguments; one larger than the stack is cut to
  // its size, so a count of 5 over 2 values takes 2.
  PooledValues PopArgs() {
    double count = PopNumber();
    PooledValues args;
    if (!(count > 0)) return args;
    size_t n = static_cast<size_t>(std::min<double>(count, static_cast<double>(stack_.size())));
    for (size_t i = 0; i < n; ++i) args.values.push_back(Pop());
    return args;
  }

  Flow RunRange(size_t begin, size_t end, Value& result, size_t& exitPc) {
    const std::vector<uint8_t>& code = *act_.code;
    const uint8_t* data = code.data();
    // Decoding never reads past the activation's end or the buffer, even when the range asked for
    // is a nested block that claims more.
    size_t limit = std::min(act_.end, code.size());
    size_t pc = begin;
    DecodedAction action;
    while (pc < end) {
      // The counter lives in the Vm, so nested runs count against the same check interval.
      if (--vm_.actionsToClockCheck == 0) vm_.CheckScriptClock();
      if (!DecodeAction(code, pc, limit, action) || action.code == +ActionCode::End)
        return Flow::End;
      // By default the next action follows; a jump, a branch, a function body or a block
      // overwrites the target.
      size_t target = action.next;
      if (!FastStep(action, data, target)) {
        // Step sees only this action's payload through the reader.
        SwfReader reader(std::span<const uint8_t>(code).subspan(action.payload, action.length));
        Flow flow = Step(action.code, reader, action.next, target, result, exitPc);
        if (flow == Flow::Return || flow == Flow::End) return flow;
        // A jump out of a nested block reports where to continue through exitPc.
        if (flow == Flow::Jump) target = exitPc;
      }
      // A target below begin or past end is passed to the caller as a Jump; a target equal to end
      // ends the loop as a Normal finish.
      if (target < begin || target > end) {
        exitPc = target;
        return Flow::Jump;
      }
      pc = target;
    }
    return Flow::Normal;
  }

  // The commonest actions, run without the full dispatch; false for any other.
  bool FastStep(const DecodedAction& action, const uint8_t* data, size_t& target) {
    switch (action.code) {
      case +ActionCode::Push:
        PushValues(data + action.payload, action.length);
        return true;
      case +ActionCode::Pop:
        if (!stack_.empty()) stack_.pop_back();
        return true;
      case +ActionCode::Jump:
        // A Jump whose payload is shorter than its two-byte offset is left to Step.
        if (action.length < 2) return false;
        // The offset is a signed little-endian 16-bit count from the start of the following
        // action: the bytes FE FF give -2, two bytes back.
        target = action.next +
                 static_cast<int16_t>(data[action.payload] | (data[action.payload + 1] << 8));
        return true;
      case +ActionCode::If:
        if (action.length < 2) return false;
        // The condition is popped whether it is true or false, so the stack shrinks in both cases.
        if (vm_.ToBoolean(Pop()))
          target = action.next +
                   static_cast<int16_t>(data[action.payload] | (data[action.payload + 1] << 8));
        return true;
      case +ActionCode::GetVariable:
        Push(GetVariable(PopName()));
        return true;
      case +ActionCode::SetVariable: {
        Value value = Pop();
        SharedString name = PopName();
        vm_.SetVariable(act_.scope, act_.target, name, std::move(value), ThisObject());
        return true;
      }
      case +ActionCode::StoreRegister: {
        if (action.length < 1) return false;
        Value* slot = RegisterSlot(data[action.payload]);
        // The top of the stack is copied, not popped; an empty stack stores undefined.
        if (slot) *slot = stack_.empty() ? Value() : stack_.back();
        return true;
      }
      case +ActionCode::Not: {
        bool value = vm_.ToBoolean(Pop());
        Push(Value::Bool(!value));
        return true;
      }
      case +ActionCode::Increment:
      case +ActionCode::Decrement: {
        // A number on top is taken as it is; anything else, or an empty stack, goes through
        // ToNumber.
        double value = stack_.empty() || !stack_.back().IsNumber() ? PopNumber() : Pop().number;
        Push(Value::Num(action.code == +ActionCode::Increment ? value + 1 : value - 1));
        return true;
      }
      case +ActionCode::Less2:
      case +ActionCode::Add2: {
        // Only two numbers are handled here; a string or object operand needs ToPrimitive and is
        // left to Step's Add2 or Compare.
        if (stack_.size() < 2) return false;
        // b was pushed first and is the left operand; the result overwrites it in place and a is
        // dropped.
        Value& b = stack_[stack_.size() - 2];
        Value& a = stack_.back();
        if (!a.IsNumber() || !b.IsNumber()) return false;
        Value out = action.code == +ActionCode::Add2 ? Value::Num(b.number + a.number)
                                                     : Value::Bool(b.number < a.number);
        // A NaN on either side gives undefined, as Compare does: 1 < NaN pushes undefined, not
        // false.
        if (action.code == +ActionCode::Less2 && (std::isnan(a.number) || std::isnan(b.number)))
          out = Value();
        stack_.pop_back();
        stack_.back() = std::move(out);
        return true;
      }
      case +ActionCode::CallFunction:
        CallFunctionAction();
        return true;
      case +ActionCode::CallMethod:
        CallMethodAction();
        return true;
      case +ActionCode::GetMember:
        GetMemberAction();
        return true;
      case +ActionCode::SetMember:
        SetMemberAction();
        return true;
      default:
        return false;
    }
  }

  // A Push action's values, as the format lays them out.
  void PushValues(const uint8_t* p, size_t length) {
    size_t at = 0;
    auto need = [&](size_t count) {
      // Each read first checks that enough bytes remain; a short payload is reported through
      // SwfReader::Truncated.
      if (length - at < count) SwfReader::Truncated();
    };
    auto u16 = [&] {
      need(2);
      uint16_t value = static_cast<uint16_t>(p[at] | (p[at + 1] << 8));
      at += 2;
      return value;
    };
    auto u32 = [&] {
      // Two 16-bit halves, low first, make a little-endian 32-bit value.
      uint32_t low = u16();
      return low | (static_cast<uint32_t>(u16()) << 16);
    };
    while (at < length) {
      // The type byte picks the encoding: 0 string, 1 float, 2 null, 3 undefined, 4 register, 5
      // boolean, 6 double, 7 32-bit integer, 8 and 9 a constant pool index.
      uint8_t type = p[at++];
      switch (type) {
        case 0: {
          const uint8_t* text = p + at;
          // A string runs to its zero byte; with none it takes the rest of the payload and there
          // is no terminator to skip.
          const void* zero = std::memchr(text, 0, length - at);
          size_t size = zero ? static_cast<const uint8_t*>(zero) - text : length - at;
          Push(Value::Str(std::string_view(reinterpret_cast<const char*>(text), size)));
          at += zero ? size + 1 : size;
          break;
        }
        case 1: {
          uint32_t bits = u32();
          float value;
          std::memcpy(&value, &bits, sizeof value);
          Push(Value::Num(value));
          break;
        }
        case 2:
          Push(Value::Null());
          break;
        case 3:
          Push(Value());
          break;
        case 4:
          need(1);
          Push(Register(p[at++]));
          break;
        case 5:
          need(1);
          Push(Value::Bool(p[at++] != 0));
          break;
        case 6: {
          // The double is read as two 32-bit words, the high word first, each little-endian within
          // itself.
          uint64_t high = u32();
          uint64_t bits = (high << 32) | u32();
          double value;
          std::memcpy(&value, &bits, sizeof value);
          Push(Value::Num(value));
          break;
        }
        case 7:
          // The integer is read as signed, so FF FF FF FF pushes -1.
          Push(Value::Num(static_cast<int32_t>(u32())));
          break;
        case 8:
        case 9: {
          size_t index;
          // Type 8 holds a one-byte index and 9 a two-byte one; an index past the pool, or no pool
          // yet, pushes undefined.
          if (type == 8) {
            need(1);
            index = p[at++];
          } else {
            index = u16();
          }
          // The entry is copied onto the stack; the shared pool stays as it was.
          const ConstantPool* pool = act_.constantPool.get();
          if (pool && index < pool->size())
            stack_.push_back((*pool)[index]);
          else
            stack_.emplace_back();
          break;
        }
        default:
          // A type the player does not know: undefined, and the rest of the Push is skipped,
          // as the length of the unknown value cannot be told.
          Push(Value());
          return;
      }
    }
  }

  // Runs a nested block (With, Try); control leaving it by a jump continues at the jump target.
  Flow RunBlock(size_t begin, size_t end, size_t after, size_t& target, Value& result,
                size_t& exitPc) {
    // The block never runs past the activation's end, whatever its size says.
    Flow flow = RunRange(begin, std::min(end, act_.end), result, exitPc);
    // A jump out of the block is turned into the place the enclosing range continues from; that
    // range then decides whether the target is inside it or passes it further out.
    if (flow == Flow::Jump) {
      target = exitPc;
      return Flow::Normal;
    }
    // A block that ran off its end continues right after it; Return and End are passed up as they
    // are.
    target = after;
    return flow;
  }

  // The rest of the actions. Its frame is large; kept out of line so that the nested calls of a
  // script, which go through RunRange, do not each carry it on the machine stack.
  [[gnu::noinline]] Flow Step(uint8_t op, SwfReader& r, size_t next, size_t& target, Value& result,
                              size_t& exitPc);
  void CallFunctionAction();
  void CallMethodAction();
  void GetMemberAction();
  void SetMemberAction();
  void PushConstants(SwfReader& r, const uint8_t* at);
  void DefineFunction(SwfReader& r, size_t next, size_t& target, bool second);
  Flow DoTry(SwfReader& r, size_t next, size_t& target, Value& result, size_t& exitPc);
  void GetUrl2(uint8_t flags, const std::string& url, const std::string& targetName);
  void GotoFrame2(SwfReader& r);
  void SetTarget(const Value& path);
  void DefineLocal(const SharedString& name, Value value);
  Value GetVariable(const SharedString& name);
  void CallFrame(const Value& frame);
  void Enumerate(const Value& value);
  Value Compare(const Value& a, const Value& b);  // a < b with undefined for NaN
  bool LooseEquals(const Value& a, const Value& b);
  bool StrictEquals(const Value& a, const Value& b);
  Value Add2(const Value& a, const Value& b);

  Vm& vm_;
  // Shared by reference: SetTarget, PushConstants and the With handling change the activation's
  // target, scope and pool for the actions that follow, and functions defined here capture them.
  Activation& act_;
  // The value stack borrows a spare vector from the pool and gives it back when the interpreter
  // ends; stack_ refers straight into it.
  PooledValues stackStorage_;
  std::vector<Value>& stack_ = stackStorage_.values;
};

void Interpreter::CallFunctionAction() {
  // The name is on top, then the argument count, then the arguments.
  SharedString name = PopName();
  PooledValues args = PopArgs();
  // The function runs with the scope object it was found on as this (the clip for globals).
  Value thisValue = Value::Obj(TargetOrRoot());
  Value function;
  bool found = false;
  // A name that may be a path skips the scope search and is resolved by GetVariable.
  if (!name.MayBePath()) {
    PropertyName key(name);
    // The first scope holding the name supplies the function; for any scope but the global one
    // that scope's object becomes this, while a global function keeps the clip.
    for (Scope* s = act_.scope; s && !found; s = s->parent) {
      function = vm_.FindProperty(s->object, key, found, Value::Obj(s->object));
      if (found && s->kind != ScopeKind::Global) thisValue = Value::Obj(s->object);
    }
  }
  // Not found in any scope, or a path: GetVariable resolves it and the clip stays this.
  if (!found) function = GetVariable(name);
  Push(vm_.Call(function, thisValue, args));
}

void Interpreter::CallMethodAction() {
  Value name = Pop();
  Value object = Pop();
  PooledValues args = PopArgs();
  // An undefined or empty name calls the object itself as a function with the clip as this;
  // otherwise the named method is called on the object.
  SharedString method = name.IsUndefined() ? SharedString() : vm_.ToShared(name);
  if (method.empty())
    Push(vm_.Call(object, Value::Obj(TargetOrRoot()), args));
  else
    Push(vm_.CallMethod(object, method, args));
}

void Interpreter::GetMemberAction() {
  Value name = Pop();
  Value object = Pop();
  Push(vm_.GetMemberByValue(object, name));
}

void Interpreter::SetMemberAction() {
  Value value = Pop();
  Value name = Pop();
  Value object = Pop();
  vm_.SetMemberByValue(object, name, std::move(value));
}

Value Interpreter::GetVariable(const SharedString& name) {
  // The length test keeps the string comparison off most names; when the Vm is not case-sensitive,
  // "THIS" matches too.
  if (name.size() == 4 &&
      (name == "this" || (!vm_.CaseSensitive() && AsciiEqualNoCase(name, "this")))) {
    // DefineFunction2 left "this" out: the name means nothing in the body.
    if (act_.thisSuppressed) return Value();
    // A this held as a property of a scope object, such as a with object, wins over the clip; the
    // global scope is never asked.
    for (Scope* s = act_.scope; s; s = s->parent)
      if (s->kind != ScopeKind::Global && vm_.HasProperty(s->object, name))
        return vm_.GetProperty(s->object, name, Value::Obj(s->object));
    return Value::Obj(TargetOrRoot());
  }
  // Plain names take the lookup through the scope chain alone; only names that may be paths need
  // the target and this.
  if (!name.MayBePath()) return vm_.GetPlainVariable(act_.scope, name);
  return vm_.GetVariable(act_.scope, act_.target, name, ThisObject());
}

// In a function the name is a local's, taken literally; on a timeline it may be a path.
void Interpreter::DefineLocal(const SharedString& name, Value value) {
  // On a timeline a name holding ':', '.' or '/' is handed to SetVariable to resolve as a path.
  if (!act_.inFunction && name.view().find_first_of(":./") != std::string::npos) {
    vm_.SetVariable(act_.scope, act_.target, name, std::move(value), ThisObject());
    return;
  }
  // With scopes are skipped unless their object already owns the name, so the value lands on an
  // enclosing with object that already has it or on the nearest scope of another kind.
  Scope* scope = act_.scope;
  while (scope && scope->kind == ScopeKind::With &&
         !scope->object->FindOwn(name, vm_.CaseSensitive()))
    scope = scope->parent;
  // With no such scope the value goes on the target clip, or the root when there is none.
  Object* object = scope ? scope->object : TargetOrRoot();
  vm_.PutProperty(object, name, std::move(value));
}

void Interpreter::PushConstants(SwfReader& r, const uint8_t* at) {
  // Pools are cached in the Vm by the action's address, so each ConstantPool action is parsed once
  // and later runs share the parsed pool.
  auto& cached = vm_.constantPools[at];
  if (!cached) {
    auto pool = std::make_shared<ConstantPool>();
    uint16_t count = r.U16();
    // Parsing stops at the declared count or when the payload runs out, so a short payload yields
    // a shorter pool.
    for (uint16_t i = 0; i < count && !r.AtEnd(); ++i) pool->push_back(Value::Str(r.CString()));
    cached = std::move(pool);
  }
  // The pool replaces the activation's current one for the actions that follow.
  act_.constantPool = cached;
}

void Interpreter::DefineFunction(SwfReader& r, size_t next, size_t& target, bool second) {
  auto def = std::make_shared<FunctionDef>();
  def->name = r.CString();
  uint16_t paramCount = r.U16();
  // The second form adds a register count, flags and a register for each parameter; the first has
  // none and gets 0 for each.
  if (second) {
    def->isFunction2 = true;
    def->registerCount = r.U8();
    def->flags = r.U16();
    for (uint16_t i = 0; i < paramCount; ++i) {
      def->paramRegisters.push_back(r.U8());
      def->params.push_back(r.CString());
    }
  } else {
    for (uint16_t i = 0; i < paramCount; ++i) {
      def->paramRegisters.push_back(0);
      def->params.push_back(r.CString());
    }
  }
  // The body is the codeSize bytes right after this action in the same code buffer, and it keeps
  // the pool in force where it is defined.
  size_t codeSize = r.U16();
  def->code = act_.code;
  def->begin = next;
  // A body size that runs past the activation's end is cut there.
  def->end = std::min(next + codeSize, act_.end);
  def->constantPool = act_.constantPool;
  // Execution skips over the body; it runs only when the function is called.
  target = def->end;
  SharedString name = def->name;
  // The function captures the current scope chain and target.
  Object* function = vm_.NewScriptFunction(std::move(def), act_.scope, act_.target);
  // An unnamed function is pushed as a value; a named one is stored as DefineLocal decides.
  if (name.empty())
    Push(Value::Obj(function));
  else
    DefineLocal(name, Value::Obj(function));
}

Flow Interpreter::DoTry(SwfReader& r, size_t next, size_t& target, Value& result, size_t& exitPc) {
  // Flag 1 marks a catch block, 2 a finally block, 4 a caught value kept in a register rather than
  // a named variable.
  uint8_t flags = r.U8();
  size_t trySize = r.U16(), catchSize = r.U16(), finallySize = r.U16();
  bool catchInRegister = flags & 4;
  std::string catchName;
  uint8_t catchRegister = 0;
  if (catchInRegister)
    catchRegister = r.U8();
  else
    catchName = r.CString();
  // The three blocks follow the Try action one after another: with next at 100 and sizes 10, 5 and
  // 8, try runs from 100 to 110, catch from 110 to 115, finally from 115 to 123, and execution
  // resumes at 123.
  size_t catchBegin = next + trySize;
  size_t finallyBegin = catchBegin + catchSize;
  size_t after = finallyBegin + finallySize;
  Flow flow = Flow::Normal;
  std::exception_ptr pending;
  size_t blockTarget = after;
  try {
    flow = RunBlock(next, catchBegin, after, blockTarget, result, exitPc);
  } catch (ScriptThrow& thrown) {
    if (flags & 1) {
      if (catchInRegister) {
        if (Value* slot = RegisterSlot(catchRegister)) *slot = thrown.value;
      } else {
        DefineLocal(catchName, thrown.value);
      }
      try {
        flow = RunBlock(catchBegin, finallyBegin, after, blockTarget, result, exitPc);
      } catch (ScriptThrow&) {
        // A throw from the catch block is held so that the finally block still runs before it
        // travels on.
        pending = std::current_exception();
      }
    } else {
      // With no catch block the throw is held until finally has run.
      pending = std::current_exception();
    }
  }
  // The finally block runs after a normal end, a Return or a held throw, with a result of its own.
  if (flags & 2) {
    Value finallyResult;
    size_t finallyTarget = after;
    Flow finallyFlow = RunBlock(finallyBegin, after, after, finallyTarget, finallyResult, exitPc);
    // A Return or End in finally replaces the block's result and drops any held throw.
    if (finallyFlow == Flow::Return || finallyFlow == Flow::End) {
      result = finallyResult;
      return finallyFlow;
    }
  }
  // Otherwise a held throw continues outward once finally is done.
  if (pending) std::rethrow_exception(pending);
  // Execution resumes after the finally block, or where a jump out of a block pointed.
  target = blockTarget;
  return flow;
}

// The flags: the method in the low two bits (1 GET, 2 POST), 0x40 a clip as the target of a
// load, 0x80 variables rather than a movie to load.
void Interpreter::GetUrl2(uint8_t flags, const std::string& url, const std::string& targetName) {
  // A method field of 0 or 3 sends no variables.
  UrlMethod method = (flags & 3) == 1   ? UrlMethod::Get
                     : (flags & 3) == 2 ? UrlMethod::Post
                                        : UrlMethod::None;
  UrlRequestKind kind = UrlRequestKind::Navigate;
  if (flags & 0x80)
    kind = UrlRequestKind::LoadVariables;
  else if (flags & 0x40)
    kind = UrlRequestKind::LoadMovie;
  std::string target = targetName;
  // For a load into a clip, a path that resolves to an existing clip is replaced by its full path;
  // a level target, or a name that resolves to no clip, is passed on as written.
  if (kind != UrlRequestKind::Navigate && !IsLevelTarget(targetName)) {
    // A clip that exists is named by its full path.
    Object* clip = vm_.ResolveTargetPath(TargetOrRoot(), targetName);
    if (clip && clip->clip) target = vm_.TargetPath(clip);
  }
  vm_.GetUrl(url, target, method, kind, TargetOrRoot());
}

// The bias is the first frame of the scene a goto names; it moves labels as well as numbers.
void Interpreter::GotoFrame2(SwfReader& r) {
  uint8_t flags = r.U8();
  // The bias is read only when flag 2 is set; flag 1 makes the clip play after the jump.
  int bias = (flags & 2) ? r.U16() : 0;
  bool play = flags & 1;
  Value frame = Pop();
  Object* clip = act_.target;
  if (!frame.IsNumber()) {
    // Anything but a number goes by its text: "path:frame", a frame number or a label.
    std::string text = vm_.ToString(frame);
    // The last colon splits a clip path from the frame: "a:b:5" gives the path "a:b" and the frame
    // "5".
    size_t colon = text.rfind(':');
    if (colon != std::string::npos) {
      clip = vm_.ResolveTargetPath(act_.target, text.substr(0, colon));
      text = text.substr(colon + 1);
    }
    if (!clip || !clip->clip) return;
    // Text that reads as a number is a frame number; any other is a label, and an unknown label
    // does nothing.
    double number = StringToNumber(text, 5);
    if (std::isnan(number)) {
      int index = vm_.FindLabel(clip, text);
      // Labels give 0-based indices, so the bias is added to the index directly.
      if (index >= 0) vm_.ClipGotoFrame(clip, index + bias, play);
      return;
    }
    frame = Value::Num(number);
  }
  if (!clip || !clip->clip) return;
  double number = vm_.ToNumber(frame);
  // A NaN or fractional frame number does nothing.
  if (std::isnan(number) || number != std::trunc(number)) return;
  // The frame wraps as a 32-bit integer; the sum with the bias must still name a frame.
  int64_t target = static_cast<int64_t>(ToInt32(number)) + bias;
  if (target < 1) return;
  vm_.ClipGotoFrame(clip, ClampToInt(static_cast<double>(target - 1)), play);
}

void Interpreter::SetTarget(const Value& path) {
  // Paths are resolved from the clip the script started on, not the current target, so one
  // tellTarget does not resolve relative to the one before it.
  Object* base = act_.baseClip ? act_.baseClip : vm_.root;
  Object* clip = base;
  if (path.IsObject() && path.object->clip) {
    clip = path.object;
  } else {
    // An unknown target leaves none: play, stop and properties then act on nothing.
    std::string text = vm_.ToString(path);
    // An empty path goes back to the base clip.
    if (!text.empty()) clip = vm_.ResolveTargetPath(base, text);
    if (clip && !clip->clip) clip = nullptr;
  }
  act_.target = clip;
  Scope* scope = act_.scope;
  // The scope chain is rebuilt so that its Target scope holds the new clip: the scopes above it
  // are recreated in the same order over a new Target scope, and those below it are shared.
  std::vector<Scope*> above;
  while (scope && scope->kind != ScopeKind::Target) {
    above.push_back(scope);
    scope = scope->parent;
  }
  // A chain with no Target scope keeps its scopes; only the target changes.
  if (!scope) return;
  // With no target the root becomes the scope object, as TargetOrRoot gives.
  Scope* rebuilt = vm_.heap.Make<Scope>(ScopeKind::Target, TargetOrRoot(), scope->parent);
  for (auto it = above.rbegin(); it != above.rend(); ++it)
    rebuilt = vm_.heap.Make<Scope>((*it)->kind, (*it)->object, rebuilt);
  act_.scope = rebuilt;
}

void Interpreter::CallFrame(const Value& frame) {
  Object* clip = act_.target;
  std::string text = vm_.ToString(frame);
  size_t colon = text.rfind(':');
  if (colon != std::string::npos) {
    clip = vm_.ResolveTargetPath(act_.target, text.substr(0, colon));
    text = text.substr(colon + 1);
  }
  // Only clips with a timeline can have a frame called.
  if (!clip || !clip->clip || !clip->clip->timeline) return;
  double number = StringToNumber(text, 5);
  // Numbers are 1-based, so "3" runs index 2; other text is taken as a label.
  int index = std::isnan(number) ? vm_.FindLabel(clip, text) : ClampToInt(number) - 1;
  const auto& frames = clip->clip->timeline->frames;
  if (index < 0 || index >= static_cast<int>(frames.size())) return;
  // Each action block of the frame runs as its own activation, scoped and targeted to the clip,
  // and its result is dropped; the calling script's stack and target are untouched.
  for (const Code& code : frames[index].actions) {
    Activation nested;
    nested.code = code;
    nested.end = code->size();
    nested.scope = vm_.FrameScope(clip);
    nested.thisValue = Value::Obj(clip);
    nested.target = nested.baseClip = clip;
    vm_.RunActivation(nested);
  }
}

void Interpreter::Enumerate(const Value& value) {
  // An undefined marker goes first and the keys follow in reverse, so popping gives the keys in
  // EnumerableKeys' order and ends at undefined; a value that is not an object pushes only the
  // marker.
  Push(Value());
  if (!value.IsObject()) return;
  std::vector<std::string> keys = vm_.EnumerableKeys(value.object);
  for (auto it = keys.rbegin(); it != keys.rend(); ++it) Push(Value::Str(*it));
}

// Comparing an ordinary object with NaN gives false where numbers and clips give undefined.
bool PlainObject(const Value& value) {
  return value.IsObject() && !value.object->clip;
}

Value Interpreter::Compare(const Value& a, const Value& b) {
  // a is converted first; a plain object remaining after conversion answers false without b being
  // converted.
  Value pa = vm_.ToPrimitive(a);
  if (PlainObject(pa)) return Value::Bool(false);
  Value pb = vm_.ToPrimitive(b);
  // Two strings compare as text, with no conversion to numbers.
  if (pa.IsString() && pb.IsString()) return Value::Bool(pa.string < pb.string);
  double x = vm_.ToNumber(pa), y = vm_.ToNumber(pb);
  // A NaN on either side gives undefined, unless a plain object remains, which gives false.
  if (std::isnan(x) || std::isnan(y))
    return PlainObject(pa) || PlainObject(pb) ? Value::Bool(false) : Value::Undefined();
  return Value::Bool(x < y);
}

bool Interpreter::StrictEquals(const Value& a, const Value& b) {
  if (a.type != b.type) return false;
  switch (a.type) {
    case ValueType::Undefined:
    case ValueType::Null:
      return true;
    case ValueType::Boolean:
      return a.boolean == b.boolean;
    case ValueType::Number:
      // NaN equals NaN here, unlike plain double comparison.
      return a.number == b.number || (std::isnan(a.number) && std::isnan(b.number));
    case ValueType::String:
      return a.string == b.string;
    case ValueType::Object:
      return a.object == b.object;
  }
  return false;
}

bool Interpreter::LooseEquals(const Value& a, const Value& b) {
  if (a.IsNumber() && b.IsNumber())
    return a.number == b.number || (std::isnan(a.number) && std::isnan(b.number));
  // Up to version 5 two distinct objects are compared by what they convert to, so two objects
  // converting to the same primitive are equal.
  if (a.IsObject() && b.IsObject() && vm_.version <= 5 && a.object != b.object) {
    Value pb = vm_.ToPrimitive(b), pa = vm_.ToPrimitive(a);
    if (pa.IsObject() && pb.IsObject()) return pa.object == pb.object;
    return LooseEquals(pa, pb);
  }
  // Any other pair of the same type compares strictly.
  if (a.type == b.type) return StrictEquals(a, b);
  // null and undefined equal each other; against a boolean, number or string they are unequal.
  if (a.IsNullish() && b.IsNullish()) return true;
  if (a.IsObject() && !b.IsObject()) {
    Value pa = vm_.ToPrimitive(a);
    // An object against a primitive compares by the object's primitive value; if conversion still
    // gives an object, they are unequal.
    return !pa.IsObject() && LooseEquals(pa, b);
  }
  if (b.IsObject() && !a.IsObject()) {
    Value pb = vm_.ToPrimitive(b);
    return !pb.IsObject() && LooseEquals(a, pb);
  }
  if (a.IsNullish() || b.IsNullish()) return false;
  // A boolean becomes 0 or 1 first, so true == "1" ends as ToNumber(1) == ToNumber("1").
  if (a.IsBool()) return LooseEquals(Value::Num(a.boolean ? 1 : 0), b);
  if (b.IsBool()) return LooseEquals(a, Value::Num(b.boolean ? 1 : 0));
  return vm_.ToNumber(a) == vm_.ToNumber(b);
}

Value Interpreter::Add2(const Value& a, const Value& b) {
  // The right operand is converted before the left; if either result is a string both are joined
  // as text, so 1 + "2" gives "12", otherwise both are added as numbers.
  Value pb = vm_.ToPrimitive(b, PrimitiveHint::Default);
  Value pa = vm_.ToPrimitive(a, PrimitiveHint::Default);
  if (pa.IsString() || pb.IsString()) {
    SharedString left = vm_.ToShared(pa);
    if (pb.IsString()) return Value::Str(vm_.Concat(left, pb.string));
    return Value::Str(vm_.Concat(left, vm_.ToString(pb)));
  }
  return Value::Num(vm_.ToNumber(pa) + vm_.ToNumber(pb));
}

Flow Interpreter::Step(uint8_t op, SwfReader& r, size_t next, size_t& target, Value& result,
                       size_t& exitPc) {
  switch (op) {
    case +ActionCode::NextFrame:
      if (act_.target && act_.target->clip)
        vm_.ClipGotoFrame(act_.target, act_.target->clip->currentFrame + 1, false);
      break;
    case +ActionCode::PrevFrame:
      if (act_.target && act_.target->clip)
        vm_.ClipGotoFrame(act_.target, std::max(0, act_.target->clip->currentFrame - 1), false);
      break;
    case +ActionCode::Play:
      if (act_.target && act_.target->clip) act_.target->clip->playing = true;
      break;
    case +ActionCode::Stop:
      if (act_.target && act_.target->clip) act_.target->clip->playing = false;
      break;
    case +ActionCode::ToggleQuality:
      break;
    case +ActionCode::StopSounds:
      vm_.sounds.StopAll();
      break;
    case +ActionCode::Add: {
      // Binary actions pop the right operand first; b, pushed first, is the left.
      Value a = Pop(), b = Pop();
      double left = vm_.ToNumber(b);
      Push(Value::Num(left + vm_.ToNumber(a)));
      break;
    }
    case +ActionCode::Subtract: {
      Value a = Pop(), b = Pop();
      double left = vm_.ToNumber(b);
      Push(Value::Num(left - vm_.ToNumber(a)));
      break;
    }
    case +ActionCode::Multiply: {
      Value a = Pop(), b = Pop();
      double left = vm_.ToNumber(b);
      Push(Value::Num(left * vm_.ToNumber(a)));
      break;
    }
    case +ActionCode::Divide: {
      Value divisor = Pop(), dividend = Pop();
      double b = vm_.ToNumber(dividend), a = vm_.ToNumber(divisor);
      // Before version 5 a zero divisor pushes the string "#ERROR#"; from version 5 the division
      // runs as it is.
      if (a == 0 && vm_.version < 5)
        Push(Value::Str("#ERROR#"));
      else
        Push(Value::Num(b / a));
      break;
    }
    case +ActionCode::Equals: {
      Value a = Pop(), b = Pop();
      double right = vm_.ToNumber(a);
      // The older Equals compares both operands only as numbers, each converted with ToNumber.
      Push(BoolV1(vm_.ToNumber(b) == right));
      break;
    }
    case +ActionCode::Less: {
      Value a = Pop(), b = Pop();
      double left = vm_.ToNumber(b);
      Push(BoolV1(left < vm_.ToNumber(a)));
      break;
    }
    case +ActionCode::And: {
      // Both operands are popped and converted before combining, so neither side is skipped.
      bool a = vm_.ToBoolean(Pop()), b = vm_.ToBoolean(Pop());
      Push(BoolV1(a && b));
      break;
    }
    case +ActionCode::Or: {
      bool a = vm_.ToBoolean(Pop()), b = vm_.ToBoolean(Pop());
      Push(BoolV1(a || b));
      break;
    }
    case +ActionCode::Not:
      Push(BoolV1(!vm_.ToBoolean(Pop())));
      break;
    case +ActionCode::StringEquals: {
      std::string a = PopString(), b = PopString();
      Push(BoolV1(b == a));
      break;
    }
    case +ActionCode::StringLength:
    case +ActionCode::MBStringLength: {
      std::string text = PopString();
      // Counted by UnitCount, as UTF-8 when the movie is version 6 or later or the action is the
      // MB form.
      Push(Value::Num(
          static_cast<double>(UnitCount(text, Utf8() || op == +ActionCode::MBStringLength))));
      break;
    }
    case +ActionCode::StringExtract:
    case +ActionCode::MBStringExtract: {
      // The index is 1-based: with "hello", index 2 and count 3 give "ell". An index below 1
      // starts at the first unit, one past the end gives an empty string, and a negative count
      // takes the rest.
      double count = ToInt32(PopNumber()), index = ToInt32(PopNumber());
      bool utf8 = Utf8() || op == +ActionCode::MBStringExtract;
      std::vector<uint16_t> units = ToUnits(PopString(), utf8);
      double chars = static_cast<double>(units.size());
      double start = std::isnan(index) ? 0 : std::max(0.0, std::min(chars, std::trunc(index) - 1));
      double take = (std::isnan(count) || count < 0) ? chars - start
                                                     : std::min(std::trunc(count), chars - start);
      Push(Value::Str(
          FromUnits(units.data() + static_cast<size_t>(start), static_cast<size_t>(take), utf8)));
      break;
    }
    case +ActionCode::Pop:
      Pop();
      break;
    case +ActionCode::ToInteger: {
      Push(Value::Num(ToInt32(PopNumber())));
      break;
    }
    case +ActionCode::GetVariable:
      Push(GetVariable(PopName()));
      break;
    case +ActionCode::SetVariable: {
      Value value = Pop();
      SharedString name = PopName();
      vm_.SetVariable(act_.scope, act_.target, name, std::move(value), ThisObject());
      break;
    }
    case +ActionCode::SetTarget2:
      SetTarget(Pop());
      break;
    case +ActionCode::StringAdd: {
      SharedString a = vm_.ToShared(Pop());
      SharedString b = vm_.ToShared(Pop());
      Push(Value::Str(vm_.Concat(b, a)));
      break;
    }
    case +ActionCode::GetProperty: {
      double index = PopNumber();
      Object* clip = PropertyClip(Pop());
      index = std::trunc(index);
      // Only indices 0 to 63 reach the clip; any other reads undefined, and a set to one is
      // ignored.
      bool valid = index >= 0 && index < 64;
      Push(valid && clip && clip->clip ? vm_.ClipProperty(clip, ClampToInt(index)) : Value());
      break;
    }
    case +ActionCode::SetProperty: {
      Value value = Pop();
      double index = PopNumber();
      Object* clip = PropertyClip(Pop());
      index = std::trunc(index);
      bool valid = index >= 0 && index < 64;
      if (valid && clip && clip->clip) vm_.SetClipProperty(clip, ClampToInt(index), value);
      break;
    }
    case +ActionCode::CloneSprite: {
      double depth = PopNumber();
      std::string name = PopString();
      Value source = Pop();
      // An object names the clip directly; anything else is resolved as a target path from the
      // current target, and the copy is made through the clip's duplicateMovieClip method.
      Object* clip = source.IsObject() ? source.object
                                       : vm_.ResolveTargetPath(act_.target, vm_.ToString(source));
      vm_.CallMethod(Value::Obj(clip), "duplicateMovieClip",
                     std::vector<Value>{Value::Str(name), Value::Num(depth - 16384)});
      break;
    }
    case +ActionCode::RemoveSprite: {
      Value source = Pop();
      Object* clip = source.IsObject() ? source.object
                                       : vm_.ResolveTargetPath(act_.target, vm_.ToString(source));
      // Removal also goes through the clip's own method; a path naming nothing does nothing.
      if (clip) vm_.CallMethod(Value::Obj(clip), "removeMovieClip", {});
      break;
    }
    case +ActionCode::Trace: {
      Value value = Pop();
      // Undefined always traces as "undefined".
      vm_.Trace(value.IsUndefined() ? "undefined" : vm_.ToString(value));
      break;
    }
    case +ActionCode::StartDrag: {
      Value source = Pop();
      bool lock = vm_.ToBoolean(Pop());
      Rect limits;
      if (vm_.ToBoolean(Pop())) {
        // With constraints, the four bounds are popped bottom first and multiplied by 20 into the
        // stage's twips; the Rect's last field is true only when bounds were given.
        double bottom = PopNumber(), right = PopNumber(), top = PopNumber(), left = PopNumber();
        limits = {left * 20, top * 20, right * 20, bottom * 20, true};
      }
      Object* clip = source.IsObject() ? source.object
                                       : vm_.ResolveTargetPath(act_.target, vm_.ToString(source));
      if (clip && clip->clip) StartDrag(vm_, clip, lock, limits);
      break;
    }
    case +ActionCode::EndDrag:
      StopDrag(vm_);
      break;
    case +ActionCode::StringLess: {
      std::string a = PopString(), b = PopString();
      Push(BoolV1(b < a));
      break;
    }
    case +ActionCode::StringGreater: {
      std::string a = PopString(), b = PopString();
      Push(BoolV1(b > a));
      break;
    }
    case +ActionCode::Throw:
      // The value travels as a C++ exception that DoTry catches; uncaught, it leaves Execute.
      throw ScriptThrow{Pop()};
    case +ActionCode::CastOp: {
      Value object = Pop();
      Value constructor = Pop();
      // Pushes the object when it is an instance of the constructor, null otherwise.
      bool ok =
          object.IsObject() && constructor.IsObject() && vm_.InstanceOf(object, constructor.object);
      Push(ok ? object : Value::Null());
      break;
    }
    case +ActionCode::ImplementsOp: {
      Value constructor = Pop();
      double count = PopNumber();
      // The listed interfaces are popped, no more than the stack holds, and the constructor is
      // left as it was.
      for (double i = 0; i < count && !stack_.empty(); ++i) Pop();
      (void)constructor;
      break;
    }
    case +ActionCode::RandomNumber: {
      double max = PopNumber();
      // A limit of 0 or below gives 0; otherwise a value from 0 to limit - 1, so 6 gives 0 to 5.
      int32_t limit = ToInt32(max);
      Push(Value::Num(limit > 0 ? static_cast<double>(Random()() % static_cast<uint32_t>(limit))
                                : 0));
      break;
    }
    case +ActionCode::CharToAscii:
    case +ActionCode::MBCharToAscii: {
      std::string text = PopString();
      // An empty string gives NaN from version 7, 0 before.
      if (text.empty()) {
        Push(vm_.version >= 7 ? Value::Num(std::numeric_limits<double>::quiet_NaN())
                              : Value::Num(0));
        break;
      }
      uint16_t unit = ToUnits(text, Utf8() || op == +ActionCode::MBCharToAscii)[0];
      // Only the first UTF-16 unit is used; a lone surrogate half, 0xD800 to 0xDFFF, becomes
      // 0xFFFD.
      Push(Value::Num(unit >= 0xD800 && unit < 0xE000 ? 0xFFFD : unit));
      break;
    }
    case +ActionCode::AsciiToChar:
    case +ActionCode::MBAsciiToChar: {
      // The code wraps to 16 bits, so 65601 gives 65; a code of 0 gives the empty string.
      uint16_t code = static_cast<uint16_t>(ToUint32(PopNumber()) & 0xFFFF);
      Push(Value::Str(code == 0 ? std::string()
                                : FromUnits(&code, 1, Utf8() || op == +ActionCode::MBAsciiToChar)));
      break;
    }
    case +ActionCode::GetTime:
      // Milliseconds since the movie loaded, rounded down and never negative.
      Push(Value::Num(std::floor(std::max(0.0, vm_.host.ClockMilliseconds() - vm_.loadedAt))));
      break;
    case +ActionCode::Delete: {
      std::string name = PopString();
      Value object = Pop();
      // Deleting from a value that is not an object pushes false.
      Push(Value::Bool(object.IsObject() && vm_.DeleteMember(object.object, name)));
      break;
    }
    case +ActionCode::Delete2: {
      std::string name = PopString();
      bool deleted = false;
      // The name is deleted from the first scope that has it; later scopes are not tried, even
      // when that deletion fails.
      for (Scope* scope = act_.scope; scope; scope = scope->parent) {
        if (vm_.HasProperty(scope->object, name)) {
          deleted = vm_.DeleteMember(scope->object, name);
          break;
        }
      }
      Push(Value::Bool(deleted));
      break;
    }
    case +ActionCode::DefineLocal: {
      Value value = Pop();
      DefineLocal(PopName(), std::move(value));
      break;
    }
    case +ActionCode::DefineLocal2: {
      std::string name = PopString();
      // On a timeline a path is given undefined only if it reads undefined now, so an existing
      // value is kept.
      if (!act_.inFunction && name.find_first_of(":./") != std::string::npos) {
        if (vm_.GetVariable(act_.scope, act_.target, name, ThisObject()).IsUndefined())
          vm_.SetVariable(act_.scope, act_.target, name, Value(), ThisObject());
        break;
      }
      // Unlike DefineLocal, every with scope is skipped; a property that already exists is left as
      // it is.
      Scope* scope = act_.scope;
      while (scope && scope->kind == ScopeKind::With) scope = scope->parent;
      Object* object = scope ? scope->object : act_.target;
      if (object && !vm_.HasProperty(object, name)) vm_.PutProperty(object, name, Value());
      break;
    }
    case +ActionCode::CallFunction:
      CallFunctionAction();
      break;
    case +ActionCode::Return:
      result = Pop();
      return Flow::Return;
    case +ActionCode::Modulo: {
      // fmod keeps the dividend's sign: -7 modulo 3 gives -1.
      double a = PopNumber(), b = PopNumber();
      Push(Value::Num(std::fmod(b, a)));
      break;
    }
    case +ActionCode::NewObject: {
      SharedString name = PopName();
      PooledValues args = PopArgs();
      // The constructor is found as a variable by name.
      Push(vm_.Construct(GetVariable(name), args));
      break;
    }
    case +ActionCode::InitArray: {
      double count = vm_.ToNumber(stack_.empty() ? Value() : stack_.back());
      // A negative or NaN count, or one larger than the values below it, pops only the count and
      // pushes undefined.
      if (!(count >= 0) || count > static_cast<double>(stack_.size() - 1)) {
        Pop();
        Push(Value());
        break;
      }
      // Elements come in pop order: the value nearest the count becomes element 0.
      PooledValues items = PopArgs();
      Push(Value::Obj(vm_.NewArray(items)));
      break;
    }
    case +ActionCode::InitObject: {
      double count = PopNumber();
      // Each property takes two stack slots, value above name; a count needing more slots than the
      // stack holds pushes undefined after popping only the count.
      if (!(count >= 0) || count * 2 > static_cast<double>(stack_.size())) {
        Push(Value());
        break;
      }
      Object* object = vm_.NewObject();
      for (double i = 0; i < count && !stack_.empty(); ++i) {
        Value value = Pop();
        std::string name = PopString();
        vm_.PutProperty(object, name, std::move(value));
      }
      Push(Value::Obj(object));
      break;
    }
    case +ActionCode::TypeOf:
      Push(Value::Str(vm_.TypeOf(Pop())));
      break;
    case +ActionCode::TargetPath: {
      Value value = Pop();
      if (value.IsObject() && value.object->clip)
        Push(Value::Str(vm_.TargetPath(value.object)));
      else
        Push(Value());
      break;
    }
    case +ActionCode::Enumerate:
      // Enumerate looks up a variable by name; Enumerate2 takes the object itself.
      Enumerate(GetVariable(PopName()));
      break;
    case +ActionCode::Enumerate2:
      Enumerate(Pop());
      break;
    case +ActionCode::Add2: {
      Value a = Pop(), b = Pop();
      Push(Add2(b, a));
      break;
    }
    case +ActionCode::Less2: {
      Value a = Pop(), b = Pop();
      Push(Compare(b, a));
      break;
    }
    case +ActionCode::Greater: {
      Value a = Pop(), b = Pop();
      // b > a is computed as a < b, so a NaN still gives undefined.
      Push(Compare(a, b));
      break;
    }
    case +ActionCode::Equals2: {
      Value a = Pop(), b = Pop();
      Push(Value::Bool(LooseEquals(b, a)));
      break;
    }
    case +ActionCode::StrictEquals: {
      Value a = Pop(), b = Pop();
      Push(Value::Bool(StrictEquals(b, a)));
      break;
    }
    case +ActionCode::ToNumber:
      Push(Value::Num(PopNumber()));
      break;
    case +ActionCode::ToString:
      Push(Value::Str(PopString()));
      break;
    case +ActionCode::PushDuplicate: {
      // Duplicating an empty stack pushes undefined.
      Value top = stack_.empty() ? Value() : stack_.back();
      Push(std::move(top));
      break;
    }
    case +ActionCode::StackSwap: {
      Value a = Pop(), b = Pop();
      Push(std::move(a));
      Push(std::move(b));
      break;
    }
    case +ActionCode::GetMember:
      GetMemberAction();
      break;
    case +ActionCode::SetMember:
      SetMemberAction();
      break;
    case +ActionCode::Increment:
      Push(Value::Num(PopNumber() + 1));
      break;
    case +ActionCode::Decrement:
      Push(Value::Num(PopNumber() - 1));
      break;
    case +ActionCode::CallMethod:
      CallMethodAction();
      break;
    case +ActionCode::NewMethod: {
      Value name = Pop();
      Value object = Pop();
      PooledValues args = PopArgs();
      // An undefined or empty name constructs the object itself; otherwise the named member is the
      // constructor.
      Value constructor = (name.IsUndefined() || (name.IsString() && name.string.empty()))
                              ? object
                              : vm_.GetMember(object, vm_.ToString(name));
      Push(vm_.Construct(constructor, args));
      break;
    }
    case +ActionCode::InstanceOf: {
      Value constructor = Pop();
      Value object = Pop();
      Push(Value::Bool(constructor.IsObject() && vm_.InstanceOf(object, constructor.object)));
      break;
    }
    case +ActionCode::BitAnd:
    case +ActionCode::BitOr:
    case +ActionCode::BitXor:
    case +ActionCode::BitLShift:
    case +ActionCode::BitRShift:
    case +ActionCode::BitURShift: {  // bitwise and shifts
      // Both operands are cut to signed 32 bits; a shift uses only the count's low five bits, so
      // shifting by 33 shifts by 1.
      int32_t a = ToInt32(PopNumber()), b = ToInt32(PopNumber());
      double out = 0;
      switch (op) {
        case +ActionCode::BitAnd:
          out = b & a;
          break;
        case +ActionCode::BitOr:
          out = b | a;
          break;
        case +ActionCode::BitXor:
          out = b ^ a;
          break;
        case +ActionCode::BitLShift:
          out = static_cast<int32_t>(static_cast<uint32_t>(b) << (a & 31));
          break;
        case +ActionCode::BitRShift:
          out = b >> (a & 31);
          break;
        default:
          // Players before version 9 gave the unsigned shift a signed result.
          out = static_cast<uint32_t>(b) >> (a & 31);
          if (vm_.version <= 8) out = static_cast<int32_t>(static_cast<uint32_t>(b) >> (a & 31));
          break;
      }
      Push(Value::Num(out));
      break;
    }
    case +ActionCode::Extends: {
      Value superclass = Pop();
      Value subclass = Pop();
      // The new prototype has no prototype of its own and reaches the superclass's prototype
      // through a hidden __proto__, with __constructor__ naming the superclass; no constructor is
      // run.
      if (!superclass.IsObject() || !subclass.IsObject()) break;
      Object* prototype = vm_.NewObject(nullptr);
      prototype->Define("__proto__", vm_.GetMember(superclass, "prototype"), kDontEnum);
      prototype->Define("__constructor__", superclass, kDontEnum);
      vm_.SetMember(subclass, "prototype", Value::Obj(prototype));
      break;
    }
    case +ActionCode::GotoFrame:
      // The frame index from the payload is gone to without playing.
      if (act_.target && act_.target->clip) vm_.ClipGotoFrame(act_.target, r.U16(), false);
      break;
    case +ActionCode::GetURL: {
      std::string url = r.CString();
      std::string targetName = r.CString();
      vm_.GetUrl(url, targetName);
      break;
    }
    case +ActionCode::StoreRegister: {
      Value* slot = RegisterSlot(r.U8());
      if (slot) *slot = stack_.empty() ? Value() : stack_.back();
      break;
    }
    case +ActionCode::ConstantPool:
      // The key is the address three bytes before the payload, where this action's code and length
      // begin, so the cache entry belongs to this action in this buffer.
      PushConstants(r, act_.code->data() + next - r.Remaining() - 3);
      break;
    case +ActionCode::WaitForFrame:  // WaitForFrame: every frame is loaded once the movie is
      r.U16();
      r.U8();
      break;
    // The frame is popped and no actions are skipped.
    case +ActionCode::WaitForFrame2:
      r.U8();
      Pop();
      break;
    case +ActionCode::SetTarget:
      SetTarget(Value::Str(r.CString()));
      break;
    case +ActionCode::GotoLabel:
      if (act_.target && act_.target->clip) vm_.ClipGotoLabel(act_.target, r.CString(), false);
      break;
    case +ActionCode::DefineFunction2:
    case +ActionCode::DefineFunction:
      DefineFunction(r, next, target, op == +ActionCode::DefineFunction2);
      break;
    case +ActionCode::Try:
      return DoTry(r, next, target, result, exitPc);
    case +ActionCode::With: {
      // A value that is not an object skips the whole block.
      size_t size = r.U16();
      Value object = Pop();
      size_t blockEnd = next + size;
      if (!object.IsObject()) {
        target = blockEnd;
        break;
      }
      Scope* saved = act_.scope;
      // The with object is on the scope chain only while the block runs; the old chain comes back
      // whether the block ends, jumps out or throws.
      act_.scope = vm_.heap.Make<Scope>(ScopeKind::With, object.object, saved);
      Flow flow;
      try {
        flow = RunBlock(next, blockEnd, blockEnd, target, result, exitPc);
      } catch (...) {
        act_.scope = saved;
        throw;
      }
      act_.scope = saved;
      return flow;
    }
    case +ActionCode::Push: {  // FastStep runs it; here for completeness
      std::span<const uint8_t> values = r.Bytes(r.Remaining());
      PushValues(values.data(), values.size());
      break;
    }
    case +ActionCode::Jump:
      target = next + r.S16();
      break;
    case +ActionCode::GetURL2: {
      uint8_t flags = r.U8();
      std::string targetName = PopString();
      std::string url = PopString();
      GetUrl2(flags, url, targetName);
      break;
    }
    case +ActionCode::If: {
      int16_t offset = r.S16();
      // The condition is popped whether or not the branch is taken.
      if (vm_.ToBoolean(Pop())) target = next + offset;
      break;
    }
    case +ActionCode::Call:
      // Runs another frame's actions as CallFrame does, then carries on here.
      CallFrame(Pop());
      break;
    case +ActionCode::GotoFrame2:
      GotoFrame2(r);
      break;
    default:
      break;
  }
  return Flow::Normal;
}

}  // namespace

PooledValues::PooledValues() {
  // Reuses the most recently returned spare vector, which keeps its capacity; with none spare the
  // vector starts empty.
  auto& spare = SpareValueVectors();
  if (spare.empty()) return;
  values = std::move(spare.back());
  spare.pop_back();
}

PooledValues::~PooledValues() {
  // At most 64 vectors are kept, and a vector that never grew or grew past 1024 values is freed
  // rather than kept.
  constexpr size_t kMaxSpare = 64;
  constexpr size_t kMaxKeptCapacity = 1024;
  auto& spare = SpareValueVectors();
  if (spare.size() >= kMaxSpare || values.capacity() == 0 || values.capacity() > kMaxKeptCapacity)
    return;
  values.clear();
  spare.push_back(std::move(values));
}

Value Execute(Vm& vm, Activation& activation) {
  // Only the outermost run touches the clock, so scripts called from a script share its budget.
  if (vm.runDepth == 0) {
    // Within a frame a script that starts after the time ran out is abandoned at once.
    if (vm.frameClockActive)
      vm.CheckScriptClock();
    else
      vm.StartScriptClock();
  }
  ++vm.runDepth;
  // Lowers the depth again even when the script throws.
  struct Leave {
    Vm& vm;
    ~Leave() { --vm.runDepth; }
  } leave{vm};
  return Interpreter(vm, activation).Run();
}

}  // namespace vantrel::player
