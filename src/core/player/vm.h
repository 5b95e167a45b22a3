#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/player/clip.h"
#include "core/player/engine.h"
#include "core/player/input_state.h"
#include "core/player/movie_sounds.h"
#include "core/player/object.h"
#include "core/player/timers.h"
#include "core/player/value.h"
#include "core/swf/movie.h"

namespace vantrel::render {
class DeviceFonts;
class CharacterLibrary;
}  // namespace vantrel::render

namespace vantrel::player {

class Clipboard;

// Raised by ActionScript's throw; carries the thrown value up to a Try block.
struct ScriptThrow {
  Value value;
};

// Ends the running script (a limit was hit); the movie goes on with the next script.
struct ScriptAbort {
  std::string reason;
  bool quiet = false;  // the Flash Player ends such a script without a word too
};

// What a conversion to a primitive is for: a number, or an operator that takes either kind
// (addition), for which Dates give their text from version 6.
enum class PrimitiveHint { Number, Default };

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VANTREL_ASAN_STACK 1
#endif
#endif
// Limits that protect the machine rather than follow the Flash Player, which has none of them
// (README, "Limits of the built-in player"). A script that reaches one is abandoned with a
// trace naming it.
//
// Native stack the nested calls of one script may use, whatever recursion depth the movie asks
// for: the main thread's stack is 1 MB on Windows (sanitizer builds use far larger frames).
#ifdef VANTREL_ASAN_STACK
constexpr uintptr_t kStackBudget = 6u << 20;
#else
constexpr uintptr_t kStackBudget = 1u << 20;
#endif
// One string's bytes, and the bytes of every string alive at once.
constexpr size_t kMaxStringBytes = 256u << 20;
constexpr size_t kMaxLiveStringBytes = 1024u << 20;
constexpr double kMaxArrayLength = 1u << 24;
// Objects and properties alive at once; objects a script makes count until the frame ends,
// when the collector frees those nothing holds.
constexpr size_t kMaxHeapCells = 8'000'000;
constexpr size_t kMaxProperties = 32'000'000;
// How many actions run between two looks at the clock for the script time limit.
constexpr uint32_t kActionsPerClockCheck = 4096;

// Frame actions, clip event code, or (with no code) a clip's event method such as onEnterFrame,
// called with the arguments given (a broadcaster's broadcastMessage gets the event's name).
struct QueuedAction {
  Object* clip;
  Code code;
  const char* method = nullptr;
  std::vector<Value> args = {};
  bool construct = false;  // a placed clip's registered class: its prototype and constructor
  bool unloading = false;  // an unload event: it runs although its clip has been removed
};

// The ActionScript machine: values, objects, the display tree and the timeline rules.
class Vm {
 public:
  Vm(EngineHost& host, std::shared_ptr<const Movie> movie);
  ~Vm();

  EngineHost& host;
  std::shared_ptr<const Movie> movie;
  int version;
  Heap heap;

  Object* global = nullptr;
  Object* objectProto = nullptr;
  Object* functionProto = nullptr;
  Object* arrayProto = nullptr;
  Object* stringProto = nullptr;
  Object* numberProto = nullptr;
  Object* booleanProto = nullptr;
  Object* clipProto = nullptr;
  Object* errorProto = nullptr;
  Object* textFieldProto = nullptr;
  Object* textFormatProto = nullptr;
  Object* bitmapDataProto = nullptr;
  std::shared_ptr<render::DeviceFonts> deviceFonts;  // what text fields measure with; may be null
  std::shared_ptr<Clipboard> clipboard;              // the system's, for text fields; may be null
  std::shared_ptr<render::CharacterLibrary> shapes;  // the movie's shapes for hit tests, when used
  render::CharacterLibrary& Shapes();                // made when first used
  Object* root = nullptr;
  Value* frameRegisters = nullptr;  // the running frame script's four registers

  // The time limit of the running script: when it ends by the host's clock, and how many
  // actions until the clock is read again.
  double scriptDeadline = 0;
  uint32_t actionsToClockCheck = kActionsPerClockCheck;
  double scriptTimeLimitMs = ScriptLimits::kDefaultTimeoutSeconds * 1000;
  int maxCallDepth = ScriptLimits::kDefaultRecursionDepth;
  double loadedAt = 0;  // the host's clock when the movie was loaded; getTimer counts from it
  int callDepth = 0;
  int runDepth = 0;
  Object* currentCallee = nullptr;
  uintptr_t stackBase = 0;  // > 0 while any script runs
  std::deque<QueuedAction> queue;
  bool quitRequested = false;
  int instanceCount = 0;
  std::unordered_map<int, Object*> registeredClasses;  // Object.registerClass, by character
  std::unordered_set<const void*> initActionsRun;      // each DoInitAction runs once
  TimerTable timers;
  InputState input;
  MovieSounds sounds;
  // MovieClipLoader.loadClip calls waiting for the host to load into their clips.
  struct ClipLoad {
    Object* loader;
    std::string target;  // the clip's target path
  };
  std::vector<ClipLoad> clipLoads;
  // Each ConstantPool action's values, by where the action is in the movie's code (which lives
  // as long as the movie), so running it again converts nothing.
  std::unordered_map<const uint8_t*, std::shared_ptr<const ConstantPool>> constantPools;

  bool CaseSensitive() const { return version >= 7; }

  // Conversions
  double ToNumber(const Value& value);
  std::string ToString(const Value& value);
  bool ToBoolean(const Value& value);
  Value ToPrimitive(const Value& value, PrimitiveHint hint = PrimitiveHint::Number);
  Object* ToObject(const Value& value);
  std::string TypeOf(const Value& value);
  // The value's text without copying it when it is a string already.
  SharedString ToShared(const Value& value);
  // a followed by b, within the string limits.
  SharedString Concat(const SharedString& a, std::string_view b);
  // A string a builtin made, within the string limits.
  std::string CheckedString(std::string text);
  void CheckStringLimits(size_t newBytes);
  // The time limit counts over one frame's scripts (or one host call's): a chain of scripts that
  // queue one another, each short, is stopped too. Starts the clock for a script the movie runs
  // outside any frame, and checks it.
  void StartScriptClock();
  void CheckScriptClock();
  bool frameClockActive = false;
  // Holds the clock from the first script of a frame (or host call) to its end.
  struct FrameClock {
    explicit FrameClock(Vm& vm) : vm(vm), owner(!vm.frameClockActive) {
      if (owner) {
        vm.StartScriptClock();
        vm.frameClockActive = true;
      }
    }
    ~FrameClock() {
      if (owner) vm.frameClockActive = false;
    }
    Vm& vm;
    bool owner;
  };
  // What a trace says when a script is abandoned at a limit.
  void ReportAbort(const ScriptAbort& abort);

  // Members
  Value GetMember(const Value& target, const PropertyName& name);
  void SetMember(const Value& target, const PropertyName& name, Value value);
  // Members named by any value: a number names an array's element without a text.
  Value GetMemberByValue(const Value& target, const Value& name);
  void SetMemberByValue(const Value& target, const Value& name, Value value);
  Value GetProperty(Object* object, const PropertyName& name, const Value& thisValue);
  Value FindProperty(Object* object, const PropertyName& name, bool& found, const Value& thisValue,
                     Object** home = nullptr);
  void PutProperty(Object* object, const PropertyName& name, Value value);
  bool HasProperty(Object* object, const PropertyName& name);
  bool DeleteMember(Object* object, const PropertyName& name);
  std::vector<std::string> EnumerableKeys(Object* object);
  bool InstanceOf(const Value& value, Object* constructor);

  // Objects and functions
  Object* NewObject(Object* proto);
  Object* NewObject() { return NewObject(objectProto); }
  Object* NewArray(std::span<const Value> items = {});
  Object* NewNativeFunction(NativeFn fn, NativeFn construct = nullptr);
  Object* NewScriptFunction(std::shared_ptr<const FunctionDef> def, Scope* scope, Object* baseClip);
  void ArraySetLength(Object* array, double length);
  Value Call(const Value& function, const Value& thisValue, std::span<const Value> args,
             Object* home = nullptr);
  Value CallMethod(const Value& target, const PropertyName& name, std::span<const Value> args);
  Value Construct(const Value& constructor, std::span<const Value> args);

  // Scripts and timelines (timeline.cpp)
  // A frame's or event's actions, top level; those of a removed clip only when it unloads.
  void RunCode(const Code& code, Object* clip, bool unloading = false);
  void DrainQueue();
  // Runs top-level code with its own four registers.
  Value RunActivation(struct Activation& act);
  Object* NewClip(std::shared_ptr<const TimelineDef> timeline, Object* parent, std::string name,
                  int depth);
  void ClipGotoFrame(Object* clip, int frame, bool play);  // frame from 0
  bool ClipGotoLabel(Object* clip, std::string_view label, bool play);
  int FindLabel(Object* clip, std::string_view label);
  void AdvanceTree(Object* clip, bool loop);
  void ShowFrame(Object* clip, int frame, bool queueActions = true);
  void QueueEvent(Object* clip, uint32_t event);
  // Symbols and classes (clip_symbols.cpp)
  int ExportedCharacter(std::string_view name) const;  // -1 when not exported
  void ConstructClip(Object* clip);
  // An instance of an exported sprite at the script depth, replacing what is there; null when
  // the character is not a sprite.
  Object* AttachSymbol(Object* parent, int characterId, std::string name, int depth,
                       Object* initObject);
  // Starts a clip a script made: its class, init object, first frame and load events.
  void StartScriptClip(Object* clip, Object* initObject);
  void RemoveClip(Object* clip);  // off its parent's display list, for good
  void PlaceTextField(Object* clip);
  void QueueLoad(Object* clip);  // its load clip events and onLoad
  void CallEventMethod(Object* clip, const char* method, std::span<const Value> args = {},
                       bool unloading = false);
  // The unload clip events and onUnload of a clip taken off the display list and of its
  // children.
  void QueueUnload(Object* clip);
  Object* Parent(Object* clip) const;
  Value ClipProperty(Object* clip, int index);
  void SetClipProperty(Object* clip, int index, const Value& value);
  Value ClipNamedProperty(Object* clip, std::string_view name, bool& found);
  bool SetClipNamedProperty(Object* clip, std::string_view name, const Value& value);
  std::string TargetPath(Object* clip);
  Object* ChildByName(Object* clip, std::string_view name);
  // A target path ("/a/b", "a.b", "a:b", "../a", "_root/a" and mixes) from base.
  Object* ResolveTargetPath(Object* base, std::string_view path);

  // Variables by path (the host's view and GetVariable/SetVariable)
  // thisObject is what "this" names as the first element of a path.
  Value GetVariable(Scope* scope, Object* target, const PropertyName& path,
                    Object* thisObject = nullptr);
  // A name without ':', '.' or '/' looked up along the scope chain (GetVariable of a plain name).
  Value GetPlainVariable(Scope* scope, const SharedString& name);
  void SetVariable(Scope* scope, Object* target, const PropertyName& path, Value value,
                   Object* thisObject = nullptr);

  void Collect();
  // Target scope over the globals; movies before version 5 see no globals.
  Scope* FrameScope(Object* clip);
  size_t propertyCount = 0;
  void Trace(const std::string& text) { host.OnTrace(text); }
  // getURL and the loads (url_request.cpp): "FSCommand:" addresses go to the host as
  // commands, the rest as requests; with a method the clip's variables go along.
  void GetUrl(const std::string& url, const std::string& target, UrlMethod method = UrlMethod::None,
              UrlRequestKind kind = UrlRequestKind::Navigate, Object* clip = nullptr);

 private:
  void InstallBuiltins();
};

// Builtins, by family (builtins_*.cpp).
void InstallObjectBuiltins(Vm& vm);
void InstallArrayBuiltins(Vm& vm);
void InstallStringBuiltins(Vm& vm);
void InstallNumberBuiltins(Vm& vm);
void InstallGlobalFunctions(Vm& vm);
void InstallClipBuiltins(Vm& vm);
void InstallDateBuiltins(Vm& vm);
void InstallDrawingBuiltins(Vm& vm);  // after the clip builtins
void InstallColorBuiltins(Vm& vm);
void InstallSoundBuiltins(Vm& vm);
// A Sound object's sound played to its end: its position stays at the end and its
// onSoundComplete runs (builtins_sound.cpp).
void QueueSoundComplete(Vm& vm, Object* soundObject);
void InstallBitmapBuiltins(Vm& vm);  // after the color builtins, which make the flash package
void InstallLoaderBuiltins(Vm& vm);
void InstallTextFieldBuiltins(Vm& vm);  // after the clip builtins
// Makes the clip a text field: its prototype and state (builtins_text_field.cpp).
void MakeTextField(Vm& vm, Object* clip, TextFieldState state);
// Bound text fields show their variables' values (builtins_text_field.cpp).
void UpdateBoundFields(Vm& vm, Object* clip);
// Puts a loaded picture into the clip at the target path and tells the MovieClipLoaders that
// asked for it (clip_loading.cpp); false when there is no such clip.
bool LoadPictureIntoClip(Vm& vm, std::string_view target, std::span<const uint8_t> bytes);

// Helpers builtins share.
Value Arg(std::span<const Value> args, size_t index);
void DefineMethod(Vm& vm, Object* target, std::string_view name, NativeFn fn,
                  uint8_t flags = kDontEnum);
// A native class: a constructor running `construct` on new objects, and its prototype.
Object* NewClass(Vm& vm, NativeFn construct);
Object* ProtoOf(Object* constructor);
// Object.registerClass (builtins_clip.cpp): the class of an exported sprite's instances.
Value RegisterClass(Vm& vm, Value thisValue, std::span<const Value> args);

}  // namespace vantrel::player
