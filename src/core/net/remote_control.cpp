#include "core/net/remote_control.h"

#include "core/failure.h"

namespace vantrel {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

const std::string& Param(const std::vector<std::string>& params, std::size_t index) {
  if (index >= params.size()) {
    throw Failure("The request has no parameter " + std::to_string(index) + ".");
  }
  return params[index];
}

void WriteLine(AnswerWriter& answer, std::string_view text) {
  std::string line(text);
  line += kLineEnd;
  answer.Write(line);
}

void ServeGet(const std::vector<std::string>& params, const RemoteRequestContext& context) {
  const std::string& name = Param(params, 1);
  std::string value;
  try {
    value = context.player.GetVariable(name);
  } catch (...) {
    return;  // a variable the player cannot read gets no answer at all
  }
  WriteLine(context.answer, value);
}

void ServeSet(const std::vector<std::string>& params, const RemoteRequestContext& context) {
  WriteLine(context.answer, "OK");
  const std::string& name = Param(params, 1);
  const std::string& value = Param(params, 2);
  try {
    context.player.SetVariable(name, value);
  } catch (...) {
    // The client was already told "OK"; a rejected write changes nothing more.
  }
}

void ServeGotoFrame(const std::vector<std::string>& params, const RemoteRequestContext& context) {
  WriteLine(context.answer, "Gone!");
  const NumberSeparators& separators = context.separators;
  context.player.GotoFrame(LenientInt(Param(params, 1), separators.thousands, separators.decimal));
}

void ServeGotoLabel(const std::vector<std::string>& params, const RemoteRequestContext& context) {
  WriteLine(context.answer, "Gone!");
  context.player.TGotoLabel("/", Param(params, 1));
}

// Hands the client's data to the movie, sends it to the label and holds the connection until the
// movie resumes. The answer is written whatever happens, so a failed step answers at once.
//
// The steps run as one call, and only resumes from the goto on release this request: one the
// movie gives while the steps wait for their turn answers an earlier request. The goto's own
// frame actions may answer at once, so the mark is taken before it.
void ServeGotoLabelRet(const std::vector<std::string>& params,
                       const RemoteRequestContext& context) {
  HttpResumeState& resume = context.resume;
  RemotePlayer& player = context.player;
  std::uint64_t mark = 0;
  try {
    player.RunTogether([&] {
      player.SetVariable("httpparams", Param(params, 2));
      const std::string& label = Param(params, 1);
      mark = resume.Mark();
      player.TGotoLabel("/", label);
      resume.ClearFlag();
      player.Play();
    });
  } catch (...) {
    WriteLine(context.answer, resume.ResponseText());
    throw;
  }
  WriteLine(context.answer, resume.WaitForRelease(mark, context.stopping));
}

struct CommandWord {
  std::string_view word;
  void (*serve)(const std::vector<std::string>&, const RemoteRequestContext&);
};

constexpr CommandWord kCommandWords[] = {
    {"get", ServeGet},
    {"set", ServeSet},
    {"gotoframe", ServeGotoFrame},
    {"gotolabel", ServeGotoLabel},
    {"gotolabel_ret", ServeGotoLabelRet},
};

std::string_view StatusText(int status) {
  switch (status) {
    case 400:
      return "Bad Request";
    case 500:
      return "Internal Server Error";
    case 501:
      return "Not Implemented";
    case 503:
      return "Service Unavailable";
    case 505:
      return "HTTP Version Not Supported";
    default:
      return "Error";
  }
}

}  // namespace

void HttpResumeState::SetResponseText(std::string text) {
  std::lock_guard lock(mutex_);
  responseText_ = std::move(text);
}

std::string HttpResumeState::ResponseText() const {
  std::lock_guard lock(mutex_);
  return responseText_;
}

void HttpResumeState::Resume() {
  {
    std::lock_guard lock(mutex_);
    resumeFlag_ = true;
    ++resumes_;
  }
  released_.notify_all();
}

bool HttpResumeState::ResumeFlag() const {
  std::lock_guard lock(mutex_);
  return resumeFlag_;
}

std::uint64_t HttpResumeState::Mark() const {
  std::lock_guard lock(mutex_);
  return resumes_;
}

void HttpResumeState::ClearFlag() {
  std::lock_guard lock(mutex_);
  resumeFlag_ = false;
}

std::string HttpResumeState::WaitForRelease(std::uint64_t mark, const std::atomic<bool>& stopping) {
  std::unique_lock lock(mutex_);
  ++held_;
  released_.wait(lock, [&] { return resumes_ != mark || stopping.load(); });
  --held_;
  return responseText_;
}

void HttpResumeState::Wake() {
  { std::lock_guard lock(mutex_); }  // a waiter between its check and its sleep sees the flag
  released_.notify_all();
}

int HttpResumeState::HeldRequests() const {
  std::lock_guard lock(mutex_);
  return held_;
}

void ServeRemoteRequest(const std::vector<std::string>& params,
                        const RemoteRequestContext& context) {
  const std::string& word = Param(params, 0);
  for (const CommandWord& command : kCommandWords) {
    if (word == command.word) return command.serve(params, context);
  }
}

std::string ErrorAnswer(int status, std::string_view reason) {
  std::string answer = "HTTP/1.0 " + std::to_string(status) + " ";
  answer += StatusText(status);
  answer += "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(reason.size());
  answer += "\r\nConnection: close\r\n\r\n";
  answer += reason;
  return answer;
}

}  // namespace vantrel
