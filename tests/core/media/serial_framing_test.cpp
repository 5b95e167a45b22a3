/*
 * Tests SerialFramer, which keeps bytes between Feed calls and cuts each arrival by the settings
 * passed with it. It cuts whole lines ending in lineEnd, fixed blocks of rxThresholdAmount bytes,
 * or everything as it comes. Bytes not yet forming a piece stay in Pending. Also tests the exact
 * words for parity, stop bits, line control, switches and flow, and the port names.
 */
#include "core/media/serial_framing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantrel {
namespace {

using Pieces = std::vector<std::string>;

// Line mode with the given line end; other settings keep their defaults.
SerialSettings LineMode(std::string lineEnd) {
  SerialSettings settings;
  settings.lineMode = true;
  settings.lineEnd = std::move(lineEnd);
  return settings;
}

// Threshold mode cutting blocks of amount bytes.
SerialSettings Threshold(int amount) {
  SerialSettings settings;
  settings.rxThresholdUse = true;
  settings.rxThresholdAmount = amount;
  return settings;
}

// Arrivals go in order; expected[i] is what Feed returns for arrivals[i], and pendingAfter is what
// is still held at the end.
struct FramingCase {
  const char* what;
  SerialSettings settings;
  std::vector<std::string> arrivals;
  std::vector<Pieces> expected;  // the pieces after each arrival
  std::string pendingAfter;
};

TEST(SerialFramer, CutsArrivalsIntoPiecesByMode) {
  // A line piece keeps its line end, even one split across arrivals, and text after the last end
  // waits. An empty line end, or a block size of zero or less, passes each arrival through whole.
  const FramingCase cases[] = {
      {"as it comes", SerialSettings{}, {"AB", "C\r\n"}, {{"AB"}, {"C\r\n"}}, ""},
      {"a line in two arrivals", LineMode("\r\n"), {"AB", "C\r\n"}, {{}, {"ABC\r\n"}}, ""},
      {"two lines and a rest", LineMode("\r\n"), {"a\r\nb\r\nc"}, {{"a\r\n", "b\r\n"}}, "c"},
      {"a line end cut between arrivals", LineMode("\r\n"), {"x\r", "\ny"}, {{}, {"x\r\n"}}, "y"},
      {"a one-letter line end", LineMode(";"), {";;a;"}, {{";", ";", "a;"}}, ""},
      {"empty line end: as it comes", LineMode(""), {"ab"}, {{"ab"}}, ""},
      {"blocks of four", Threshold(4), {"abc", "defghij"}, {{}, {"abcd", "efgh"}}, "ij"},
      {"block size 0: as it comes", Threshold(0), {"abc"}, {{"abc"}}, ""},
      {"negative block size: as it comes", Threshold(-3), {"abc"}, {{"abc"}}, ""},
  };
  for (const FramingCase& c : cases) {
    SerialFramer framer;
    for (std::size_t i = 0; i < c.arrivals.size(); ++i) {
      EXPECT_EQ(framer.Feed(c.arrivals[i], c.settings), c.expected[i])
          << c.what << ", arrival " << i;
    }
    EXPECT_EQ(framer.Pending(), c.pendingAfter) << c.what;
  }
}

TEST(SerialFramer, LineModeWinsOverTheThreshold) {
  SerialSettings settings = LineMode("\n");
  settings.rxThresholdUse = true;
  settings.rxThresholdAmount = 2;
  SerialFramer framer;
  // Both modes are on, but the line rule cuts: abc\n goes out whole despite the block size of 2,
  // and d waits.
  EXPECT_EQ(framer.Feed("abc\nd", settings), Pieces{"abc\n"});
}

TEST(SerialFramer, WaitingBytesGoOutUnderTheNewMode) {
  SerialFramer framer;
  // Bytes held under line mode go out joined with the next arrival once that call's settings ask
  // for as-it-comes.
  EXPECT_EQ(framer.Feed("half a li", LineMode("\r\n")), Pieces{});
  EXPECT_EQ(framer.Feed("ne", SerialSettings{}), Pieces{"half a line"});
  EXPECT_EQ(framer.Pending(), "");
}

TEST(SerialFramer, ALineThatNeverEndsGoesOutAtTheBufferSize) {
  SerialFramer framer;
  const SerialSettings settings = LineMode("\r\n");
  // One byte short of kSerialBufferBytes waits; the next arrival passes the buffer size and
  // everything held goes out as one piece without a line end.
  EXPECT_EQ(framer.Feed(std::string(kSerialBufferBytes - 1, 'x'), settings), Pieces{});
  EXPECT_EQ(framer.Feed("yz", settings), Pieces{std::string(kSerialBufferBytes - 1, 'x') + "yz"});
  EXPECT_EQ(framer.Pending(), "");
}

TEST(SerialFramer, BlocksAreNeverLargerThanTheBuffer) {
  SerialFramer framer;
  // A block size above the buffer is cut to kSerialBufferBytes, and the five bytes over it wait.
  Pieces pieces = framer.Feed(std::string(kSerialBufferBytes + 5, 'b'), Threshold(100000));
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_EQ(pieces[0].size(), kSerialBufferBytes);
  EXPECT_EQ(framer.Pending(), "bbbbb");
}

TEST(SerialFramer, ALargeBurstInPiecesGivesEveryLineOnceInOrder) {
  std::string burst;
  for (int i = 0; i < 500; ++i) burst += "line " + std::to_string(i) + "\r\n";
  SerialFramer framer;
  Pieces lines;
  // 37-byte arrivals split lines at any point; all 500 lines must come out once, in order.
  for (std::size_t at = 0; at < burst.size(); at += 37) {
    for (std::string& line : framer.Feed(burst.substr(at, 37), LineMode("\r\n"))) {
      lines.push_back(std::move(line));
    }
  }
  ASSERT_EQ(lines.size(), 500u);
  EXPECT_EQ(lines[0], "line 0\r\n");
  EXPECT_EQ(lines[499], "line 499\r\n");
}

TEST(SerialSettingsWords, AreComparedExactly) {
  // Words match exactly: n is no parity, 1,5 no stop-bit count, toggle is a valid RTS setting but
  // no DTR setting, and SwitchOfWord rejects TRUE.
  EXPECT_EQ(ParityOfWord("E"), SerialParity::kEven);
  EXPECT_EQ(ParityOfWord("S"), SerialParity::kSpace);
  EXPECT_EQ(ParityOfWord("n"), std::nullopt);
  EXPECT_EQ(StopBitsOfWord("1.5"), SerialStopBits::kOneAndHalf);
  EXPECT_EQ(StopBitsOfWord("1,5"), std::nullopt);
  EXPECT_EQ(DtrControlOfWord("handshake"), DtrControl::kHandshake);
  EXPECT_EQ(DtrControlOfWord("toggle"), std::nullopt);
  EXPECT_EQ(RtsControlOfWord("toggle"), RtsControl::kToggle);
  EXPECT_EQ(SwitchOfWord("TRUE"), std::nullopt);
  EXPECT_EQ(SwitchOfWord("false"), false);
}

TEST(SerialSettingsWords, FlowWordsSetTheThreeSwitches) {
  SerialSettings settings;
  // HARDWARE sets CTS and DSR flow and clears XON/XOFF, XONXOFF does the reverse, and OFF clears
  // all three; off, in the wrong case, returns false and changes nothing.
  ASSERT_TRUE(ApplyFlowWord(settings, "HARDWARE"));
  EXPECT_TRUE(settings.txCtsFlow && settings.txDsrFlow && !settings.xonXoff);
  ASSERT_TRUE(ApplyFlowWord(settings, "XONXOFF"));
  EXPECT_TRUE(!settings.txCtsFlow && !settings.txDsrFlow && settings.xonXoff);
  EXPECT_FALSE(ApplyFlowWord(settings, "off"));
  EXPECT_TRUE(settings.xonXoff);
  ASSERT_TRUE(ApplyFlowWord(settings, "OFF"));
  EXPECT_TRUE(!settings.txCtsFlow && !settings.txDsrFlow && !settings.xonXoff);
}

TEST(SerialPortNames, DeviceAndList) {
  EXPECT_EQ(SerialDeviceName(12), "\\\\.\\COM12");
  EXPECT_EQ(PortListText({1, 3}), "COM1,COM3");
  EXPECT_EQ(PortListText({}), "");
}

}  // namespace
}  // namespace vantrel
