/*
 * Implements the one-shot FTP commands and the background download command of the host's command
 * table. Each one-shot command reads its connection arguments through JobArgs and hands a small
 * piece of work to RunJob. RunJob opens a fresh FtpClient for that one job, runs it while the host
 * waits on the network, and reports any failure in a message box, so no connection outlives the
 * call. The only state these commands share is the host-owned FtpTransfers: the passive flag set
 * by ftpsetpassive and ftpunsetpassive, and the single grabber that ftpget starts, which reports
 * progress into a named variable through the main thread.
 */
#include "net/ftp_commands.h"

#include <windows.h>

#include <optional>

#include "bridge/bridge_host.h"
#include "core/bridge/call.h"
#include "core/failure.h"
#include "core/net/ftp_protocol.h"
#include "core/net/host_port.h"
#include "core/text/lists.h"
#include "net/ftp_client.h"
#include "net/network_wait.h"
#include "net/transfer_file.h"
#include "platform/main_thread.h"

namespace vantrel {
namespace {

// Used when the host argument names no port; ParseHostPort falls back to it.
constexpr int kDefaultPort = 21;

// The family state is fetched from the host on each call, so the passive flag and the grabber
// persist between commands.
FtpTransfers& TransfersOf(Call& call) {
  return HostOf(call).Family<FtpTransfers>();
}

// The connection of a one-shot job: host (or host:port), user name, password, remote folder.
struct FtpJob {
  std::string host;
  int port = kDefaultPort;
  std::string user;
  std::string password;
  std::string folder;
  bool passive = false;
};

// Arguments 1 to 4 are resolved; "srv:2121" splits into host "srv" and port 2121, while a bare
// host keeps port 21. The passive flag is read from the family state at this moment, so
// ftpsetpassive affects only jobs started after it.
FtpJob JobArgs(Call& call) {
  FtpJob job;
  std::string host = call.ResolveArg(1);
  job.user = call.ResolveArg(2);
  job.password = call.ResolveArg(3);
  job.folder = call.ResolveArg(4);
  HostPort address = ParseHostPort(host, kDefaultPort);
  job.host = address.host;
  job.port = address.port;
  job.passive = TransfersOf(call).passive;
  return job;
}

// Steps 1 to 5 of a one-shot job: connect, log in, change to the folder, do the work, disconnect.
// A failure shows the job's message in a message box and ends the job.
void RunJob(Call& call, const FtpJob& job, const char* failureMessage,
            const std::function<void(FtpClient&)>& work) {
  // A new client per job: nothing of the connection is kept between one-shot commands, and the
  // client is destroyed when RunJob returns.
  FtpClient client;
  client.settings.passive = job.passive;
  bool failed = false;
  // `failed` is set inside the waited lambda and read only after WaitForNetwork returns, so the
  // message box appears once the network work is over.
  WaitForNetwork(call, [&] {
    try {
      client.Connect(job.host, job.port);
      client.Login(job.user, job.password);
      // An empty folder skips CWD and the work runs in the login folder; Expect throws on a
      // non-positive reply, which counts as a failure like any other.
      if (!job.folder.empty()) client.Expect("CWD " + job.folder);
      work(client);
    } catch (const std::exception&) {
      // Every std::exception ends up here, so the caller only ever sees the fixed failureMessage,
      // whatever the cause.
      failed = true;
    }
    // Placed after the try so it runs on both the success and the failure path.
    client.Disconnect();
  });
  if (failed) {
    // The box has the host window as its owner and the application title as its caption; MB_OK
    // gives it a single button.
    HostWindow& window = HostOf(call).Window();
    MessageBoxA(window.Handle(), failureMessage, window.ApplicationTitle().c_str(), MB_OK);
  }
}

// Arguments 5 and 6 are the local and remote names; STOR replaces a remote file of that name.
// UploadFile is opened inside the work, so a local file that cannot be opened fails the job with
// the same message as a network failure. No progress callback is given.
void SendFtpFile(Call& call) {
  FtpJob job = JobArgs(call);
  std::string local = call.ResolveArg(5);
  std::string remote = call.ResolveArg(6);
  RunJob(call, job, "Sendfile failed, or folder Exists.", [&](FtpClient& client) {
    UploadFile file(local);
    client.Upload(
        "STOR " + remote, [&](char* buffer, std::size_t size) { return file.Read(buffer, size); },
        nullptr);
  });
}

// One body serves MKD, RMD and DELE: the verb and the failure message are template arguments, so
// each command entry gets its own plain function with the signature the table expects.
template <const char* kVerb, const char* kMessage>
void FolderJob(Call& call) {
  FtpJob job = JobArgs(call);
  std::string name = call.ResolveArg(5);
  RunJob(call, job, kMessage,
         [&](FtpClient& client) { client.Expect(std::string(kVerb) + " " + name); });
}

// These arrays exist to be template arguments of FolderJob, which needs objects with static
// storage duration; a string literal cannot be one.
constexpr char kMkd[] = "MKD";
constexpr char kRmd[] = "RMD";
constexpr char kDele[] = "DELE";
constexpr char kMakeFolderFailed[] = "Makefolder failed, or folder Exists.";
constexpr char kMakeDirFailed[] = "Makedir failed.";
constexpr char kRemoveDirFailed[] = "Removedir failed.";
constexpr char kDeleteFailed[] = "Delete File failed.";

// Arguments 5 and 6 are the old and the new name, handed to FtpClient::Rename.
void FtpRenameFile(Call& call) {
  FtpJob job = JobArgs(call);
  std::string from = call.ResolveArg(5);
  std::string to = call.ResolveArg(6);
  RunJob(call, job, "Rename failed.", [&](FtpClient& client) { client.Rename(from, to); });
}

// -1 stands for an unknown size: it is the start value, it stays when the job fails, and it
// replaces an empty optional from Size. The variable is written after every outcome, once any
// message box has been closed.
void FtpFileSize(Call& call) {
  FtpJob job = JobArgs(call);
  std::string file = call.ResolveArg(5);
  std::string result = call.NameArg(6);
  std::int64_t size = -1;
  RunJob(call, job, "Get Size failed.",
         [&](FtpClient& client) { size = client.Size(file).value_or(-1); });
  call.SetVariable(result, std::to_string(size));
}

// Only spaces are trimmed, not tabs. For "  *.txt " the first non-space is at 2 and the last at 6,
// giving length 5 and "*.txt"; an empty or all-space text gives "".
std::string TrimmedSpaces(std::string text) {
  std::size_t start = text.find_first_not_of(' ');
  if (start == std::string::npos) return "";
  return text.substr(start, text.find_last_not_of(' ') - start + 1);
}

void FtpGetFileList(Call& call) {
  FtpJob job = JobArgs(call);
  std::string mask = TrimmedSpaces(call.ResolveArg(5));
  std::string detail = call.ResolveArg(6);
  std::string result = call.NameArg(7);
  std::string listing;
  RunJob(call, job, "Get Filelist failed.", [&](FtpClient& client) {
    // Any word other than exactly "true" or "false" still connects, logs in and changes folder,
    // but lists nothing, so the result is an empty list with no message.
    if (detail != "true" && detail != "false") return;
    std::string verb = detail == "true" ? "LIST" : "NLST";
    // An empty mask sends the bare verb; otherwise, for instance, "NLST *.txt".
    listing = client.Listing(mask.empty() ? verb : verb + " " + mask);
  });
  // Written after every outcome; when the listing failed, `listing` was never assigned and the
  // result is empty. Lines are joined with commas.
  call.SetVariable(result, DelimitedList(LinesOf(listing), ","));
}

void FtpSetPassive(Call& call) {
  // Only jobs whose arguments are read afterwards see it; ftpget uses passive mode whatever this
  // flag says.
  TransfersOf(call).passive = true;
}

void FtpUnsetPassive(Call& call) {
  TransfersOf(call).passive = false;
}

// The grabber's handlers write into FtpGrabberStatusVar on the main thread.
void ReportGrabber(FtpTransfers& transfers, FetchCancel& cancel, const std::string& text) {
  RunOnMainThread([&] {
    // The cancel is checked on the main thread at the moment of writing, so a report queued before
    // a cancel is dropped. The variable name is read then too, from the family state.
    if (!cancel.Cancelled()) transfers.host.SetVariable(transfers.grabberStatusVar, text);
  });
}

// The arguments are read and the status variable name is stored before the running check, so an
// ignored start still redirects the reports of the running download to the new variable.
void FtpGet(Call& call) {
  FtpTransfers& transfers = TransfersOf(call);
  std::string url = call.ResolveArg(1);
  std::string file = call.ResolveArg(2);
  std::string user = call.ResolveArg(3);
  std::string password = call.ResolveArg(4);
  transfers.grabberStatusVar = call.NameArg(5);
  // A finished grabber is dropped so a new download can start; one still running makes this call
  // return without doing anything else.
  if (transfers.grabber && !transfers.grabber->Running()) transfers.grabber.reset();
  if (transfers.grabber) return;
  // The worker copies the strings it needs and holds only a reference to the family state;
  // FtpTransfers cancels the grabber in its destructor before its members are destroyed.
  transfers.grabber = std::make_unique<BackgroundDownload>(
      [&transfers, url, file, user, password](FetchCancel& cancel) {
        try {
          std::optional<FtpUrl> address = ParseFtpUrl(url);
          if (!address) throw Failure("\"" + url + "\" is not an FTP address.");
          // Binding the client to the download's cancel lets cancelling the BackgroundDownload
          // abort this client's network waits.
          FtpClient client(cancel);
          // Always passive, independent of ftpsetpassive.
          client.settings.passive = true;
          client.Connect(address->host, address->port);
          client.Login(user, password);
          // The data is written through DownloadFile and appears under the target name only at
          // Commit, so a failure leaves that name untouched.
          DownloadFile target(file);
          client.Download(
              address->path, 0, [&](std::string_view block) { target.Write(block); },
              [&](std::int64_t received) {
                // Each block reports the running total of received bytes as a decimal string.
                ReportGrabber(transfers, cancel, std::to_string(received));
              });
          // Commit comes before the disconnect, and "Done." is reported only after both.
          target.Commit();
          client.Disconnect();
          ReportGrabber(transfers, cancel, "Done.");
        } catch (const FtpFailure& failure) {
          ReportGrabber(transfers, cancel, failure.message());
        } catch (const Failure& failure) {
          ReportGrabber(transfers, cancel, failure.message());
        }
      });
}

constexpr char kJobArgs[] =
    "1: host, or host:port; 2: user name; 3: password; 4: remote folder (all resolved)";

// The table handed to AddFamily; the text columns document the arguments, the result and the
// behaviour of each handler listed in it.
constexpr CommandEntry kCommands[] = {
    {"sendftpfile", "as the FTP jobs (1 to 4); 5: local file; 6: remote name (resolved)", "",
     "Uploads the file, replacing one of that name; a failure shows \"Sendfile failed, or "
     "folder Exists.\"",
     SendFtpFile, 3},
    {"makeftpfolder", "as the FTP jobs (1 to 4); 5: folder name (resolved)", "",
     "Creates the remote folder (MKD); a failure shows a message.",
     FolderJob<kMkd, kMakeFolderFailed>, 3},
    {"ftpmakedir", "as the FTP jobs (1 to 4); 5: folder name (resolved)", "",
     "Creates the remote folder (MKD); a failure shows \"Makedir failed.\"",
     FolderJob<kMkd, kMakeDirFailed>, 3},
    {"ftpremovedir", "as the FTP jobs (1 to 4); 5: folder name (resolved)", "",
     "Removes the remote folder (RMD); a failure shows \"Removedir failed.\"",
     FolderJob<kRmd, kRemoveDirFailed>, 3},
    {"ftpdeletefile", "as the FTP jobs (1 to 4); 5: file name (resolved)", "",
     "Deletes the remote file (DELE); a failure shows \"Delete File failed.\"",
     FolderJob<kDele, kDeleteFailed>, 3},
    {"ftprenamefile", "as the FTP jobs (1 to 4); 5: old name; 6: new name (resolved)", "",
     "Renames (RNFR, RNTO); a failure shows \"Rename failed.\"", FtpRenameFile, 3},
    {"ftpfilesize", "as the FTP jobs (1 to 4); 5: file name (resolved); 6: result (name)",
     "the size from a 213 reply; -1 otherwise, also after a failure",
     "Asks the file's size (SIZE).", FtpFileSize, 3},
    {"ftpgetfilelist",
     "as the FTP jobs (1 to 4); 5: mask or path; 6: \"true\" or \"false\" (resolved); 7: result "
     "(name)",
     "the listing's lines joined by \",\"",
     "Lists the folder: LIST for \"true\", NLST for "
     "\"false\", nothing for another word.",
     FtpGetFileList, 3},
    {"ftpsetpassive", "none", "", "The FTP jobs use passive data connections.", FtpSetPassive},
    {"ftpunsetpassive", "none", "", "The FTP jobs use active data connections (PORT).",
     FtpUnsetPassive},
    {"ftpget",
     "1: ftp://host[:port]/path; 2: local file; 3: user name; 4: password (all resolved); 5: "
     "status variable (name)",
     "status variable: received bytes after each block, then \"Done.\", or the error text",
     "Downloads in the background; the file appears once complete. A start while one runs is "
     "ignored.",
     FtpGet, 4},
};

}  // namespace

FtpTransfers::~FtpTransfers() {
  // Only cancels here; the grabber object itself is destroyed with the unique_ptr member after
  // this body.
  if (grabber) grabber->Cancel();
}

void RegisterFtpCommands(CommandTable& table) {
  // All entries are registered under one family name.
  table.AddFamily("FTP jobs", kCommands);
}

}  // namespace vantrel
