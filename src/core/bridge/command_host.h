#pragma once
#include <string>
#include <string_view>

#include "core/bridge/family_slots.h"
#include "core/bridge/lenient_int.h"

namespace vantrel {
class Call;
using CommandHandler = void (*)(Call&);
}  // namespace vantrel

namespace vantrel {

// The failure text the player raises when GetVariable names a variable that does not exist or
// is null; the failure report turns it into the "Variable ... does not exist" message.
inline constexpr std::string_view kUnspecifiedError = "Unspecified error";

// Reads movie variables (ANSI names and values). GetVariable throws Failure(kUnspecifiedError)
// when the variable does not exist or is null.
class VariableReader {
 public:
  virtual std::string GetVariable(std::string_view name) = 0;

 protected:
  ~VariableReader() = default;
};

enum class ErrorChoice { kAbort, kIgnore };

// What the dispatcher and the commands need of the program around them. The Windows program
// implements it over the main window and the player; tests implement it in memory.
class CommandHost : public VariableReader {
 public:
  virtual void SetVariable(std::string_view name, std::string_view value) = 0;
  // The player's current frame, counted from 0.
  virtual int FrameNum() = 0;
  // Shows the error report (error icon, buttons Abort and Ignore) and returns the choice.
  virtual ErrorChoice ShowErrorReport(const std::string& text) = 0;
  // Ends the program at once, without a close request. Returns only where the host is a test.
  virtual void Terminate() = 0;
  // The locale separators for LenientInt, read once when the host starts.
  virtual NumberSeparators Separators() const { return {}; }

  // The UTF-8 file commands work on the movie's own wide text, past the ANSI conversion. A host
  // that keeps the argument string as the player sent it returns it here and can write a wide
  // result; the defaults mean it cannot, and those commands then go through ANSI like the rest.
  virtual const std::u16string* WideArgs() { return nullptr; }
  virtual bool SetWideVariable(std::string_view name, std::u16string_view value) { return false; }
  // Runs a command's handler; a host whose platform raises failures of its own kind turns them
  // into Failure here, so that they reach the one failure report.
  virtual void RunCommand(CommandHandler handler, Call& call) { handler(call); }

  // The families' state across commands, kept as long as the host.
  FamilySlots& Families() { return families_; }

 protected:
  ~CommandHost() = default;

 private:
  FamilySlots families_;
};

}  // namespace vantrel
