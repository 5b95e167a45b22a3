/*
 * Implements the device command family: joystick capture, speech, wave-output volume, printing a
 * text and the CD door. Every system call goes through the DeviceCalls held in the host's Devices
 * state, so tests can pass their own. The wave commands read the device's current two-channel
 * value before changing one half of it. The CD commands open an MCI device, send one set command
 * and close it again.
 */
#include "media/device_commands.h"

#include <string>

#include "bridge/bridge_host.h"
#include "core/bridge/call.h"
#include "core/failure.h"
#include "media/print_text.h"
#include "platform/system_error.h"
#include "platform/system_info.h"
#include "platform/text.h"

namespace vantrel {
namespace {

// Shown by joystickon in a message box; also the message of the Failure it throws and then
// catches.
constexpr char kNoJoystick[] =
    "This system does not have a joystick connected, or your joystick is not configured "
    "correctly.";

Devices& DevicesOf(Call& call) {
  return HostOf(call).Family<Devices>();
}

// No Failure here reaches the script. Whether it comes from the driver check or from making and
// capturing the component, it becomes a message box owned by the host window. Each success adds a
// new component, and joystickoff uses only the newest one.
void JoystickOn(Call& call) {
  BridgeHost& host = HostOf(call);
  Devices& devices = DevicesOf(call);
  try {
    if (devices.Calls().JoystickDevices() == 0) throw Failure(kNoJoystick);
    devices.Joysticks().push_back(std::make_unique<Joystick>(devices.Calls(), host.Owner()));
    devices.Joysticks().back()->SetCapture(true);
  } catch (const Failure&) {
    MessageBoxA(host.Owner(), kNoJoystick, host.Window().ApplicationTitle().c_str(), MB_OK);
  }
}

void JoystickOff(Call& call) {
  Devices& devices = DevicesOf(call);
  // Only the newest component releases its capture, and it stays in the list.
  if (devices.Joysticks().empty()) throw Failure("The joystick is not on.");
  devices.Joysticks().back()->SetCapture(false);
}

void Say(Call& call) {
  const HRESULT spoken = DevicesOf(call).Calls().Speak(ToWide(call.ResolveArg(1)));
  if (FAILED(spoken)) {
    throw Failure("No speech voice can speak the text: " + SystemErrorText(spoken));
  }
}

// When the system has no text for the code, returns "wave-output error " followed by the code's
// number.
std::string WaveErrorText(MMRESULT result) {
  char text[MAXERRORLENGTH] = {};
  if (waveOutGetErrorTextA(result, text, sizeof text) != MMSYSERR_NOERROR) {
    return "wave-output error " + std::to_string(result);
  }
  return text;
}

void CheckWave(MMRESULT result) {
  if (result != MMSYSERR_NOERROR) {
    throw Failure("Cannot set the wave volume: " + WaveErrorText(result));
  }
}

// Splits the device's packed value into its two channels, then into volume and balance.
VolumeAndBalance CurrentWaveSetting(DeviceCalls& calls) {
  DWORD value = 0;
  CheckWave(calls.WaveVolume(value));
  return VolumeAndBalanceOf(ChannelsOfValue(value));
}

void SetWaveSetting(DeviceCalls& calls, const VolumeAndBalance& setting) {
  const WaveChannels channels = ChannelsOf(setting);
  CheckWave(calls.SetWaveVolume(WaveOutVolumeValue(channels.left, channels.right)));
}

// Changes one half of the wave setting, keeping the other as the device has it.
void ChangeWaveSetting(Call& call, int VolumeAndBalance::*half, int value) {
  // Read, change, write: if reading fails, nothing is written.
  DeviceCalls& calls = DevicesOf(call).Calls();
  VolumeAndBalance setting = CurrentWaveSetting(calls);
  setting.*half = value;
  SetWaveSetting(calls, setting);
}

void SetWaveVolume(Call& call) {
  ChangeWaveSetting(call, &VolumeAndBalance::volume,
                    WaveVolumeOfArgument(call.StrictInt(call.ResolveArg(1))));
}

void SetWaveBalance(Call& call) {
  ChangeWaveSetting(call, &VolumeAndBalance::balance,
                    WaveBalanceOfArgument(call.StrictInt(call.ResolveArg(1))));
}

// Writes the two channel values directly, with no volume or balance conversion and no read of the
// device first.
void SetWaveVolumeAdv(Call& call) {
  const std::int32_t left = call.StrictInt(call.ResolveArg(1));
  const std::int32_t right = call.StrictInt(call.ResolveArg(2));
  CheckWave(DevicesOf(call).Calls().SetWaveVolume(WaveOutVolumeValue(left, right)));
}

void PrintVar(Call& call) {
  const std::string text = call.ResolveArg(1);
  // Only the exact word "true" shows the dialog.
  const bool showDialog = call.ResolveArg(2) == "true";
  PrintText(PrintLines(text), showDialog, HostOf(call).Owner());
}

// Falls back to the error number when no text comes back or the text is empty.
std::string MciErrorText(MCIERROR error) {
  char text[MAXERRORLENGTH] = {};
  if (!mciGetErrorStringA(error, text, sizeof text) || text[0] == '\0') {
    return "Unknown MCI error No. " + std::to_string(error);
  }
  return text;
}

// Opens the drive as a shareable CDAudio device named by its element, "D:" for letter D. The door
// flag goes with an empty set block. The device is closed whatever the set returned, and only then
// does a set error become the failure. A failed open throws before anything needs closing.
void SetCdDoor(Call& call, DWORD doorFlag) {
  const auto letter = CdDriveLetter(call.ResolveArg(1));
  if (!letter) throw Failure("No drive letter given.");
  DeviceCalls& calls = DevicesOf(call).Calls();
  const std::string element = std::string(1, *letter) + ":";
  MCI_OPEN_PARMSA open{};
  open.lpstrDeviceType = "CDAudio";
  open.lpstrElementName = element.c_str();
  if (calls.Mci(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_SHAREABLE | MCI_OPEN_ELEMENT,
                reinterpret_cast<DWORD_PTR>(&open)) != 0) {
    throw Failure("Cannot open CDAUDIO-Device");
  }
  MCI_SET_PARMS set{};
  const MCIERROR error =
      calls.Mci(open.wDeviceID, MCI_SET, doorFlag, reinterpret_cast<DWORD_PTR>(&set));
  MCI_GENERIC_PARMS close{};
  calls.Mci(open.wDeviceID, MCI_CLOSE, MCI_WAIT, reinterpret_cast<DWORD_PTR>(&close));
  if (error != 0) throw Failure(MciErrorText(error));
}

void OpenCdTray(Call& call) {
  SetCdDoor(call, MCI_SET_DOOR_OPEN);
}

void CloseCdTray(Call& call) {
  SetCdDoor(call, MCI_SET_DOOR_CLOSED);
}

// Stores what FirstCdDrive returns, which the table describes as empty when there is no CD drive.
void GetCdDrive(Call& call) {
  call.SetVariable(call.NameArg(1), FirstCdDrive());
}

constexpr CommandEntry kCommands[] = {
    {"joystickon", "none", "",
     "Captures joystick 1: button presses become clicks (button 1) and Space, A and S strokes "
     "(buttons 2 to 4), movement moves the pointer over the window's client area. Without a "
     "joystick driver a message box says so.",
     JoystickOn},
    {"joystickoff", "none", "",
     "Releases the joystick's capture; fails when the joystick was never turned on.", JoystickOff},
    {"say", "1: text (resolved)", "",
     "Speaks the text with the speech voice and returns when it has been spoken; fails where no "
     "voice can speak.",
     Say},
    {"setwavevolume", "1: volume 0 to 127 (resolved, StrictInt)", "",
     "Sets the wave-output volume, keeping the balance.", SetWaveVolume},
    {"setwavebalance", "1: balance 0 (left) to 100 (right), 50 centred (resolved, StrictInt)", "",
     "Sets the wave-output balance, keeping the volume.", SetWaveBalance},
    {"setwavevolume_adv", "1: left volume; 2: right volume, 0 to 65535 each (resolved, StrictInt)",
     "",
     "Sets the two channels of wave-output device 0 to left + right × 65536; a left value above "
     "65535 spills into the right channel.",
     SetWaveVolumeAdv},
    {"printvar", "1: text; 2: \"true\" to show the print dialog (resolved)", "",
     "Prints the text's lines at the page's left edge on the default printer, or on the printer "
     "chosen in the dialog; a cancelled dialog prints nothing.",
     PrintVar},
    {"opencdtray", "1: drive (first character used) (resolved)", "",
     "Opens the door of the CD drive with that letter.", OpenCdTray},
    {"closecdtray", "1: drive (first character used) (resolved)", "",
     "Closes the door of the CD drive with that letter.", CloseCdTray},
    {"getcddrive", "1: result variable (name)", "the root path such as D:\\, or empty",
     "The first CD-ROM drive.", GetCdDrive},
};

}  // namespace

// Delegates to the second constructor with the real system calls; the second lets a caller pass
// any DeviceCalls, and neither uses the host.
Devices::Devices(BridgeHost& host) : Devices(host, SystemDeviceCalls()) {}

Devices::Devices(BridgeHost&, std::unique_ptr<DeviceCalls> calls) : calls_(std::move(calls)) {}

void RegisterDeviceCommands(CommandTable& table) {
  table.AddFamily("Joystick, sound, speech, printing and CD", kCommands);
}

}  // namespace vantrel
