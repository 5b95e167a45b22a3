/*
 * Checks the serial port commands without an open port. FillDcb is given settings and its DCB is
 * inspected directly. The fixture sends commands through a CommandBridge over a StandInPlayer and
 * reads back what they stored in the host's SerialComms state. A failing command is caught by a
 * message box watcher whose text the tests search, and the settings left behind by a failed open
 * are checked as well.
 */
#include "media/serial_commands.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>

#include "../bridge/message_box_watcher.h"
#include "bridge/command_bridge.h"
#include "platform/text.h"
#include "shell/command_registry.h"
#include "support/stand_in_player.h"

namespace vantrel {
namespace {

// The modem lines and the device control block cannot be watched here: the pseudo-terminals
// that stand for serial ports under Wine have no DTR or RTS lines. What the port is given is
// checked on the control block itself, and the commands on a port that is not open.
TEST(FillDcb, TakesTheLineSettingsAndFlowControl) {
  SerialSettings settings;
  settings.baudrate = 9600;
  settings.byteSize = 7;
  settings.parity = SerialParity::kEven;
  settings.stopBits = SerialStopBits::kTwo;
  settings.rxDtrControl = DtrControl::kHandshake;
  settings.rxRtsControl = RtsControl::kToggle;
  ASSERT_TRUE(ApplyFlowWord(settings, "HARDWARE"));
  // XonChar is set before FillDcb, so the last check shows that FillDcb leaves fields outside the
  // settings as they were.
  DCB dcb{};
  dcb.XonChar = 0x11;
  FillDcb(settings, dcb);
  EXPECT_EQ(dcb.BaudRate, 9600u);
  EXPECT_EQ(dcb.ByteSize, 7);
  EXPECT_EQ(dcb.Parity, EVENPARITY);
  EXPECT_TRUE(dcb.fParity);
  EXPECT_EQ(dcb.StopBits, TWOSTOPBITS);
  EXPECT_EQ(dcb.fDtrControl, DTR_CONTROL_HANDSHAKE);
  EXPECT_EQ(dcb.fRtsControl, RTS_CONTROL_TOGGLE);
  EXPECT_TRUE(dcb.fOutxCtsFlow && dcb.fOutxDsrFlow);
  EXPECT_FALSE(dcb.fOutX || dcb.fInX);
  EXPECT_EQ(dcb.XonChar, 0x11);

  // The same DCB is filled again. Switching to XONXOFF with no parity must clear the hardware flow
  // and parity flags set above, so FillDcb writes these flags both ways, not only on.
  ASSERT_TRUE(ApplyFlowWord(settings, "XONXOFF"));
  settings.parity = SerialParity::kNone;
  FillDcb(settings, dcb);
  EXPECT_TRUE(dcb.fOutX && dcb.fInX);
  EXPECT_FALSE(dcb.fOutxCtsFlow || dcb.fOutxDsrFlow || dcb.fParity);
}

class SerialCommandsTest : public ::testing::Test {
 protected:
  // Command names are given without the prefix, which is added here, and are sent as wide strings
  // as the player would send them.
  void Run(const std::string& command, const std::string& args) {
    bridge_.ShockwaveFlash1FSCommand(ToWide("vantrel." + command), ToWide(args));
  }
  // The watcher is created before the command runs, so it is already waiting when the failure's
  // message box appears; its result text is what the tests search.
  std::string RunReportingFailure(const std::string& command, const std::string& args) {
    MessageBoxWatcher watcher("Ignore", 10000);
    Run(command, args);
    return watcher.StopAndResult().text;
  }
  // Gives the tests the serial state held by the bridge's host, so they can check what a command
  // stored.
  SerialComms& Serial() { return bridge_.Host().Family<SerialComms>(); }

  StandInPlayer player_;
  CommandBridge bridge_{player_, nullptr, AllCommands()};
};

TEST_F(SerialCommandsTest, LineAndSendCommandsNeedAnOpenPort) {
  for (const char* command : {"comport_send", "comport_setdtr", "comport_unsetrts",
                              "comport_setbreak", "comport_setxoff"}) {
    EXPECT_NE(RunReportingFailure(command, "\"x\"").find("Port not open"), std::string::npos)
        << command;
  }
}

TEST_F(SerialCommandsTest, AMissingPortWritesFalseThenFails) {
  player_.variables[L"name"] = L"incoming";
  const std::string report =
      RunReportingFailure("comport_open", "\"200\",\"9600\",\"8\",\"E\",\"2\",\"XONXOFF\",ok,name");
  // Port number 200 appears in the message as the device path \\.\COM200, with the backslashes
  // doubled in the literal.
  EXPECT_NE(report.find("Cannot open port '\\\\.\\COM200'"), std::string::npos) << report;
  // The unquoted ok field names the variable that receives "false".
  EXPECT_EQ(player_.variables[L"ok"], L"false");
  // The data variable's name is resolved: an unquoted field names a variable holding it.
  EXPECT_EQ(Serial().serialDataVar, "incoming");
  // The open failed, yet the parsed settings were stored: port 200, even parity, two stop bits and
  // XON/XOFF flow.
  const SerialSettings& settings = Serial().Port().Settings();
  EXPECT_EQ(settings.port, 200);
  EXPECT_EQ(settings.parity, SerialParity::kEven);
  EXPECT_EQ(settings.stopBits, SerialStopBits::kTwo);
  EXPECT_TRUE(settings.xonXoff);
}

TEST_F(SerialCommandsTest, ANonNumberChangesNothingOfItsStep) {
  EXPECT_NE(
      RunReportingFailure("comport_open", "\"3\",\"fast\",\"8\",\"N\",\"1\",\"OFF\",ok,\"d\""), "");
  // Even the valid port number 3 is not stored. The non-number baud rate leaves port 7 and baud
  // rate 2400 as they were.
  EXPECT_EQ(Serial().Port().Settings().port, 7);
  EXPECT_EQ(Serial().Port().Settings().baudrate, 2400);
}

TEST_F(SerialCommandsTest, DeliveryModesAndEcho) {
  Run("comport_usethreshold", "\"yes\",\"16\"");
  // The word "yes" does not turn threshold delivery on, while the amount 16 is still stored.
  EXPECT_FALSE(Serial().Port().Settings().rxThresholdUse);
  EXPECT_EQ(Serial().Port().Settings().rxThresholdAmount, 16);
  Run("comport_uselinemode", "\"true\",\"\"");
  EXPECT_TRUE(Serial().Port().Settings().lineMode);
  // An empty line end is kept as empty and not replaced.
  EXPECT_EQ(Serial().Port().Settings().lineEnd, "");
  Run("comport_echo", "\"true\"");
  EXPECT_TRUE(Serial().serialEcho);
  Run("comport_initialrts", "\"toggle\"");
  Run("comport_initialdtr", "\"toggle\"");
  // The same word "toggle" is kept for RTS but is expected to leave DTR at kEnable.
  EXPECT_EQ(Serial().Port().Settings().rxRtsControl, RtsControl::kToggle);
  EXPECT_EQ(Serial().Port().Settings().rxDtrControl, DtrControl::kEnable);
}

}  // namespace
}  // namespace vantrel
