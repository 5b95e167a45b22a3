/*
 * Sends one message through an SMTP server and finds the mail exchangers of a domain. SendSmtp
 * checks the addresses, then opens an SmtpDialogue over a TcpStream and walks the steps in order:
 * greeting, EHLO (HELO when refused), an optional log-in chosen from the AUTH line of that reply,
 * the envelope, DATA and QUIT. It fails at the first reply whose class is not the one expected.
 * MailExchangers asks DNS for MX records, optionally of one given IPv4 server, and sorts them by
 * preference. It gives each exchanger's address when the same answer or that server knows it;
 * DnsAnswer owns each record list and frees it.
 */
#include "net/smtp_client.h"

// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <windns.h>
// clang-format on

#include <algorithm>

#include "core/cipher/base64.h"
#include "core/failure.h"
#include "core/net/numeric_reply.h"
#include "net/tcp_stream.h"

namespace vantrel {
namespace {

class SmtpDialogue {
 public:
  SmtpDialogue(const SmtpServer& server, const FetchCancel& cancel)
      : stream_(TcpStream::Connect(server.host, server.port, server.timeoutMs, &cancel)) {}

  // Feeds one line at a time until the reader hands back a whole reply; otherwise only an
  // exception from ReadLine ends the loop (the peer closed, time-out, cancel or an over-long
  // line).
  NumericReply Read() {
    NumericReplyReader reader;
    for (;;) {
      if (std::optional<NumericReply> reply = reader.Feed(stream_->ReadLine())) return *reply;
    }
  }

  NumericReply Command(const std::string& line) {
    stream_->Send(line + "\r\n");
    return Read();
  }

  // Fails unless the reply has the code's first digit.
  NumericReply Expect(const std::string& line, int replyClass, const std::string& shown) {
    NumericReply reply = Command(line);
    Check(reply, replyClass, shown);
    return reply;
  }

  // With replyClass 3, a 354 after DATA passes, while a 250, a 4xx or a 5xx throws with the
  // server's text.
  static void Check(const NumericReply& reply, int replyClass, const std::string& shown) {
    if (reply.Class() != replyClass) {
      throw Failure("The mail server refused " + shown + ": " + reply.text);
    }
  }

  void SendRaw(const std::string& bytes) { stream_->Send(bytes); }

 private:
  std::unique_ptr<TcpStream> stream_;
};

std::string LocalName() {
  char name[256] = {};
  // Falls back to localhost when the name cannot be read or is empty, so EHLO and HELO always
  // carry an argument.
  if (gethostname(name, sizeof name) != 0 || !name[0]) return "localhost";
  return name;
}

// The AUTH mechanisms of an EHLO reply, upper case, each with blanks around it.
std::string AuthMechanisms(const NumericReply& ehlo) {
  std::string text = ehlo.text;
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  // Upper case lets a lower-case list match. The slice starts five past AUTH to skip the word and
  // its separator. For example, a line 'AUTH login plain' with no CR LF after it gives ' LOGIN
  // PLAIN '. The added blanks let ' PLAIN ' match only a whole word.
  std::size_t at = text.find("AUTH");
  if (at == std::string::npos) return "";
  std::size_t end = text.find("\r\n", at);
  return " " + text.substr(at + 5, end == std::string::npos ? std::string::npos : end - at - 5) +
         " ";
}

void LogIn(SmtpDialogue& smtp, const SmtpServer& server, const std::string& mechanisms) {
  // PLAIN is preferred and takes one command. LOGIN sends the user and the password as separate
  // base64 lines, and each step before the last must get a 3xx. With neither offered, nothing is
  // sent and MAIL FROM follows at once.
  if (mechanisms.find(" PLAIN ") != std::string::npos) {
    smtp.Expect("AUTH PLAIN " + AuthPlainArgument(server.user, server.password), 2, "the log-in");
  } else if (mechanisms.find(" LOGIN ") != std::string::npos) {
    smtp.Expect("AUTH LOGIN", 3, "the log-in");
    smtp.Expect(Base64Encode(server.user), 3, "the log-in");
    smtp.Expect(Base64Encode(server.password), 2, "the log-in");
  }
}

void CheckLine(const std::string& text) {
  // A CR or LF would split the MAIL FROM or RCPT TO line in two. The check runs before any
  // connection is opened.
  if (text.find_first_of("\r\n") != std::string::npos) {
    throw Failure("A mail address cannot hold a line break.");
  }
}

}  // namespace

void SendSmtp(const SmtpServer& server, const MailMessage& message, const FetchCancel& cancel) {
  // To and blind-copy addresses are all envelope recipients, and each one is checked before
  // connecting.
  std::vector<std::string> recipients = message.to;
  recipients.insert(recipients.end(), message.blindCopy.begin(), message.blindCopy.end());
  if (recipients.empty()) throw Failure("The mail has no recipient.");
  CheckLine(message.from);
  for (const std::string& recipient : recipients) CheckLine(recipient);
  SmtpDialogue smtp(server, cancel);
  // The server speaks first; its greeting must be class 2 before EHLO is sent.
  SmtpDialogue::Check(smtp.Read(), 2, "the connection");
  NumericReply hello = smtp.Command("EHLO " + LocalName());
  // When EHLO is refused, hello holds the HELO reply instead, and the AUTH search reads that text.
  if (hello.Class() != 2) hello = smtp.Expect("HELO " + LocalName(), 2, "HELO");
  // A log-in is tried only with a user name; when the server offers neither mechanism, the
  // dialogue goes on without one.
  if (!server.user.empty()) LogIn(smtp, server, AuthMechanisms(hello));
  smtp.Expect("MAIL FROM:<" + message.from + ">", 2, "the sender");
  for (const std::string& recipient : recipients) {
    smtp.Expect("RCPT TO:<" + recipient + ">", 2, "the recipient " + recipient);
  }
  // DATA must get a 3xx before the body goes. The class-2 reply read after the body is what
  // confirms delivery.
  smtp.Expect("DATA", 3, "the message");
  smtp.SendRaw(DotStuffedData(ComposeMail(message)));
  SmtpDialogue::Check(smtp.Read(), 2, "the message");
  try {
    smtp.Command("QUIT");
  } catch (const std::exception&) {
    // The mail is delivered; a lost good-bye changes nothing.
  }
}

namespace {

// Records of one query; freed when it goes.
class DnsAnswer {
 public:
  DnsAnswer(const std::string& name, WORD type, PIP4_ARRAY servers) {
    // Any non-zero status leaves records_ null, so a failed query reads as no records and the
    // destructor frees nothing.
    if (DnsQuery_A(name.c_str(), type, DNS_QUERY_BYPASS_CACHE, servers,
                   reinterpret_cast<PDNS_RECORD*>(&records_), nullptr) != 0) {
      records_ = nullptr;
    }
  }
  ~DnsAnswer() {
    if (records_) DnsRecordListFree(reinterpret_cast<PDNS_RECORD>(records_), DnsFreeRecordList);
  }
  DnsAnswer(const DnsAnswer&) = delete;
  DnsAnswer& operator=(const DnsAnswer&) = delete;

  PDNS_RECORDA First() const { return records_; }

  // The IPv4 address the answer holds for the name, dotted; empty when none.
  std::string AddressOf(const std::string& name) const {
    // Names compare without regard to case, and the first matching A record wins.
    for (PDNS_RECORDA record = records_; record; record = record->pNext) {
      if (record->wType == DNS_TYPE_A && record->pName &&
          lstrcmpiA(record->pName, name.c_str()) == 0) {
        in_addr address{};
        // IpAddress is already in network byte order, so it goes straight into s_addr.
        address.s_addr = record->Data.A.IpAddress;
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &address, text, sizeof text);
        return text;
      }
    }
    return "";
  }

 private:
  PDNS_RECORDA records_ = nullptr;
};

}  // namespace

std::vector<std::string> MailExchangers(const std::string& domain, const std::string& dnsServer) {
  IP4_ARRAY servers{};
  PIP4_ARRAY serverList = nullptr;
  if (!dnsServer.empty()) {
    in_addr address{};
    // A DNS server text that does not parse as IPv4 gives no exchangers, rather than falling back
    // to the system's resolver.
    if (inet_pton(AF_INET, dnsServer.c_str(), &address) != 1) return {};
    servers.AddrCount = 1;
    servers.AddrArray[0] = address.s_addr;
    serverList = &servers;
  }
  DnsAnswer answer(domain, DNS_TYPE_MX, serverList);
  std::vector<std::pair<int, std::string>> found;
  for (PDNS_RECORDA record = answer.First(); record; record = record->pNext) {
    // Only MX records of the answer section count. AddressOf later searches every record, other
    // sections included.
    if (record->wType == DNS_TYPE_MX && record->Flags.S.Section == DnsSectionAnswer) {
      found.emplace_back(record->Data.MX.wPreference, record->Data.MX.pNameExchange);
    }
  }
  // A stable sort keeps the DNS order among equal preferences. For example, (20,b),(10,a),(10,c)
  // becomes a, c, b.
  std::stable_sort(found.begin(), found.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  // An exchanger's address from the same server: a name another resolver may not know.
  std::vector<std::string> hosts;
  for (auto& [preference, host] : found) {
    std::string address = answer.AddressOf(host);
    // A second A query goes only to the given server. With the system's resolver, or when no
    // address is found, the host name itself is returned.
    if (address.empty() && serverList)
      address = DnsAnswer(host, DNS_TYPE_A, serverList).AddressOf(host);
    hosts.push_back(address.empty() ? host : address);
  }
  return hosts;
}

}  // namespace vantrel
