/*
 * Tests ParseHostPort: a port after the last colon is taken only when it is a number from 1 to
 * 65535 and the host before it is not empty; otherwise the whole text stays as the host and the
 * default port, here 25, is used.
 */
#include "core/net/host_port.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

TEST(HostPorts, PortAfterTheLastColon) {
  struct Case {
    const char* text;
    const char* host;
    int port;
  };
  for (const Case& c :
       {Case{"mail.example.org", "mail.example.org", 25}, Case{"127.0.0.1:2525", "127.0.0.1", 2525},
        Case{"h:0", "h:0", 25}, Case{"h:65536", "h:65536", 25}, Case{"h:", "h:", 25},
        Case{"h:2a", "h:2a", 25}, Case{":25", ":25", 25}}) {
    HostPort parsed = ParseHostPort(c.text, 25);
    EXPECT_EQ(parsed.host, c.host) << c.text;
    EXPECT_EQ(parsed.port, c.port) << c.text;
  }
}

}  // namespace
}  // namespace vantrel
