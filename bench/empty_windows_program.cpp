// The yardstick of the start-up benchmark: a Windows program that starts and ends at once, built
// and linked like the projector.
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  return 0;
}
