#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "net/http_fetch.h"
#include "net/udp_socket.h"

namespace vantrel {

struct TftpClientSettings {
  int timeoutMs = 4000;
  int blockSize = 1500;  // requested; 512 when the server does not take the option
  int receiveBuffer = 8192;
  bool ascii = false;
};

// Bytes moved so far.
using TftpProgress = std::function<void(std::int64_t bytes)>;

// Reads the remote file into the local one (written under a temporary name, renamed once
// complete). Every wait lasts at most the time-out, resending the last packet meanwhile; an error
// packet, a time-out or the cancel fails with Failure.
void TftpGet(const std::string& host, int port, const std::string& remote, const std::string& local,
             const TftpClientSettings& settings, const TftpProgress& progress,
             const FetchCancel& cancel);
// Writes the local file to the server under the remote name.
void TftpPut(const std::string& host, int port, const std::string& local, const std::string& remote,
             const TftpClientSettings& settings, const TftpProgress& progress,
             const FetchCancel& cancel);

// The TFTP file server (IdTrivialFTPServer1): a listener thread and one thread per transfer,
// serving only inside the folder given at the start; names that would leave it are refused with
// an error packet. Destroying it stops every transfer and joins every thread.
class TftpServer {
 public:
  TftpServer(int port, std::string folder, int receiveBuffer);
  ~TftpServer();
  TftpServer(const TftpServer&) = delete;
  TftpServer& operator=(const TftpServer&) = delete;

  int Port() const { return socket_.Port(); }

 private:
  void Listen();
  void Serve(std::string request, UdpPeer peer);

  UdpSocket socket_;
  std::string folder_;
  int receiveBuffer_;
  FetchCancel stop_;
  std::mutex transfersLock_;
  struct Transfer {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> ended = std::make_shared<std::atomic<bool>>(false);
  };
  std::list<Transfer> transfers_;  // those that have ended are joined as new ones come
  std::thread listener_;
};

}  // namespace vantrel
