#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "core/bridge/lenient_int.h"

namespace vantrel {

// The player as the remote-control server reaches it, with ANSI texts. Every call completes
// before it returns; a call the player rejects throws.
class RemotePlayer {
 public:
  virtual std::string GetVariable(const std::string& name) = 0;
  virtual void SetVariable(const std::string& name, const std::string& value) = 0;
  virtual void TGotoLabel(const std::string& target, const std::string& label) = 0;
  virtual void GotoFrame(int frame) = 0;
  virtual void Play() = 0;
  // Runs `steps`, which call this player, as one call: nothing of the movie runs between them
  // beyond what the calls themselves run (the actions of a goto's frame, say).
  virtual void RunTogether(const std::function<void()>& steps) = 0;

 protected:
  ~RemotePlayer() = default;
};

// HttpResumeFlag and HttpResponseText: the answer the movie gives held requests, shared by every
// connection and the movie's commands. Guarded here, since connection threads read what the
// main thread writes.
class HttpResumeState {
 public:
  // "vantrel.sethttpresponse". The text stays until replaced; every later release sends it.
  void SetResponseText(std::string text);
  std::string ResponseText() const;

  // "vantrel.httpresume": sets the flag and releases every request held at this moment.
  void Resume();
  bool ResumeFlag() const;

  // For a held request. Resumes are counted, so that a request is released by a resume that
  // comes after its mark even when another request clears the flag before this one wakes.
  std::uint64_t Mark() const;
  void ClearFlag();
  // Waits until a resume after `mark`, or until `stopping` is set and Wake() called; gives the
  // response text as it is at that moment.
  std::string WaitForRelease(std::uint64_t mark, const std::atomic<bool>& stopping);
  // Wakes every waiting request so that it sees its stop flag.
  void Wake();

  int HeldRequests() const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable released_;
  std::string responseText_;
  bool resumeFlag_ = false;
  std::uint64_t resumes_ = 0;
  int held_ = 0;
};

// Where one request's answer goes, byte for byte and at once, as the request is served.
class AnswerWriter {
 public:
  virtual void Write(std::string_view bytes) = 0;

 protected:
  ~AnswerWriter() = default;
};

struct RemoteRequestContext {
  RemotePlayer& player;
  HttpResumeState& resume;
  AnswerWriter& answer;
  NumberSeparators separators;
  const std::atomic<bool>& stopping;  // set while the server stops: held requests end
};

// Serves one request from its parameter list: parameter 0 is the command word ("get", "set",
// "gotoframe", "gotolabel", "gotolabel_ret", compared exactly), the next ones its arguments.
// An unknown word writes nothing. A failed request throws Failure after whatever answer line the
// word had already written; the caller then sends the generic error answer.
void ServeRemoteRequest(const std::vector<std::string>& params,
                        const RemoteRequestContext& context);

// The generic answer of the HTTP server for a failed or refused request: a status line, plain
// headers and the reason as the body.
std::string ErrorAnswer(int status, std::string_view reason);

}  // namespace vantrel
