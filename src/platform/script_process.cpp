/*
 * Runs a script in a child copy of this program and gets its result back through two anonymous
 * pipes, carrying the encoded request on the child's standard input and the reply on its standard
 * output and error. A helper thread writes and reads while the calling thread waits for the
 * process against a deadline, and the child is killed when time runs out. ServeScriptRequest is
 * the child's half.
 */
#include "platform/script_process.h"

#include <exception>
#include <string>
#include <algorithm>
#include <cstdint>
#include <optional>

#include "core/failure.h"
#include "platform/active_script.h"
#include "platform/system_error.h"
#include "platform/text.h"

namespace vantrel {
namespace {

// Owns one kernel handle and closes it on destruction. Writing null through out() gives the handle
// away without closing it.
class Handle {
 public:
  Handle() = default;
  ~Handle() { Close(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return h_; }
  HANDLE* out() { return &h_; }
  void Close() {
    if (h_) CloseHandle(h_);
    h_ = nullptr;
  }

 private:
  HANDLE h_ = nullptr;
};

// Loops because WriteFile may write less than asked. Chunks are capped at 1 MiB so that the size
// fits a DWORD.
bool WriteAll(HANDLE file, const std::string& data) {
  std::size_t done = 0;
  while (done < data.size()) {
    DWORD written = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(data.size() - done, 1 << 20));
    if (!WriteFile(file, data.data() + done, chunk, &written, nullptr)) return false;
    done += written;
  }
  return true;
}

// Stops when ReadFile fails or returns zero bytes, as happens once every write end of the pipe is
// closed; either way the text gathered so far is returned.
std::string ReadAll(HANDLE file) {
  std::string data;
  char buffer[65536];
  DWORD read = 0;
  while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0) data.append(buffer, read);
  return data;
}

// Both ends are created inheritable, then the parent's end is made non-inheritable so the child
// holds only its own end. childReads true means the child gets the read end.
void MakePipe(Handle& read, Handle& write, bool childReads) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  if (!CreatePipe(read.out(), write.out(), &inherit, 0)) {
    throw Failure("The script process cannot be started. " + SystemMessage(GetLastError()));
  }
  // Only the child's end is passed on.
  SetHandleInformation(childReads ? write.get() : read.get(), HANDLE_FLAG_INHERIT, 0);
}

// Waits for the process, handling only the messages other threads send to this one.
bool WaitHandlingSentMessages(HANDLE process, DWORD timeoutMs) {
  // The deadline is fixed once, so time spent handling messages counts against the timeout. With
  // timeoutMs 5000 and a message at 1200 ms, the next wait is 3800 ms.
  const ULONGLONG deadline = GetTickCount64() + timeoutMs;
  for (;;) {
    const ULONGLONG now = GetTickCount64();
    const DWORD left = now >= deadline ? 0 : static_cast<DWORD>(deadline - now);
    const DWORD woke = MsgWaitForMultipleObjects(1, &process, FALSE, left, QS_SENDMESSAGE);
    if (woke == WAIT_OBJECT_0) return true;
    if (woke != WAIT_OBJECT_0 + 1) return false;
    MSG message;
    PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }
}

// Hands the request over and reads the reply on a thread of its own, so that neither side's pipe
// buffer can hold up the other.
struct Exchange {
  HANDLE input;
  HANDLE output;
  std::string request;
  std::string reply;

  // Closing the input after writing gives the child end of file, so its ReadAll returns and it can
  // start. The reply is then read until the child's output closes.
  static DWORD WINAPI Run(void* self) {
    auto& exchange = *static_cast<Exchange*>(self);
    WriteAll(exchange.input, exchange.request);
    CloseHandle(exchange.input);
    exchange.reply = ReadAll(exchange.output);
    return 0;
  }
};

// A program the script started may have inherited the reply's pipe and keep it open: once the
// script process has ended, the reading waits this long for the end of the pipe, then stops.
constexpr DWORD kReplyGraceMs = 2000;

std::string OwnProgram() {
  char path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
  return std::string(path, length);
}

}  // namespace

std::string RunScriptInOwnProcess(const ScriptRequest& request, DWORD timeoutMs) {
  Handle inputRead, inputWrite, outputRead, outputWrite;
  MakePipe(inputRead, inputWrite, true);
  MakePipe(outputRead, outputWrite, false);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = inputRead.get();
  startup.hStdOutput = outputWrite.get();
  startup.hStdError = outputWrite.get();
  const std::string program = OwnProgram();
  std::string commandLine = "\"" + program + "\" " + kRunScriptSwitch;
  PROCESS_INFORMATION started{};
  if (!CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                      nullptr, &startup, &started)) {
    throw Failure("The script process cannot be started. " + SystemMessage(GetLastError()));
  }
  Handle process, thread;
  *process.out() = started.hProcess;
  *thread.out() = started.hThread;
  // The parent drops its copies of the child's ends. Otherwise the reply pipe would never end,
  // since this process would still hold a write end.
  inputRead.Close();
  outputWrite.Close();

  Exchange exchange{inputWrite.get(), outputRead.get(), EncodeScriptRequest(request), {}};
  *inputWrite.out() = nullptr;  // the exchange closes it
  Handle exchangeThread;
  *exchangeThread.out() = CreateThread(nullptr, 0, Exchange::Run, &exchange, 0, nullptr);
  if (!exchangeThread.get()) {
    // The thread never started, so the input end is closed here and the already running child is
    // stopped.
    CloseHandle(exchange.input);
    TerminateProcess(process.get(), 1);
    throw Failure("The script process cannot be started. " + SystemMessage(GetLastError()));
  }
  const bool ended = WaitHandlingSentMessages(process.get(), timeoutMs);
  if (!ended) {
    TerminateProcess(process.get(), 1);
    WaitForSingleObject(process.get(), INFINITE);
  }
  // While the reader is still blocked after each grace period, its pending read is cancelled,
  // which ends ReadAll with what it has.
  while (WaitForSingleObject(exchangeThread.get(), kReplyGraceMs) == WAIT_TIMEOUT) {
    CancelSynchronousIo(exchangeThread.get());
  }
  const std::string replyText = std::move(exchange.reply);
  if (!ended) {
    throw Failure("The script ran longer than " + std::to_string(timeoutMs) +
                  " ms and was stopped.");
  }
  // Output that does not decode, such as nothing from a crashed child, is reported with the
  // child's exit code.
  const std::optional<ScriptReply> reply = DecodeScriptReply(replyText);
  if (!reply) {
    DWORD code = 0;
    GetExitCodeProcess(process.get(), &code);
    throw Failure("The script engine ended without an answer (exit code " + std::to_string(code) +
                  ").");
  }
  if (!reply->succeeded) throw Failure(reply->text);
  return reply->text;
}

// Returns 2 when the request does not decode, 3 when the reply cannot be written, and 0 otherwise,
// even for a failed script, whose error travels in the reply.
int ServeScriptRequest() {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  const std::optional<ScriptRequest> request = DecodeScriptRequest(ReadAll(input));
  if (!request) return 2;
  ScriptReply reply;
  try {
    reply.text = RunScriptFunction(
        ToWide(request->language), request->code, request->function, request->args,
        reinterpret_cast<HWND>(static_cast<std::uintptr_t>(request->ownerWindow)));
    reply.succeeded = true;
  } catch (const std::exception& failure) {
    reply.text = failure.what();
  }
  return WriteAll(output, EncodeScriptReply(reply)) ? 0 : 3;
}

}  // namespace vantrel
