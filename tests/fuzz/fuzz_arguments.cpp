// Argument strings come from the movie: splitting, literal evaluation and both number
// conversions must accept any bytes without crashing or reading outside the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/bridge/arguments.h"
#include "core/bridge/dispatch_state.h"
#include "core/bridge/failure_report.h"
#include "core/bridge/lenient_int.h"
#include "core/bridge/missing_variable.h"
#include "core/failure.h"
#include "core/text/numbers.h"

namespace {

using namespace vantrel;

// Variables whose names start with "x" are missing; the others hold their own name.
class EchoVariables : public VariableReader {
 public:
  // Throwing for names that start with 'x' lets the evaluators reach the missing-variable path;
  // any other name, the empty one included, reads back as itself.
  std::string GetVariable(std::string_view name) override {
    if (!name.empty() && name.front() == 'x') throw MissingVariable();
    return std::string(name);
  }
};

// Aborting rather than returning makes libFuzzer record a broken property as a crash.
void Check(bool condition) {
  if (!condition) std::abort();
}

void FuzzFields(std::string_view text, int k) {
  DispatchState state;
  const std::string_view field = FieldOf(text, ",", k, state);
  // Whatever the text holds, FieldOf must leave the state's argIndex at the index it was asked
  // for.
  Check(state.argIndex == k);
  // An empty field may point anywhere, but a non-empty one must lie inside the text.
  Check(field.empty() ||
        (field.data() >= text.data() && field.data() + field.size() <= text.data() + text.size()));
  Check(field.find(',') == std::string_view::npos);
  // With a two-character separator the result must be an empty view for index 0 and the whole text
  // for any other index.
  Check(FieldOf(text, ",;", k, state) == (k == 0 ? std::string_view() : text));
}

void FuzzLiterals(std::string_view text, int k) {
  DispatchState state;
  EchoVariables variables;
  try {
    // The three evaluators share one state, and the first failure skips the rest; its message is
    // then formatted as a missing-variable or a general failure.
    ResolveArg(text, k, state, variables);
    NameArg(text, k, state, variables);
    LiteralValue(text, state, variables);
  } catch (const MissingVariable& failure) {
    FailureMessage(failure.message(), FailureKind::kMissingVariable, text, state);
  } catch (const Failure& failure) {
    FailureMessage(failure.message(), FailureKind::kOther, text, state);
  }
}

void FuzzNumbers(std::string_view text, char thousands, char decimal) {
  const int lenient = LenientInt(text, thousands, decimal);
  // Text with no digit from 1 to 9, such as "0,00" or "abc", must convert leniently to 0.
  if (text.find_first_of("123456789") == std::string_view::npos) Check(lenient == 0);
  try {
    StrictInt(text);
  } catch (const Failure&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  // The first byte is read as signed, so k ranges from -128 to 127 and negative indices are
  // exercised too.
  const int k = static_cast<std::int8_t>(data[0]);
  const char thousands = static_cast<char>(data[1]);
  const char decimal = static_cast<char>(data[2]);
  const std::string_view text(reinterpret_cast<const char*>(data + 3), size - 3);
  FuzzFields(text, k);
  FuzzLiterals(text, k);
  // Numbers are converted only when the separators differ and neither is a digit, e.g. ',' and
  // '.'; a digit separator would make the zero check at FuzzNumbers meaningless.
  if (thousands != decimal && (thousands < '0' || thousands > '9') &&
      (decimal < '0' || decimal > '9')) {
    FuzzNumbers(text, thousands, decimal);
  }
  return 0;
}
