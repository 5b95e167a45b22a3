/*
 * Runs one HTTP GET through WinINet in asynchronous mode and streams the body to a sink.
 * FetchToFile writes the body through a DownloadFile that is committed only after success;
 * FetchAndDrop discards it. Fetch opens session, connection and request handles, each closed by
 * its InternetHandle in reverse order, and registers OnStatus to complete the AsyncCall tied to
 * the request. Each system call is bracketed by Begin and Finish, which waits in slices so a
 * FetchCancel or the 30-second limit ends the wait. Failures become Failure exceptions carrying
 * the host and the system's reason, or the HTTP status line.
 */
#include "net/http_fetch.h"

// clang-format off
#include <windows.h>
#include <wininet.h>
// clang-format on

#include <memory>

#include "core/failure.h"
#include "net/transfer_file.h"
#include "platform/system_error.h"

namespace vantrel {
namespace {

// Used for the connect, send and receive options, and as the limit on each background wait in
// Finish.
constexpr DWORD kTimeoutMs = 30000;
// The system's calls run in the background; a fetch waits for each in slices this long, looking
// at its cancel between them.
constexpr DWORD kSliceMs = 250;

// Closes an internet handle when it goes out of scope.
struct InternetHandle {
  HINTERNET handle = nullptr;
  explicit InternetHandle(HINTERNET h) : handle(h) {}
  ~InternetHandle() {
    if (handle) InternetCloseHandle(handle);
  }
  // Copying is deleted so each handle is closed exactly once.
  InternetHandle(const InternetHandle&) = delete;
  InternetHandle& operator=(const InternetHandle&) = delete;
};

std::string InternetReason(DWORD error) {
  // When SystemText has nothing, the wininet module's own message table is tried, with trailing
  // line ends and spaces trimmed; an unknown code n finally gives "Internet error n".
  std::string text = SystemText(error);
  if (text.empty()) {
    HMODULE wininet = GetModuleHandleA("wininet.dll");
    char buffer[512] = {};
    if (wininet && FormatMessageA(FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_IGNORE_INSERTS,
                                  wininet, error, 0, buffer, sizeof buffer, nullptr)) {
      text = buffer;
      while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
        text.pop_back();
      }
    }
  }
  if (text.empty()) text = "Internet error " + std::to_string(error);
  return text;
}

[[noreturn]] void FailWith(const HttpFetch& fetch, const FetchCancel& cancel, DWORD error) {
  // A stopped fetch fails with the stop message whatever the system error was, so a cancel never
  // shows as a network fault.
  if (cancel.Cancelled()) throw Failure("The download was stopped.");
  throw Failure("Cannot download from " + fetch.address.host + ": " + InternetReason(error));
}

// The session takes the connect time-out; the request takes the send and receive ones.
void SetTimeouts(HINTERNET handle) {
  DWORD timeout = kTimeoutMs;
  for (DWORD option : {INTERNET_OPTION_CONNECT_TIMEOUT, INTERNET_OPTION_SEND_TIMEOUT,
                       INTERNET_OPTION_RECEIVE_TIMEOUT}) {
    InternetSetOptionA(handle, option, &timeout, sizeof timeout);
  }
}

// What a request's background calls report into. The system may still be completing a call after
// the fetch has given up on it, so this lives until the system closes the request handle.
struct AsyncCall {
  // A manual-reset event, unsignalled at first; Begin resets it before each call and OnStatus sets
  // it on completion.
  HANDLE done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  DWORD error = ERROR_SUCCESS;
  // got and block receive a read's count and data; the system may write them after the fetch has
  // stopped waiting, which is why they live here and not on Fetch's stack.
  DWORD got = 0;
  std::string block;
  ~AsyncCall() {
    if (done) CloseHandle(done);
  }
};

void CALLBACK OnStatus(HINTERNET, DWORD_PTR context, DWORD status, void* info, DWORD) {
  auto* call = reinterpret_cast<AsyncCall*>(context);
  // Session and connection handles were given context 0, so their notifications arrive with a null
  // call and are ignored.
  if (!call) return;
  if (status == INTERNET_STATUS_REQUEST_COMPLETE) {
    call->error = static_cast<INTERNET_ASYNC_RESULT*>(info)->dwError;
    SetEvent(call->done);
  } else if (status == INTERNET_STATUS_HANDLE_CLOSING) {
    // The request's handle-closing notification is the last use of the context, so the AsyncCall
    // is freed here and not by Fetch.
    delete call;
  }
}

void Begin(AsyncCall& call) {
  // Clears the previous result and event, so Finish cannot mistake an earlier completion for this
  // call's.
  call.error = ERROR_SUCCESS;
  ResetEvent(call.done);
}

// Finishes a call begun with Begin: one that went on in the background is waited for, a slice at a
// time, until it completes, the fetch is stopped or the time-out passes.
void Finish(BOOL completed, AsyncCall& call, const HttpFetch& fetch, const FetchCancel& cancel) {
  if (!completed) {
    DWORD error = GetLastError();
    // A call that returned FALSE with any error but ERROR_IO_PENDING fails at once; a call that
    // returned TRUE finished synchronously and needs no wait.
    if (error != ERROR_IO_PENDING) FailWith(fetch, cancel, error);
    // One slice is added to the time-out: 30000 + 250 gives 30250 ms before the wait fails with a
    // time-out error.
    ULONGLONG deadline = GetTickCount64() + kTimeoutMs + kSliceMs;
    while (WaitForSingleObject(call.done, kSliceMs) != WAIT_OBJECT_0) {
      if (cancel.Cancelled()) throw Failure("The download was stopped.");
      if (GetTickCount64() > deadline) FailWith(fetch, cancel, ERROR_INTERNET_TIMEOUT);
    }
    if (call.error != ERROR_SUCCESS) FailWith(fetch, cancel, call.error);
  }
  // Checked even after success, so a stop during a quick call still ends the fetch at this step.
  if (cancel.Cancelled()) throw Failure("The download was stopped.");
}

void SetProxyCredentials(HINTERNET request, const HttpProxy& proxy) {
  // Proxy credentials are set only when a proxy host is given and basic authentication is on.
  if (proxy.host.empty() || !proxy.basicAuthentication) return;
  InternetSetOptionA(request, INTERNET_OPTION_PROXY_USERNAME, const_cast<char*>(proxy.user.c_str()),
                     static_cast<DWORD>(proxy.user.size()));
  InternetSetOptionA(request, INTERNET_OPTION_PROXY_PASSWORD,
                     const_cast<char*>(proxy.password.c_str()),
                     static_cast<DWORD>(proxy.password.size()));
}

std::string QueryText(HINTERNET request, DWORD what) {
  char buffer[1024] = {};
  // One byte is held back for the terminator; a value that does not fit makes the query fail and
  // gives an empty text.
  DWORD size = sizeof buffer - 1;
  if (!HttpQueryInfoA(request, what, buffer, &size, nullptr)) return "";
  return std::string(buffer, size);
}

bool QueryNumber(HINTERNET request, DWORD what, DWORD& number) {
  DWORD size = sizeof number;
  return HttpQueryInfoA(request, what | HTTP_QUERY_FLAG_NUMBER, &number, &size, nullptr);
}

void CheckStatus(HINTERNET request) {
  DWORD status = 0;
  if (!QueryNumber(request, HTTP_QUERY_STATUS_CODE, status)) {
    throw Failure("The server's answer has no status.");
  }
  // Any 2xx status passes. Others throw the status line, for example "HTTP/1.1 404 Not Found",
  // with HTTP/1.0 used when the version cannot be read.
  if (status >= 200 && status < 300) return;
  std::string version = QueryText(request, HTTP_QUERY_VERSION);
  throw Failure((version.empty() ? "HTTP/1.0" : version) + " " + std::to_string(status) + " " +
                QueryText(request, HTTP_QUERY_STATUS_TEXT));
}

// Sends the request and reads the body, handing each block to `take`.
void Fetch(const HttpFetch& fetch, const FetchProgress& progress, FetchCancel& cancel,
           const std::function<void(std::string_view)>& take) {
  const HttpProxy& proxy = fetch.proxy;
  // host:port as the proxy name, passed only when a proxy host is set.
  std::string proxyName = proxy.host + ":" + std::to_string(proxy.port);
  InternetHandle session(InternetOpenA(
      fetch.userAgent.c_str(),
      proxy.host.empty() ? INTERNET_OPEN_TYPE_DIRECT : INTERNET_OPEN_TYPE_PROXY,
      proxy.host.empty() ? nullptr : proxyName.c_str(), nullptr, INTERNET_FLAG_ASYNC));
  if (!session.handle) FailWith(fetch, cancel, GetLastError());
  SetTimeouts(session.handle);
  InternetSetStatusCallbackA(session.handle, OnStatus);

  const HttpAddress& address = fetch.address;
  InternetHandle connection(InternetConnectA(
      session.handle, address.host.c_str(), static_cast<INTERNET_PORT>(address.port),
      fetch.user.empty() ? nullptr : fetch.user.c_str(),
      fetch.user.empty() ? nullptr : fetch.password.c_str(), INTERNET_SERVICE_HTTP, 0, 0));
  if (!connection.handle) FailWith(fetch, cancel, GetLastError());

  std::vector<const char*> accept;
  for (const std::string& type : fetch.acceptTypes) accept.push_back(type.c_str());
  // The Accept list must end in a null pointer; its entries point into fetch.acceptTypes, which
  // outlives the request.
  accept.push_back(nullptr);
  // The reload and no-cache flags make each fetch go to the server and keep the answer out of the
  // cache, with no cookies or dialogs.
  DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_PRAGMA_NOCACHE |
                INTERNET_FLAG_NO_UI | INTERNET_FLAG_NO_COOKIES;
  if (address.secure) flags |= INTERNET_FLAG_SECURE;
  auto* call = new AsyncCall;  // deleted as the system closes the request handle
  // Until a request handle exists, nothing else frees the call, so each failure here deletes it;
  // after that, the handle-closing notification does.
  if (!call->done) {
    DWORD error = GetLastError();
    delete call;
    FailWith(fetch, cancel, error);
  }
  call->block.resize(fetch.blockSize);
  InternetHandle request(HttpOpenRequestA(connection.handle, "GET", address.path.c_str(),
                                          fetch.http10 ? "HTTP/1.0" : nullptr, nullptr,
                                          fetch.acceptTypes.empty() ? nullptr : accept.data(),
                                          flags, reinterpret_cast<DWORD_PTR>(call)));
  if (!request.handle) {
    delete call;
    FailWith(fetch, cancel, GetLastError());
  }
  SetTimeouts(request.handle);
  SetProxyCredentials(request.handle, proxy);
  std::string headers = fetch.extraHeaders;
  if (!fetch.hostHeader.empty()) headers += "Host: " + fetch.hostHeader + "\r\n";
  if (!headers.empty()) {
    HttpAddRequestHeadersA(request.handle, headers.c_str(), static_cast<DWORD>(headers.size()),
                           HTTP_ADDREQ_FLAG_ADD | HTTP_ADDREQ_FLAG_REPLACE);
  }
  Begin(*call);
  // The send must finish before the status and length can be queried.
  Finish(HttpSendRequestA(request.handle, nullptr, 0, nullptr, 0), *call, fetch, cancel);
  CheckStatus(request.handle);

  DWORD length = 0;
  bool stated = QueryNumber(request.handle, HTTP_QUERY_CONTENT_LENGTH, length);
  // Checked before any body is read, so a fetch that requires a length takes no body data when
  // none is stated.
  if (fetch.requireLength && !stated) throw Failure("The server stated no length.");
  std::uint64_t received = 0;
  for (;;) {
    Begin(*call);
    call->got = 0;
    Finish(InternetReadFile(request.handle, call->block.data(),
                            static_cast<DWORD>(call->block.size()), &call->got),
           *call, fetch, cancel);
    // A completed read of zero bytes marks the end of the body.
    if (call->got == 0) break;
    take(std::string_view(call->block.data(), call->got));
    received += call->got;
    // The total is 0 when no length was stated. With 10240 stated bytes and 1025-byte blocks all
    // filled, reports go 1025, 2050 and so on up to 9225, then 10240, each with total 10240.
    if (progress) progress(received, stated ? length : 0);
  }
  // A body shorter than its stated length fails, so FetchToFile never commits a truncated file.
  if (stated && received < length) throw Failure("The connection closed before the end.");
}

}  // namespace

void FetchToFile(const HttpFetch& fetch, const std::string& path, const FetchProgress& progress,
                 FetchCancel& cancel, const std::function<void()>& beforeSave) {
  DownloadFile file(path);
  // If Fetch throws, Commit is never reached and the temporary file is not renamed into place.
  Fetch(fetch, progress, cancel, [&](std::string_view bytes) { file.Write(bytes); });
  if (beforeSave) beforeSave();
  file.Commit();
}

void FetchAndDrop(const HttpFetch& fetch, const FetchProgress& progress, FetchCancel& cancel) {
  Fetch(fetch, progress, cancel, [](std::string_view) {});
}

}  // namespace vantrel
