#pragma once
#include <string>

namespace vantrel {

// Sends one ICMP echo request to the host (a name or a dotted address) and waits up to
// `timeoutMs` for an answer. Returns the dotted address the answer came from: the host's for an
// echo reply, a router's for an unreachable or time-exceeded report; "0.0.0.0" when nothing came
// in time. Throws Failure when the host does not resolve or the system cannot send the request.
std::string PingReplyAddress(const std::string& host, unsigned timeoutMs);

}  // namespace vantrel
