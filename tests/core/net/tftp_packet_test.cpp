/*
 * Checks that TFTP packet builders and DecodeTftpPacket agree on the same bytes. It also covers
 * netascii line-end conversion and how a requested file name becomes a relative path inside the
 * served folder. Each packet starts with a two-byte opcode and each string ends with a NUL, as the
 * expected bytes show.
 */
#include "core/net/tftp_packet.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

using namespace std::string_literals;

TEST(TftpPackets, RequestWithOptionsRoundTrips) {
  std::string bytes = TftpRequest(TftpOpcode::kRead, "a.txt", "octet", {{"blksize", "1500"}});
  EXPECT_EQ(bytes,
            "\0\x01"s
            "a.txt\0octet\0blksize\0"
            "1500\0"s);
  auto packet = DecodeTftpPacket(bytes);
  ASSERT_TRUE(packet);
  EXPECT_EQ(packet->opcode, TftpOpcode::kRead);
  EXPECT_EQ(packet->fileName, "a.txt");
  EXPECT_EQ(packet->mode, "octet");
  // Option names match without regard to case, so BLKSIZE finds blksize.
  EXPECT_EQ(TftpOptionValue(packet->options, "BLKSIZE"), "1500");
}

TEST(TftpPackets, DataAckAndError) {
  auto data = DecodeTftpPacket(TftpData(0x1234, "xyz"));
  ASSERT_TRUE(data);
  EXPECT_EQ(data->opcode, TftpOpcode::kData);
  EXPECT_EQ(data->block, 0x1234);
  EXPECT_EQ(data->data, "xyz");
  auto ack = DecodeTftpPacket(TftpAck(65535));
  ASSERT_TRUE(ack);
  EXPECT_EQ(ack->block, 65535);
  auto error = DecodeTftpPacket(TftpErrorPacket(TftpError::kFileNotFound, "No such file"));
  ASSERT_TRUE(error);
  // kFileNotFound goes on the wire as error code 1.
  EXPECT_EQ(error->errorCode, 1);
  EXPECT_EQ(error->errorText, "No such file");
  auto oack = DecodeTftpPacket(TftpOptionAck({{"tsize", "0"}}));
  ASSERT_TRUE(oack);
  EXPECT_EQ(oack->opcode, TftpOpcode::kOptionAck);
  EXPECT_EQ(TftpOptionValue(oack->options, "tsize"), "0");
}

TEST(TftpPackets, RefuseMalformedDatagrams) {
  // Each is wrong: empty, no opcode, an unknown opcode, a string without its NUL, an empty file
  // name, no mode, or an option without its value. The rest are a data packet too short for its
  // block number, an ack with a byte too many, or an error or option ack that is cut short.
  for (const std::string& bytes :
       {""s, "\0"s, "\0\x09xx"s, "\0\x01name\0octet"s, "\0\x01\0octet\0"s, "\0\x01n\0"s,
        "\0\x01n\0octet\0blksize\0"s, "\0\x03\0"s, "\0\x04\0\x01\0"s, "\0\x05\0\x01text"s,
        "\0\x06opt\0"s}) {
    EXPECT_FALSE(DecodeTftpPacket(bytes)) << testing::PrintToString(bytes);
  }
}

TEST(TftpNetascii, LineEndsRoundTrip) {
  // Bare LF becomes CR LF and a bare CR becomes CR NUL. FromNetascii turns CR NUL back into CR and
  // leaves CR LF as it is.
  EXPECT_EQ(ToNetascii("a\nb\r\nc\rd"), "a\r\nb\r\nc\r\0d"s);
  EXPECT_EQ(FromNetascii("a\r\nc\r\0d"s), "a\r\nc\rd");
}

TEST(TftpServedNames, StayInsideTheFolder) {
  EXPECT_EQ(ServedRelativePath("a.txt"), "a.txt");
  // Forward slashes become backslashes, and single-dot steps are dropped.
  EXPECT_EQ(ServedRelativePath("sub/b.bin"), "sub\\b.bin");
  EXPECT_EQ(ServedRelativePath("./sub\\./c"), "sub\\c");
  // Refused: empty names, absolute, drive and UNC paths, and any .. step, even one a later step
  // would undo. Also refused are a name or step ending in a dot or a space, colons, reserved
  // device names with or without an extension, control and wildcard characters, and a trailing
  // separator.
  for (const char* name : {"",
                           "/etc/passwd",
                           "\\windows\\win.ini",
                           "C:\\boot.ini",
                           "c:boot.ini",
                           "../x",
                           "..\\x",
                           "sub/../../x",
                           "sub/..",
                           "...",
                           ". .",
                           "x.",
                           "x ",
                           "a:stream",
                           "\\\\server\\s",
                           "CON",
                           "nul.txt",
                           "com1",
                           "LPT9.log",
                           "a\x01",
                           "a?b",
                           "sub/",
                           "%2e%2e/x/../y"}) {
    EXPECT_FALSE(ServedRelativePath(name)) << name;
  }
  // An encoded name is only a file name: it stays inside.
  EXPECT_EQ(ServedRelativePath("%2e%2e%2fx"), "%2e%2e%2fx");
}

}  // namespace
}  // namespace vantrel
