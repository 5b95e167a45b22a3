#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <map>
#include <optional>
#include <string>

#include "../core/bridge/memory_host.h"
#include "core/bridge/dispatch.h"
#include "core/bridge/dispatch_state.h"

namespace vantrel {

// The movie's variables in memory, with the wide path of a host that keeps the player's texts.
class WideMemoryHost : public MemoryHost {
 public:
  const std::u16string* WideArgs() override { return wideArgs ? &*wideArgs : nullptr; }
  bool SetWideVariable(std::string_view name, std::u16string_view value) override {
    if (!keepsWide) return false;
    wideVariables[std::string(name)] = std::u16string(value);
    return true;
  }

  std::optional<std::u16string> wideArgs;
  bool keepsWide = false;
  std::map<std::string, std::u16string> wideVariables;
};

// Runs the real commands through the dispatcher against the real file system, below a folder
// of the test's own in the temporary folder (removed afterwards).
class CommandFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs "vantrel." + command; returns the failure report's text, empty when none was shown.
  std::string Run(const std::string& command, const std::string& args);
  // Sets a movie variable and returns its name, for arguments that hold commas or quotes.
  std::string Var(const std::string& name, const std::string& value);
  std::string Get(const std::string& name);

  // The test's folder, with a trailing backslash.
  const std::string& Dir() const { return folder_; }
  std::string Path(const std::string& relative) const { return folder_ + relative; }

  WideMemoryHost host_;
  DispatchState state_;

 private:
  std::string folder_;
  std::string previousCurrent_;
};

// Test-side file access, written independently of the commands.
std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);
bool Exists(const std::string& path);
void MakeDir(const std::string& path);
// Sets a file's last-write time from a local calendar time.
void SetLocalWriteTime(const std::string& path, WORD year, WORD month, WORD day);

}  // namespace vantrel
