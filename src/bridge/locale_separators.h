#pragma once
#include "core/bridge/lenient_int.h"

namespace vantrel {

// The user's thousands and decimal separators. A locale whose separator is not exactly one ANSI
// character (or that cannot be read) keeps the default for it.
NumberSeparators ReadLocaleSeparators();

}  // namespace vantrel
