/*
 * Tests the MySQL client code against server bytes built by hand. Helpers frame payloads as
 * protocol packets and build handshake, OK, error, EOF and column-definition payloads.
 * ScriptedServer replays a script through the MysqlTransport interface and records what the client
 * writes. The tests cover the hash functions and password scrambles, then the parsers for
 * handshakes and text rows, then whole MysqlClient sessions: login, database selection, queries,
 * authentication switching, compression and framing errors. A session script must list the server
 * packets in the order and with the sequence numbers the client expects, because the client reads
 * them one after another.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <deque>

#include "core/mysql/client.h"
#include "core/mysql/messages.h"
#include "core/mysql/packet_reader.h"
#include "core/cipher/sha.h"

namespace vantrel {
namespace {

// Renders each byte as two lower-case hex digits, high nibble first, so digests can be compared as
// text; the byte 0xa9 gives "a9".
std::string Hex(const std::string& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (const unsigned char c : bytes) hex += {kDigits[c >> 4], kDigits[c & 15]};
  return hex;
}
// Lets std::array digests, such as those from Sha1 and Sha256, go through the same byte-to-hex
// conversion.
template <std::size_t N>
std::string Hex(const std::array<std::uint8_t, N>& digest) {
  return Hex(std::string(reinterpret_cast<const char*>(digest.data()), N));
}

// Frames a payload as it appears on the wire: three length bytes, lowest first, then the sequence
// byte. A 5-byte payload with sequence 2 gets the header 05 00 00 02. Payloads of 16 MiB or more
// would lose their high length bits here.
std::string Packet(std::uint8_t sequence, const std::string& payload) {
  std::string wire;
  for (int i = 0; i < 3; ++i) wire += static_cast<char>((payload.size() >> (8 * i)) & 0xff);
  wire += static_cast<char>(sequence);
  return wire + payload;
}

// Puts a one-byte length before the text, which makes a valid length-encoded string only for texts
// shorter than 251 bytes; every caller here passes short names and values.
std::string LengthEncoded(const std::string& text) {
  return static_cast<char>(text.size()) + text;
}

// The twenty bytes 1 through 20 serve as the server's scramble, so every scramble result in the
// tests is fixed.
const std::string kScramble = [] {
  std::string s;
  for (char c = 1; c <= 20; ++c) s += c;
  return s;
}();

// A version 10 handshake offering native passwords, plugin auth and compression.
std::string HandshakePayload(const std::string& plugin = "mysql_native_password") {
  // The protocol marker byte comes first, then the null-terminated server version text that
  // HandshakeIsReadWhole expects back.
  std::string p =
      "\x0a"
      "10.11.19-MariaDB" +
      std::string(1, '\0');
  // Only the first 8 scramble bytes go here, followed by a null; the other 12 come after the zero
  // padding further down.
  p += std::string("\x07\0\0\0", 4) + kScramble.substr(0, 8) + std::string(1, '\0');
  p += std::string("\x20\xa2", 2);  // capabilities: compress, protocol 41, secure connection
  p += std::string("\x2d\x02\x00", 3);
  p += std::string("\x08\x00", 2);  // plugin auth
  p += static_cast<char>(21);
  p += std::string(10, '\0');
  // The second part of the scramble is 12 bytes plus a null, so ParseHandshake must join both
  // parts to give back all 20 bytes.
  p += kScramble.substr(8) + std::string(1, '\0');
  return p + plugin + std::string(1, '\0');
}

// insertId is written as a single byte, so only values below 256 come through unchanged; the tests
// use 42.
std::string Ok(std::uint64_t insertId = 0) {
  return std::string("\x00\x01", 2) + static_cast<char>(insertId) +
         std::string("\x02\x00\x00\x00", 4);
}
// The message text follows a fixed header. ServerErrorsCarryTheirText reads code 1045 from that
// header and expects the text unchanged.
std::string Err(const std::string& text) {
  return std::string("\xff\x15\x04#28000", 9) + text;
}
const std::string kEof("\xfe\x00\x00\x02\x00", 5);

// The column name appears twice among six length-encoded strings. The charset follows as two
// bytes, low byte first, then ten zero bytes. The client derives binaryColumns from the charset:
// 63 reads as binary and 45 does not.
std::string ColumnPayload(const std::string& name, std::uint16_t charset) {
  std::string p = LengthEncoded("def") + LengthEncoded("vantrel") + LengthEncoded("t") +
                  LengthEncoded("t") + LengthEncoded(name) + LengthEncoded(name);
  p += '\x0c';
  p += static_cast<char>(charset & 0xff);
  p += static_cast<char>(charset >> 8);
  return p + std::string(10, '\0');
}

// The server's side of a conversation as bytes, handed out in small pieces to exercise framing;
// what the client sends is recorded.
class ScriptedServer : public MysqlTransport {
 public:
  // sent is not owned; each test keeps the string alive in its own body for as long as the server
  // exists.
  ScriptedServer(std::string replies, std::string* sent)
      : replies_(std::move(replies)), sent_(sent) {}
  void Send(std::string_view bytes) override { sent_->append(bytes); }
  // Hands out at most five bytes per call, so headers and payloads arrive split and the client's
  // framing must put them back together. Once the script is used up it throws Failure, which is
  // how a client that waits for more bytes than were scripted ends.
  std::size_t Receive(char* buffer, std::size_t size) override {
    if (replies_.empty()) throw Failure("Lost connection to MySQL server");
    const std::size_t part = std::min({size, replies_.size(), std::size_t{5}});
    replies_.copy(buffer, part);
    replies_.erase(0, part);
    return part;
  }

 private:
  std::string replies_;
  std::string* sent_;
};

// Each hash is checked on a short input and on 1000 bytes, which spans more than one 64-byte
// block.
TEST(Sha, KnownDigests) {
  EXPECT_EQ(Hex(Sha1("abc")), "a9993e364706816aba3e25717850c26c9cd0d89d");
  EXPECT_EQ(Hex(Sha256("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(Hex(Sha1(std::string(1000, 'a'))), "291e9a6c66994949b57ba5e650361e98fc36b1ba");
  EXPECT_EQ(Hex(Sha256(std::string(1000, 'a'))),
            "41edece42d63e8d9bf515a9ba6932e1c20cbc9f5a5d134645adb5db1b9737ea3");
}

TEST(MysqlLogin, ScramblesOfBothMethods) {
  EXPECT_EQ(Hex(NativePasswordScramble("secret", kScramble)),
            "b32bb3a583e1340c0a1108d58b1be49781ad8c2f");
  EXPECT_EQ(Hex(CachingSha2Scramble("secret", kScramble)),
            "746ebe205d56a0707acb3e796e834e0dd7b1d61743b26bd5202c7a623230c7c9");
  // An empty password gives an empty scramble instead of a hash.
  EXPECT_EQ(NativePasswordScramble("", kScramble), "");
  // ScrambleFor picks the scramble by plugin name and throws Failure for a plugin it does not
  // handle.
  EXPECT_THROW(ScrambleFor("dialog", "pw", kScramble), Failure);
}

TEST(MysqlLogin, HandshakeIsReadWhole) {
  const Handshake handshake = ParseHandshake(HandshakePayload());
  EXPECT_EQ(handshake.serverVersion, "10.11.19-MariaDB");
  EXPECT_EQ(handshake.scramble, kScramble);
  EXPECT_EQ(handshake.authPlugin, "mysql_native_password");
  EXPECT_TRUE(handshake.capabilities & mysql_caps::kCompress);
}

TEST(MysqlLogin, ResponseAsksForCompressionOnlyWhenOffered) {
  Handshake handshake = ParseHandshake(HandshakePayload());
  // Only the first byte of the response is read, so this check relies on kCompress lying in the
  // low byte of the capability flags that open the response.
  const auto caps = [](const std::string& response) {
    return static_cast<std::uint8_t>(response[0]) & mysql_caps::kCompress;
  };
  EXPECT_TRUE(caps(HandshakeResponse(handshake, {"u", "secret", true})));
  EXPECT_FALSE(caps(HandshakeResponse(handshake, {"u", "secret", false})));
  // Once the server stops offering compression, the client must not request it even when its
  // options ask for it.
  handshake.capabilities &= ~mysql_caps::kCompress;
  EXPECT_FALSE(caps(HandshakeResponse(handshake, {"u", "secret", true})));
  const std::string response = HandshakeResponse(handshake, {"u", "secret", false});
  // Expects the username, its null terminator, a length byte of 20, then the 20-byte native
  // scramble.
  EXPECT_NE(response.find(std::string("u\0\x14", 3) + NativePasswordScramble("secret", kScramble)),
            std::string::npos);
}

TEST(MysqlReplies, TruncatedOrLyingFieldsAreProtocolErrors) {
  const std::string cases[] = {
      "",
      "\x0a"
      "no terminator",
      std::string("\x05"
                  "ab",
                  3),                          // row value claims 5 bytes, has 2
      std::string("\xfe\xff\xff\xff\xff", 5),  // 8-byte length cut short
      std::string("\x01"
                  "a"
                  "\x01",
                  3),  // more bytes than columns
  };
  // An empty payload and a version text with no null after it both fail to parse as a handshake.
  EXPECT_THROW(ParseHandshake(cases[0]), MysqlProtocolError);
  EXPECT_THROW(ParseHandshake(cases[1]), MysqlProtocolError);
  EXPECT_THROW(ParseTextRow(cases[2], 1), MysqlProtocolError);
  // 0xfe announces an 8-byte length, but only four bytes follow.
  EXPECT_THROW(ParseTextRow(cases[3], 1), MysqlProtocolError);
  EXPECT_THROW(ParseTextRow(cases[4], 1), MysqlProtocolError);
  // 0xfb marks a NULL cell, 01 'a' is a one-byte value and 00 is an empty string, giving one cell
  // for each of the three columns.
  const std::vector<Cell> row = ParseTextRow(std::string("\xfb\x01"
                                                         "a\x00",
                                                         4),
                                             3);
  EXPECT_EQ(row, (std::vector<Cell>{std::nullopt, "a", ""}));
}

TEST(MysqlClient, LogsInSelectsTheDatabaseAndReadsRowsWithNulls) {
  // Sequence numbers restart with each command: the handshake is 0, the client's reply 1 and the
  // server's OK 2, and the database selection is then answered at 1.
  std::string replies = Packet(0, HandshakePayload()) + Packet(2, Ok()) + Packet(1, Ok());
  // The result set holds a column count of 2 at sequence 1, two column definitions, an EOF, two
  // rows (the second has 0xfb for a NULL name) and a final EOF at 7.
  replies += Packet(1, "\x02") + Packet(2, ColumnPayload("id", 63)) +
             Packet(3, ColumnPayload("name", 45)) + Packet(4, kEof) +
             Packet(5, LengthEncoded("1") + LengthEncoded("a")) +
             Packet(6, LengthEncoded("2") + "\xfb") + Packet(7, kEof);
  replies += Packet(1, Ok(42));
  std::string sent;
  MysqlClient client(std::make_unique<ScriptedServer>(replies, &sent),
                     {"u", "secret", "db", false});
  EXPECT_FALSE(client.Compressed());
  MysqlResult result = client.Query("SELECT id, name FROM t");
  ASSERT_TRUE(result.rows);
  EXPECT_EQ(result.rows->Columns(), (std::vector<std::string>{"id", "name"}));
  EXPECT_EQ(result.binaryColumns, (std::vector<bool>{true, false}));
  ASSERT_EQ(result.rows->RowCount(), 2u);
  EXPECT_EQ(result.rows->Row(1)[1], std::nullopt);
  EXPECT_EQ(client.Query("INSERT INTO t VALUES (NULL)").lastInsertId, 42u);
  // The selection goes out as a new command at sequence 0, as byte 2 followed by the database
  // name; the query uses byte 3 the same way.
  EXPECT_NE(sent.find(Packet(0, std::string("\x02") + "db")), std::string::npos);
  EXPECT_NE(sent.find(Packet(0, "\x03SELECT id, name FROM t")), std::string::npos);
}

TEST(MysqlClient, ServerErrorsCarryTheirText) {
  // The error arrives at sequence 2 where the login OK would be, so the MysqlClient constructor
  // itself throws.
  const std::string replies =
      Packet(0, HandshakePayload()) + Packet(2, Err("Access denied for user 'u'@'127.0.0.1'"));
  std::string sent;
  try {
    MysqlClient client(std::make_unique<ScriptedServer>(replies, &sent), {"u", "bad", "", false});
    FAIL() << "logged in";
  } catch (const MysqlServerError& error) {
    EXPECT_EQ(error.message(), "Access denied for user 'u'@'127.0.0.1'");
    EXPECT_EQ(error.Code(), 1045);
  }
}

TEST(MysqlClient, CachingSha2FastPathAndAuthSwitch) {
  // The handshake names caching_sha2_password. The server's two-byte 01 03 reply, which the test
  // name calls the fast path, is followed by an OK at sequence 3 with no further client packet.
  std::string replies = Packet(0, HandshakePayload("caching_sha2_password")) +
                        Packet(2, std::string("\x01\x03", 2)) + Packet(3, Ok());
  std::string sent;
  MysqlClient fast(std::make_unique<ScriptedServer>(replies, &sent), {"u", "secret", "", false});
  EXPECT_NE(sent.find(CachingSha2Scramble("secret", kScramble)), std::string::npos);

  std::string other(20, 'x');
  // This auth-switch request holds 0xfe, then the new plugin name and a new 20-byte scramble, each
  // ending in a null. The client must answer at sequence 3 with the native scramble of the
  // password over this new scramble, not the handshake's.
  replies =
      Packet(0, HandshakePayload("caching_sha2_password")) +
      Packet(2, "\xfemysql_native_password" + std::string(1, '\0') + other + std::string(1, '\0')) +
      Packet(4, Ok());
  sent.clear();
  MysqlClient switched(std::make_unique<ScriptedServer>(replies, &sent),
                       {"u", "secret", "", false});
  EXPECT_NE(sent.find(Packet(3, NativePasswordScramble("secret", other))), std::string::npos);
}

// Wraps packets that are already framed in a compressed frame: three bytes of compressed size, the
// sequence byte, three bytes of uncompressed size, then the zlib body. The body is first sized
// with compressBound and then cut to the length compress actually wrote.
std::string CompressedFrame(std::uint8_t sequence, const std::string& packets) {
  uLongf size = compressBound(packets.size());
  std::string body(size, '\0');
  compress(reinterpret_cast<Bytef*>(body.data()), &size,
           reinterpret_cast<const Bytef*>(packets.data()), packets.size());
  body.resize(size);
  std::string frame;
  for (int i = 0; i < 3; ++i) frame += static_cast<char>((body.size() >> (8 * i)) & 0xff);
  frame += static_cast<char>(sequence);
  for (int i = 0; i < 3; ++i) frame += static_cast<char>((packets.size() >> (8 * i)) & 0xff);
  return frame + body;
}

TEST(MysqlClient, CompressedRepliesAreInflatedAndLiesAboutTheirSizeRefused) {
  // Login is uncompressed; only the traffic after it arrives in compressed frames, whose sequence
  // starts again at 0.
  const std::string login = Packet(0, HandshakePayload()) + Packet(2, Ok());
  const std::string stats = "Uptime: 5  Threads: 1";
  std::string sent;
  MysqlClient client(
      std::make_unique<ScriptedServer>(login + CompressedFrame(0, Packet(1, stats)), &sent),
      {"u", "secret", "", true});
  EXPECT_TRUE(client.Compressed());
  EXPECT_EQ(client.Statistics(), stats);

  // Packet(1, stats) is 4 + 21 = 25 bytes, so byte 4, the low byte of the uncompressed size, holds
  // 25 before it is overwritten.
  std::string lying = CompressedFrame(0, Packet(1, stats));
  lying[4] = 2;  // declares 2 bytes, inflates to more
  MysqlClient liar(std::make_unique<ScriptedServer>(login + lying, &sent),
                   {"u", "secret", "", true});
  EXPECT_THROW(liar.Statistics(), MysqlProtocolError);
}

// The header claims 0xfeffff = 16,711,679 bytes at sequence 1, yet only three bytes follow. The
// client must keep reading until the scripted server runs out and throws Failure, instead of
// accepting a short payload.
TEST(MysqlClient, AClaimedHugePacketNeedsItsBytes) {
  const std::string replies = Packet(0, HandshakePayload()) + Packet(2, Ok()) +
                              std::string(
                                  "\xff\xff\xfe\x01"
                                  "abc",
                                  7);
  std::string sent;
  MysqlClient client(std::make_unique<ScriptedServer>(replies, &sent), {"u", "secret", "", false});
  EXPECT_THROW(client.Ping(), Failure);
}

}  // namespace
}  // namespace vantrel
