#pragma once
#include <exception>
#include <string>
#include <utility>

namespace vantrel {

// The one failure type of command and start-up code: it carries the text the user is shown.
class Failure : public std::exception {
 public:
  explicit Failure(std::string message) : message_(std::move(message)) {}
  const char* what() const noexcept override { return message_.c_str(); }
  const std::string& message() const noexcept { return message_; }

 private:
  std::string message_;
};

}  // namespace vantrel
