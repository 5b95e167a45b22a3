#include "core/player/code_scan.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "core/player/clip.h"  // object.h's Object needs it complete
#include "core/player/opcodes.h"

namespace vantrel::player {
namespace {

struct Action {
  size_t at;  // from the start of the body
  uint8_t op;
  std::span<const uint8_t> payload;
};

std::span<const uint8_t> Body(const FunctionDef& def) {
  if (!def.code) return {};
  const std::vector<uint8_t>& code = *def.code;
  size_t end = std::min(def.end, code.size());
  size_t begin = std::min(def.begin, end);
  return std::span<const uint8_t>(code).subspan(begin, end - begin);
}

// The actions as they follow one another, up to one that would run past the end.
std::vector<Action> Decode(std::span<const uint8_t> body, std::vector<size_t>& ends) {
  std::vector<Action> actions;
  size_t pc = 0;
  DecodedAction action;
  while (DecodeAction(body, pc, body.size(), action)) {
    actions.push_back({pc, action.code, body.subspan(action.payload, action.length)});
    ends.push_back(action.next);
    pc = action.next;
  }
  return actions;
}

uint16_t U16At(std::span<const uint8_t> bytes, size_t at) {
  return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

// Where else than after the action the code may go on: jump targets, the ends of With and Try
// blocks, the code after a nested function's body. Offsets are from the action's end.
std::vector<int64_t> Continuations(const Action& action) {
  const auto& p = action.payload;
  switch (action.op) {
    case +ActionCode::Jump:
    case +ActionCode::If:
      if (p.size() >= 2) return {static_cast<int16_t>(U16At(p, 0))};
      break;
    case +ActionCode::With:
      if (p.size() >= 2) return {U16At(p, 0)};
      break;
    case +ActionCode::Try:
      if (p.size() >= 7) {
        int64_t tryEnd = U16At(p, 1), catchEnd = tryEnd + U16At(p, 3);
        return {tryEnd, catchEnd, catchEnd + U16At(p, 5)};
      }
      break;
    case +ActionCode::DefineFunction2:
    case +ActionCode::DefineFunction:
      if (p.size() >= 2) return {U16At(p, p.size() - 2)};
      break;
    default:
      break;
  }
  return {};
}

// Whether the action is a Push whose last value is a string written in the code or taken from
// the constant pool.
bool PushesTextLast(const Action& action) {
  if (action.op != +ActionCode::Push) return false;
  const auto& p = action.payload;
  static constexpr int kSizes[] = {-1, 4, 0, 0, 1, 1, 8, 4, 1, 2};
  uint8_t lastType = 0xFF;
  size_t at = 0;
  while (at < p.size()) {
    lastType = p[at++];
    if (lastType >= std::size(kSizes)) return false;
    if (lastType == 0) {
      auto zero = std::find(p.begin() + static_cast<std::ptrdiff_t>(at), p.end(), 0);
      if (zero == p.end()) return false;
      at = static_cast<size_t>(zero - p.begin()) + 1;
    } else {
      at += static_cast<size_t>(kSizes[lastType]);
    }
  }
  return at == p.size() && (lastType == 0 || lastType == 8 || lastType == 9);
}

// Actions that look up the name on top of the stack through the scope chain.
bool TakesNameOnTop(uint8_t op) {
  return op == +ActionCode::GetVariable || op == +ActionCode::CallFunction ||
         op == +ActionCode::NewObject || op == +ActionCode::Delete2 || op == +ActionCode::Enumerate;
}

// Actions that resolve a name or target path that need not be on top of the stack.
bool ResolvesOtherNames(uint8_t op) {
  switch (op) {
    case +ActionCode::SetVariable:
    case +ActionCode::SetTarget2:
    case +ActionCode::GetProperty:
    case +ActionCode::SetProperty:
    case +ActionCode::CloneSprite:
    case +ActionCode::RemoveSprite:
    case +ActionCode::GetURL2:
    case +ActionCode::Call:
    case +ActionCode::GotoFrame2:
      return true;
    default:
      return false;
  }
}

// The names as written anywhere in the text, in any case.
LocalNames NamesInText(std::string_view text) {
  auto lower = [](char a, char b) { return (a >= 'A' && a <= 'Z' ? a + 32 : a) == b; };
  auto has = [&](std::string_view name) {
    return std::search(text.begin(), text.end(), name.begin(), name.end(), lower) != text.end();
  };
  return {has("arguments"), has("super")};
}

// The functions of one script share its constant pool, often a large one: the last answer is
// kept, with the pool itself so that its address cannot come back for another pool.
LocalNames NamesInPool(const std::shared_ptr<const ConstantPool>& pool) {
  thread_local std::shared_ptr<const ConstantPool> lastPool;
  thread_local LocalNames lastAnswer;
  if (!pool) return {false, false};
  if (pool == lastPool) return lastAnswer;
  LocalNames found{false, false};
  for (const Value& text : *pool) {
    LocalNames names = NamesInText(text.string);
    found.arguments |= names.arguments;
    found.super |= names.super;
  }
  lastPool = pool;
  lastAnswer = found;
  return found;
}

// Whether every name the body looks up is a string pushed right before the lookup, with no
// way into the code between the push and the lookup.
bool LooksUpOnlyWrittenNames(std::span<const uint8_t> body) {
  std::vector<size_t> ends;
  std::vector<Action> actions = Decode(body, ends);
  std::vector<bool> start(body.size(), false), entered(body.size(), false);
  for (const Action& action : actions) start[action.at] = true;
  for (size_t i = 0; i < actions.size(); ++i) {
    for (int64_t offset : Continuations(actions[i])) {
      int64_t at = static_cast<int64_t>(ends[i]) + offset;
      if (at < 0 || at >= static_cast<int64_t>(body.size())) continue;
      if (!start[static_cast<size_t>(at)]) return false;
      entered[static_cast<size_t>(at)] = true;
    }
  }
  for (size_t i = 0; i < actions.size(); ++i) {
    uint8_t op = actions[i].op;
    if (ResolvesOtherNames(op)) return false;
    if (TakesNameOnTop(op) && (i == 0 || entered[actions[i].at] || !PushesTextLast(actions[i - 1])))
      return false;
  }
  return true;
}

}  // namespace

bool NeedsActivation(const FunctionDef& def) {
  if (def.ThisIsLocal() || def.ArgumentsIsLocal()) return true;
  for (uint8_t reg : def.paramRegisters)
    if (reg == 0) return true;
  // Any byte with the code of an action that adds a local counts, whatever it is part of.
  for (uint8_t byte : Body(def)) {
    switch (byte) {
      case +ActionCode::SetVariable:
      case +ActionCode::DefineLocal:
      case +ActionCode::DefineLocal2:
      case +ActionCode::DefineFunction2:
      case +ActionCode::Try:
      case +ActionCode::DefineFunction:
        return true;
      default:
        break;
    }
  }
  return false;
}

LocalNames MayName(const FunctionDef& def) {
  std::span<const uint8_t> body = Body(def);
  if (!LooksUpOnlyWrittenNames(body)) return {true, true};
  LocalNames inBody = NamesInText({reinterpret_cast<const char*>(body.data()), body.size()});
  LocalNames inPool = NamesInPool(def.constantPool);
  return {inBody.arguments || inPool.arguments, inBody.super || inPool.super};
}

}  // namespace vantrel::player
