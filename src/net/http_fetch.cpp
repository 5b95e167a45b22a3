#include "net/http_fetch.h"

// clang-format off
#include <windows.h>
#include <wininet.h>
// clang-format on

#include <memory>

#include "core/failure.h"
#include "platform/system_error.h"

namespace vantrel {
namespace {

constexpr DWORD kTimeoutMs = 30000;

// Closes an internet handle when it goes out of scope.
struct InternetHandle {
  HINTERNET handle = nullptr;
  explicit InternetHandle(HINTERNET h) : handle(h) {}
  ~InternetHandle() {
    if (handle) InternetCloseHandle(handle);
  }
  InternetHandle(const InternetHandle&) = delete;
  InternetHandle& operator=(const InternetHandle&) = delete;
};

std::string InternetReason(DWORD error) {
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
  if (cancel.Cancelled()) throw Failure("The download was stopped.");
  throw Failure("Cannot download from " + fetch.address.host + ": " + InternetReason(error));
}

void SetTimeouts(HINTERNET session) {
  DWORD timeout = kTimeoutMs;
  for (DWORD option : {INTERNET_OPTION_CONNECT_TIMEOUT, INTERNET_OPTION_SEND_TIMEOUT,
                       INTERNET_OPTION_RECEIVE_TIMEOUT}) {
    InternetSetOptionA(session, option, &timeout, sizeof timeout);
  }
}

void SetProxyCredentials(HINTERNET request, const HttpProxy& proxy) {
  if (proxy.host.empty() || !proxy.basicAuthentication) return;
  InternetSetOptionA(request, INTERNET_OPTION_PROXY_USERNAME, const_cast<char*>(proxy.user.c_str()),
                     static_cast<DWORD>(proxy.user.size()));
  InternetSetOptionA(request, INTERNET_OPTION_PROXY_PASSWORD,
                     const_cast<char*>(proxy.password.c_str()),
                     static_cast<DWORD>(proxy.password.size()));
}

std::string QueryText(HINTERNET request, DWORD what) {
  char buffer[1024] = {};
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
  if (status >= 200 && status < 300) return;
  std::string version = QueryText(request, HTTP_QUERY_VERSION);
  throw Failure((version.empty() ? "HTTP/1.0" : version) + " " + std::to_string(status) + " " +
                QueryText(request, HTTP_QUERY_STATUS_TEXT));
}

// Sends the request and reads the body, handing each block to `take`.
void Fetch(const HttpFetch& fetch, const FetchProgress& progress, FetchCancel& cancel,
           const std::function<void(std::string_view)>& take) {
  const HttpProxy& proxy = fetch.proxy;
  std::string proxyName = proxy.host + ":" + std::to_string(proxy.port);
  InternetHandle session(
      InternetOpenA(fetch.userAgent.c_str(),
                    proxy.host.empty() ? INTERNET_OPEN_TYPE_DIRECT : INTERNET_OPEN_TYPE_PROXY,
                    proxy.host.empty() ? nullptr : proxyName.c_str(), nullptr, 0));
  if (!session.handle) FailWith(fetch, cancel, GetLastError());
  if (!cancel.Attach(session.handle)) {
    session.handle = nullptr;  // closed by the cancel already
    throw Failure("The download was stopped.");
  }
  struct Detach {
    FetchCancel& cancel;
    InternetHandle& session;
    ~Detach() {
      cancel.Detach();
      if (cancel.Cancelled()) session.handle = nullptr;  // Cancel closed it
    }
  } detach{cancel, session};
  SetTimeouts(session.handle);

  const HttpAddress& address = fetch.address;
  InternetHandle connection(InternetConnectA(
      session.handle, address.host.c_str(), static_cast<INTERNET_PORT>(address.port),
      fetch.user.empty() ? nullptr : fetch.user.c_str(),
      fetch.user.empty() ? nullptr : fetch.password.c_str(), INTERNET_SERVICE_HTTP, 0, 0));
  if (!connection.handle) FailWith(fetch, cancel, GetLastError());

  std::vector<const char*> accept;
  for (const std::string& type : fetch.acceptTypes) accept.push_back(type.c_str());
  accept.push_back(nullptr);
  DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_PRAGMA_NOCACHE |
                INTERNET_FLAG_NO_UI | INTERNET_FLAG_NO_COOKIES;
  if (address.secure) flags |= INTERNET_FLAG_SECURE;
  InternetHandle request(HttpOpenRequestA(
      connection.handle, "GET", address.path.c_str(), fetch.http10 ? "HTTP/1.0" : nullptr, nullptr,
      fetch.acceptTypes.empty() ? nullptr : accept.data(), flags, 0));
  if (!request.handle) FailWith(fetch, cancel, GetLastError());
  SetProxyCredentials(request.handle, proxy);
  std::string headers = fetch.extraHeaders;
  if (!fetch.hostHeader.empty()) headers += "Host: " + fetch.hostHeader + "\r\n";
  if (!headers.empty()) {
    HttpAddRequestHeadersA(request.handle, headers.c_str(), static_cast<DWORD>(headers.size()),
                           HTTP_ADDREQ_FLAG_ADD | HTTP_ADDREQ_FLAG_REPLACE);
  }
  if (!HttpSendRequestA(request.handle, nullptr, 0, nullptr, 0)) {
    FailWith(fetch, cancel, GetLastError());
  }
  CheckStatus(request.handle);

  DWORD length = 0;
  bool stated = QueryNumber(request.handle, HTTP_QUERY_CONTENT_LENGTH, length);
  if (fetch.requireLength && !stated) throw Failure("The server stated no length.");
  std::string block(fetch.blockSize, '\0');
  std::uint64_t received = 0;
  for (;;) {
    DWORD got = 0;
    if (!InternetReadFile(request.handle, block.data(), static_cast<DWORD>(block.size()), &got)) {
      FailWith(fetch, cancel, GetLastError());
    }
    if (cancel.Cancelled()) throw Failure("The download was stopped.");
    if (got == 0) break;
    take(std::string_view(block.data(), got));
    received += got;
    if (progress) progress(received, stated ? length : 0);
  }
  if (stated && received < length) throw Failure("The connection closed before the end.");
}

}  // namespace

void FetchCancel::Cancel() {
  std::lock_guard lock(mutex_);
  cancelled_ = true;
  if (session_) InternetCloseHandle(static_cast<HINTERNET>(session_));
  session_ = nullptr;
}

bool FetchCancel::Attach(void* session) {
  std::lock_guard lock(mutex_);
  if (cancelled_) {
    InternetCloseHandle(static_cast<HINTERNET>(session));
    return false;
  }
  session_ = session;
  return true;
}

void FetchCancel::Detach() {
  std::lock_guard lock(mutex_);
  session_ = nullptr;
}

void FetchToFile(const HttpFetch& fetch, const std::string& path, const FetchProgress& progress,
                 FetchCancel& cancel, const std::function<void()>& beforeSave) {
  const std::string partial = path + ".part";
  HANDLE file = CreateFileA(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    throw Failure("Cannot create " + path + ": " + SystemReason(GetLastError()) + ".");
  }
  auto write = [&](std::string_view bytes) {
    DWORD written = 0;
    if (!WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
        written != bytes.size()) {
      throw Failure("Cannot write " + path + ": " + SystemReason(GetLastError()) + ".");
    }
  };
  try {
    Fetch(fetch, progress, cancel, write);
    CloseHandle(std::exchange(file, INVALID_HANDLE_VALUE));
    if (beforeSave) beforeSave();
    if (!MoveFileExA(partial.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
      throw Failure("Cannot save " + path + ": " + SystemReason(GetLastError()) + ".");
    }
  } catch (...) {
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    DeleteFileA(partial.c_str());
    throw;
  }
}

void FetchAndDrop(const HttpFetch& fetch, const FetchProgress& progress, FetchCancel& cancel) {
  Fetch(fetch, progress, cancel, [](std::string_view) {});
}

}  // namespace vantrel
