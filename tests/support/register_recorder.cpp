// vantrel-register-recorder.dll: a stand-in for a player control file that only records its
// registration. Each call appends one line to the file named by VANTREL_REGISTER_LOG:
// "register <module path>" or "unregister <module path>".
#include <windows.h>

#include <cstdio>

namespace {

HMODULE self = nullptr;

HRESULT Record(const char* what) {
  char log[MAX_PATH] = {};
  if (!GetEnvironmentVariableA("VANTREL_REGISTER_LOG", log, MAX_PATH)) return E_FAIL;
  char module[MAX_PATH] = {};
  GetModuleFileNameA(self, module, MAX_PATH);
  FILE* file = std::fopen(log, "ab");
  if (!file) return E_FAIL;
  std::fprintf(file, "%s %s\r\n", what, module);
  std::fclose(file);
  return S_OK;
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) self = instance;
  return TRUE;
}

extern "C" HRESULT WINAPI DllRegisterServer() {
  return Record("register");
}

extern "C" HRESULT WINAPI DllUnregisterServer() {
  return Record("unregister");
}
