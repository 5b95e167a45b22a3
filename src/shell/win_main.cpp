#include <windows.h>

#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "platform/script_process.h"
#include "shell/application.h"
#include "shell/config_window.h"
#include "shell/main_window.h"
#include "shell/one_instance.h"
#include "shell/resource_data.h"
#include "shell/start_modes.h"
#include "shell/startup_check.h"

namespace {

void ShowStartFailure(const char* message) {
  MessageBoxA(nullptr, message, "Vantrel", MB_OK | MB_ICONERROR);
}

// The guard acts while the window is made; a second copy still builds its window, invisibly,
// then brings the first copy forward and ends.
int RunConfiguration(vantrel::Application& app) {
  vantrel::OneInstance guard(app.Title());
  vantrel::ConfigWindow window(app);
  window.Create();
  if (guard.IsSecondInstance()) {
    vantrel::BringFirstInstanceForward(app.Title(), vantrel::ConfigWindow::kClassName);
    return 0;
  }
  window.Show();
  return app.Run();
}

// The status of a start that did not follow the usage.
constexpr int kUsageStatus = 2;

constexpr char kUsage[] =
    "This program plays the Flash movie it carries, and this copy carries none.\n\n"
    "To try a movie, start it with the movie's file:\n"
    "    vantrel.exe MOVIE.swf\n"
    "or drop the movie on its icon.\n\n"
    "To make a program that carries its movie:\n"
    "    vantrel-build --movie MOVIE.swf --out APP.exe";

// The movie named on the command line of a copy that carries none, as a full path; empty when
// there is none to play.
std::string LooseMovieOf(const std::vector<std::string>& parameters) {
  if (parameters.empty() || vantrel::StartModeFor(parameters) != vantrel::StartMode::kNormal) {
    return {};
  }
  char full[MAX_PATH];
  const DWORD length = GetFullPathNameA(parameters.front().c_str(), MAX_PATH, full, nullptr);
  if (length == 0 || length >= MAX_PATH) return parameters.front();
  return full;
}

int RunMainWindow(vantrel::Application& app) {
  std::string looseMovie;
  if (!vantrel::HasRcDataResource("FLASHRES")) {
    looseMovie = LooseMovieOf(vantrel::CommandLineParameters());
    if (looseMovie.empty()) {
      MessageBoxA(nullptr, kUsage, "Vantrel", MB_OK | MB_ICONINFORMATION);
      return kUsageStatus;
    }
    const DWORD attributes = GetFileAttributesA(looseMovie.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      ShowStartFailure(("The movie \"" + looseMovie + "\" cannot be found.").c_str());
      return kUsageStatus;
    }
  }
  const std::string title = app.Title();
  vantrel::OneInstance guard(title);
  vantrel::MainWindow window(app, looseMovie);
  window.Create();
  if (guard.IsSecondInstance()) {
    vantrel::BringFirstInstanceForward(title, vantrel::MainWindow::kClassName);
    return 0;
  }
  window.Show();
  return app.Run();
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  // Started by the script commands to run one script: nothing of the projector starts.
  if (__argc == 2 && std::strcmp(__argv[1], vantrel::kRunScriptSwitch) == 0) {
    return vantrel::ServeScriptRequest();
  }
  try {
    vantrel::Application app;
    if (vantrel::StartupCheck(app)) return 0;
    switch (vantrel::StartModeFor(vantrel::CommandLineParameters())) {
      case vantrel::StartMode::kPreview:
        return 0;
      case vantrel::StartMode::kConfiguration:
        return RunConfiguration(app);
      case vantrel::StartMode::kNormal:
      case vantrel::StartMode::kScreenSaver:
        break;
    }
    return RunMainWindow(app);
  } catch (const std::exception& failure) {
    ShowStartFailure(failure.what());
    return 1;
  }
}
