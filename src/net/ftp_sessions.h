#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/bridge/command_table.h"
#include "core/net/ftp_listing.h"
#include "net/ftp_client.h"
#include "net/ftp_keep_alive.h"

namespace vantrel {

class BridgeHost;

inline constexpr int kFtpSessionSlots = 10;

// What a session's operations leave for the status queries. Written by the thread that runs an
// operation, read by the main thread: always through the session's lock.
struct FtpSessionStatus {
  bool success = false;
  bool connected = false;
  FtpErrorCode error = FtpErrorCode::kNone;
  std::string lastReply;
  std::string currentDir;
  std::int64_t bytesTransferred = 0;
  std::int64_t transferTimeMs = 0;
  std::int64_t resumePosition = 0;  // of the transfer under way
  bool supportsResume = false;
  std::vector<FtpListEntry> files;
  std::vector<FtpListEntry> dirs;
};

// How a session logs in through a proxy (the codes "ftp_setproxy" sets).
enum FtpProxyType : int {
  kProxyNone,
  kProxyHost,
  kProxyHostUser,
  kProxyOpen,
  kProxySite,
  kProxyUserSite
};

struct FtpProxy {
  int type = kProxyNone;
  std::string server;
  int port = 21;
  std::string user;
  std::string password;
};

// The remote file whose start each kept FILE.part holds, by local file, for all sessions: a
// download continues a partial file only when it fetches the same remote file.
class PartialDownloads {
 public:
  void Note(const std::string& local, const std::string& source);
  void Forget(const std::string& local);
  std::string SourceOf(const std::string& local) const;

 private:
  mutable std::mutex lock_;
  std::map<std::string, std::string> sources_;
};

// One numbered session (TMFtp): its settings, its client and the status of its operations. An
// operation runs on a thread of its own; while it runs the session is busy.
class FtpSession {
 public:
  FtpSession(FtpClient::Log log, PartialDownloads& partials)
      : partials(partials),
        client(std::move(log)),
        keepAlive(client, connectionUse, [this] { NoteConnection(); }) {}
  // Stops the operation under way, joins its thread and closes the connection.
  ~FtpSession();

  PartialDownloads& partials;

  // Settings, main thread only.
  std::string server;
  int port = 21;
  std::string user;
  std::string password;
  std::string initialDir;
  int serverType = 0;
  FtpProxy proxy;
  bool async = false;
  // The server and port of the connection made last (the operation's thread only).
  std::string connectedServer;
  int connectedPort = 0;

  FtpClient client;          // used by the operation's thread while busy
  std::mutex connectionUse;  // held by whatever talks over the client's connection
  FtpKeepAlive keepAlive;
  std::atomic<bool> busy = false;
  std::thread worker;

  mutable std::mutex lock;
  FtpSessionStatus status;  // guarded by lock

  FtpSessionStatus Status() const {
    std::lock_guard<std::mutex> guard(lock);
    return status;
  }

 private:
  void NoteConnection() {
    std::lock_guard<std::mutex> guard(lock);
    status.connected = client.Connected();
  }
};

// The session family's state, owned by the host: the ten slots and the protocol log
// (MFtpMessenger1) of the one session attached to it.
class FtpSessions {
 public:
  explicit FtpSessions(BridgeHost& host) : host(host) {}
  ~FtpSessions();

  BridgeHost& host;
  PartialDownloads partials;
  std::array<std::unique_ptr<FtpSession>, kFtpSessionSlots> slots;

  // The log: lines of the attached session, each with its time of day.
  void Log(int session, const std::string& line);
  std::string LogText() const;
  void AttachLog(int session);

 private:
  mutable std::mutex logLock_;
  int loggedSession_ = 0;
  std::string logText_;
};

// "ftp_connect" … "ftp_mtransferfile", "ftp_setlogger" and "ftp_getloggerdata".
void RegisterFtpSessionCommands(CommandTable& table);

}  // namespace vantrel
