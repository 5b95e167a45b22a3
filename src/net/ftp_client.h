#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/net/ftp_protocol.h"
#include "core/net/numeric_reply.h"
#include "net/tcp_stream.h"

namespace vantrel {

// The error codes a session keeps, numbered as "ftp_error" names them.
enum class FtpErrorCode {
  kNone = 0,
  kInternalError = 3,
  kGeneralWinsockError = 4,
  kConnReset = 6,
  kConnectTimeOut = 7,
  kConnectionRefused = 11,
  kProtocolError = 12,
  kCanceled = 13,
  kAddressResolutionError = 15,
  kPrematureDisconnect = 16,
  kFileOpen = 20,
  kFileWrite = 21,
  kFileRead = 22,
  kFileNotFound = 23,
  kTimeOut = 24,
  kAccessDenied = 26,
  kDataError = 27,
  kResumeFailed = 28,
  kPermissionDenied = 29,
  kBadUrl = 30,
  kNotConnected = 18,
  kNoProxyServer = 19
};

// A failed FTP step: the message a user is shown and the code a session keeps.
class FtpFailure : public Failure {
 public:
  FtpFailure(FtpErrorCode code, std::string message) : Failure(std::move(message)), code(code) {}
  FtpErrorCode code;
};

// The code for any failure of an FTP step.
FtpErrorCode FtpErrorCodeOf(const std::exception& failure);

struct FtpSettings {
  int timeoutMs = 30000;
  bool passive = false;  // active (PORT) data connections unless set
  bool binary = true;
  std::string account;  // sent when the server asks for one (332)
};

// One FTP control connection and the data connections of its transfers. All calls block, each
// network wait bounded by the time-out; Cancel (from another thread) makes the call under way fail
// within a quarter second. The log sees every command sent (PASS hidden) and every reply.
class FtpClient {
 public:
  using Log = std::function<void(const std::string& line)>;
  // Bytes of a transfer so far.
  using Progress = std::function<void(std::int64_t bytes)>;

  explicit FtpClient(Log log = nullptr) : log_(std::move(log)) {}
  // A client of a background download, stopped by the download's cancel.
  explicit FtpClient(FetchCancel& cancel) : cancel_(&cancel) {}
  FtpClient(const FtpClient&) = delete;
  FtpClient& operator=(const FtpClient&) = delete;

  FtpSettings settings;

  void Connect(const std::string& host, int port);
  void Login(const std::string& user, const std::string& password);
  // Ends the session politely (QUIT) and closes it; never fails.
  void Disconnect();
  bool Connected() const { return control_ != nullptr; }

  // Sends a command line and reads its reply, whatever it says.
  NumericReply Command(const std::string& line);
  // As Command, failing unless the reply is positive.
  NumericReply Expect(const std::string& line);

  std::string CurrentDir();
  // Nothing when the server gives no 213 reply with a number.
  std::optional<std::int64_t> Size(const std::string& path);
  // The modification time (MDTM); nothing when the server gives none.
  std::optional<FtpTime> ModifiedTime(const std::string& path);
  void Rename(const std::string& from, const std::string& to);

  // The whole answer of a listing command ("LIST", "NLST", with its argument).
  std::string Listing(const std::string& command);
  // RETR into `take` from the offset (REST when not 0).
  void Download(const std::string& path, std::int64_t offset,
                const std::function<void(std::string_view)>& take, const Progress& progress);
  // STOR (or APPE) from `read`, which fills the buffer and gives how much (0 at the end).
  void Upload(const std::string& command,
              const std::function<std::size_t(char*, std::size_t)>& read, const Progress& progress);
  // Copies a file from this server straight to the other's (PASV there, PORT here).
  void CopyTo(FtpClient& target, const std::string& source, const std::string& targetPath);
  // Whether the server announced REST STREAM in its features (asked once per connection).
  bool SupportsResume();

  const NumericReply& LastReply() const { return lastReply_; }
  FetchCancel& Cancel() { return *cancel_; }

 private:
  TcpStream& Control();
  NumericReply ReadReply();
  [[noreturn]] void FailWith(const NumericReply& reply, const std::string& what);
  std::unique_ptr<TcpStream> OpenData(const std::string& command, std::int64_t offset);
  std::unique_ptr<TcpStream> ConnectData(const FtpEndpoint& endpoint);
  FtpEndpoint PassiveEndpoint();
  void FinishData();
  void Write(const std::string& line);

  Log log_;
  std::unique_ptr<TcpStream> control_;
  NumericReply lastReply_;
  FetchCancel ownCancel_;
  FetchCancel* cancel_ = &ownCancel_;
  std::optional<bool> resume_;
};

}  // namespace vantrel
