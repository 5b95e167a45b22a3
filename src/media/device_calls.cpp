/*
 * Real DeviceCalls implementation: each override forwards to the matching Win32 multimedia, input
 * or speech call. Joystick calls go to joystick 1 and wave calls to wave-output device 0. The only
 * state is the speech voice, created on the first Speak and released when the object is destroyed.
 */
#include "media/device_calls.h"

#include <sapi.h>

namespace vantrel {
namespace {

// SAPI's voice class; the import library of this tool chain does not carry it.
constexpr CLSID kSpVoiceClass = {
    0x96749377, 0x3391, 0x11D2, {0x9E, 0xE3, 0x00, 0xC0, 0x4F, 0x79, 0x73, 0x96}};

constexpr UINT kJoystick1 = JOYSTICKID1;
constexpr UINT kWaveDevice0 = 0;

class SystemCalls : public DeviceCalls {
 public:
  ~SystemCalls() override {
    if (voice_) voice_->Release();
  }

  UINT JoystickDevices() override { return joyGetNumDevs(); }
  MMRESULT CaptureJoystick(HWND window, UINT periodMs) override {
    return joySetCapture(window, kJoystick1, periodMs, TRUE);
  }
  MMRESULT ReleaseJoystick() override { return joyReleaseCapture(kJoystick1); }
  // caps is zeroed first, so a failing query reports 0 for both maxima along with its error code.
  MMRESULT JoystickRange(UINT& xMax, UINT& yMax) override {
    JOYCAPSW caps{};
    MMRESULT result = joyGetDevCapsW(kJoystick1, &caps, sizeof caps);
    xMax = caps.wXmax;
    yMax = caps.wYmax;
    return result;
  }

  void Input(const InputStep& step) override {
    using Kind = InputStep::Kind;
    switch (step.kind) {
      case Kind::kLeftButtonDown:
        // No coordinates are given, so the click happens wherever the pointer is now.
        mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
        break;
      case Kind::kLeftButtonUp:
        mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
        break;
      case Kind::kKeyDown:
        // Scan code 0; only the virtual key identifies the key.
        keybd_event(step.virtualKey, 0, 0, 0);
        break;
      case Kind::kKeyUp:
        keybd_event(step.virtualKey, 0, KEYEVENTF_KEYUP, 0);
        break;
    }
  }
  void MovePointer(const ScreenPoint& point) override { SetCursorPos(point.x, point.y); }

  MMRESULT WaveVolume(DWORD& value) override {
    // Device id 0 is passed where a handle is expected.
    return waveOutGetVolume(reinterpret_cast<HWAVEOUT>(kWaveDevice0), &value);
  }
  MMRESULT SetWaveVolume(DWORD value) override {
    return waveOutSetVolume(reinterpret_cast<HWAVEOUT>(kWaveDevice0), value);
  }

  MCIERROR Mci(MCIDEVICEID device, UINT message, DWORD_PTR flags, DWORD_PTR params) override {
    return mciSendCommandA(device, message, flags, params);
  }

  HRESULT Speak(const std::wstring& text) override {
    if (!voice_) {
      // Created lazily. On failure voice_ is set back to null, so the next Speak tries to create
      // it again rather than use the pointer.
      HRESULT created = CoCreateInstance(kSpVoiceClass, nullptr, CLSCTX_ALL, __uuidof(ISpVoice),
                                         reinterpret_cast<void**>(&voice_));
      if (FAILED(created)) {
        voice_ = nullptr;
        return created;
      }
    }
    return voice_->Speak(text.c_str(), 0, nullptr);
  }

 private:
  // The one reference this object owns, released once in the destructor.
  ISpVoice* voice_ = nullptr;
};

}  // namespace

std::unique_ptr<DeviceCalls> SystemDeviceCalls() {
  return std::make_unique<SystemCalls>();
}

}  // namespace vantrel
