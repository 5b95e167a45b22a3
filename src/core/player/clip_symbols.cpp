#include "core/player/vm.h"
#include "core/text/ascii.h"

namespace vantrel::player {

int Vm::ExportedCharacter(std::string_view name) const {
  auto it = movie->exports.find(AsciiLower(name));
  return it == movie->exports.end() ? -1 : it->second;
}

namespace {

// The clip takes the class's prototype and is marked as made by the constructor, as an object
// from new would be. Gives the prototype, the home of the constructor's super calls.
Object* AdoptClass(Vm& vm, Object* clip, Object* constructor) {
  Value prototype = vm.GetProperty(constructor, "prototype", Value::Obj(constructor));
  if (prototype.IsObject()) clip->Define("__proto__", prototype, kDontEnum);
  clip->Define("__constructor__", Value::Obj(constructor), kDontEnum);
  if (vm.version < 7) clip->Define("constructor", Value::Obj(constructor), kDontEnum);
  return prototype.IsObject() ? prototype.object : nullptr;
}

Object* RegisteredClass(Vm& vm, const ClipState& state) {
  auto it = vm.registeredClasses.find(state.characterId);
  return it == vm.registeredClasses.end() ? nullptr : it->second;
}

// A symbol attached before its DoInitAction tag was reached runs those actions first.
void RunInitActions(Vm& vm, int characterId) {
  auto it = vm.movie->initActions.find(characterId);
  if (it == vm.movie->initActions.end()) return;
  for (const Code& code : it->second)
    if (vm.initActionsRun.insert(code.get()).second) vm.RunCode(code, vm.root);
}

// Set in the order they were added, so a setter sees the ones before it already set.
void CopyInitObject(Vm& vm, Object* clip, Object* initObject) {
  if (!initObject) return;
  std::vector<std::string> keys = vm.EnumerableKeys(initObject);
  for (auto it = keys.rbegin(); it != keys.rend(); ++it)
    vm.PutProperty(clip, *it, vm.GetProperty(initObject, *it, Value::Obj(initObject)));
}

}  // namespace

void Vm::ConstructClip(Object* clip) {
  if (clip->clip->removed) return;
  Object* constructor = RegisteredClass(*this, *clip->clip);
  if (!constructor) return;
  int savedDepth = callDepth;
  try {
    Object* home = AdoptClass(*this, clip, constructor);
    Call(Value::Obj(constructor), Value::Obj(clip), {}, home);
  } catch (const ScriptThrow&) {
  } catch (const ScriptAbort& abort) {
    ReportAbort(abort);
  } catch (const SwfError&) {
  }
  callDepth = savedDepth;
}

// What it contains goes with it: references scripts hold to its children die as well.
void Vm::RemoveClip(Object* clip) {
  ClipState& state = *clip->clip;
  if (state.parent) {
    auto& siblings = state.parent->clip->children;
    auto it = siblings.find(state.depth);
    if (it != siblings.end() && it->second == clip) {
      UnlistChildName(clip);
      siblings.erase(it);
    }
  }
  std::vector<Object*> gone{clip};
  while (!gone.empty()) {
    Object* next = gone.back();
    gone.pop_back();
    next->clip->removed = true;
    for (auto& [depth, child] : next->clip->children) gone.push_back(child);
  }
  QueueUnload(clip);
}

// As the player starts a clip a script made: with a registered class, the prototype comes
// first and the constructor last, after the first frame and the init object.
void Vm::StartScriptClip(Object* clip, Object* initObject) {
  Object* constructor = RegisteredClass(*this, *clip->clip);
  if (!constructor) {
    CopyInitObject(*this, clip, initObject);
    if (clip->clip->timeline) ShowFrame(clip, 0);
  } else {
    Object* home = AdoptClass(*this, clip, constructor);
    if (clip->clip->timeline) ShowFrame(clip, 0);
    CopyInitObject(*this, clip, initObject);
    Call(Value::Obj(constructor), Value::Obj(clip), {}, home);
  }
  QueueLoad(clip);
}

Object* Vm::AttachSymbol(Object* parent, int characterId, std::string name, int depth,
                         Object* initObject) {
  auto sprite = movie->sprites.find(characterId);
  if (sprite == movie->sprites.end()) return nullptr;
  RunInitActions(*this, characterId);
  if (auto it = parent->clip->children.find(depth); it != parent->clip->children.end())
    RemoveClip(it->second);
  Object* clip = NewClip(sprite->second, parent, std::move(name), depth);
  clip->clip->placedByScript = true;
  clip->clip->characterId = characterId;
  StartScriptClip(clip, initObject);
  return clip;
}

}  // namespace vantrel::player
