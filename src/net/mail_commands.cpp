/*
 * Implements the mail command family in three ways. sendmail delivers straight to the recipient
 * domain's mail exchangers found by DNS. sendmail_adv and sendmail_adv_noauth hand the message to
 * a given SMTP server. sendmail_clientside opens the user's MAPI mail program. The SMTP paths
 * build a MailMessage with a UTC date, plus a boundary and attachments for the server path, and
 * call SendSmtp inside WaitForNetwork. MailState, shared through the host, holds the DNS server
 * set by sendmail_dnsserver and the busy flag that keeps server sends from overlapping.
 */
#include "net/mail_commands.h"

// clang-format off
#include <windows.h>
#include <mapi.h>
// clang-format on

#include <chrono>
#include <thread>
#include <vector>

#include "bridge/bridge_host.h"
#include "core/bridge/call.h"
#include "core/failure.h"
#include "core/net/host_port.h"
#include "core/net/mail_message.h"
#include "net/network_wait.h"
#include "net/smtp_client.h"
#include "net/transfer_file.h"
#include "platform/files.h"
#include "platform/thread_windows.h"

namespace vantrel {
namespace {

// With the 4-second pause after each attempt, one unreachable exchanger can take 20 × 4 s = 80 s
// plus the attempts themselves.
constexpr int kAttemptsPerHost = 20;
constexpr DWORD kPauseAfterAttemptMs = 4000;

MailState& MailOf(Call& call) {
  return HostOf(call).Family<MailState>();
}

std::string RfcDate() {
  SYSTEMTIME now{};
  GetSystemTime(&now);
  static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  char text[64];
  // The time is UTC, written with +0000; (wMonth + 11) % 12 maps month 1 to index 0 (Jan) and
  // month 12 to index 11 (Dec).
  wsprintfA(text, "%s, %u %s %u %02u:%02u:%02u +0000", kDays[now.wDayOfWeek % 7], now.wDay,
            kMonths[(now.wMonth + 11) % 12], now.wYear, now.wHour, now.wMinute, now.wSecond);
  return text;
}

std::string Boundary() {
  // Built from the tick count and the process id, so the boundary varies with the time and the
  // process.
  return "=_vantrel_" + std::to_string(GetTickCount64()) + "_" +
         std::to_string(GetCurrentProcessId());
}

// The items of a ";" list, empty ones keeping their place.
std::vector<std::string> SemicolonItems(const std::string& text) {
  // "a;;b" gives a, an empty item and b; an empty text gives one empty item. Callers skip the
  // empty ones.
  std::vector<std::string> items;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = text.find(';', start);
    items.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return items;
    start = end + 1;
  }
}

std::string NameOf(const std::string& path) {
  // Either slash separates: "C:\docs\a.pdf" gives "a.pdf", and a bare name comes back unchanged.
  std::size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

MailAttachment ReadAttachment(const std::string& path) {
  UploadFile file(path);
  // Sized from the file's length; a read that returns 0 ends the loop, and the text is cut to what
  // was read.
  std::string bytes(static_cast<std::size_t>(file.Size()), '\0');
  std::size_t got = 0;
  while (got < bytes.size()) {
    std::size_t n = file.Read(bytes.data() + got, bytes.size() - got);
    if (n == 0) break;
    got += n;
  }
  bytes.resize(got);
  return {NameOf(path), std::move(bytes)};
}

// Direct send: each exchanger of the recipient's domain in order of preference, up to 20
// attempts each with a pause after every attempt, until one takes the mail.
void SendMail(Call& call) {
  MailState& mail = MailOf(call);
  MailMessage message;
  message.from = call.ResolveArg(1);
  std::string recipient = call.ResolveArg(2);
  message.subject = call.ResolveArg(3);
  message.body = call.ResolveArg(4);
  std::string result = call.NameArg(5);
  // The recipient text gives the To addresses, and its domain picks the exchangers.
  message.to = MailAddresses(recipient);
  message.date = RfcDate();
  std::vector<std::string> hosts;
  // Copied so the lookup inside WaitForNetwork uses the DNS server that was set when the command
  // began.
  std::string dnsServer = mail.dnsServer;
  WaitForNetwork(call, [&] { hosts = MailExchangers(MailDomain(recipient), dnsServer); });
  FetchCancel cancel;
  // With no exchanger there is no attempt, and the result variable is left untouched.
  for (const std::string& host : hosts) {
    for (int attempt = 0; attempt < kAttemptsPerHost; ++attempt) {
      bool sent = false;
      WaitForNetwork(call, [&] {
        try {
          SmtpServer exchanger;
          exchanger.host = host;
          SendSmtp(exchanger, message, cancel);
          sent = true;
        } catch (const std::exception&) {
          sent = false;
        }
      });
      // The result is written after every attempt, so the movie sees "false" between retries.
      call.SetVariable(result, sent ? "true" : "false");
      // The pause comes even after success, so a successful send returns about 4 seconds later.
      WaitForNetwork(call, [] { Sleep(kPauseAfterAttemptMs); });
      if (sent) return;
    }
  }
}

// Server send: ignored while another waits on the network; failures are not reported.
void ServerSend(Call& call, bool withLogIn) {
  MailState& mail = MailOf(call);
  // k walks the arguments. With log-in, user and password take 2 and 3 and the rest shift by two,
  // so the last argument is 9 with log-in and 7 without.
  int k = 1;
  SmtpServer server;
  // The SmtpServer's default port is passed in for a server text that names no port.
  HostPort address = ParseHostPort(call.ResolveArg(k++), server.port);
  server.host = address.host;
  server.port = address.port;
  if (withLogIn) {
    server.user = call.ResolveArg(k++);
    server.password = call.ResolveArg(k++);
  }
  MailMessage message;
  message.from = call.ResolveArg(k++);
  message.to = MailAddresses(call.ResolveArg(k++));
  message.blindCopy = MailAddresses(call.ResolveArg(k++));
  message.subject = call.ResolveArg(k++);
  message.body = call.ResolveArg(k++);
  // Every argument is resolved before the busy check, so a call that is ignored still resolves
  // them.
  std::string last = call.ResolveArg(k);
  if (mail.mailBusy) return;
  mail.mailBusy = true;
  // The current folder is saved here and restored after the send, whether it failed or not.
  std::string folder = CurrentFolder();
  try {
    // "html" marks the body as HTML only with log-in; without log-in, "html" just means a plain
    // body with no attachments.
    message.html = last == "html" && withLogIn;
    if (last != "html") {
      for (const std::string& file : SemicolonItems(last)) {
        // Empty items are skipped; an exception while reading any attachment ends the whole send
        // with nothing sent.
        if (!file.empty()) message.attachments.push_back(ReadAttachment(file));
      }
    }
    message.date = RfcDate();
    message.boundary = Boundary();
    FetchCancel cancel;
    WaitForNetwork(call, [&] { SendSmtp(server, message, cancel); });
  } catch (const std::exception&) {
    // As the mailer does: the movie is not told.
  }
  ChangeCurrentFolder(folder);
  // Cleared after the catch, so a failed send does not leave later sends ignored.
  mail.mailBusy = false;
}

void SendMailAdv(Call& call) {
  ServerSend(call, true);
}

void SendMailAdvNoAuth(Call& call) {
  ServerSend(call, false);
}

void SendMailDnsServer(Call& call) {
  MailOf(call).dnsServer = call.ResolveArg(1);
}

using SendMapiMail = ULONG(WINAPI*)(LHANDLE, ULONG_PTR, lpMapiMessage, FLAGS, ULONG);

// Through the user's mail program: its send window shows the prepared message.
void SendMailClientSide(Call& call) {
  std::string recipient = call.ResolveArg(1);
  std::string subject = call.ResolveArg(2);
  std::string body = call.ResolveArg(3);
  std::vector<std::string> files;
  for (const std::string& file : SemicolonItems(call.ResolveArg(4))) {
    if (!file.empty()) files.push_back(file);
  }
  // mapi32.dll is loaded for each call and freed afterwards; without MAPISendMail the command
  // fails as having no mail program.
  HMODULE mapi = LoadLibraryA("mapi32.dll");
  auto send = mapi ? reinterpret_cast<SendMapiMail>(
                         reinterpret_cast<void*>(GetProcAddress(mapi, "MAPISendMail")))
                   : nullptr;
  if (!send) {
    if (mapi) FreeLibrary(mapi);
    throw Failure("No mail program is installed.");
  }
  // The address carries the SMTP: prefix, while the display name is the recipient text as given.
  std::string address = "SMTP:" + recipient;
  MapiRecipDesc to{};
  to.ulRecipClass = MAPI_TO;
  to.lpszName = recipient.data();
  to.lpszAddress = address.data();
  std::vector<MapiFileDesc> attachments(files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    // A position of -1 tells MAPI not to place the attachment at a point in the body text.
    attachments[i].nPosition = static_cast<ULONG>(-1);
    attachments[i].lpszPathName = files[i].data();
  }
  MapiMessage message{};
  message.lpszSubject = subject.data();
  message.lpszNoteText = body.data();
  message.nRecipCount = 1;
  message.lpRecips = &to;
  message.nFileCount = static_cast<ULONG>(attachments.size());
  message.lpFiles = attachments.empty() ? nullptr : attachments.data();
  std::string folder = CurrentFolder();
  HWND owner = HostOf(call).Window().Handle();
  ULONG outcome;
  {
    ThreadWindowsDisabled disabled;
    // MAPI_LOGON_UI lets the mail program ask for a log-on, and MAPI_DIALOG shows its send window
    // with the host window as owner.
    outcome =
        send(0, reinterpret_cast<ULONG_PTR>(owner), &message, MAPI_LOGON_UI | MAPI_DIALOG, 0);
  }
  ChangeCurrentFolder(folder);
  FreeLibrary(mapi);
  // A user cancel gets its own message; any other code that is not success is reported by number.
  if (outcome == MAPI_USER_ABORT) throw Failure("The mail was not sent: the user cancelled it.");
  if (outcome != SUCCESS_SUCCESS) {
    throw Failure("The mail program could not send the mail (MAPI error " +
                  std::to_string(outcome) + ").");
  }
}

constexpr CommandEntry kCommands[] = {
    {"sendmail_clientside",
     "1: recipient; 2: subject; 3: body; 4: attachment files separated by \";\" (all resolved)", "",
     "Shows the mail program's send window with the message prepared.", SendMailClientSide},
    {"sendmail",
     "1: sender; 2: recipient; 3: subject; 4: body (all resolved); 5: result variable (name)",
     "\"true\" after a successful attempt, \"false\" after each failed one; nothing when the "
     "domain has no mail exchanger",
     "Delivers straight to the recipient's mail exchangers (port 25), up to 20 attempts each, a "
     "4-second pause after every attempt.",
     SendMail},
    {"sendmail_adv",
     "1: SMTP server; 2: user name; 3: password; 4: sender; 5: recipients; 6: blind-copy "
     "recipients (\";\" between); 7: subject; 8: body; 9: \"html\" or attachment files "
     "separated by \";\" (all resolved)",
     "",
     "Sends through the server, logging in when it offers AUTH; ignored while another send "
     "runs; failures are not reported.",
     SendMailAdv, 3},
    {"sendmail_adv_noauth",
     "1: SMTP server; 2: sender; 3: recipients; 4: blind-copy recipients; 5: subject; 6: body; "
     "7: \"html\" or attachment files (all resolved)",
     "", "As sendmail_adv without log-in; the body is always plain text.", SendMailAdvNoAuth},
    {"sendmail_dnsserver", "1: IPv4 address of a DNS server, or empty (resolved)", "",
     "The DNS server that sendmail asks for mail exchangers; empty: the system's resolver.",
     SendMailDnsServer},
};

}  // namespace

void RegisterMailCommands(CommandTable& table) {
  table.AddFamily("Mail", kCommands);
}

}  // namespace vantrel
