#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

struct MailAttachment {
  std::string fileName;  // the name the recipient sees, without folders
  std::string bytes;
};

struct MailMessage {
  std::string from;
  std::vector<std::string> to;
  std::vector<std::string> blindCopy;  // envelope only; never a header
  std::string subject;
  std::string body;
  bool html = false;
  std::vector<MailAttachment> attachments;
  std::string date;      // RFC 5322 date text; no Date header when empty
  std::string boundary;  // MIME boundary for messages with attachments
};

// The message as SMTP DATA carries it: headers, then the body as one text part, or a
// multipart/mixed MIME message with the text part and each attachment in Base64. Lines end in
// CR LF; no dot stuffing yet.
std::string ComposeMail(const MailMessage& message);

// Lines that begin with "." get another one, every line end becomes CR LF, and the text ends with
// the "." line that closes DATA.
std::string DotStuffedData(std::string_view text);

// An address list cut at "," and ";", each address without blanks around it and without a
// display name's "Name <...>" wrapper; empty items dropped.
std::vector<std::string> MailAddresses(std::string_view list);

// The domain of an address: the text after its first "@"; empty without one.
std::string MailDomain(std::string_view address);

// The AUTH PLAIN argument: Base64 of NUL user NUL password.
std::string AuthPlainArgument(std::string_view user, std::string_view password);

}  // namespace vantrel
