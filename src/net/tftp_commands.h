#pragma once
#include <atomic>
#include <cstdint>
#include <memory>

#include "core/bridge/command_table.h"
#include "net/tftp.h"

namespace vantrel {

class BridgeHost;

// The TFTP family's state, owned by the host: the client's settings (IdTrivialFTP1), its two
// counters TftpTotal and TftpProgress, and the server (IdTrivialFTPServer1) whose port is fixed by
// its first start.
class TftpState {
 public:
  explicit TftpState(BridgeHost&) {}

  TftpClientSettings client;
  std::atomic<std::int64_t> total = 0;
  std::atomic<std::int64_t> progress = 0;
  FetchCancel clientCancel;
  std::unique_ptr<TftpServer> server;
  int serverPort = 0;  // 0 until the first start
};

// "startfileserver", "stopfileserver", "getfile", "sendfile", "tftp_getfilesize",
// "tftp_getprogress", "tftp_buffer", "tftp_timeout", "tftp_blocksize", "tftp_transfermode",
// "tftp_abort".
void RegisterTftpCommands(CommandTable& table);

}  // namespace vantrel
