#pragma once
#include <string>
#include <vector>

namespace vantrel {

// What the first command-line parameter asks for, following the screen-saver convention.
enum class StartMode { kNormal, kScreenSaver, kConfiguration, kPreview };

// The parameter upper-cased (letters a-z only), as every test on it compares.
std::string UpperParameter(const std::string& parameter);

// "/S" as the whole parameter; "/C", "-C" or "/P" as its first two characters; anything else,
// and no parameter at all, is a normal run.
StartMode StartModeFor(const std::vector<std::string>& parameters);

// The screen-saver exits of the input filter apply only when parameter 1 is exactly "/S".
bool IsScreenSaverRun(const std::vector<std::string>& parameters);

// The command-line parameters of this process, without the program itself.
std::vector<std::string> CommandLineParameters();

}  // namespace vantrel
