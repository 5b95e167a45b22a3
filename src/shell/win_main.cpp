#include <windows.h>

#include <exception>

#include "shell/application.h"
#include "shell/main_window.h"
#include "shell/resource_data.h"

namespace {

void ShowStartFailure(const char* message) {
  MessageBoxA(nullptr, message, "Vantrel", MB_OK | MB_ICONERROR);
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  if (!vantrel::HasRcDataResource("FLASHRES")) {
    ShowStartFailure("This program carries no movie (resource FLASHRES is missing).");
    return 1;
  }
  try {
    vantrel::Application app;
    vantrel::MainWindow window(app);
    window.Create();
    window.Show();
    return app.Run();
  } catch (const std::exception& failure) {
    ShowStartFailure(failure.what());
    return 1;
  }
}
