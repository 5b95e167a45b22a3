#include "net/remote_control_commands.h"

#include "bridge/bridge_host.h"
#include "core/bridge/call.h"

namespace vantrel {
namespace {

RemoteControlServer& ServerOf(Call& call) {
  return HostOf(call).Family<RemoteControl>().Server();
}

void StartHttp(Call& call) {
  std::string port = call.ResolveArg(1);
  if (port.empty()) port = "80";
  ServerOf(call).Start(call.LenientInt(port));
}

void StopHttp(Call& call) {
  ServerOf(call).Stop();
}

void SetHttpResponse(Call& call) {
  ServerOf(call).Resume().SetResponseText(call.ResolveArg(1));
}

void HttpResume(Call& call) {
  ServerOf(call).Resume().Resume();
}

constexpr CommandEntry kCommands[] = {
    {"starthttp", "1: port (resolved; empty means 80)", "",
     "Starts the remote-control HTTP server on every local interface. The port of the first start "
     "stays in force; starting a running server changes nothing.",
     StartHttp},
    {"stophttp", "none", "",
     "Stops the remote-control server: closes every connection and answers held requests with "
     "the current response text.",
     StopHttp},
    {"sethttpresponse", "1: text (resolved)", "",
     "Sets the answer that held \"gotolabel_ret\" requests receive when released.",
     SetHttpResponse},
    {"httpresume", "none", "",
     "Releases every held \"gotolabel_ret\" request with the response text; set the text first.",
     HttpResume},
};

}  // namespace

RemoteControl::RemoteControl(BridgeHost& host)
    : player_(host.Player()), server_(player_, host.Separators()) {}

void RegisterRemoteControlCommands(CommandTable& table) {
  table.AddFamily("Remote-control HTTP server", kCommands);
}

}  // namespace vantrel
