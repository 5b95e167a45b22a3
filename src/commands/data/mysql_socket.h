#pragma once
#include <memory>
#include <string>

#include "core/mysql/client.h"

namespace vantrel {

// A TCP connection to a MySQL server over Winsock, made within 30 s; reads during the login wait
// 30 s at most, later ones as long as the server needs, while keep-alive probes notice a peer
// that is gone. Throws Failure when the
// connection cannot be made.
std::unique_ptr<MysqlTransport> OpenMysqlSocket(const std::string& host, int port);

}  // namespace vantrel
