/*
 * Tests ParseHttpAddress, which splits an http or https URL into a secure flag, host, port and
 * path, and the progress helpers that turn byte counts into a percent, slot text and a transfer
 * rate.
 */
#include "core/net/http_address.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

struct AddressCase {
  std::string url;
  bool valid;
  bool secure;
  std::string host;
  int port;
  std::string path;
};

class HttpAddressParse : public testing::TestWithParam<AddressCase> {};

TEST_P(HttpAddressParse, SplitsHostPortAndPath) {
  const AddressCase& c = GetParam();
  std::optional<HttpAddress> address = ParseHttpAddress(c.url);
  ASSERT_EQ(address.has_value(), c.valid) << c.url;
  if (!address) return;
  EXPECT_EQ(address->secure, c.secure) << c.url;
  EXPECT_EQ(address->host, c.host) << c.url;
  EXPECT_EQ(address->port, c.port) << c.url;
  EXPECT_EQ(address->path, c.path) << c.url;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HttpAddressParse,
    testing::Values(AddressCase{"http://example.com/a/b.txt", true, false, "example.com", 80,
                                "/a/b.txt"},
                    AddressCase{"example.com/a?x=1", true, false, "example.com", 80, "/a?x=1"},
                    AddressCase{"HTTP://Example.com", true, false, "Example.com", 80, "/"},
                    AddressCase{"http://example.com/", true, false, "example.com", 80, "/"},
                    AddressCase{"https://example.com/x", true, true, "example.com", 443, "/x"},
                    AddressCase{"http://127.0.0.1:8080/f", true, false, "127.0.0.1", 8080, "/f"},
                    AddressCase{"https://h:1/", true, true, "h", 1, "/"},
                    AddressCase{"http://h:0/", false}, AddressCase{"http://h:65536/", false},
                    AddressCase{"http://h:/", false}, AddressCase{"http://h:8x/", false},
                    AddressCase{"http:///path", false}, AddressCase{"", false},
                    AddressCase{"ftp://example.com/f", false},
                    AddressCase{"http://user@host/", false}, AddressCase{"http://a b/", false}));

struct PercentCase {
  std::uint64_t received;
  std::uint64_t total;
  std::string expected;
};

TEST(HttpProgress, PercentIsRoundedToTheNearestWholeNumber) {
  // Rounding is to the nearest whole number: 1/200 is 0.5 % and gives "1", 3845/10240 is 37.55 %
  // and gives "38", and 1025/10240 is 10.01 % and gives "10". A total of 0 gives "0", and counts
  // as large as 2^40 of 2^41 still give "50".
  const PercentCase cases[] = {
      {0, 10240, "0"}, {1025, 10240, "10"},           {3845, 10240, "38"}, {5120, 10240, "50"},
      {1, 200, "1"},   {10240, 10240, "100"},         {1, 3, "33"},        {2, 3, "67"},
      {5, 0, "0"},     {1ull << 40, 1ull << 41, "50"}};
  for (const PercentCase& c : cases) {
    EXPECT_EQ(ProgressPercent(c.received, c.total), c.expected) << c.received << "/" << c.total;
  }
}

TEST(HttpProgress, SlotTextIsReceivedCommaTotal) {
  EXPECT_EQ(SlotProgressText(2050, 10240), "2050,10240");
  // Zero counts are still printed as numbers.
  EXPECT_EQ(SlotProgressText(0, 0), "0,0");
}

TEST(HttpProgress, RateGivesSpeedAndTimeLeft) {
  // With no bytes received there is no rate to give.
  EXPECT_FALSE(RateOf(0, 100, 1000).has_value());
  // 2048 bytes with the third argument 1000 read as 2.0 kb/sec, and the 8192 bytes left take 4
  // seconds at 2048 per second.
  std::optional<DownloadRate> rate = RateOf(2048, 10240, 1000);
  ASSERT_TRUE(rate);
  EXPECT_EQ(rate->speedText, "2.0 kb/sec");
  EXPECT_EQ(rate->secondsLeft, 4u);
  // When everything has been received nothing is left, so the time left is 0 even when the third
  // argument is 0.
  rate = RateOf(10240, 10240, 0);
  ASSERT_TRUE(rate);
  EXPECT_EQ(rate->secondsLeft, 0u);
}

}  // namespace
}  // namespace vantrel
