#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  if (!FindResourceA(instance, "FLASHRES", MAKEINTRESOURCEA(10))) {
    MessageBoxA(nullptr, "This program carries no movie (resource FLASHRES is missing).", "Vantrel",
                MB_OK | MB_ICONERROR);
    return 1;
  }
  return 0;
}
