/*
 * Builds the text of an outgoing mail and the small values an SMTP session needs. ComposeMail
 * writes the top headers, then either one Base64 text part or a multipart/mixed body with the text
 * part first and each attachment after it. It uses the caller's boundary and date as given. Its
 * result has CR LF line ends but no dot stuffing; DotStuffedData adds that and the closing line.
 * MailAddresses, MailDomain and AuthPlainArgument work on their own, for the envelope and the
 * login.
 */
#include "core/net/mail_message.h"

#include "core/cipher/base64.h"

namespace vantrel {
namespace {

// MIME limits encoded lines to 76 characters, so Base64 bodies are cut at this length.
constexpr std::size_t kBase64LineLength = 76;

std::string WithCrLf(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 32);
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r') {
      // A CR directly followed by LF is one line end, so the LF is skipped: "a\r\nb" gives a
      // single CR LF, not two.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += "\r\n";
    } else if (c == '\n') {
      out += "\r\n";
    } else {
      out += c;
    }
  }
  return out;
}

std::string Base64Lines(std::string_view bytes) {
  std::string encoded = Base64Encode(bytes);
  std::string out;
  // append stops at the string's end, so the last line may be shorter: 100 encoded characters give
  // lines of 76 and 24. Empty input gives no lines at all.
  for (std::size_t i = 0; i < encoded.size(); i += kBase64LineLength) {
    out.append(encoded, i, kBase64LineLength).append("\r\n");
  }
  return out;
}

bool NeedsEncoding(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80 || c == '\r' || c == '\n') return true;
  }
  return false;
}

// A header value in plain ASCII as it is, anything else as an encoded word.
std::string HeaderText(std::string_view text) {
  if (!NeedsEncoding(text)) return std::string(text);
  return "=?windows-1252?B?" + Base64Encode(text) + "?=";
}

std::string Join(const std::vector<std::string>& items) {
  std::string out;
  for (const std::string& item : items) out += (out.empty() ? "" : ", ") + item;
  return out;
}

std::string TextPart(const MailMessage& message) {
  std::string type = message.html ? "text/html" : "text/plain";
  return "Content-Type: " + type + "; charset=windows-1252\r\n" +
         "Content-Transfer-Encoding: base64\r\n\r\n" + Base64Lines(WithCrLf(message.body));
}

// A file name for a header: without quotes, backslashes and line breaks.
std::string QuotableName(std::string_view name) {
  std::string out;
  for (char c : name) {
    if (c != '"' && c != '\\' && c != '\r' && c != '\n') out += c;
  }
  return out;
}

}  // namespace

std::string ComposeMail(const MailMessage& message) {
  std::string out;
  out += "From: " + message.from + "\r\n";
  out += "Sender: " + message.from + "\r\n";
  if (!message.to.empty()) out += "To: " + Join(message.to) + "\r\n";
  out += "Subject: " + HeaderText(message.subject) + "\r\n";
  if (!message.date.empty()) out += "Date: " + message.date + "\r\n";
  out += "MIME-Version: 1.0\r\n";
  // With no attachments, the text part's own headers follow the top headers directly and the
  // message is a single part.
  if (message.attachments.empty()) return out + TextPart(message);
  out += "Content-Type: multipart/mixed; boundary=\"" + message.boundary + "\"\r\n\r\n";
  out += "This is a multi-part message in MIME format.\r\n";
  out += "--" + message.boundary + "\r\n" + TextPart(message);
  for (const MailAttachment& attachment : message.attachments) {
    // Quote-breaking characters are removed before any encoding, and the same text fills both name
    // and filename.
    std::string name = HeaderText(QuotableName(attachment.fileName));
    out += "--" + message.boundary + "\r\n";
    out += "Content-Type: application/octet-stream; name=\"" + name + "\"\r\n";
    out += "Content-Transfer-Encoding: base64\r\n";
    out += "Content-Disposition: attachment; filename=\"" + name + "\"\r\n\r\n";
    out += Base64Lines(attachment.bytes);
  }
  return out + "--" + message.boundary + "--\r\n";
}

std::string DotStuffedData(std::string_view text) {
  std::string lines = WithCrLf(text);
  std::string out;
  out.reserve(lines.size() + 8);
  bool lineStart = true;
  for (char c : lines) {
    // A period is doubled only where lineStart holds, including the very first character: "a\n.b"
    // becomes "a\r\n..b\r\n.\r\n".
    if (lineStart && c == '.') out += '.';
    out += c;
    lineStart = c == '\n';
  }
  // Empty text stays at a line start, so it gives only the closing ".\r\n".
  if (!lineStart) out += "\r\n";
  return out + ".\r\n";
}

std::vector<std::string> MailAddresses(std::string_view list) {
  std::vector<std::string> addresses;
  std::size_t start = 0;
  // The <= also reads the item after the last separator, or the whole text when there is no
  // separator. For "a,b" the loop reads "a", then "b", and stops at start 4.
  while (start <= list.size()) {
    std::size_t end = list.find_first_of(",;", start);
    if (end == std::string_view::npos) end = list.size();
    std::string_view item = list.substr(start, end - start);
    start = end + 1;
    std::size_t open = item.find('<');
    std::size_t close = item.rfind('>');
    // An item is unwrapped only when a < comes before a later >: "Ann <a@x>" gives "a@x", while a
    // lone < leaves the item as written.
    if (open != std::string_view::npos && close != std::string_view::npos && close > open) {
      item = item.substr(open + 1, close - open - 1);
    }
    while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
    while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
    if (!item.empty()) addresses.emplace_back(item);
  }
  return addresses;
}

std::string MailDomain(std::string_view address) {
  std::size_t at = address.find('@');
  return at == std::string_view::npos ? "" : std::string(address.substr(at + 1));
}

std::string AuthPlainArgument(std::string_view user, std::string_view password) {
  std::string credentials;
  // The empty first field is the authorization identity. append with a count is needed here,
  // because a character pointer would stop at the NUL.
  credentials.append(1, '\0').append(user).append(1, '\0').append(password);
  return Base64Encode(credentials);
}

}  // namespace vantrel
