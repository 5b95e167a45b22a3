/*
 * Implements the TFTP command family on the host-owned TftpState. Each command resolves its
 * arguments and then reads or changes the client settings, or starts or stops the single
 * TftpServer. getfile and sendfile share RunTransfer, which resets the counters and runs TftpGet
 * or TftpPut inside WaitForNetwork. Its progress callback stores byte counts into the atomic
 * counter that tftp_getprogress reads. tftp_abort cancels the client's FetchCancel and destroys
 * the server.
 */
#include "net/tftp_commands.h"

#include "bridge/bridge_host.h"
#include "core/bridge/call.h"
#include "core/failure.h"
#include "net/network_wait.h"
#include "net/transfer_file.h"
#include "platform/files.h"

namespace vantrel {
namespace {

constexpr int kTftpPort = 69;

TftpState& TftpOf(Call& call) {
  return HostOf(call).Family<TftpState>();
}

// An empty argument means port 69. A value outside 0 to 65535 throws Failure, and the message
// quotes the resolved text rather than the parsed number.
int PortArg(Call& call, int k) {
  std::string text = call.ResolveArg(k);
  int port = call.LenientInt(text.empty() ? "69" : text);
  if (port < 0 || port > 65535) throw Failure("Port " + text + " is not a valid port number.");
  return port;
}

void StartFileServer(Call& call) {
  TftpState& tftp = TftpOf(call);
  // The port is parsed before the running-server check, so an invalid port fails even when the
  // server already runs and the call would otherwise do nothing.
  int port = PortArg(call, 1);
  if (tftp.server) return;
  // The port of the first start stays the server's port.
  if (tftp.serverPort == 0) tftp.serverPort = port;
  // The server serves the current folder as it is at this start and takes the receive buffer set
  // by tftp_buffer so far; later changes reach only servers started after them.
  tftp.server =
      std::make_unique<TftpServer>(tftp.serverPort, CurrentFolder(), tftp.client.receiveBuffer);
}

void StopFileServer(Call& call) {
  TftpOf(call).server.reset();
}

using Transfer = void (*)(const std::string& host, int port, const std::string& from,
                          const std::string& to, const TftpClientSettings&, const TftpProgress&,
                          const FetchCancel&);

// `total` is 0 for getfile and -1 for sendfile. -1 asks for the local source's size, and a missing
// file (LocalFileSize gives -1) is clamped to 0, so TftpTotal never goes negative.
void RunTransfer(Call& call, Transfer transfer, std::int64_t total) {
  TftpState& tftp = TftpOf(call);
  std::string host = call.ResolveArg(1);
  int port = PortArg(call, 2);
  std::string from = call.ResolveArg(3);
  std::string to = call.ResolveArg(4);
  if (total < 0) total = LocalFileSize(from);
  tftp.total = std::max<std::int64_t>(total, 0);
  tftp.progress = 0;
  // tftp_abort cancels this same object, which is reset here before each transfer.
  tftp.clientCancel.Reset();
  // The transfer gets a copy, so later changes to tftp.client affect only the next transfer.
  TftpClientSettings settings = tftp.client;
  WaitForNetwork(call, [&] {
    // TftpGet and TftpPut share the Transfer signature, so `from` and `to` are remote then local
    // for getfile, and local then remote for sendfile.
    transfer(
        host, port, from, to, settings, [&tftp](std::int64_t bytes) { tftp.progress = bytes; },
        tftp.clientCancel);
  });
}

void GetFile(Call& call) {
  RunTransfer(call, TftpGet, 0);
}

void SendFile(Call& call) {
  RunTransfer(call, TftpPut, -1);
}

void GetFileSize(Call& call) {
  call.SetVariable(call.NameArg(1), std::to_string(TftpOf(call).total.load()));
}

void GetProgress(Call& call) {
  call.SetVariable(call.NameArg(1), std::to_string(TftpOf(call).progress.load()));
}

void Buffer(Call& call) {
  int size = call.LenientInt(call.ResolveArg(1));
  if (size > 0) TftpOf(call).client.receiveBuffer = size;
}

void Timeout(Call& call) {
  int timeout = call.LenientInt(call.ResolveArg(1));
  // No time-out (0 or less) would let a transfer wait for ever.
  if (timeout > 0) TftpOf(call).client.timeoutMs = timeout;
}

void BlockSize(Call& call) {
  int size = call.LenientInt(call.ResolveArg(1));
  // A size outside 8 to 65464 is ignored without failure, and the earlier block size (1500 by
  // default) stays.
  if (size >= 8 && size <= 65464) TftpOf(call).client.blockSize = size;
}

void TransferMode(Call& call) {
  std::string word = call.ResolveArg(1);
  // Only these exact words change the mode; any other text, such as "octet", leaves it as it was.
  if (word == "Octet") TftpOf(call).client.ascii = false;
  if (word == "Ascii") TftpOf(call).client.ascii = true;
}

void Abort(Call& call) {
  TftpState& tftp = TftpOf(call);
  tftp.clientCancel.Cancel();
  // Destroying the server ends its transfers as well; serverPort is kept, so a later
  // startfileserver reuses the first port.
  tftp.server.reset();
}

constexpr CommandEntry kCommands[] = {
    {"startfileserver", "1: UDP port (resolved; empty: 69, LenientInt)", "",
     "Starts the TFTP server on the current folder: it serves and accepts files inside it only. "
     "The port of the first start stays.",
     StartFileServer},
    {"stopfileserver", "none", "", "Stops the TFTP server.", StopFileServer},
    {"getfile",
     "1: server host; 2: port (empty: 69, LenientInt); 3: remote file; 4: local file (all "
     "resolved)",
     "", "Reads the remote file while the movie waits; the local file appears once complete.",
     GetFile},
    {"sendfile",
     "1: server host; 2: port (empty: 69, LenientInt); 3: local file; 4: remote file (all "
     "resolved)",
     "", "Writes the local file to the server while the movie waits.", SendFile},
    {"tftp_getfilesize", "1: result variable (name)", "TftpTotal, decimal",
     "The size of the transfer: the local file's for sendfile, 0 for getfile.", GetFileSize},
    {"tftp_getprogress", "1: result variable (name)", "TftpProgress, decimal",
     "Bytes moved by the current or last transfer.", GetProgress},
    {"tftp_buffer", "1: bytes (resolved, LenientInt)", "",
     "Receive buffer of the client and of servers started later.", Buffer},
    {"tftp_timeout", "1: milliseconds (resolved, LenientInt)", "",
     "The client's receive time-out; 0 or less changes nothing.", Timeout},
    {"tftp_blocksize", "1: bytes (resolved, LenientInt)", "",
     "The block size the client asks for (8 to 65464).", BlockSize},
    {"tftp_transfermode", "1: \"Octet\" or \"Ascii\" (resolved, exact)", "",
     "Octet or netascii transfers of the client.", TransferMode},
    {"tftp_abort", "none", "", "Ends the client's transfer (it fails) and stops the server.",
     Abort},
};

}  // namespace

void RegisterTftpCommands(CommandTable& table) {
  table.AddFamily("TFTP", kCommands);
}

}  // namespace vantrel
