#include "media/device_commands.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "../bridge/message_box_watcher.h"
#include "bridge/command_bridge.h"
#include "platform/text.h"
#include "shell/command_registry.h"
#include "support/stand_in_player.h"

namespace vantrel {
namespace {

// Joysticks, sound cards, CD drives and speech voices cannot exist here (Wine offers none of
// them): the commands run against this stand-in of the device calls, which records them.
class RecordingCalls : public DeviceCalls {
 public:
  UINT JoystickDevices() override { return joystickDevices; }
  MMRESULT CaptureJoystick(HWND window, UINT periodMs) override {
    log.push_back("capture " + std::to_string(periodMs));
    capturedWindow = window;
    return captureResult;
  }
  MMRESULT ReleaseJoystick() override {
    log.push_back("release");
    return JOYERR_NOERROR;
  }
  // Reporting 65535 on both axes makes that raw value the far end of the joystick's range in the
  // pointer test.
  MMRESULT JoystickRange(UINT& xMax, UINT& yMax) override {
    xMax = 65535;
    yMax = 65535;
    return JOYERR_NOERROR;
  }
  void Input(const InputStep& step) override { inputs.push_back(step); }
  void MovePointer(const ScreenPoint& point) override { pointer.push_back(point); }
  MMRESULT WaveVolume(DWORD& value) override {
    value = waveValue;
    return waveResult;
  }
  MMRESULT SetWaveVolume(DWORD value) override {
    // The stored value changes only on success, so a failing device leaves waveValue as it was.
    if (waveResult == MMSYSERR_NOERROR) waveValue = value;
    return waveResult;
  }
  // An open reads the device type and element name from the parameter block and hands back device
  // id 42, which the later set and close entries then carry.
  MCIERROR Mci(MCIDEVICEID device, UINT message, DWORD_PTR flags, DWORD_PTR params) override {
    if (message == MCI_OPEN) {
      auto* open = reinterpret_cast<MCI_OPEN_PARMSA*>(params);
      log.push_back(std::string("open ") + open->lpstrDeviceType + " " + open->lpstrElementName +
                    " " + std::to_string(flags));
      open->wDeviceID = 42;
      return openResult;
    }
    // Other messages are logged as "set", "close" or "other" with device id and flags; only
    // MCI_SET can fail, through setResult, and the rest return 0.
    log.push_back((message == MCI_SET     ? "set "
                   : message == MCI_CLOSE ? "close "
                                          : "other ") +
                  std::to_string(device) + " " + std::to_string(flags));
    return message == MCI_SET ? setResult : 0;
  }
  HRESULT Speak(const std::wstring& text) override {
    spoken.push_back(text);
    return speakResult;
  }

  UINT joystickDevices = 16;
  MMRESULT captureResult = JOYERR_NOERROR;
  HWND capturedWindow = nullptr;
  // Both 16-bit channel halves full; per the wave test, the low word is the left channel and the
  // high word the right.
  DWORD waveValue = 0xFFFFFFFF;
  MMRESULT waveResult = MMSYSERR_NOERROR;
  MCIERROR openResult = 0;
  MCIERROR setResult = 0;
  HRESULT speakResult = S_OK;
  std::vector<std::string> log;
  std::vector<InputStep> inputs;
  std::vector<ScreenPoint> pointer;
  std::vector<std::wstring> spoken;
};

class DeviceCommandsTest : public ::testing::Test {
 protected:
  // The raw pointer is taken before the recorder is moved into the factory, which leaves the
  // unique_ptr empty; the factory given to Get builds Devices on the recorder.
  DeviceCommandsTest() {
    window_ = CreateWindowExW(0, L"STATIC", L"devices", WS_OVERLAPPEDWINDOW, 100, 50, 400, 300,
                              nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    bridge_ = std::make_unique<CommandBridge>(player_, window_, AllCommands());
    auto recording = std::make_unique<RecordingCalls>();
    calls_ = recording.get();
    BridgeHost& host = bridge_->Host();
    host.Families().Get<Devices>(
        [&] { return std::make_shared<Devices>(host, std::move(recording)); });
  }
  // The bridge is created with the window, so it is torn down while the window still exists.
  ~DeviceCommandsTest() override {
    bridge_.reset();
    DestroyWindow(window_);
  }

  void Run(const std::string& command, const std::string& args) {
    bridge_->ShockwaveFlash1FSCommand(ToWide("vantrel." + command), ToWide(args));
  }
  // The failure report's text (Ignore pressed), empty when none was shown.
  std::string RunReportingFailure(const std::string& command, const std::string& args) {
    // The watcher must be set up before Run so that the box the command shows is found and
    // dismissed; its text stays empty if no box appeared.
    MessageBoxWatcher watcher("Ignore", 10000);
    Run(command, args);
    return watcher.StopAndResult().text;
  }
  Joystick& LatestJoystick() { return *bridge_->Host().Family<Devices>().Joysticks().back(); }

  HWND window_;
  StandInPlayer player_;
  std::unique_ptr<CommandBridge> bridge_;
  RecordingCalls* calls_;
};

TEST_F(DeviceCommandsTest, JoystickPressesBecomeClicksAndKeyStrokes) {
  Run("joystickon", "");
  // Switching the joystick on captures it with a 50 ms period and no other device call.
  ASSERT_EQ(calls_->log, std::vector<std::string>{"capture 50"});
  // Buttons 1 and 2 held as button 3 goes down: a click, a Space stroke and an "A" stroke.
  SendMessageW(calls_->capturedWindow, MM_JOY1BUTTONDOWN,
               JOY_BUTTON1 | JOY_BUTTON2 | JOY_BUTTON3 | JOY_BUTTON3CHG, 0);
  using Kind = InputStep::Kind;
  // All three presses come first, in order, and then the three releases in the same order.
  const std::vector<InputStep> expected = {{Kind::kLeftButtonDown, 0}, {Kind::kKeyDown, 0x20},
                                           {Kind::kKeyDown, 0x41},     {Kind::kLeftButtonUp, 0},
                                           {Kind::kKeyUp, 0x20},       {Kind::kKeyUp, 0x41}};
  EXPECT_EQ(calls_->inputs, expected);
  Run("joystickoff", "");
  EXPECT_EQ(calls_->log.back(), "release");
}

TEST_F(DeviceCommandsTest, JoystickAtItsLargestXPointsAtTheClientAreasRightEdge) {
  Run("joystickon", "");
  RECT outer{};
  RECT client{};
  GetWindowRect(window_, &outer);
  GetClientRect(window_, &client);
  // An x of 65535 equals the reported xMax, so the pointer lands on the client area's right edge
  // in screen terms, outer.left plus client.right.
  SendMessageW(calls_->capturedWindow, MM_JOY1MOVE, 0, MAKELPARAM(65535, 0));
  ASSERT_EQ(calls_->pointer.size(), 1u);
  EXPECT_EQ(calls_->pointer[0].x, outer.left + client.right);
  EXPECT_EQ(calls_->pointer[0].y, outer.top + (outer.bottom - outer.top) - client.bottom - 3);
}

TEST_F(DeviceCommandsTest, ARefusedCaptureIsSilentAndJoystickOffWithoutOneFails) {
  // Switching off a joystick that was never switched on shows a report, while a capture refused as
  // unplugged shows none and logs only the one attempt.
  EXPECT_NE(RunReportingFailure("joystickoff", ""), "");
  calls_->captureResult = JOYERR_UNPLUGGED;
  EXPECT_EQ(RunReportingFailure("joystickon", ""), "");
  EXPECT_EQ(calls_->log, std::vector<std::string>{"capture 50"});
}

TEST_F(DeviceCommandsTest, WaveVolumeKeepsTheBalanceAndBalanceKeepsTheVolume) {
  calls_->waveValue = 0x8000FFFF;  // left full, right half: volume 127, balance 25
  // Volume 0 zeroes both channels; balance 50 from this value centres it at the kept volume 127,
  // giving full on both; balance 0 leaves only the left (low) word full.
  Run("setwavevolume", "\"0\"");
  EXPECT_EQ(calls_->waveValue, 0u);
  calls_->waveValue = 0x8000FFFF;
  Run("setwavebalance", "\"50\"");
  EXPECT_EQ(calls_->waveValue, 0xFFFFFFFFu);
  calls_->waveValue = 0xFFFFFFFF;
  Run("setwavevolume", "\"127\"");
  EXPECT_EQ(calls_->waveValue, 0xFFFFFFFFu);
  Run("setwavebalance", "\"0\"");
  EXPECT_EQ(calls_->waveValue, 0x0000FFFFu);
}

TEST_F(DeviceCommandsTest, AdvancedWaveVolumeSetsTheChannelsAsGiven) {
  // The two values are put into the low and high words as given, so 65535 with 0 gives 0x0000FFFF
  // and 65536 with 0 gives 0x00010000.
  Run("setwavevolume_adv", "\"65535\",\"0\"");
  EXPECT_EQ(calls_->waveValue, 0x0000FFFFu);
  Run("setwavevolume_adv", "\"65536\",\"0\"");
  EXPECT_EQ(calls_->waveValue, 0x00010000u);
}

TEST_F(DeviceCommandsTest, AWaveDeviceThatFailsIsReported) {
  // A device error yields a report naming the wave volume, and a non-numeric argument such as
  // "ten" also yields a report.
  calls_->waveResult = MMSYSERR_BADDEVICEID;
  EXPECT_NE(RunReportingFailure("setwavevolume", "\"10\"").find("Cannot set the wave volume"),
            std::string::npos);
  EXPECT_NE(RunReportingFailure("setwavevolume", "\"ten\""), "");
}

TEST_F(DeviceCommandsTest, CdDoorOpensAndClosesTheDriveOfTheFirstLetter) {
  // Only the first letter of the argument is used, upper-cased with a colon: "d:\" opens "D:" as a
  // shareable CDAudio element, then the door is set on id 42 and the device is closed with
  // MCI_WAIT.
  Run("opencdtray", "\"d:\\\"");
  const std::string openFlags =
      std::to_string(MCI_OPEN_TYPE | MCI_OPEN_SHAREABLE | MCI_OPEN_ELEMENT);
  EXPECT_EQ(calls_->log, (std::vector<std::string>{"open CDAudio D: " + openFlags,
                                                   "set 42 " + std::to_string(MCI_SET_DOOR_OPEN),
                                                   "close 42 " + std::to_string(MCI_WAIT)}));
  calls_->log.clear();
  // A bare letter works too; entry 1 of the log is the set that follows the open.
  Run("closecdtray", "\"e\"");
  EXPECT_EQ(calls_->log[1], "set 42 " + std::to_string(MCI_SET_DOOR_CLOSED));
}

TEST_F(DeviceCommandsTest, CdDoorFailures) {
  calls_->openResult = MCIERR_DEVICE_OPEN;
  EXPECT_NE(RunReportingFailure("opencdtray", "\"D\"").find("Cannot open CDAUDIO-Device"),
            std::string::npos);
  calls_->openResult = 0;
  calls_->setResult = 0x7FFF;  // no text for it
  // Even after the set fails, the device opened as 42 is still closed, and an empty drive argument
  // fails outright.
  EXPECT_NE(RunReportingFailure("opencdtray", "\"D\"").find("Unknown MCI error No. 32767"),
            std::string::npos);
  EXPECT_EQ(calls_->log.back(), "close 42 " + std::to_string(MCI_WAIT));
  EXPECT_NE(RunReportingFailure("closecdtray", "\"\""), "");
}

TEST_F(DeviceCommandsTest, SayHandsTheTextToTheVoiceAndReportsOneThatCannotSpeak) {
  Run("say", "\"Hello there\"");
  // The text reaches the voice unchanged as a wide string; a voice answering E_NOTIMPL yields a
  // report instead.
  EXPECT_EQ(calls_->spoken, std::vector<std::wstring>{L"Hello there"});
  calls_->speakResult = E_NOTIMPL;
  EXPECT_NE(RunReportingFailure("say", "\"Hello\"").find("No speech voice can speak the text"),
            std::string::npos);
}

}  // namespace
}  // namespace vantrel
