/*
 * An FTP client working over one control connection. Commands go out through Write and replies are
 * gathered by ReadReply; Command and Expect skip 1xx preliminary replies and judge the final one.
 * A transfer opens a data connection in OpenData, passively or by accepting an active one, streams
 * it in blocks, and closes it before FinishData reads the completion reply. Failures are
 * FtpFailure with a code taken from the reply, or NetFailure, which FtpErrorCodeOf maps. A broken
 * control connection or a 421 reply drops control_, after which every command fails as not
 * connected.
 */
#include "net/ftp_client.h"

#include <cstdio>
#include <vector>

#include "core/failure.h"

namespace vantrel {
namespace {

constexpr std::size_t kDataBlock = 256 * 1024;
constexpr int kAbortReplyTimeoutMs = 2000;

// 550, for example, becomes file-not-found; any code not listed, such as 500, becomes a protocol
// error.
FtpErrorCode CodeOfReply(int code) {
  if (code == 530 || code == 532) return FtpErrorCode::kAccessDenied;
  if (code == 550) return FtpErrorCode::kFileNotFound;
  if (code == 553) return FtpErrorCode::kPermissionDenied;
  if (code == 425 || code == 426) return FtpErrorCode::kDataError;
  return FtpErrorCode::kProtocolError;
}

bool IsPreliminary(const NumericReply& reply) {
  return reply.Class() == 1;
}

}  // namespace

// FtpFailure is checked first; any other exception type, such as std::bad_alloc, maps to an
// internal error.
FtpErrorCode FtpErrorCodeOf(const std::exception& failure) {
  if (auto* ftp = dynamic_cast<const FtpFailure*>(&failure)) return ftp->code;
  if (auto* net = dynamic_cast<const NetFailure*>(&failure)) {
    switch (net->kind) {
      case NetFailureKind::kRefused:
        return FtpErrorCode::kConnectionRefused;
      case NetFailureKind::kTimeout:
        return FtpErrorCode::kTimeOut;
      case NetFailureKind::kResolve:
        return FtpErrorCode::kAddressResolutionError;
      case NetFailureKind::kReset:
        return FtpErrorCode::kConnReset;
      case NetFailureKind::kClosed:
        return FtpErrorCode::kPrematureDisconnect;
      case NetFailureKind::kCancelled:
        return FtpErrorCode::kCanceled;
      case NetFailureKind::kOther:
        return FtpErrorCode::kGeneralWinsockError;
    }
  }
  return FtpErrorCode::kInternalError;
}

TcpStream& FtpClient::Control() {
  if (!control_) throw FtpFailure(FtpErrorCode::kNotConnected, "The FTP session is not connected.");
  return *control_;
}

void FtpClient::Write(const std::string& line) {
  // Refusing CR and LF keeps a path or name from adding a second command to the control stream.
  if (line.find_first_of("\r\n") != std::string::npos) {
    throw FtpFailure(FtpErrorCode::kProtocolError, "An FTP command cannot hold a line break.");
  }
  if (log_) log_("> " + LoggedCommand(line));
  Control().Send(line + "\r\n");
}

// Lines go to the reader until it has a complete reply, which may span several lines. lastReply_
// is recorded even for a reply that is then rejected. On 421 the connection is dropped, but the
// reply is still returned.
NumericReply FtpClient::ReadReply() {
  NumericReplyReader reader;
  for (;;) {
    std::string line;
    try {
      line = Control().ReadLine();
    } catch (const NetFailure&) {
      control_.reset();  // a broken control connection is closed
      throw;
    }
    if (log_) log_("< " + line);
    if (std::optional<NumericReply> reply = reader.Feed(line)) {
      lastReply_ = *reply;
      if (reply->code == 0) {
        throw FtpFailure(FtpErrorCode::kProtocolError, "The server's reply is not FTP: " + line);
      }
      if (reply->code == 421) control_.reset();
      return *reply;
    }
  }
}

[[noreturn]] void FtpClient::FailWith(const NumericReply& reply, const std::string& what) {
  throw FtpFailure(CodeOfReply(reply.code), what + ": " + reply.text);
}

// The cached resume answer is reset because the new server may differ. A 1xx greeting such as 120
// is skipped until the final one arrives.
void FtpClient::Connect(const std::string& host, int port) {
  Disconnect();
  resume_.reset();
  control_ = TcpStream::Connect(host, port, settings.timeoutMs, cancel_);
  NumericReply greeting = ReadReply();
  while (IsPreliminary(greeting)) greeting = ReadReply();
  if (greeting.Class() != 2) {
    control_.reset();
    FailWith(greeting, "The server refused the connection");
  }
}

// An empty user logs in as anonymous. The steps chain: USER answered by 331 sends PASS, and a 332
// then sends ACCT. Any final reply outside 2xx fails.
void FtpClient::Login(const std::string& user, const std::string& password) {
  NumericReply reply = Command("USER " + (user.empty() ? std::string("anonymous") : user));
  if (reply.code == 331) reply = Command("PASS " + password);
  if (reply.code == 332) reply = Command("ACCT " + settings.account);
  if (reply.Class() != 2) FailWith(reply, "The log-in failed");
}

// The short timeout keeps a silent server from holding up QUIT; any failure is ignored and the
// connection is dropped regardless.
void FtpClient::Disconnect() {
  if (!control_) return;
  try {
    control_->SetTimeout(kAbortReplyTimeoutMs);
    Write("QUIT");
    ReadReply();
  } catch (const std::exception&) {
    // The connection closes anyway.
  }
  control_.reset();
}

NumericReply FtpClient::Command(const std::string& line) {
  Write(line);
  NumericReply reply = ReadReply();
  while (IsPreliminary(reply)) reply = ReadReply();
  return reply;
}

NumericReply FtpClient::Expect(const std::string& line) {
  NumericReply reply = Command(line);
  if (!reply.Positive()) FailWith(reply, "The server refused " + LoggedCommand(line));
  return reply;
}

std::string FtpClient::CurrentDir() {
  NumericReply reply = Expect("PWD");
  std::optional<std::string> folder = ParseDirectoryReply(reply.text);
  if (!folder) FailWith(reply, "The server named no folder");
  return *folder;
}

// The TYPE reply is not checked; a non-213 answer gives no size rather than a failure.
std::optional<std::int64_t> FtpClient::Size(const std::string& path) {
  // Servers size in the transfer type; many refuse in ASCII.
  Command(settings.binary ? "TYPE I" : "TYPE A");
  NumericReply reply = Command("SIZE " + path);
  if (reply.code != 213) return std::nullopt;
  return ParseSizeReply(reply.LastLineText());
}

std::optional<FtpTime> FtpClient::ModifiedTime(const std::string& path) {
  NumericReply reply = Command("MDTM " + path);
  if (reply.code != 213) return std::nullopt;
  return ParseModifiedTimeReply(reply.LastLineText());
}

// RNFR must answer 350 before RNTO is sent.
void FtpClient::Rename(const std::string& from, const std::string& to) {
  NumericReply reply = Command("RNFR " + from);
  if (reply.code != 350) FailWith(reply, "The server refused to rename " + from);
  Expect("RNTO " + to);
}

// FEAT is asked once per connection, and the answer is cached until the next Connect.
bool FtpClient::SupportsResume() {
  if (!resume_) {
    NumericReply reply = Command("FEAT");
    resume_ = reply.Class() == 2 && reply.text.find("REST STREAM") != std::string::npos;
  }
  return *resume_;
}

// PASV is tried first, with EPSV as the fallback; when both fail, the failure reports the last
// reply.
FtpEndpoint FtpClient::PassiveEndpoint() {
  NumericReply reply = Command("PASV");
  std::optional<FtpEndpoint> endpoint;
  if (reply.code == 227) endpoint = ParsePasvReply(reply.text);
  if (!endpoint) {
    reply = Command("EPSV");
    if (reply.code == 229) endpoint = ParseEpsvReply(reply.text);
  }
  if (!endpoint) FailWith(reply, "The server offers no passive data connection");
  // A server behind a translating router may name an address it cannot be reached at; the
  // control connection's peer is where the server is.
  endpoint->host = Control().PeerAddress();
  return *endpoint;
}

std::unique_ptr<TcpStream> FtpClient::ConnectData(const FtpEndpoint& endpoint) {
  return TcpStream::Connect(endpoint.host, endpoint.port, settings.timeoutMs, cancel_);
}

// The order is TYPE, then the endpoint or PORT, then REST, then the command. A passive data
// connection is made before the command; an active one is accepted after the 1xx reply. An offset
// of 0 sends no REST.
std::unique_ptr<TcpStream> FtpClient::OpenData(const std::string& command, std::int64_t offset) {
  Expect(settings.binary ? "TYPE I" : "TYPE A");
  std::unique_ptr<TcpStream> data;
  std::unique_ptr<TcpAcceptor> acceptor;
  if (settings.passive) {
    data = ConnectData(PassiveEndpoint());
  } else {
    acceptor = std::make_unique<TcpAcceptor>(Control().LocalAddress());
    Expect("PORT " + PortArgument(Control().LocalAddress(), acceptor->Port()));
  }
  if (offset > 0) {
    NumericReply reply = Command("REST " + std::to_string(offset));
    if (reply.code != 350) {
      throw FtpFailure(FtpErrorCode::kResumeFailed, "The server cannot resume: " + reply.text);
    }
  }
  Write(command);
  NumericReply reply = ReadReply();
  if (!IsPreliminary(reply)) FailWith(reply, "The server refused " + command);
  if (acceptor) data = acceptor->Accept(settings.timeoutMs, cancel_);
  return data;
}

void FtpClient::FinishData() {
  NumericReply reply = ReadReply();
  if (reply.Class() != 2) FailWith(reply, "The transfer failed");
}

std::string FtpClient::Listing(const std::string& command) {
  std::unique_ptr<TcpStream> data = OpenData(command, 0);
  std::string text;
  std::vector<char> block(kDataBlock);
  // Reads until ReadSome returns 0, when the server has closed the data connection.
  while (std::size_t got = data->ReadSome(block.data(), block.size()))
    text.append(block.data(), got);
  // The data connection is closed before reading the completion reply.
  data.reset();
  FinishData();
  return text;
}

// progress counts only the bytes of this transfer, not the offset it started from.
void FtpClient::Download(const std::string& path, std::int64_t offset,
                         const std::function<void(std::string_view)>& take,
                         const Progress& progress) {
  std::unique_ptr<TcpStream> data = OpenData("RETR " + path, offset);
  std::vector<char> block(kDataBlock);
  std::int64_t received = 0;
  while (std::size_t got = data->ReadSome(block.data(), block.size())) {
    take(std::string_view(block.data(), got));
    received += static_cast<std::int64_t>(got);
    if (progress) progress(received);
  }
  data.reset();
  FinishData();
}

void FtpClient::Upload(const std::string& command,
                       const std::function<std::size_t(char*, std::size_t)>& read,
                       const Progress& progress) {
  std::unique_ptr<TcpStream> data = OpenData(command, 0);
  std::vector<char> block(kDataBlock);
  std::int64_t sent = 0;
  while (std::size_t got = read(block.data(), block.size())) {
    data->Send(std::string_view(block.data(), got));
    sent += static_cast<std::int64_t>(got);
    if (progress) progress(sent);
  }
  // Shutting down the send side tells the server the file has ended.
  data->ShutdownSend();
  data.reset();
  FinishData();
}

void FtpClient::CopyTo(FtpClient& target, const std::string& source,
                       const std::string& targetPath) {
  Expect("TYPE I");
  target.Expect("TYPE I");
  FtpEndpoint endpoint = target.PassiveEndpoint();
  std::array<std::uint8_t, 4> address{};
  int parts[4] = {};
  if (std::sscanf(endpoint.host.c_str(), "%d.%d.%d.%d", &parts[0], &parts[1], &parts[2],
                  &parts[3]) != 4) {
    throw FtpFailure(FtpErrorCode::kProtocolError, "The target server has no IPv4 address.");
  }
  for (int i = 0; i < 4; ++i)
    address[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(parts[i]);
  Expect("PORT " + PortArgument(address, endpoint.port));
  target.Write("STOR " + targetPath);
  NumericReply stored = target.ReadReply();
  if (!IsPreliminary(stored)) target.FailWith(stored, "The target server refused STOR");
  Write("RETR " + source);
  NumericReply sent = ReadReply();
  if (!IsPreliminary(sent)) {
    target.Command("ABOR");
    FailWith(sent, "The source server refused RETR");
  }
  // The source's completion reply is read first, then the target's.
  FinishData();
  target.FinishData();
}

}  // namespace vantrel
