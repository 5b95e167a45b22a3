#include "net/tftp.h"

#include <optional>

#include "core/failure.h"
#include "core/net/tftp_packet.h"
#include "net/tcp_stream.h"
#include "net/transfer_file.h"

namespace vantrel {
namespace {

constexpr int kDefaultBlock = 512;
constexpr int kLargestBlock = 65464;
constexpr int kResendMs = 1000;
constexpr int kServerTimeoutMs = 5000;

// One side of a transfer: the socket, the peer once known, and the packet to resend while
// waiting.
class TftpExchange {
 public:
  TftpExchange(UdpSocket& socket, UdpPeer peer, int timeoutMs, const FetchCancel& cancel)
      : socket_(socket), peer_(peer), timeoutMs_(timeoutMs), cancel_(cancel) {}

  // Sends the packet and waits for the next one from the peer, resending it meanwhile; the
  // first answer fixes the peer's port when `adoptPort`. A packet from anyone else gets an
  // error packet. Fails after the time-out and on an error packet.
  TftpPacket Exchange(const std::string& packet, bool adoptPort = false) {
    socket_.SendTo(peer_, packet);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs_);
    for (;;) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                      deadline - std::chrono::steady_clock::now())
                      .count();
      if (left <= 0) throw Failure("The TFTP peer did not answer in time.");
      std::optional<UdpSocket::Received> got =
          socket_.Receive(static_cast<int>(std::min<long long>(left, kResendMs)), &cancel_);
      if (!got) {
        socket_.SendTo(peer_, packet);
        continue;
      }
      bool fromPeer =
          got->from.address == peer_.address && (adoptPort ? true : got->from.port == peer_.port);
      if (!fromPeer) {
        socket_.SendTo(got->from, TftpErrorPacket(TftpError::kUnknownTransfer, "Unknown transfer"));
        continue;
      }
      std::optional<TftpPacket> decoded = DecodeTftpPacket(got->datagram);
      if (!decoded) continue;
      if (adoptPort) {
        peer_.port = got->from.port;
        adoptPort = false;
      }
      if (decoded->opcode == TftpOpcode::kError) {
        throw Failure("The TFTP peer refused: " + decoded->errorText);
      }
      return *decoded;
    }
  }

  void Send(const std::string& packet) { socket_.SendTo(peer_, packet); }

 private:
  UdpSocket& socket_;
  UdpPeer peer_;
  int timeoutMs_;
  const FetchCancel& cancel_;
};

TftpOptions RequestOptions(int blockSize) {
  if (blockSize == kDefaultBlock || blockSize < 8 || blockSize > kLargestBlock) return {};
  return {{"blksize", std::to_string(blockSize)}};
}

// The block size the peer agreed to in an option acknowledgement.
int AgreedBlockSize(const TftpPacket& oack, int asked) {
  std::optional<std::string> value = TftpOptionValue(oack.options, "blksize");
  if (!value) return kDefaultBlock;
  int size = std::atoi(value->c_str());
  if (size < 8 || size > asked) throw Failure("The TFTP peer answered a wrong block size.");
  return size;
}

// Netascii back to local text, block by block: a CR at a block's end waits for the next block.
class NetasciiReader {
 public:
  std::string Take(std::string_view block, bool ascii) {
    if (!ascii) return std::string(block);
    std::string text = carry_ + std::string(block);
    carry_.clear();
    if (!text.empty() && text.back() == '\r') {
      carry_ = "\r";
      text.pop_back();
    }
    return FromNetascii(text);
  }
  std::string Rest() { return std::exchange(carry_, ""); }

 private:
  std::string carry_;
};

// Receives DATA blocks into the file until a short one, acknowledging each but the last, whose
// acknowledgement goes once the file is saved (the peer may look at it as soon as it has that);
// `first` is the answer to the request (or to the acknowledgement of the options).
void ReceiveBlocks(TftpExchange& exchange, TftpPacket first, int blockSize, bool ascii,
                   DownloadFile& file, const TftpProgress& progress) {
  NetasciiReader reader;
  std::uint16_t expected = 1;
  std::int64_t bytes = 0;
  TftpPacket packet = std::move(first);
  for (;;) {
    if (packet.opcode != TftpOpcode::kData) throw Failure("The TFTP peer sent no data.");
    if (packet.block != expected) {
      // A repeated block: acknowledge it again and wait for the one expected.
      packet = exchange.Exchange(TftpAck(static_cast<std::uint16_t>(expected - 1)));
      continue;
    }
    if (packet.data.size() > static_cast<std::size_t>(blockSize)) {
      throw Failure("The TFTP peer sent a block that is too long.");
    }
    file.Write(reader.Take(packet.data, ascii));
    bytes += static_cast<std::int64_t>(packet.data.size());
    if (progress) progress(bytes);
    if (packet.data.size() < static_cast<std::size_t>(blockSize)) {
      file.Write(reader.Rest());
      file.Commit();
      exchange.Send(TftpAck(expected));
      return;
    }
    packet = exchange.Exchange(TftpAck(expected));
    ++expected;
  }
}

// Sends the data in blocks, each once acknowledged; a last short (maybe empty) block ends it.
void SendBlocks(TftpExchange& exchange, const std::string& data, int blockSize,
                const TftpProgress& progress) {
  std::uint16_t block = 1;
  std::size_t offset = 0;
  for (;;) {
    std::size_t size = std::min(data.size() - offset, static_cast<std::size_t>(blockSize));
    std::string packet = TftpData(block, std::string_view(data).substr(offset, size));
    for (;;) {
      TftpPacket answer = exchange.Exchange(packet);
      if (answer.opcode == TftpOpcode::kAck && answer.block == block) break;
    }
    offset += size;
    if (progress) progress(static_cast<std::int64_t>(offset));
    if (size < static_cast<std::size_t>(blockSize)) return;
    ++block;
  }
}

std::string ReadWhole(const std::string& path) {
  UploadFile file(path);
  std::string data(static_cast<std::size_t>(file.Size()), '\0');
  std::size_t got = 0;
  while (got < data.size()) {
    std::size_t n = file.Read(data.data() + got, data.size() - got);
    if (n == 0) break;
    got += n;
  }
  data.resize(got);
  return data;
}

UdpPeer PeerOf(const std::string& host, int port) {
  return {ResolveIpv4(host), port};
}

const char* ModeWord(bool ascii) {
  return ascii ? "netascii" : "octet";
}

}  // namespace

void TftpGet(const std::string& host, int port, const std::string& remote, const std::string& local,
             const TftpClientSettings& settings, const TftpProgress& progress,
             const FetchCancel& cancel) {
  UdpSocket socket(0, settings.receiveBuffer);
  TftpExchange exchange(socket, PeerOf(host, port), settings.timeoutMs, cancel);
  DownloadFile file(local);
  TftpPacket first =
      exchange.Exchange(TftpRequest(TftpOpcode::kRead, remote, ModeWord(settings.ascii),
                                    RequestOptions(settings.blockSize)),
                        true);
  int blockSize = kDefaultBlock;
  if (first.opcode == TftpOpcode::kOptionAck) {
    blockSize = AgreedBlockSize(first, settings.blockSize);
    first = exchange.Exchange(TftpAck(0));
  }
  ReceiveBlocks(exchange, std::move(first), blockSize, settings.ascii, file, progress);
}

void TftpPut(const std::string& host, int port, const std::string& local, const std::string& remote,
             const TftpClientSettings& settings, const TftpProgress& progress,
             const FetchCancel& cancel) {
  std::string data = ReadWhole(local);
  if (settings.ascii) data = ToNetascii(data);
  UdpSocket socket(0, settings.receiveBuffer);
  TftpExchange exchange(socket, PeerOf(host, port), settings.timeoutMs, cancel);
  TftpPacket answer =
      exchange.Exchange(TftpRequest(TftpOpcode::kWrite, remote, ModeWord(settings.ascii),
                                    RequestOptions(settings.blockSize)),
                        true);
  int blockSize = kDefaultBlock;
  if (answer.opcode == TftpOpcode::kOptionAck) {
    blockSize = AgreedBlockSize(answer, settings.blockSize);
  } else if (answer.opcode != TftpOpcode::kAck || answer.block != 0) {
    throw Failure("The TFTP peer did not accept the write.");
  }
  SendBlocks(exchange, data, blockSize, progress);
}

TftpServer::TftpServer(int port, std::string folder, int receiveBuffer)
    : socket_(port, receiveBuffer), folder_(std::move(folder)), receiveBuffer_(receiveBuffer) {
  listener_ = std::thread([this] { Listen(); });
}

TftpServer::~TftpServer() {
  stop_.Cancel();
  listener_.join();
  std::lock_guard<std::mutex> guard(transfersLock_);
  for (Transfer& transfer : transfers_) transfer.thread.join();
}

void TftpServer::Listen() {
  while (!stop_.Cancelled()) {
    std::optional<UdpSocket::Received> got;
    try {
      got = socket_.Receive(kResendMs, &stop_);
    } catch (const std::exception&) {
      return;  // stopped
    }
    if (!got) continue;
    std::lock_guard<std::mutex> guard(transfersLock_);
    transfers_.remove_if([](Transfer& transfer) {
      if (!*transfer.ended) return false;
      transfer.thread.join();
      return true;
    });
    Transfer& transfer = transfers_.emplace_back();
    transfer.thread = std::thread(
        [this, ended = transfer.ended, request = std::move(got->datagram), peer = got->from] {
          Serve(request, peer);
          *ended = true;
        });
  }
}

// One request on a socket of its own: the file by its name inside the folder, or an error packet.
void TftpServer::Serve(std::string request, UdpPeer peer) {
  try {
    UdpSocket socket(0, receiveBuffer_);
    std::optional<TftpPacket> packet = DecodeTftpPacket(request);
    if (!packet || (packet->opcode != TftpOpcode::kRead && packet->opcode != TftpOpcode::kWrite)) {
      socket.SendTo(peer, TftpErrorPacket(TftpError::kIllegalOperation, "Illegal TFTP operation"));
      return;
    }
    std::optional<std::string> relative = ServedRelativePath(packet->fileName);
    if (!relative) {
      socket.SendTo(peer, TftpErrorPacket(TftpError::kAccessViolation, "Access violation"));
      return;
    }
    std::string path = folder_ + "\\" + *relative;
    bool ascii = packet->mode == "netascii";
    TftpExchange exchange(socket, peer, kServerTimeoutMs, stop_);
    int blockSize = kDefaultBlock;
    TftpOptions accepted;
    if (std::optional<std::string> asked = TftpOptionValue(packet->options, "blksize")) {
      int size = std::atoi(asked->c_str());
      if (size >= 8) {
        blockSize = std::min(size, kLargestBlock);
        accepted.emplace_back("blksize", std::to_string(blockSize));
      }
    }
    if (packet->opcode == TftpOpcode::kRead) {
      std::string data;
      try {
        data = ReadWhole(path);
      } catch (const Failure& failure) {
        socket.SendTo(peer, TftpErrorPacket(TftpError::kFileNotFound, failure.message()));
        return;
      }
      if (ascii) data = ToNetascii(data);
      if (!accepted.empty()) {
        TftpPacket ack = exchange.Exchange(TftpOptionAck(accepted));
        if (ack.opcode != TftpOpcode::kAck || ack.block != 0) return;
      }
      SendBlocks(exchange, data, blockSize, nullptr);
    } else {
      std::optional<DownloadFile> file;
      try {
        file.emplace(path);
      } catch (const Failure& failure) {
        socket.SendTo(peer, TftpErrorPacket(TftpError::kDiskFull, failure.message()));
        return;
      }
      TftpPacket first = exchange.Exchange(accepted.empty() ? TftpAck(0) : TftpOptionAck(accepted));
      ReceiveBlocks(exchange, std::move(first), blockSize, ascii, *file, nullptr);
    }
  } catch (const std::exception&) {
    // The peer gave up, went silent or the server stops: the transfer ends, the server goes on.
  }
}

}  // namespace vantrel
