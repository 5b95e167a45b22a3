/*
 * Builds and parses the single MySQL protocol messages: the server handshake, the login response
 * with its password scramble, OK, ERR and EOF packets, column definitions and text rows. Each
 * parser reads through a PacketReader. ThrowServerError turns ERR payloads into MysqlServerError,
 * and ParseHandshake and ParseOk call it themselves.
 */
#include "core/mysql/messages.h"

#include "core/mysql/packet_reader.h"
#include "core/cipher/sha.h"

namespace vantrel {
namespace {

constexpr std::size_t kScrambleBytes = 20;
// The largest packet the client says it accepts, announced in the login response.
constexpr std::uint32_t kMaxPacket = 16 * 1024 * 1024;

// Writes little-endian: the value 0x1234 in 2 bytes appends 34 12.
void AppendInt(std::string& out, std::uint64_t value, std::size_t bytes) {
  for (std::size_t i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xff);
}

template <std::size_t N>
std::string_view View(const std::array<std::uint8_t, N>& digest) {
  return {reinterpret_cast<const char*>(digest.data()), N};
}

template <std::size_t N>
std::string Xor(const std::array<std::uint8_t, N>& a, const std::array<std::uint8_t, N>& b) {
  std::string out(N, '\0');
  for (std::size_t i = 0; i < N; ++i) out[i] = static_cast<char>(a[i] ^ b[i]);
  return out;
}

}  // namespace

Handshake ParseHandshake(std::string_view payload) {
  PacketReader reader(payload);
  if (IsErr(payload)) ThrowServerError(payload);
  // Only handshake protocol version 10 is accepted.
  if (reader.Int(1) != 10) throw MysqlProtocolError();
  Handshake handshake;
  handshake.serverVersion = reader.NullTerminated();
  reader.Skip(4);  // connection id
  handshake.scramble = reader.Bytes(8);
  reader.Skip(1);
  handshake.capabilities = static_cast<std::uint32_t>(reader.Int(2));
  // A handshake that ends after the lower capability flags keeps the 8-byte scramble and no
  // plugin.
  if (reader.AtEnd()) return handshake;
  reader.Skip(1 + 2);  // character set, status
  handshake.capabilities |= static_cast<std::uint32_t>(reader.Int(2)) << 16;
  const std::size_t authDataLength = static_cast<std::size_t>(reader.Int(1));
  reader.Skip(10);
  if (handshake.capabilities & mysql_caps::kSecureConnection) {
    // The second scramble part is at least 13 bytes, ending in a NUL that is skipped. An announced
    // length of 21 gives 12 more bytes, so the scramble is 20 bytes in all.
    const std::size_t rest = authDataLength > 8 ? authDataLength - 8 : 13;
    handshake.scramble += reader.Bytes(std::max<std::size_t>(rest, 13) - 1);
    reader.Skip(1);
  }
  if (handshake.capabilities & mysql_caps::kPluginAuth) {
    const std::string_view rest = reader.Rest();
    handshake.authPlugin = rest.substr(0, rest.find('\0'));
  }
  return handshake;
}

bool IsErr(std::string_view payload) {
  return !payload.empty() && static_cast<std::uint8_t>(payload[0]) == 0xff;
}

bool IsEof(std::string_view payload) {
  // The byte 0xFE also starts an 8-byte length-encoded integer, 9 bytes in all, so the length
  // tells the two apart.
  return !payload.empty() && static_cast<std::uint8_t>(payload[0]) == 0xfe && payload.size() < 9;
}

void ThrowServerError(std::string_view payload) {
  PacketReader reader(payload);
  reader.Skip(1);
  const auto code = static_cast<std::uint16_t>(reader.Int(2));
  // The SQL state is '#' plus five characters, so six bytes are skipped; what remains is the
  // message.
  if (!reader.AtEnd() && reader.PeekByte() == '#') reader.Skip(6);  // SQL state
  throw MysqlServerError(code, std::string(reader.Rest()));
}

OkPacket ParseOk(std::string_view payload) {
  if (IsErr(payload)) ThrowServerError(payload);
  PacketReader reader(payload);
  if (reader.Int(1) != 0) throw MysqlProtocolError();
  OkPacket ok;
  ok.affectedRows = reader.LengthEncodedInt();
  ok.lastInsertId = reader.LengthEncodedInt();
  return ok;
}

ColumnDefinition ParseColumnDefinition(std::string_view payload) {
  PacketReader reader(payload);
  for (int i = 0; i < 4; ++i) reader.LengthEncodedBytes();  // catalog, schema, table, org_table
  ColumnDefinition column;
  column.name = reader.LengthEncodedBytes();
  reader.LengthEncodedBytes();  // org_name
  reader.LengthEncodedInt();    // length of the fixed fields
  column.charset = static_cast<std::uint16_t>(reader.Int(2));
  return column;
}

std::vector<Cell> ParseTextRow(std::string_view payload, std::size_t columns) {
  PacketReader reader(payload);
  std::vector<Cell> row;
  // Each cell takes at least one byte, so the payload's size caps the reservation, and a huge
  // column count cannot force a huge allocation.
  row.reserve(std::min(columns, payload.size()));
  for (std::size_t i = 0; i < columns; ++i) {
    // The byte 0xFB marks a NULL cell.
    if (reader.PeekByte() == 0xfb) {
      reader.Skip(1);
      row.emplace_back(std::nullopt);
    } else {
      row.emplace_back(std::string(reader.LengthEncodedBytes()));
    }
  }
  // Bytes left over after the last column make the row invalid.
  if (!reader.AtEnd()) throw MysqlProtocolError();
  return row;
}

// Computes SHA1(password) XOR SHA1(first 20 scramble bytes + SHA1(SHA1(password))). An empty
// password sends an empty response.
std::string NativePasswordScramble(std::string_view password, std::string_view scramble) {
  if (password.empty()) return {};
  const Sha1Digest once = Sha1(password);
  const Sha1Digest twice = Sha1(View(once));
  const Sha1Digest salted =
      Sha1(std::string(scramble.substr(0, kScrambleBytes)) + std::string(View(twice)));
  return Xor(once, salted);
}

std::string CachingSha2Scramble(std::string_view password, std::string_view scramble) {
  if (password.empty()) return {};
  const Sha256Digest once = Sha256(password);
  const Sha256Digest twice = Sha256(View(once));
  // Unlike the native method, the double hash comes before the scramble here.
  const Sha256Digest salted =
      Sha256(std::string(View(twice)) + std::string(scramble.substr(0, kScrambleBytes)));
  return Xor(once, salted);
}

std::string ScrambleFor(std::string_view plugin, std::string_view password,
                        std::string_view scramble) {
  if (plugin == kCachingSha2Password) return CachingSha2Scramble(password, scramble);
  // A server that names no plugin gets the native method.
  if (plugin == kNativePassword || plugin.empty())
    return NativePasswordScramble(password, scramble);
  throw Failure("The server asks for the authentication method " + std::string(plugin) +
                ", which this client does not speak");
}

std::string HandshakeResponse(const Handshake& handshake, const LoginRequest& login) {
  using namespace mysql_caps;
  std::uint32_t capabilities =
      kLongPassword | kLongFlag | kProtocol41 | kTransactions | kSecureConnection | kPluginAuth;
  if (login.compress && (handshake.capabilities & kCompress)) capabilities |= kCompress;
  const std::string plugin =
      handshake.authPlugin.empty() ? std::string(kNativePassword) : handshake.authPlugin;
  const std::string auth = ScrambleFor(plugin, login.password, handshake.scramble);
  std::string out;
  AppendInt(out, capabilities, 4);
  AppendInt(out, kMaxPacket, 4);
  // The character set byte comes first, then 23 zero filler bytes.
  out += static_cast<char>(kUtf8mb4);
  out.append(23, '\0');
  out += login.user;
  out += '\0';
  // A single length byte, which fits because the response is 0, 20 or 32 bytes long.
  out += static_cast<char>(auth.size());
  out += auth;
  out += plugin;
  out += '\0';
  return out;
}

}  // namespace vantrel
