#include "core/net/udp_message.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantrel {
namespace {

using Variables = std::vector<std::pair<std::string, std::string>>;

Variables Decoded(std::string_view datagram) {
  Variables pairs;
  for (const UdpVariable& variable : DecodeUdpMessage(datagram)) {
    pairs.emplace_back(variable.name, variable.value);
  }
  return pairs;
}

struct DecodeCase {
  std::string datagram;
  Variables expected;
};

class UdpMessageDecode : public testing::TestWithParam<DecodeCase> {};

TEST_P(UdpMessageDecode, SetsTheVariablesInOrder) {
  EXPECT_EQ(Decoded(GetParam().datagram), GetParam().expected) << GetParam().datagram;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UdpMessageDecode,
    testing::Values(
        DecodeCase{"score@eq@12&player@eq@Ann", {{"score", "12"}, {"player", "Ann"}}},
        // Values are trimmed, names are not.
        DecodeCase{"a@eq@ 1 &b@eq@two", {{"a", "1"}, {"b", "two"}}},
        DecodeCase{" a @eq@1", {{" a ", "1"}}}, DecodeCase{"a@eq@\t1\x01", {{"a", "1"}}},
        // A piece without a value ends the datagram.
        DecodeCase{"a@eq@1&junk&b@eq@2", {{"a", "1"}}}, DecodeCase{"a@eq@1&&b@eq@2", {{"a", "1"}}},
        DecodeCase{"a@eq@1&x@eq@&b@eq@2", {{"a", "1"}}}, DecodeCase{"a@eq@1&", {{"a", "1"}}},
        DecodeCase{"&a@eq@1", {}},
        // The line end added after the text gives a last "name@eq@" an empty value.
        DecodeCase{"x@eq@", {{"x", ""}}}, DecodeCase{"a@eq@1&x@eq@", {{"a", "1"}, {"x", ""}}},
        // Parts after a second separator are ignored.
        DecodeCase{"a@eq@1@eq@2", {{"a", "1"}}}, DecodeCase{"a@eq@@eq@2", {{"a", ""}}},
        // Inner line breaks become CR LF; a NUL byte ends the text.
        DecodeCase{"a@eq@one\ntwo\rthree\r\nfour", {{"a", "one\r\ntwo\r\nthree\r\nfour"}}},
        DecodeCase{"a@eq@1\n\n", {{"a", "1"}}},
        DecodeCase{std::string("a@eq@1&b@eq@2\0&c@eq@3", 21), {{"a", "1"}, {"b", "2"}}},
        DecodeCase{std::string("\0a@eq@1", 7), {}},
        // Bytes above 127 are text of the code page, kept at the ends of values too.
        DecodeCase{"n\xe9@eq@caf\xe9", {{"n\xe9", "caf\xe9"}}}, DecodeCase{"", {}},
        DecodeCase{"@eq@1", {{"", "1"}}}, DecodeCase{"nothing", {}}));

TEST(UdpMessage, TheLargestDatagramDecodesWhole) {
  std::string value(kMaxUdpDatagram - 6, 'v');
  Variables decoded = Decoded("a@eq@" + value + "&");
  ASSERT_EQ(decoded.size(), 1u);
  EXPECT_EQ(decoded[0].second, value);
}

}  // namespace
}  // namespace vantrel
