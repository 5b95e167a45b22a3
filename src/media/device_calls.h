#pragma once
// clang-format off
#include <windows.h>
#include <mmsystem.h>
// clang-format on

#include <memory>
#include <string>

#include "core/media/device_mapping.h"

namespace vantrel {

// The system calls of the device commands (joystick, synthesized input, wave volume, the CD door,
// speech), in one place so that tests can stand in for devices that do not exist here.
class DeviceCalls {
 public:
  virtual ~DeviceCalls() = default;

  // joyGetNumDevs: the joystick positions the driver offers; 0 without a driver.
  virtual UINT JoystickDevices() = 0;
  // joySetCapture of joystick 1 to the window, polled every `periodMs`, changes only.
  virtual MMRESULT CaptureJoystick(HWND window, UINT periodMs) = 0;
  virtual MMRESULT ReleaseJoystick() = 0;
  // joyGetDevCaps of joystick 1: its largest X and Y.
  virtual MMRESULT JoystickRange(UINT& xMax, UINT& yMax) = 0;

  virtual void Input(const InputStep& step) = 0;
  virtual void MovePointer(const ScreenPoint& point) = 0;

  // waveOutGetVolume and waveOutSetVolume of wave-output device 0.
  virtual MMRESULT WaveVolume(DWORD& value) = 0;
  virtual MMRESULT SetWaveVolume(DWORD value) = 0;

  // mciSendCommandA.
  virtual MCIERROR Mci(MCIDEVICEID device, UINT message, DWORD_PTR flags, DWORD_PTR params) = 0;

  // Speaks synchronously with the speech voice (ISpVoice::Speak, flags 0), connecting to it on
  // first use.
  virtual HRESULT Speak(const std::wstring& text) = 0;
};

// The real calls. Speech needs COM on the calling thread (the main thread has it).
std::unique_ptr<DeviceCalls> SystemDeviceCalls();

}  // namespace vantrel
