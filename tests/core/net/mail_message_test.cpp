/*
 * Checks the outgoing-mail helpers against exact text. It covers dot-stuffing of a DATA body,
 * splitting address lists and taking the domain, the AUTH PLAIN argument, and the headers and MIME
 * layout that ComposeMail builds. The composed text is probed with find, so each check pins one
 * fragment, not the whole message.
 */
#include "core/net/mail_message.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

using namespace std::string_literals;

TEST(MailData, StuffsDotsAndEnds) {
  // Bare LF becomes CR LF, and any line that starts with a dot gets one more dot. The body always
  // ends with CR LF and then a lone dot line, so an empty body is only the terminator.
  EXPECT_EQ(DotStuffedData("a\n.b\n..\nc"), "a\r\n..b\r\n...\r\nc\r\n.\r\n");
  EXPECT_EQ(DotStuffedData(".\r\n"), "..\r\n.\r\n");
  EXPECT_EQ(DotStuffedData(""), ".\r\n");
}

TEST(MailAddressLists, CutAtCommasAndSemicolons) {
  // Commas and semicolons both separate addresses, and empty pieces are dropped. A display name is
  // dropped too, keeping only the address inside the angle brackets.
  EXPECT_EQ(MailAddresses("a@x.org; b@y.org,,Carl <c@z.org> "),
            (std::vector<std::string>{"a@x.org", "b@y.org", "c@z.org"}));
  EXPECT_TRUE(MailAddresses(" ; ").empty());
}

TEST(MailAddressLists, DomainAfterTheFirstAt) {
  EXPECT_EQ(MailDomain("ann@example.org"), "example.org");
  // Only the first @ splits the address, so any later @ stays in the domain. A name with no @
  // gives an empty domain.
  EXPECT_EQ(MailDomain("a@b@c"), "b@c");
  EXPECT_EQ(MailDomain("nobody"), "");
}

TEST(MailAuth, PlainArgument) {
  // Pins the encoded argument for this name and password, so any change to the separators or the
  // encoding shows here.
  EXPECT_EQ(AuthPlainArgument("ann", "pw"), "AGFubgBwdw==");
}

TEST(MailCompose, PlainTextWithoutAttachments) {
  MailMessage message{
      "a@x.org", {"b@y.org", "c@y.org"}, {"hidden@y.org"}, "Hi", "line 1\nline 2", false, {}, "",
      "B"};
  std::string text = ComposeMail(message);
  EXPECT_NE(text.find("From: a@x.org\r\nSender: a@x.org\r\nTo: b@y.org, c@y.org\r\n"),
            std::string::npos);
  EXPECT_NE(text.find("Content-Type: text/plain"), std::string::npos);
  // Blind copies must reach no header at all. With no attachments, the body is a single text part,
  // not multipart.
  EXPECT_EQ(text.find("hidden"), std::string::npos);
  EXPECT_EQ(text.find("multipart"), std::string::npos);
}

TEST(MailCompose, AttachmentsAsMimeParts) {
  MailMessage message{"a@x.org",
                      {"b@y.org"},
                      {},
                      "Sj\xE9",
                      "<b>x</b>",
                      true,
                      {{"one.txt", "hello"}, {"t\"wo.bin", "\x01\x02"s}},
                      "",
                      "=_b_="};
  std::string text = ComposeMail(message);
  EXPECT_NE(text.find("Subject: =?windows-1252?B?"), std::string::npos);
  EXPECT_NE(text.find("multipart/mixed; boundary=\"=_b_=\""), std::string::npos);
  EXPECT_NE(text.find("Content-Type: text/html"), std::string::npos);
  // Each attachment body comes right after the blank line that ends its part headers and is closed
  // by CR LF.
  EXPECT_NE(text.find("filename=\"one.txt\"\r\n\r\naGVsbG8=\r\n"), std::string::npos);
  // The quote in the attachment name is left out of the filename parameter rather than escaped.
  EXPECT_NE(text.find("filename=\"two.bin\""), std::string::npos);
  EXPECT_NE(text.find("--=_b_=--\r\n"), std::string::npos);
}

}  // namespace
}  // namespace vantrel
