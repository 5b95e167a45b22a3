#pragma once
#include <windows.h>

#include <string>

namespace vantrel {

struct OneInstanceNames {
  std::string criticalSection;
  std::string running;
};

// The two mutex names built from the application title: title + ".OneInstance." + a suffix.
OneInstanceNames OneInstanceNamesFor(const std::string& title);

// Decides, while a window is being constructed, whether another copy of the program with the
// same application title already runs. The first copy keeps owning the second mutex for as long
// as this object lives, which should be the process's lifetime.
class OneInstance {
 public:
  explicit OneInstance(const std::string& title);
  ~OneInstance();
  OneInstance(const OneInstance&) = delete;
  OneInstance& operator=(const OneInstance&) = delete;

  bool IsSecondInstance() const { return second_; }

 private:
  HANDLE running_ = nullptr;
  bool second_ = false;
};

// What a second copy does instead of showing its window: finds the first copy's window (a
// window of that class of the same executable, or failing that the one owned by an application
// window titled `title`),
// restores it if it is minimised and otherwise brings it to the foreground. False if none found.
bool BringFirstInstanceForward(const std::string& title, const char* windowClass);

}  // namespace vantrel
