// The in-process server around the stand-in control: class factory, exports and the log.
#include "fake_flash_module.h"

#include <objbase.h>
#include <windows.h>

#include <algorithm>
#include <string>

#include "fake_flash.h"

namespace fake_flash {
namespace {

// Set once on process attach; Module() hands it to the control code.
HINSTANCE gModule = nullptr;
// Each Log call appends one line ending in "\n"; FakeFlashLog copies the whole text out and
// FakeFlashClearLog empties it.
std::wstring gLog;
// Live control objects, moved only through ObjectCreated and ObjectDestroyed; read by
// DllCanUnloadNow and FakeFlashLiveObjects.
LONG gObjects = 0;
// Counts both the factory's references and LockServer locks, so either keeps DllCanUnloadNow
// answering S_FALSE.
LONG gLocks = 0;

class ClassFactory final : public IClassFactory {
 public:
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IClassFactory) {
      *out = static_cast<IClassFactory*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // The factory is static: its count only keeps the module loaded.
  STDMETHODIMP_(ULONG) AddRef() override { return InterlockedIncrement(&gLocks); }
  STDMETHODIMP_(ULONG) Release() override { return InterlockedDecrement(&gLocks); }
  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    return CreateControl(iid, out);
  }
  STDMETHODIMP LockServer(BOOL lock) override {
    if (lock) {
      InterlockedIncrement(&gLocks);
    } else {
      InterlockedDecrement(&gLocks);
    }
    return S_OK;
  }
};

// A single static factory is handed out for whatever class id DllGetClassObject is asked for; it
// is never deleted, so Release reaching zero frees nothing.
ClassFactory gFactory;

}  // namespace

void Log(const std::wstring& line) {
  gLog += line + L"\n";
}
void ObjectCreated() {
  InterlockedIncrement(&gObjects);
}
void ObjectDestroyed() {
  InterlockedDecrement(&gObjects);
}
HINSTANCE Module() {
  return gModule;
}

}  // namespace fake_flash

extern "C" {

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) fake_flash::gModule = instance;
  return TRUE;
}

HRESULT WINAPI DllGetClassObject(REFCLSID, REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  return fake_flash::gFactory.QueryInterface(iid, out);
}

HRESULT WINAPI DllCanUnloadNow() {
  // The module may unload only when no control is alive and no factory reference or server lock is
  // held.
  return fake_flash::gObjects == 0 && fake_flash::gLocks == 0 ? S_OK : S_FALSE;
}

// A null buffer or a size of 0 only reports the length, so a caller allocates length + 1 and calls
// again. The copy is cut to size - 1 characters plus the terminator: a 10-character log into size
// 4 gives 3 characters. The return value is always the full length, terminator not counted.
int WINAPI FakeFlashLog(wchar_t* buffer, int size) {
  const std::wstring& log = fake_flash::gLog;
  if (buffer && size > 0) {
    int n = std::min(static_cast<int>(log.size()), size - 1);
    log.copy(buffer, n);
    buffer[n] = L'\0';
  }
  return static_cast<int>(log.size());
}

void WINAPI FakeFlashClearLog() {
  fake_flash::gLog.clear();
}

int WINAPI FakeFlashLiveObjects() {
  return fake_flash::gObjects;
}

}  // extern "C"
