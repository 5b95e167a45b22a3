#pragma once
#include <string>
#include <vector>

#include "core/net/mail_message.h"
#include "net/http_fetch.h"

namespace vantrel {

struct SmtpServer {
  std::string host;
  int port = 25;
  std::string user;  // logs in (AUTH PLAIN, else LOGIN) when not empty and the server offers it
  std::string password;
  int timeoutMs = 30000;
};

// Delivers the message to every recipient of its To and blind-copy lists in one SMTP dialogue.
// Fails with Failure carrying the server's refusal or the network's reason.
void SendSmtp(const SmtpServer& server, const MailMessage& message, const FetchCancel& cancel);

// The mail exchangers of a domain, most preferred first, asked of the DNS server at the IPv4
// address (the system's resolver when empty). Nothing when there are none or the query fails.
std::vector<std::string> MailExchangers(const std::string& domain, const std::string& dnsServer);

}  // namespace vantrel
