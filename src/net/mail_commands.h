#pragma once
#include <string>

#include "core/bridge/command_table.h"

namespace vantrel {

class BridgeHost;

// The mail family's state, owned by the host: MailBusy, which keeps a second server send from
// starting while one waits on the network, and the DNS server of the mail-exchanger look-ups.
class MailState {
 public:
  explicit MailState(BridgeHost&) {}
  bool mailBusy = false;
  std::string dnsServer;  // IPv4 address; the system's resolver when empty
};

// "sendmail_clientside", "sendmail", "sendmail_adv", "sendmail_adv_noauth" and
// "sendmail_dnsserver".
void RegisterMailCommands(CommandTable& table);

}  // namespace vantrel
