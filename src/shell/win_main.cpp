#include <windows.h>

#include <cstring>
#include <exception>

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

int RunMainWindow(vantrel::Application& app) {
  if (!vantrel::HasRcDataResource("FLASHRES")) {
    ShowStartFailure("This program carries no movie (resource FLASHRES is missing).");
    return 1;
  }
  const std::string title = app.Title();
  vantrel::OneInstance guard(title);
  vantrel::MainWindow window(app);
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
