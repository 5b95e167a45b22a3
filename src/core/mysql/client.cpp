/*
 * Speaks the MySQL client protocol through a private Channel that frames packets over a
 * MysqlTransport. The constructor runs the login in a fixed order: read the handshake, write the
 * response, follow the server through Authenticate, turn on compression, select the database, and
 * only then end the connect time-out. Each command goes through Channel::Send, which resets the
 * sequence counters, and each reply packet comes back through Channel::Read. Between calls,
 * Channel keeps unread bytes in plain_, and also in raw_ once compression is on.
 */
#include "core/mysql/client.h"

#include <zlib.h>

#include <algorithm>

#include "core/mysql/messages.h"
#include "core/mysql/packet_reader.h"

namespace vantrel {
namespace {

constexpr std::uint8_t kComQuit = 0x01;
constexpr std::uint8_t kComInitDb = 0x02;
constexpr std::uint8_t kComQuery = 0x03;
constexpr std::uint8_t kComStatistics = 0x09;
constexpr std::uint8_t kComPing = 0x0e;
// A packet of exactly this length means the payload continues in the next packet.
constexpr std::size_t kMaxPayload = 0xffffff;
constexpr std::size_t kReadChunk = 64 * 1024;
constexpr std::size_t kHeaderBytes = 4;
constexpr std::size_t kCompressedHeaderBytes = 7;

// Reads little-endian: the bytes 01 02 00 give 0x0201, which is 513.
std::size_t Int3(std::string_view bytes) {
  return static_cast<std::uint8_t>(bytes[0]) | (static_cast<std::uint8_t>(bytes[1]) << 8) |
         (static_cast<std::uint8_t>(bytes[2]) << 16);
}

void AppendInt3(std::string& out, std::size_t value) {
  for (int i = 0; i < 3; ++i) out += static_cast<char>((value >> (8 * i)) & 0xff);
}

// Inflates a compressed frame's body into `out`, never past the length the frame declares: the
// output grows only with what zlib actually produces.
void Inflate(std::string_view body, std::size_t declared, std::string& out) {
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) throw Failure("zlib cannot be initialised");
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.data()));
  stream.avail_in = static_cast<uInt>(body.size());
  std::size_t produced = 0;
  char chunk[16 * 1024];
  int result = Z_OK;
  // The last check stops a loop that would otherwise spin while zlib returns Z_OK without
  // producing any output.
  while (result == Z_OK) {
    stream.next_out = reinterpret_cast<Bytef*>(chunk);
    stream.avail_out = sizeof chunk;
    result = inflate(&stream, Z_NO_FLUSH);
    const std::size_t got = sizeof chunk - stream.avail_out;
    produced += got;
    if (produced > declared || (result != Z_OK && result != Z_STREAM_END) ||
        (result == Z_OK && got == 0)) {
      inflateEnd(&stream);
      throw MysqlProtocolError();
    }
    out.append(chunk, got);
  }
  inflateEnd(&stream);
  // Output shorter than the declared length is rejected, just as longer output is.
  if (produced != declared) throw MysqlProtocolError();
}

}  // namespace

// Packets over the transport: the 4-byte packet header, payloads of 16 MB and more split over
// several packets, and the compressed frames around them once compression is on. Bytes are kept
// only as they arrive, whatever a header claims.
class MysqlClient::Channel {
 public:
  explicit Channel(std::unique_ptr<MysqlTransport> transport) : transport_(std::move(transport)) {}

  void StartCommand() { sequence_ = compressedSequence_ = 0; }
  void EndConnectTimeOut() { transport_->EndConnectTimeOut(); }
  // Bytes that arrived after the login belong to the first compressed frame.
  void CompressFromNowOn() {
    compressed_ = true;
    // The unread tail of plain_ becomes raw_, so Refill parses it as the start of a compressed
    // header. Emptying plain_ makes the next Take refill.
    raw_ = plain_.substr(used_);
    plain_.clear();
    used_ = 0;
  }
  bool Compressed() const { return compressed_; }

  void Write(std::string_view payload) {
    std::string wire;
    do {
      const std::size_t part = std::min(payload.size(), kMaxPayload);
      AppendInt3(wire, part);
      wire += static_cast<char>(sequence_++);
      wire.append(payload.substr(0, part));
      payload.remove_prefix(part);
      // A payload whose length is a multiple of kMaxPayload, including one of exactly 0xffffff
      // bytes, ends with an extra empty packet. That packet tells the server that nothing more
      // follows.
      if (part < kMaxPayload) break;
    } while (true);
    if (!compressed_) return transport_->Send(wire);
    // Sent as stored frames (uncompressed length 0): the server accepts them, and requests are
    // small beside the rows that come back compressed.
    std::string_view rest = wire;
    while (!rest.empty()) {
      const std::size_t part = std::min(rest.size(), kMaxPayload);
      std::string frame;
      AppendInt3(frame, part);
      // Frames carry their own sequence number, counted separately from the packets inside them.
      frame += static_cast<char>(compressedSequence_++);
      AppendInt3(frame, 0);
      frame.append(rest.substr(0, part));
      rest.remove_prefix(part);
      transport_->Send(frame);
    }
  }

  std::string Read() {
    std::string payload;
    for (;;) {
      const std::string header = Take(kHeaderBytes);
      const std::size_t length = Int3(header);
      // The next packet this side writes continues the server's numbering, which an auth-switch
      // reply needs. A reply numbered 1 makes the next write 2, and 255 wraps to 0.
      sequence_ = static_cast<std::uint8_t>(header[3] + 1);
      payload += Take(length);
      if (length < kMaxPayload) return payload;
    }
  }

  void Send(std::uint8_t command, std::string_view argument = {}) {
    StartCommand();
    std::string payload(1, static_cast<char>(command));
    payload += argument;
    Write(payload);
  }

 private:
  // Exactly `count` bytes of the packet stream.
  std::string Take(std::size_t count) {
    std::string out;
    while (out.size() < count) {
      // Refills only once every buffered byte has been taken. A refill may bring more bytes than
      // asked for, and those stay for the next Take.
      if (plain_.size() == used_) Refill();
      const std::size_t part = std::min(count - out.size(), plain_.size() - used_);
      out.append(plain_, used_, part);
      used_ += part;
    }
    return out;
  }

  void Refill() {
    plain_.clear();
    used_ = 0;
    if (!compressed_) {
      plain_.resize(kReadChunk);
      plain_.resize(transport_->Receive(plain_.data(), plain_.size()));
      return;
    }
    const std::string header = Raw(kCompressedHeaderBytes);
    const std::size_t length = Int3(header);
    compressedSequence_ = static_cast<std::uint8_t>(header[3] + 1);
    // Bytes 4 to 6 hold the uncompressed length; 0 means the body is stored as it is.
    const std::size_t declared = Int3(std::string_view(header).substr(4));
    const std::string body = Raw(length);
    if (declared == 0) {
      plain_ = body;
    } else {
      Inflate(body, declared, plain_);
    }
  }

  // Bytes straight from the transport, for the compressed frames.
  std::string Raw(std::size_t count) {
    std::string out;
    char chunk[kReadChunk];
    while (out.size() < count) {
      // Reads from the transport only when raw_ is used up, so bytes beyond the current frame wait
      // in raw_.
      if (raw_.empty()) {
        raw_.assign(chunk, transport_->Receive(chunk, sizeof chunk));
      }
      const std::size_t part = std::min(count - out.size(), raw_.size());
      out.append(raw_, 0, part);
      raw_.erase(0, part);
    }
    return out;
  }

  std::unique_ptr<MysqlTransport> transport_;
  std::uint8_t sequence_ = 0;
  // Numbers the compressed frames. StartCommand resets it together with sequence_, and each
  // received frame header sets it.
  std::uint8_t compressedSequence_ = 0;
  bool compressed_ = false;
  std::string plain_;  // the packet stream's bytes not taken yet, from used_ on
  std::size_t used_ = 0;
  std::string raw_;  // transport bytes not yet framed (compressed mode)
};

// Reads server replies until an OK or ERR packet ends the login; an ERR throws through ParseOk. An
// auth switch (0xFE) makes it answer with a new scramble. For caching_sha2_password, a 2-byte 0x01
// packet reports the fast-auth outcome. Any other reply throws MysqlProtocolError.
void MysqlClient::Authenticate(const Handshake& handshake, const MysqlLogin& login) {
  Channel& channel = *channel_;
  std::string plugin = handshake.authPlugin;
  for (;;) {
    const std::string reply = channel.Read();
    PacketReader reader(reply);
    const std::uint8_t kind = reader.PeekByte();
    if (kind == 0x00 || kind == 0xff) {
      ParseOk(reply);
      return;
    }
    if (kind == 0xfe) {  // the server switches to another method, with a new scramble
      reader.Skip(1);
      plugin = reader.NullTerminated();
      const std::string_view scramble = reader.Rest();
      // Only the first 20 bytes of the new scramble are used. Write continues the sequence number
      // that Read took from the switch request.
      channel.Write(ScrambleFor(plugin, login.password, scramble.substr(0, 20)));
      continue;
    }
    if (kind == 0x01 && plugin == kCachingSha2Password && reply.size() == 2) {
      if (reply[1] == 0x03) continue;  // fast path: the OK packet follows
      throw Failure(
          "The server needs the full caching_sha2_password exchange, which needs a "
          "secure connection this client does not make");
    }
    throw MysqlProtocolError();
  }
}

MysqlClient::MysqlClient(std::unique_ptr<MysqlTransport> transport, const MysqlLogin& login)
    : channel_(std::make_unique<Channel>(std::move(transport))) {
  const Handshake handshake = ParseHandshake(channel_->Read());
  LoginRequest request{login.user, login.password, login.compress};
  channel_->Write(HandshakeResponse(handshake, request));
  Authenticate(handshake, login);
  // Compression starts only after authentication, because the login packets travel uncompressed.
  // The condition matches the one HandshakeResponse used to ask for compression, so both sides
  // switch together.
  if (login.compress && (handshake.capabilities & mysql_caps::kCompress)) {
    channel_->CompressFromNowOn();
  }
  if (!login.database.empty()) {
    channel_->Send(kComInitDb, login.database);
    ParseOk(channel_->Read());
  }
  // Runs last, so the connect time-out covers both the login and the database selection.
  channel_->EndConnectTimeOut();
}

// Sends COM_QUIT without waiting for a reply. A Failure from a lost connection is swallowed so
// that the destructor does not throw.
MysqlClient::~MysqlClient() {
  try {
    channel_->Send(kComQuit);
  } catch (const Failure&) {
  }
}

bool MysqlClient::Compressed() const {
  return channel_->Compressed();
}

// The first reply decides the shape. OK or ERR (which throws) means a statement without rows, and
// 0xFB means a local-file request. Anything else is a column count, followed by that many column
// definitions, an EOF packet, the rows and a closing EOF.
MysqlResult MysqlClient::Query(std::string_view sql) {
  channel_->Send(kComQuery, sql);
  const std::string first = channel_->Read();
  PacketReader reader(first);
  const std::uint8_t kind = reader.PeekByte();
  MysqlResult result;
  if (kind == 0x00 || kind == 0xff) {
    result.lastInsertId = ParseOk(first).lastInsertId;
    return result;
  }
  if (kind == 0xfb) throw Failure("The server asked for a local file, which this client refuses");
  const std::uint64_t columnCount = reader.LengthEncodedInt();
  // The count packet must hold nothing but a nonzero count.
  if (!reader.AtEnd() || columnCount == 0) throw MysqlProtocolError();
  std::vector<std::string> names;
  for (std::uint64_t i = 0; i < columnCount; ++i) {
    const ColumnDefinition column = ParseColumnDefinition(channel_->Read());
    names.push_back(column.name);
    result.binaryColumns.push_back(column.charset == kBinaryCharset);
  }
  // An EOF packet separates the definitions from the rows, because the login response does not ask
  // the server to drop EOF packets.
  if (!IsEof(channel_->Read())) throw MysqlProtocolError();
  ResultSet set(std::move(names));
  for (;;) {
    const std::string row = channel_->Read();
    // An ERR among the rows throws, and the rows read so far are dropped.
    if (IsErr(row)) ThrowServerError(row);
    if (IsEof(row)) break;
    set.AddRow(ParseTextRow(row, set.ColumnCount()));
  }
  result.rows = std::move(set);
  return result;
}

// The reply is returned unchanged, as text; the only packet recognised is ERR.
std::string MysqlClient::Statistics() {
  channel_->Send(kComStatistics);
  const std::string reply = channel_->Read();
  if (IsErr(reply)) ThrowServerError(reply);
  return reply;
}

void MysqlClient::Ping() {
  channel_->Send(kComPing);
  ParseOk(channel_->Read());
}

}  // namespace vantrel
