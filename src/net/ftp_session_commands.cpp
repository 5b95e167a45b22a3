/*
 * Implements the numbered FTP session commands. Ten slots in the host-owned FtpSessions each hold
 * an FtpSession with its own client, keep-alive timer and status. Setting commands change session
 * fields directly, while each network action is wrapped as an Operation for RunOperation, which
 * marks the session busy, holds its connection lock and records success, error code and last reply
 * in the lock-guarded status that the query commands read. Listing queries refresh the listing
 * synchronously before answering. Downloads keep a partial file whose source PartialDownloads
 * records, so a later download of the same file to the same name can continue it.
 */
#include <windows.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string_view>

#include "bridge/bridge_host.h"
#include "core/bridge/call.h"
#include "core/failure.h"
#include "core/net/host_port.h"
#include "core/text/lists.h"
#include "net/ftp_sessions.h"
#include "net/network_wait.h"
#include "net/transfer_file.h"
#include "platform/main_thread.h"

namespace vantrel {
namespace {

// The interval set by ftp_noop "true", matching the 30 seconds in its description.
constexpr int kKeepAliveSeconds = 30;
// How long a destroyed session waits, in milliseconds, for its asynchronous operation to clear
// busy before joining the worker.
constexpr unsigned kStopTimeoutMs = 10000;

// Indexed by the numeric value of FtpErrorCode, so order matters: kConnReset (6) reads
// "ftpConnReset", kTimeOut (24) reads "ftpTimeOut" and kBadUrl (30) reads "ftpBadURL". Inserting
// or removing a name shifts every later code.
constexpr std::string_view kErrorNames[] = {"ftpNone",
                                            "ftpNetworkDown",
                                            "ftpInvalidAddress",
                                            "ftpInternalError",
                                            "ftpGeneralWinsockError",
                                            "ftpConnAborted",
                                            "ftpConnReset",
                                            "ftpConnectTimeOut",
                                            "ftpOutofSockets",
                                            "ftpNetworkUnreachable",
                                            "ftpAddressNotAvailable",
                                            "ftpConnectionRefused",
                                            "ftpProtocolError",
                                            "ftpCanceled",
                                            "ftpUnknown",
                                            "ftpAddressResolutionError",
                                            "ftpPrematureDisconnect",
                                            "ftpHostUnreachable",
                                            "ftpNoServer",
                                            "ftpNoProxyServer",
                                            "ftpFileOpen",
                                            "ftpFileWrite",
                                            "ftpFileRead",
                                            "ftpFileNotFound",
                                            "ftpTimeOut",
                                            "ftpServerDown",
                                            "ftpAccessDenied",
                                            "ftpDataError",
                                            "ftpResumeFailed",
                                            "ftpPermissionDenied",
                                            "ftpBadURL",
                                            "ftpTransferType",
                                            "ftpTransferPort",
                                            "ftpTransferFatalPort",
                                            "ftpTransferGet",
                                            "ftpTransferPut",
                                            "ftpTransferFatalError",
                                            "ftpTransferResumeFailed"};

struct NamedCode {
  std::string_view word;
  int code;
};

// Words are matched exactly and case-sensitively; the codes skip 1 and 19.
constexpr NamedCode kServerTypes[] = {
    {"AutoDetect", 0}, {"UNIX", 2},   {"ULTRIX", 3},   {"Clix", 4},       {"Chameleon", 5},
    {"NCSA", 6},       {"QVT", 7},    {"ftpstBSD", 8}, {"ftpstSunOS", 9}, {"VmsMultinet", 10},
    {"VmsUcx", 11},    {"MVS", 12},   {"VM", 13},      {"VMVPS", 14},     {"MSFTP", 15},
    {"NetTerm", 16},   {"ServU", 17}, {"WFTPD", 18},   {"Netware", 20},   {"NetPresenz", 21}};

// An unknown word leaves the session's proxy type as it was (see FtpSetProxy).
constexpr NamedCode kProxyTypes[] = {{"None", 0}, {"Host", 1}, {"HostUser", 2},
                                     {"Open", 3}, {"Site", 4}, {"UserSite", 5}};

// Linear search where the first match wins; the array reference carries N, so any table size
// works. An unknown word, including one that differs only in case, gives nothing.
template <std::size_t N>
std::optional<int> CodeOfWord(const NamedCode (&table)[N], const std::string& word) {
  for (const NamedCode& entry : table) {
    if (entry.word == word) return entry.code;
  }
  return std::nullopt;
}

FtpSessions& SessionsOf(Call& call) {
  return HostOf(call).Family<FtpSessions>();
}

// Numbers outside 1 to kFtpSessionSlots fail with a message that quotes the argument as given.
int SessionNumber(Call& call) {
  std::string text = call.ResolveArg(1);
  int number = call.StrictInt(text);
  if (number < 1 || number > kFtpSessionSlots) {
    throw Failure("There is no FTP session " + text + ": the sessions are numbered 1 to 10.");
  }
  return number;
}

std::unique_ptr<FtpSession>& SlotOf(Call& call, int number) {
  // Session k lives at index k-1; callers pass a number already checked.
  return SessionsOf(call).slots[static_cast<std::size_t>(number - 1)];
}

// The session of argument 1; a failure for an empty slot.
FtpSession& SessionArg(Call& call) {
  int number = SessionNumber(call);
  std::unique_ptr<FtpSession>& session = SlotOf(call, number);
  if (!session) {
    throw Failure("FTP session " + std::to_string(number) +
                  " is not open: connect it with ftp_connect first.");
  }
  return *session;
}

// Joins the thread of an asynchronous operation that has ended.
void JoinEnded(FtpSession& session) {
  // busy is cleared only at the very end of the worker's run, so joining now waits at most for the
  // thread to return, and a worker still busy is left alone. It has to run before a new
  // std::thread is assigned to `worker`, because assigning to a joinable thread terminates the
  // program.
  if (session.worker.joinable() && !session.busy) session.worker.join();
}

// Takes the status lock because queries read the status on the main thread while an asynchronous
// worker writes it. The last reply and the connected flag are sampled from the client after the
// operation, and resumePosition is zeroed because nothing is under way any more.
void RecordOutcome(FtpSession& session, bool success, FtpErrorCode error) {
  std::lock_guard<std::mutex> guard(session.lock);
  session.status.success = success;
  session.status.error = error;
  session.status.lastReply = session.client.LastReply().text;
  session.status.connected = session.client.Connected();
  session.status.resumePosition = 0;  // nothing is under way any more
}

using Operation = std::function<void(FtpSession&)>;

// Runs one operation of the session: while the movie waits (processing messages), or, in
// asynchronous mode, on a thread of the session's own while the command returns at once. A second
// operation while one runs is refused.
void RunOperation(Call& call, FtpSession& session, Operation operation) {
  // Reaping first lets a finished asynchronous worker free the thread before the busy check.
  JoinEnded(session);
  if (session.busy) throw Failure("The FTP session is busy with another operation.");
  // busy is set on the calling thread before anything runs, so a command issued right after an
  // asynchronous start is refused. The cancel is reset so an abort aimed at an earlier operation
  // cannot fail this one.
  session.busy = true;
  session.client.Cancel().Reset();
  // The session is captured by reference and the operation by move; ~FtpSession joins the worker,
  // so the session outlives the lambda.
  auto run = [&session, operation = std::move(operation)] {
    bool success = true;
    FtpErrorCode error = FtpErrorCode::kNone;
    // Holding connectionUse for the whole operation makes the keep-alive's try_lock fail, so no
    // NOOP is sent in the middle of this operation's commands.
    std::lock_guard<std::mutex> use(session.connectionUse);
    try {
      operation(session);
    } catch (const std::exception& failure) {
      success = false;
      // Only the code is kept, not the message; the script reads it with ftp_error, along with the
      // server's last reply.
      error = FtpErrorCodeOf(failure);
    }
    // Any outcome counts as use, so the next NOOP is a full interval away.
    session.keepAlive.Used();
    // After an abort or a time-out, replies still on their way would answer later commands:
    // the connection is closed.
    if (error == FtpErrorCode::kCanceled || error == FtpErrorCode::kTimeOut) {
      // The cancel is reset first so that the QUIT sent by Disconnect is not failed by the cancel
      // that is still set.
      session.client.Cancel().Reset();
      session.client.Disconnect();
    }
    // The outcome is recorded before busy drops, so a poller that sees busy false reads this
    // operation's result.
    RecordOutcome(session, success, error);
    session.busy = false;
  };
  // Asynchronous: the command returns at once and failures reach the script only through the
  // status. Synchronous: the movie keeps processing messages while it waits, which is how a
  // command can re-enter for a session that is already busy.
  if (session.async) {
    session.worker = std::thread(run);
  } else {
    WaitForNetwork(call, run);
  }
}

void Connect(FtpSession& session, const std::string& server, int port) {
  // The target is recorded before the attempt; Login compares it with its own settings to decide
  // whether to reconnect.
  session.connectedServer = server;
  session.connectedPort = port;
  session.client.Connect(server, port);
}

// The server argument: a name or address, or "name:port".
void SetServer(FtpSession& session, const std::string& server) {
  // A port in the text wins ("srv:2121" gives 2121); otherwise the session's current port is kept.
  HostPort address = ParseHostPort(server, session.port);
  session.server = address.host;
  session.port = address.port;
}

std::string Trimmed(std::string text) {
  // Leading and trailing spaces only; "  " gives "".
  std::size_t start = text.find_first_not_of(' ');
  if (start == std::string::npos) return "";
  std::size_t end = text.find_last_not_of(' ');
  return text.substr(start, end - start + 1);
}

// Empties a slot. A session whose operation runs further up this thread's stack (a command the
// movie issued while it waited) cannot go yet: its operation is aborted and the call fails.
void EmptySlot(std::unique_ptr<FtpSession>& slot, int number) {
  // busy with no joinable worker means the operation runs synchronously further up this same
  // thread, and destroying the session would pull it from under that frame. A busy asynchronous
  // session is destroyed instead, and ~FtpSession cancels its operation and joins the worker.
  if (slot && slot->busy && !slot->worker.joinable()) {
    slot->client.Cancel().Cancel();
    throw Failure("FTP session " + std::to_string(number) +
                  " is busy: its operation was aborted; try again once it has ended.");
  }
  slot.reset();
}

void FtpConnect(Call& call) {
  int number = SessionNumber(call);
  std::string server = Trimmed(call.ResolveArg(2));
  FtpSessions& sessions = SessionsOf(call);
  std::unique_ptr<FtpSession>& slot = SlotOf(call, number);
  // Any earlier session in the slot goes first; when that throws, the slot keeps its old session.
  EmptySlot(slot, number);
  // The log callback captures the family and the slot number, so lines are kept only while this
  // slot is the logged one. The family's partial-download record is handed to the new session.
  slot = std::make_unique<FtpSession>(
      [&sessions, number](const std::string& line) { sessions.Log(number, line); },
      sessions.partials);
  SetServer(*slot, server);
  // Server and port are copied into the operation now, so a later ftp_port does not change this
  // connect.
  RunOperation(call, *slot, [server = slot->server, port = slot->port](FtpSession& s) {
    Connect(s, server, port);
  });
}

void RefreshCurrentDir(FtpSession& session) {
  // The network call runs outside the status lock so queries are not held up by it; only the store
  // is locked.
  std::string folder = session.client.CurrentDir();
  std::lock_guard<std::mutex> guard(session.lock);
  session.status.currentDir = folder;
}

// The server as a proxy is told it: "host", or "host:port" for another port than 21.
std::string ProxyTarget(const std::string& server, int port) {
  // Server "srv" with port 2121 gives "srv:2121"; with port 21 it gives "srv".
  return port == 21 ? server : server + ":" + std::to_string(port);
}

std::string LoginName(const std::string& user) {
  // Used only in the combined user@host forms; the plain forms pass an empty name to Login as it
  // is.
  return user.empty() ? "anonymous" : user;
}

// The log-in sequence of each proxy type, on a connection to the proxy.
void LoginThroughProxy(FtpClient& client, const FtpProxy& proxy, const std::string& target,
                       const std::string& user, const std::string& password) {
  // With user "u", password "p", proxy user "pu", proxy password "pp" and target "srv": Host sends
  // "u@srv"; UserSite sends "u@pu@srv" with password "p@pp".
  switch (proxy.type) {
    case kProxyHost:
      client.Login(LoginName(user) + "@" + target, password);
      break;
    case kProxyHostUser:
      // HostUser logs in twice on one connection: first as the proxy user (skipped when none is
      // set), then as user@target.
      if (!proxy.user.empty()) client.Login(proxy.user, proxy.password);
      client.Login(LoginName(user) + "@" + target, password);
      break;
    case kProxyOpen:
    case kProxySite:
      if (!proxy.user.empty()) client.Login(proxy.user, proxy.password);
      // Open and Site differ only in the verb; Expect fails the log-in unless the proxy accepts
      // the target.
      client.Expect((proxy.type == kProxyOpen ? "OPEN " : "SITE ") + target);
      client.Login(user, password);
      break;
    case kProxyUserSite:
      client.Login(LoginName(user) + "@" + proxy.user + "@" + target,
                   password + "@" + proxy.password);
      break;
    // Any type not named above logs in directly with the plain user and password.
    default:
      client.Login(user, password);
  }
}

// A snapshot of the session's settings taken on the calling thread, so an operation running on the
// worker thread does not read fields that a later setting command changes.
struct LoginSettings {
  std::string user;
  std::string password;
  std::string server;
  int port;
  std::string initialDir;
  FtpProxy proxy;
};

void Login(FtpSession& s, const LoginSettings& login) {
  if (login.proxy.type != kProxyNone) {
    if (login.proxy.server.empty()) {
      // Reported by ftp_error as "ftpNoProxyServer".
      throw FtpFailure(FtpErrorCode::kNoProxyServer, "No FTP proxy server is set.");
    }
    // The proxy's sequence starts on a fresh connection.
    Connect(s, login.proxy.server, login.proxy.port);
    LoginThroughProxy(s.client, login.proxy, ProxyTarget(login.server, login.port), login.user,
                      login.password);
  } else {
    // Settings given after the connect (port, server) take effect here.
    if (!s.client.Connected() || s.connectedServer != login.server ||
        s.connectedPort != login.port) {
      // Example: after ftp_connect to "srv" on its default port and then ftp_port 2121,
      // connectedPort still holds the old port, differs from 2121, and the client reconnects
      // before logging in.
      Connect(s, login.server, login.port);
    }
    s.client.Login(login.user, login.password);
  }
  // Asked right after the log-in and copied into the status for ftp_supportsresume.
  bool resume = s.client.SupportsResume();
  {
    std::lock_guard<std::mutex> guard(s.lock);
    s.status.supportsResume = resume;
  }
  // A failed CWD fails the whole log-in operation, even though the server has already accepted the
  // user.
  if (!login.initialDir.empty()) s.client.Expect("CWD " + login.initialDir);
  // Refreshed even without an initial folder, so ftp_getdir gives the log-in folder.
  RefreshCurrentDir(s);
}

void FtpLogin(Call& call) {
  FtpSession& session = SessionArg(call);
  // The user and password are kept on the session and also copied into the snapshot, together with
  // the proxy, so a later ftp_setproxy affects only the next log-in.
  session.user = call.ResolveArg(2);
  session.password = call.ResolveArg(3);
  LoginSettings login{session.user, session.password,   session.server,
                      session.port, session.initialDir, session.proxy};
  RunOperation(call, session, [login](FtpSession& s) { Login(s, login); });
}

void FtpAccount(Call& call) {
  FtpSession& session = SessionArg(call);
  // Set directly, with no operation; the client sends it when a server asks for an account.
  session.client.settings.account = call.ResolveArg(2);
}

void FtpClose(Call& call) {
  // Only the number is checked, so closing an empty slot is allowed and does nothing.
  int number = SessionNumber(call);
  EmptySlot(SlotOf(call, number), number);
}

void FtpAbort(Call& call) {
  FtpSession& session = SessionArg(call);
  // Sets the cancel only while busy; the operation then ends as kCanceled and RunOperation closes
  // the connection.
  if (session.busy) session.client.Cancel().Cancel();
}

void FtpPort(Call& call) {
  FtpSession& session = SessionArg(call);
  // Checked only by StrictInt; it is used by the next log-in, which reconnects when it differs
  // from the connected port.
  session.port = call.StrictInt(call.ResolveArg(2));
}

void FtpTimeout(Call& call) {
  FtpSession& session = SessionArg(call);
  int timeout = call.StrictInt(call.ResolveArg(2));
  // The time-out counts in seconds; none (0) or less would let a wait run for ever.
  if (timeout > 0 && !session.busy) session.client.settings.timeoutMs = timeout * 1000;
}

// A "true"/"false" argument; nothing for another word.
std::optional<bool> TruthArg(Call& call, int k) {
  // Only the exact lower-case words count: "True" or "1" give nothing, and callers then leave
  // their setting unchanged.
  std::string word = call.ResolveArg(k);
  if (word == "true") return true;
  if (word == "false") return false;
  return std::nullopt;
}

void FtpPassive(Call& call) {
  FtpSession& session = SessionArg(call);
  // Ignored while busy, so a running transfer never sees the mode change.
  if (auto passive = TruthArg(call, 2); passive && !session.busy) {
    session.client.settings.passive = *passive;
  }
}

void FtpTransferMode(Call& call) {
  FtpSession& session = SessionArg(call);
  std::string word = call.ResolveArg(2);
  // Both a busy session and an unknown word leave the mode unchanged.
  if (session.busy) return;
  if (word == "binary") session.client.settings.binary = true;
  if (word == "ascii") session.client.settings.binary = false;
}

void FtpAsync(Call& call) {
  FtpSession& session = SessionArg(call);
  // Allowed while busy: it only chooses how the next operation runs.
  if (auto async = TruthArg(call, 2)) session.async = *async;
}

void FtpNoop(Call& call) {
  FtpSession& session = SessionArg(call);
  // "true" sets a 30-second interval and starts the timer's thread on first use; "false" switches
  // the timer off.
  if (auto on = TruthArg(call, 2)) session.keepAlive.SetInterval(*on ? kKeepAliveSeconds : 0);
}

void FtpInitialDir(Call& call) {
  // Used at the next ftp_login; an empty folder skips CWD.
  SessionArg(call).initialDir = call.ResolveArg(2);
}

void FtpSetServerType(Call& call) {
  FtpSession& session = SessionArg(call);
  // An unknown word leaves the stored type unchanged.
  if (auto code = CodeOfWord(kServerTypes, call.ResolveArg(2))) session.serverType = *code;
}

void FtpSetProxy(Call& call) {
  FtpSession& session = SessionArg(call);
  std::optional<int> type = CodeOfWord(kProxyTypes, call.ResolveArg(2));
  std::string server = call.ResolveArg(3);
  int port = call.StrictInt(call.ResolveArg(4));
  // An unknown type word keeps the previous type, but server, port, user and password are replaced
  // whatever the type.
  if (type) session.proxy.type = *type;
  session.proxy.server = server;
  session.proxy.port = port;
  session.proxy.user = call.ResolveArg(5);
  session.proxy.password = call.ResolveArg(6);
}

void FtpSetLogger(Call& call) {
  std::string text = call.ResolveArg(1);
  // LenientInt, unlike the other commands; the slot does not have to be open, since only the
  // number is stored.
  int number = call.LenientInt(text);
  if (number < 1 || number > kFtpSessionSlots) {
    throw Failure("There is no FTP session " + text + ": the sessions are numbered 1 to 10.");
  }
  SessionsOf(call).AttachLog(number);
}

void FtpGetLoggerData(Call& call) {
  // Gives the whole accumulated text; nothing in these commands clears it.
  call.SetVariable(call.NameArg(1), SessionsOf(call).LogText());
}

// Status queries.

void WriteTruth(Call& call, bool value) {
  // Argument 2 is the result variable for every status query.
  call.SetVariable(call.NameArg(2), value ? "true" : "false");
}

void FtpIsConnected(Call& call) {
  FtpSession& session = SessionArg(call);
  // Reads the flag recorded after the last operation rather than asking the client.
  WriteTruth(call, session.Status().connected);
}

void FtpIsBusy(Call& call) {
  FtpSession& session = SessionArg(call);
  // Reaps a finished worker first, then reports the live flag.
  JoinEnded(session);
  WriteTruth(call, session.busy);
}

void FtpSuccess(Call& call) {
  WriteTruth(call, SessionArg(call).Status().success);
}

void FtpSupportsResume(Call& call) {
  WriteTruth(call, SessionArg(call).Status().supportsResume);
}

void FtpLastReply(Call& call) {
  call.SetVariable(call.NameArg(2), SessionArg(call).Status().lastReply);
}

void FtpGetDir(Call& call) {
  call.SetVariable(call.NameArg(2), SessionArg(call).Status().currentDir);
}

void FtpBytesTransferred(Call& call) {
  call.SetVariable(call.NameArg(2), std::to_string(SessionArg(call).Status().bytesTransferred));
}

void FtpTransferTime(Call& call) {
  call.SetVariable(call.NameArg(2), std::to_string(SessionArg(call).Status().transferTimeMs));
}

void FtpResumePosition(Call& call) {
  call.SetVariable(call.NameArg(2), std::to_string(SessionArg(call).Status().resumePosition));
}

void FtpError(Call& call) {
  // The code's numeric value indexes kErrorNames; a value past the table writes nothing and the
  // variable keeps its old value.
  auto code = static_cast<std::size_t>(SessionArg(call).Status().error);
  if (code < std::size(kErrorNames)) call.SetVariable(call.NameArg(2), kErrorNames[code]);
}

// Listings.

void RefreshListing(FtpSession& session) {
  // The listing and the folder are fetched before the lock; both lists are then replaced under one
  // lock, so a reader never sees one list new and the other old.
  std::vector<FtpListEntry> entries = ParseListing(session.client.Listing("LIST"));
  std::string folder = session.client.CurrentDir();
  std::lock_guard<std::mutex> guard(session.lock);
  session.status.files.clear();
  session.status.dirs.clear();
  for (FtpListEntry& entry : entries) {
    (entry.directory ? session.status.dirs : session.status.files).push_back(std::move(entry));
  }
  session.status.currentDir = folder;
}

// Refreshes the listing (while the movie waits, also in asynchronous mode: the answer is needed
// now) and gives the session's status.
FtpSessionStatus Listed(Call& call, FtpSession& session) {
  // async is switched off for this refresh and restored on both paths, so the query reads a fresh
  // listing before returning. RunOperation throws only for a busy session; a failed listing is
  // merely recorded, so the status keeps the previous lists.
  bool async = session.async;
  session.async = false;
  try {
    RunOperation(call, session, RefreshListing);
  } catch (...) {
    session.async = async;
    throw;
  }
  session.async = async;
  return session.Status();
}

void FtpRefresh(Call& call) {
  Listed(call, SessionArg(call));
}

using EntriesOf = std::vector<FtpListEntry> FtpSessionStatus::*;

std::string NameList(const std::vector<FtpListEntry>& entries) {
  // An empty list gives "." so the result is never empty; "a.txt" and "b.txt" give "a.txt,b.txt".
  if (entries.empty()) return ".";
  std::vector<std::string> names;
  for (const FtpListEntry& entry : entries) names.push_back(entry.name);
  return DelimitedList(names, ",");
}

std::string DetailList(const std::vector<FtpListEntry>& entries) {
  // Six fields per entry joined by ",", and entries joined by ";"; an empty list gives ".".
  if (entries.empty()) return ".";
  std::vector<std::string> items;
  for (const FtpListEntry& e : entries) {
    items.push_back(
        DelimitedList({e.name, e.dateTime, e.size, e.attributes, e.owner, e.group}, ","));
  }
  return DelimitedList(items, ";");
}

template <EntriesOf kEntries, std::string (*kFormat)(const std::vector<FtpListEntry>&)>
void ListQuery(Call& call) {
  // The template arguments pick the list (files or dirs) and its format, so four commands share
  // this body.
  FtpSession& session = SessionArg(call);
  std::string result = call.NameArg(2);
  FtpSessionStatus status = Listed(call, session);
  call.SetVariable(result, kFormat(status.*kEntries));
}

using FieldOfEntry = std::string FtpListEntry::*;

// A field of the listed entry named exactly by argument 2; nothing written when none is.
template <EntriesOf kEntries, FieldOfEntry kField>
void EntryQuery(Call& call) {
  FtpSession& session = SessionArg(call);
  std::string name = call.ResolveArg(2);
  std::string result = call.NameArg(3);
  FtpSessionStatus status = Listed(call, session);
  for (const FtpListEntry& entry : status.*kEntries) {
    // Exact, case-sensitive comparison; the first match wins, and with no match the variable is
    // left as it was.
    if (entry.name == name) {
      call.SetVariable(result, entry.*kField);
      return;
    }
  }
}

template <EntriesOf kEntries>
void ExistsQuery(Call& call) {
  FtpSession& session = SessionArg(call);
  std::string name = call.ResolveArg(2);
  std::string result = call.NameArg(3);
  // When the refresh failed, the previous lists are the ones searched.
  FtpSessionStatus status = Listed(call, session);
  bool found = false;
  for (const FtpListEntry& entry : status.*kEntries) found = found || entry.name == name;
  call.SetVariable(result, found ? "true" : "false");
}

// Remote operations.

// The items of a list argument: cut at every ","; an empty item keeps its place, an empty rest
// after the last comma is no item.
std::vector<std::string> ListItems(const std::string& text) {
  // "a,,b," gives "a", "" and "b"; "," gives one empty item; "" gives none.
  std::vector<std::string> items;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t comma = text.find(',', start);
    if (comma == std::string::npos) comma = text.size();
    items.push_back(text.substr(start, comma - start));
    start = comma + 1;
  }
  return items;
}

void ChangeDir(FtpSession& s, const std::string& folder) {
  s.client.Expect("CWD " + folder);
  // Refreshed so that ftp_getdir shows the folder as the server reports it.
  RefreshCurrentDir(s);
}

void MakeDir(FtpSession& s, const std::string& folder) {
  s.client.Expect("MKD " + folder);
}

void DeleteDir(FtpSession& s, const std::string& folder) {
  s.client.Expect("RMD " + folder);
}

void DeleteFile(FtpSession& s, const std::string& file) {
  s.client.Expect("DELE " + file);
}

// A moved file keeps its name inside the target folder.
void MoveFile(FtpSession& s, const std::string& file, const std::string& target) {
  // File "in/a.txt" with target "done" or "done/" becomes "done/a.txt"; an empty target gives
  // "a.txt", a name relative to the current folder.
  std::size_t slash = file.find_last_of('/');
  std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
  s.client.Rename(file,
                  target.empty() || target.back() == '/' ? target + name : target + "/" + name);
}

void SetTransferStatus(FtpSession& s, std::int64_t bytes, std::int64_t ms, std::int64_t resume) {
  // Locked because queries read these fields while a worker updates them.
  std::lock_guard<std::mutex> guard(s.lock);
  s.status.bytesTransferred = bytes;
  s.status.transferTimeMs = ms;
  s.status.resumePosition = resume;
}

using Clock = std::chrono::steady_clock;

std::int64_t MsSince(Clock::time_point start) {
  // A steady clock, so changes to the system clock do not affect the measured time.
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// The remote file's modification time as a FILETIME value; nothing when the server gives none.
std::optional<std::uint64_t> RemoteFileTime(FtpSession& s, const std::string& remote) {
  // The fields are copied as they come; an impossible date such as month 13 makes
  // SystemTimeToFileTime fail and gives nothing. The two 32-bit halves are joined into one 64-bit
  // count.
  std::optional<FtpTime> time = s.client.ModifiedTime(remote);
  if (!time) return std::nullopt;
  SYSTEMTIME parts{};
  parts.wYear = static_cast<WORD>(time->year);
  parts.wMonth = static_cast<WORD>(time->month);
  parts.wDay = static_cast<WORD>(time->day);
  parts.wHour = static_cast<WORD>(time->hour);
  parts.wMinute = static_cast<WORD>(time->minute);
  parts.wSecond = static_cast<WORD>(time->second);
  FILETIME stamp{};
  if (!SystemTimeToFileTime(&parts, &stamp)) return std::nullopt;
  return (static_cast<std::uint64_t>(stamp.dwHighDateTime) << 32) | stamp.dwLowDateTime;
}

// Whether the server can send the rest of a file from `offset` on.
bool CanContinue(FtpSession& s, const std::string& remote, std::int64_t offset) {
  // Both are needed: REST STREAM announced, and a SIZE reply at least as large as the local part.
  // With a 4096-byte part, a remote size of 10000 continues; a remote size of 3000 restarts.
  if (!s.client.SupportsResume()) return false;
  std::optional<std::int64_t> size = s.client.Size(remote);
  return size && *size >= offset;
}

// What names a remote file across connections: server, folder and name as given.
std::string SourceName(FtpSession& s, const std::string& remote) {
  // For instance "srv:21 /pub a.zip"; the folder comes from the recorded status, so the same
  // relative name in two folders gives two different sources.
  return s.connectedServer + ":" + std::to_string(s.connectedPort) + " " + s.Status().currentDir +
         " " + remote;
}

// Downloads into FILE.part and renames it once the whole file has come. In binary mode a
// download that ends early keeps its bytes, and the next download of the same, unchanged remote
// file to the same name continues it (REST) instead of starting again.
void GetFile(FtpSession& s, const std::string& remote, const std::string& local) {
  auto start = Clock::now();
  // Zeroed first so a poller never sees the previous transfer's numbers.
  SetTransferStatus(s, 0, 0, 0);
  std::string source = SourceName(s, remote);
  std::optional<std::uint64_t> remoteTime;
  // Only binary downloads ask for the modification time and give it to DownloadFile.
  if (s.client.settings.binary) remoteTime = RemoteFileTime(s, remote);
  DownloadFile file(local, remoteTime);
  // The size of a kept partial file; 0 when there is none.
  std::int64_t offset = file.Offset();
  // A kept part is continued only when it was noted for exactly this source and the server can
  // resume from it; otherwise it is discarded and the download starts at 0.
  if (offset > 0 && (s.partials.SourceOf(local) != source || !CanContinue(s, remote, offset))) {
    file.Restart();
    offset = 0;
  }
  std::int64_t bytes = 0;
  // Reused for the retry; it reads `offset` by reference, so the retry starts at 0.
  auto download = [&] {
    s.client.Download(
        remote, offset, [&](std::string_view block) { file.Write(block); },
        [&](std::int64_t received) {
          // Counts this transfer's bytes only; continuing a 10000-byte file from 4096 ends with
          // 5904.
          bytes = received;
          SetTransferStatus(s, bytes, MsSince(start), offset);
        });
  };
  // The resume position is published before the transfer starts, so ftp_resumeposition shows it
  // during the download.
  SetTransferStatus(s, 0, MsSince(start), offset);
  try {
    try {
      download();
    } catch (const FtpFailure& failure) {
      // A refused REST gets one retry from the start; every other failure propagates.
      if (failure.code != FtpErrorCode::kResumeFailed) throw;
      file.Restart();
      offset = 0;
      download();
    }
  } catch (...) {
    // Any failure, the retry's included, records the source so that a later download to the same
    // name can continue the part.
    s.partials.Note(local, source);
    throw;
  }
  // On success the record is dropped and the file committed; the final status keeps bytes and time
  // with resume position 0.
  s.partials.Forget(local);
  file.Commit();
  SetTransferStatus(s, bytes, MsSince(start), 0);
}

void SendFile(FtpSession& s, const std::string& local, const std::string& remote) {
  // Always STOR from the start; uploads are never continued. The local file is opened inside the
  // operation, so an unreadable one fails the operation.
  auto start = Clock::now();
  SetTransferStatus(s, 0, 0, 0);
  UploadFile file(local);
  std::int64_t bytes = 0;
  s.client.Upload(
      "STOR " + remote, [&](char* buffer, std::size_t size) { return file.Read(buffer, size); },
      [&](std::int64_t sent) {
        bytes = sent;
        SetTransferStatus(s, bytes, MsSince(start), 0);
      });
  SetTransferStatus(s, bytes, MsSince(start), 0);
}

// The second session of a server-to-server copy: connected and not busy.
FtpSession& SecondSession(Call& call, int k) {
  // Checked on the calling thread before any operation: an empty slot or a busy session fails the
  // command itself instead of being recorded as an outcome.
  std::string text = call.ResolveArg(k);
  int number = call.StrictInt(text);
  if (number < 1 || number > kFtpSessionSlots || !SessionsOf(call).slots[number - 1]) {
    throw Failure("FTP session " + text + " is not open.");
  }
  FtpSession& session = *SessionsOf(call).slots[static_cast<std::size_t>(number - 1)];
  if (session.busy) throw Failure("FTP session " + text + " is busy with another operation.");
  return session;
}

void TransferFile(FtpSession& s, FtpSession& target, const std::string& from,
                  const std::string& to) {
  // The target's connection lock keeps its keep-alive off the target's control connection during
  // the copy, and resetting its cancel stops an earlier abort of the target from failing this
  // copy.
  std::lock_guard<std::mutex> use(target.connectionUse);
  target.client.Cancel().Reset();
  s.client.CopyTo(target.client, from, to);
}

using OneName = void (*)(FtpSession&, const std::string&);
using TwoNames = void (*)(FtpSession&, const std::string&, const std::string&);

template <OneName kOperation>
void OneNameCommand(Call& call) {
  // The name is copied into the operation so that an asynchronous run does not refer to the call.
  FtpSession& session = SessionArg(call);
  std::string name = call.ResolveArg(2);
  RunOperation(call, session, [name](FtpSession& s) { kOperation(s, name); });
}

template <TwoNames kOperation>
void TwoNamesCommand(Call& call) {
  FtpSession& session = SessionArg(call);
  std::string first = call.ResolveArg(2);
  std::string second = call.ResolveArg(3);
  RunOperation(call, session, [first, second](FtpSession& s) { kOperation(s, first, second); });
}

// Every item of the list in order; the first failure ends the run.
template <OneName kOperation>
void ListCommand(Call& call) {
  FtpSession& session = SessionArg(call);
  std::vector<std::string> items = ListItems(call.ResolveArg(2));
  // An empty list argument gives no items; the operation then succeeds without touching the
  // server.
  RunOperation(call, session, [items](FtpSession& s) {
    for (const std::string& item : items) kOperation(s, item);
  });
}

// Every pair of the two lists, by place; pairs beyond the shorter list are not made.
template <TwoNames kOperation>
void PairListCommand(Call& call) {
  FtpSession& session = SessionArg(call);
  std::vector<std::string> firsts = ListItems(call.ResolveArg(2));
  std::vector<std::string> seconds = ListItems(call.ResolveArg(3));
  RunOperation(call, session, [firsts, seconds](FtpSession& s) {
    // With three firsts and two seconds only pairs 0 and 1 run.
    for (std::size_t i = 0; i < firsts.size() && i < seconds.size(); ++i) {
      kOperation(s, firsts[i], seconds[i]);
    }
  });
}

void FtpMMoveFile(Call& call) {
  FtpSession& session = SessionArg(call);
  std::vector<std::string> files = ListItems(call.ResolveArg(2));
  std::string target = call.ResolveArg(3);
  // Items are moved in order; the first failure ends the run and the files already moved stay
  // moved.
  RunOperation(call, session, [files, target](FtpSession& s) {
    for (const std::string& file : files) MoveFile(s, file, target);
  });
}

void FtpSendCommand(Call& call) {
  FtpSession& session = SessionArg(call);
  std::string line = call.ResolveArg(2);
  // Command rather than Expect: any reply counts as success, and only a failure of the client
  // itself fails the operation.
  RunOperation(call, session, [line](FtpSession& s) { s.client.Command(line); });
}

void FtpTransfer(Call& call) {
  FtpSession& session = SessionArg(call);
  // The single names are wrapped in one-item vectors and copied into the operation.
  std::vector<std::string> from{call.ResolveArg(2)};
  std::vector<std::string> to{call.ResolveArg(3)};
  FtpSession& target = SecondSession(call, 4);
  // Copying from a session to itself is refused before the operation starts.
  if (&target == &session) throw Failure("A server-to-server copy needs two sessions.");
  RunOperation(call, session,
               [from, to, &target](FtpSession& s) { TransferFile(s, target, from[0], to[0]); });
}

void FtpMTransfer(Call& call) {
  FtpSession& session = SessionArg(call);
  std::vector<std::string> from = ListItems(call.ResolveArg(2));
  std::vector<std::string> to = ListItems(call.ResolveArg(3));
  FtpSession& target = SecondSession(call, 4);
  if (&target == &session) throw Failure("A server-to-server copy needs two sessions.");
  // The target session stays busy too: its connection carries half of every copy.
  target.busy = true;
  try {
    RunOperation(call, session, [from, to, &target](FtpSession& s) {
      for (std::size_t i = 0; i < from.size() && i < to.size(); ++i) {
        TransferFile(s, target, from[i], to[i]);
      }
    });
  } catch (...) {
    // RunOperation throws only when the first session is busy; the target is released then.
    target.busy = false;
    throw;
  }
  // Synchronous: the copies have ended by now, so the target is released here.
  if (!session.async) target.busy = false;
}

// Shared argument descriptions of the query and single-name commands.
constexpr char kResult[] = "1: session (resolved, StrictInt); 2: result variable (name)";
constexpr char kNameResult[] =
    "1: session (resolved, StrictInt); 2: name (resolved); 3: result variable (name)";
constexpr char kOneName[] = "1: session (resolved, StrictInt); 2: name (resolved)";
constexpr char kTwoNames[] =
    "1: session (resolved, StrictInt); 2: first name; 3: second name (both resolved)";
constexpr char kStatus[] = "read the outcome with ftp_success, ftp_error and ftp_lastreply";

// Templates are instantiated per entry, binding the list, the field or the operation at compile
// time, so each entry holds a plain handler.
constexpr CommandEntry kCommands[] = {
    {"ftp_connect",
     "1: session 1 to 10 (resolved, StrictInt); 2: server, or server:port (resolved)", kStatus,
     "Makes a new session in the slot (one there is closed) and connects to port 21 unless "
     "another is given.",
     FtpConnect},
    {"ftp_login", "1: session; 2: user name; 3: password (all resolved)", kStatus,
     "Logs in (connecting again first when the server or port changed), then enters the "
     "initial folder.",
     FtpLogin, 3},
    {"ftp_account", "1: session; 2: account (resolved)", "",
     "Sets the account sent when the server asks for one.", FtpAccount},
    {"ftp_close", "1: session (resolved, StrictInt)", "",
     "Stops the operation under way, disconnects and empties the slot.", FtpClose},
    {"ftp_abort", "1: session (resolved, StrictInt)", "",
     "Aborts the operation under way; it ends as failed (ftpCanceled).", FtpAbort},
    {"ftp_port", "1: session; 2: port (resolved, StrictInt)", "",
     "Sets the server port; it takes effect at the log-in.", FtpPort},
    {"ftp_timeout", "1: session; 2: seconds (resolved, StrictInt)", "",
     "Sets the time-out of every network wait; 0 or less changes nothing.", FtpTimeout},
    {"ftp_passive", "1: session; 2: \"true\" or \"false\" (resolved)", "",
     "Passive (PASV, else EPSV) or active (PORT) data connections.", FtpPassive},
    {"ftp_transfermode", "1: session; 2: \"binary\" or \"ascii\" (resolved)", "",
     "Binary (TYPE I) or ASCII (TYPE A) transfers.", FtpTransferMode},
    {"ftp_async", "1: session; 2: \"true\" or \"false\" (resolved)", "",
     "With \"true\" the operations return at once; poll ftp_isbusy.", FtpAsync},
    {"ftp_noop", "1: session; 2: \"true\" or \"false\" (resolved)", "",
     "Keep-alive on (a NOOP after every 30 seconds without traffic) or off.", FtpNoop},
    {"ftp_initialdir", "1: session; 2: folder (resolved)", "",
     "The folder entered after the log-in.", FtpInitialDir},
    {"ftp_setservertype", "1: session; 2: server type word (resolved, exact)", "",
     "Sets the listing style (both Unix and DOS listings are recognised whatever it is).",
     FtpSetServerType},
    {"ftp_setproxy",
     "1: session; 2: proxy type word; 3: server; 4: port (StrictInt); 5: user name; 6: password "
     "(all resolved)",
     "",
     "Sets the proxy, used from the next log-in: Host sends USER user@host; HostUser logs in "
     "to the proxy, then USER user@host; Open and Site log in to the proxy (with a proxy user), "
     "then OPEN or SITE host and the user's log-in; UserSite sends USER user@proxyuser@host and "
     "PASS password@proxypassword (host is host:port for another port than 21).",
     FtpSetProxy, 6},
    {"ftp_setlogger", "1: session (resolved, LenientInt)", "",
     "The protocol log follows this session from now on (passwords shown as ****).", FtpSetLogger},
    {"ftp_getloggerdata", "1: result variable (name)", "the whole log, time-stamped lines",
     "Gives the protocol log.", FtpGetLoggerData},
    {"ftp_isconnected", kResult, "\"true\"/\"false\"", "Whether the session is connected.",
     FtpIsConnected},
    {"ftp_isbusy", kResult, "\"true\"/\"false\"", "Whether an operation is under way.", FtpIsBusy},
    {"ftp_success", kResult, "\"true\"/\"false\"", "Whether the last operation succeeded.",
     FtpSuccess},
    {"ftp_supportsresume", kResult, "\"true\"/\"false\"",
     "Whether the server announced REST STREAM.", FtpSupportsResume},
    {"ftp_lastreply", kResult, "the server's last reply", "Gives the last reply.", FtpLastReply},
    {"ftp_getdir", kResult, "the current remote folder", "Gives the remote folder.", FtpGetDir},
    {"ftp_bytestransfered", kResult, "decimal",
     "Bytes moved by the last transfer (a continued download counts the rest only).",
     FtpBytesTransferred},
    {"ftp_transfertime", kResult, "decimal milliseconds", "Duration of the last transfer.",
     FtpTransferTime},
    {"ftp_resumeposition", kResult, "decimal",
     "Where the download under way continued its earlier part; 0 when none is under way.",
     FtpResumePosition},
    {"ftp_error", kResult, "ftpNone, ftpConnectionRefused, …",
     "The name of the session's last error code.", FtpError},
    {"ftp_refresh", "1: session (resolved, StrictInt)", "",
     "Lists the current remote folder again.", FtpRefresh},
    {"ftp_getfilelist", kResult, "names joined by \",\"; \".\" when none",
     "Lists the folder and gives its files.", ListQuery<&FtpSessionStatus::files, NameList>},
    {"ftp_getdirlist", kResult, "names joined by \",\"; \".\" when none",
     "Lists the folder and gives its folders.", ListQuery<&FtpSessionStatus::dirs, NameList>},
    {"ftp_getfilelist_det", kResult,
     "name,date,size,attributes,owner,group per file, joined by \";\"; \".\" when none",
     "Lists the folder and gives its files in detail.",
     ListQuery<&FtpSessionStatus::files, DetailList>},
    {"ftp_getdirlist_det", kResult, "as ftp_getfilelist_det", "The same for the folders.",
     ListQuery<&FtpSessionStatus::dirs, DetailList>},
    {"ftp_getfilesize", kNameResult, "the size; nothing when no file has the name",
     "Lists the folder and gives a file's size.",
     EntryQuery<&FtpSessionStatus::files, &FtpListEntry::size>},
    {"ftp_getfiledatetime", kNameResult, "the date and time; nothing when no file has the name",
     "Lists the folder and gives a file's date.",
     EntryQuery<&FtpSessionStatus::files, &FtpListEntry::dateTime>},
    {"ftp_getfileattribs", kNameResult, "the attributes; nothing when no file has the name",
     "Lists the folder and gives a file's attributes.",
     EntryQuery<&FtpSessionStatus::files, &FtpListEntry::attributes>},
    {"ftp_getdirdatetime", kNameResult, "the date and time; nothing when no folder has the name",
     "Lists the folder and gives a subfolder's date.",
     EntryQuery<&FtpSessionStatus::dirs, &FtpListEntry::dateTime>},
    {"ftp_getdirattribs", kNameResult, "the attributes; nothing when no folder has the name",
     "Lists the folder and gives a subfolder's attributes.",
     EntryQuery<&FtpSessionStatus::dirs, &FtpListEntry::attributes>},
    {"ftp_fileexists", kNameResult, "\"true\"/\"false\"", "Whether the folder lists the file.",
     ExistsQuery<&FtpSessionStatus::files>},
    {"ftp_direxists", kNameResult, "\"true\"/\"false\"", "Whether the folder lists the folder.",
     ExistsQuery<&FtpSessionStatus::dirs>},
    {"ftp_chdir", kOneName, kStatus, "Changes the remote folder (CWD).", OneNameCommand<ChangeDir>},
    {"ftp_makedir", kOneName, kStatus, "Creates a remote folder (MKD).", OneNameCommand<MakeDir>},
    {"ftp_deletedir", kOneName, kStatus, "Removes a remote folder (RMD).",
     OneNameCommand<DeleteDir>},
    {"ftp_deletefile", kOneName, kStatus, "Deletes a remote file (DELE).",
     OneNameCommand<DeleteFile>},
    {"ftp_renamefile", kTwoNames, kStatus, "Renames a remote file (RNFR, RNTO).",
     TwoNamesCommand<+[](FtpSession& s, const std::string& a, const std::string& b) {
       // Unary + turns the capture-less lambda into a function pointer, the kind of argument
       // TwoNamesCommand takes.
       s.client.Rename(a, b);
     }>},
    {"ftp_movefile", kTwoNames, kStatus, "Moves a remote file into the target folder.",
     TwoNamesCommand<MoveFile>},
    {"ftp_getfile", "1: session; 2: remote file; 3: local file (resolved)", kStatus,
     "Downloads; the local file is replaced once the whole file has come. In binary mode a "
     "download that ended early continues (REST) from its FILE.part when the same, unchanged "
     "remote file (same server, folder, name and modification time) is fetched to the same "
     "name again while the program runs.",
     TwoNamesCommand<GetFile>},
    {"ftp_sendfile", "1: session; 2: local file; 3: remote file (resolved)", kStatus,
     "Uploads (STOR).", TwoNamesCommand<SendFile>},
    {"ftp_sendcommand", "1: session; 2: command line (resolved)",
     "read the reply with ftp_lastreply", "Sends a raw command.", FtpSendCommand},
    {"ftp_transferfile",
     "1: session; 2: source file; 3: target file (resolved); 4: second session (StrictInt)",
     kStatus, "Copies a file from this session's server straight to the second one's.",
     FtpTransfer},
    {"ftp_mcreatedir", "1: session; 2: folder list (resolved, \",\" between)", kStatus,
     "Creates each folder.", ListCommand<MakeDir>},
    {"ftp_mdeletedir", "1: session; 2: folder list (resolved)", kStatus, "Removes each folder.",
     ListCommand<DeleteDir>},
    {"ftp_mdeletefile", "1: session; 2: file list (resolved)", kStatus, "Deletes each file.",
     ListCommand<DeleteFile>},
    {"ftp_mrenamefile", "1: session; 2: old names; 3: new names (lists, resolved)", kStatus,
     "Renames each file to the name at the same place.",
     PairListCommand<+[](FtpSession& s, const std::string& a, const std::string& b) {
       // Same conversion as the single rename, for the pairwise template.
       s.client.Rename(a, b);
     }>},
    {"ftp_mmovefile", "1: session; 2: file list; 3: target folder (resolved)", kStatus,
     "Moves each file into the target folder.", FtpMMoveFile},
    {"ftp_mgetfile", "1: session; 2: remote files; 3: local files (lists, resolved)", kStatus,
     "Downloads each pair.", PairListCommand<GetFile>},
    {"ftp_msendfile", "1: session; 2: local files; 3: remote files (lists, resolved)", kStatus,
     "Uploads each pair.", PairListCommand<SendFile>},
    {"ftp_mtransferfile",
     "1: session; 2: sources; 3: targets (lists, resolved); 4: second session (StrictInt)", kStatus,
     "Server-to-server copy of each pair.", FtpMTransfer},
};

}  // namespace

FtpSession::~FtpSession() {
  // The cancel comes first so a running operation fails quickly, and the keep-alive stops next so
  // no NOOP starts. The wait then gives the worker up to kStopTimeoutMs to clear busy while
  // main-thread calls keep running, before joining.
  client.Cancel().Cancel();
  keepAlive.Stop();
  if (worker.joinable()) {
    WaitRunningMainThreadCalls([this] { return !busy.load(); }, kStopTimeoutMs);
    worker.join();
  }
  // Reset after the join so the closing QUIT is not failed by the cancel set above.
  client.Cancel().Reset();
  client.Disconnect();
}

FtpSessions::~FtpSessions() {
  // Reset inside the body, before the family's other members are destroyed, so each session ends
  // while the log and the partial-download record still exist.
  for (auto& slot : slots) slot.reset();
}

void PartialDownloads::Note(const std::string& local, const std::string& source) {
  std::lock_guard<std::mutex> guard(lock_);
  // Keyed by local name: a later failed download to the same name replaces the recorded source.
  sources_[local] = source;
}

void PartialDownloads::Forget(const std::string& local) {
  std::lock_guard<std::mutex> guard(lock_);
  sources_.erase(local);
}

std::string PartialDownloads::SourceOf(const std::string& local) const {
  std::lock_guard<std::mutex> guard(lock_);
  auto found = sources_.find(local);
  // An unknown local name gives "", which never equals a SourceName (that always contains ":"), so
  // an unrecorded part is restarted.
  return found == sources_.end() ? "" : found->second;
}

void FtpSessions::Log(int session, const std::string& line) {
  std::lock_guard<std::mutex> guard(logLock_);
  // Lines of other sessions are dropped, not kept, so after ftp_setlogger only lines that arrive
  // later appear.
  if (session != loggedSession_) return;
  SYSTEMTIME now{};
  GetLocalTime(&now);
  char stamp[16];
  // "hh:mm:ss " in local time is nine characters plus the terminator, within the 16-byte buffer.
  wsprintfA(stamp, "%02u:%02u:%02u ", now.wHour, now.wMinute, now.wSecond);
  logText_.append(stamp).append(line).append("\r\n");
}

std::string FtpSessions::LogText() const {
  std::lock_guard<std::mutex> guard(logLock_);
  return logText_;
}

void FtpSessions::AttachLog(int session) {
  std::lock_guard<std::mutex> guard(logLock_);
  // Any number from 1 to 10 is stored, whether or not its slot holds a session.
  loggedSession_ = session;
}

void RegisterFtpSessionCommands(CommandTable& table) {
  // All session entries are registered under one family name.
  table.AddFamily("FTP sessions", kCommands);
}

}  // namespace vantrel
