#include <gtest/gtest.h>

#include "shell/command_registry.h"

namespace vantrel {
namespace {

TEST(NetworkCommands, EveryUdpAndHttpClientCommandIsInTheTable) {
  for (const char* name :
       {"socketsend", "socketlistenon", "socketlistenoff", "checkconnection", "checkconnection_adv",
        "checkconnection_ping", "getipaddress", "httpget", "httpget_adv", "httpget_adv2",
        "http2_setproxy", "http2_proxyget", "http_open", "http_getfile", "http_getstr",
        "http_abort", "http_progress", "http_close", "geturl"}) {
    EXPECT_NE(AllCommands().Find(name), nullptr) << name;
  }
  EXPECT_TRUE(TableProblems(AllCommands()).empty());
}

}  // namespace
}  // namespace vantrel
