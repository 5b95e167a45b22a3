#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace vantrel {

// A reply of a line protocol with three-digit codes (FTP, SMTP): the code and every line's text,
// lines joined by CR LF, each with its code prefix as the server sent it.
struct NumericReply {
  int code = 0;
  std::string text;

  bool Positive() const { return code >= 100 && code < 400; }
  int Class() const { return code / 100; }
  // The text after the code of the last line.
  std::string LastLineText() const;
};

// Gathers reply lines, one at a time, into replies: "123 text" is a reply of its own; "123-text"
// opens a reply that runs until a line that begins with the same code and a space.
class NumericReplyReader {
 public:
  // The finished reply once `line` (without its line end) completes one. A first line that does
  // not begin with three digits gives a reply with code 0 holding that line.
  std::optional<NumericReply> Feed(std::string_view line);

 private:
  int openCode_ = 0;
  std::string lines_;
};

}  // namespace vantrel
