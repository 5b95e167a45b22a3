/*
 * Implements the HTTP client command family. Each handler resolves its arguments, builds an
 * HttpFetch and hands it to FetchToFile or FetchAndDrop. That work runs either on a
 * BackgroundDownload thread or, for the blocking commands, inside WaitForNetwork. The family's
 * state lives in the host's HttpClient: progress variable names, the proxy, the grabber, the
 * httpget_adv downloads, ten downloader slots and the retired slot downloads. Background progress
 * reaches the movie through RunOnMainThread, so variables and slot texts are written on the main
 * thread. The commands that start or open background downloads call JoinEnded first, which
 * releases downloads that have finished.
 */
#include "net/http_commands.h"

#include <windows.h>

#include <algorithm>
#include <chrono>

#include "bridge/bridge_host.h"
#include "core/bridge/call.h"
#include "core/failure.h"
#include "net/network_wait.h"
#include "platform/main_thread.h"
#include "platform/system_error.h"
#include "platform/text.h"

namespace vantrel {
namespace {

constexpr char kGrabberAgent[] = "TJvHttpGrabber Component";
constexpr char kAsyncAgent[] = "Mozilla/4.0 (compatible; MSIE 6.0; Win32)";
constexpr char kBlockingAgent[] = "Mozilla/3.0 (compatible; )";
constexpr char kSlotAgentSuffix[] = " HTTPget";
// The grabber and the slot downloaders read in blocks of this size, a progress event after each.
constexpr std::size_t kSmallBlock = 1025;
// The pause http_progress takes inside WaitForNetwork before it reads the slot's progress text.
constexpr DWORD kProgressPauseMs = 100;

// Every command reaches the same HttpClient through the host, so state set by one command, such as
// the proxy or a progress variable name, is seen by later ones.
HttpClient& ClientOf(Call& call) {
  return HostOf(call).Family<HttpClient>();
}

// Each caller parses the address before it changes any client state, so a bad address fails the
// command with the text quoted and leaves the family as it was.
HttpAddress AddressArg(Call& call, int k) {
  std::string url = call.ResolveArg(k);
  std::optional<HttpAddress> address = ParseHttpAddress(url);
  if (!address) throw Failure("\"" + url + "\" is not an http or https address.");
  return *address;
}

// Runs `write` on the main thread, unless the download was stopped meanwhile.
void Report(FetchCancel& cancel, const std::function<void()>& write) {
  // The cancel check runs on the main thread itself, so a stop that lands between the worker's
  // report and the main thread's turn still suppresses the write.
  RunOnMainThread([&] {
    if (!cancel.Cancelled()) write();
  });
}

// JvHttpGrabber1Progress: the whole percentage into HttpProgressVar.
void HttpGet(Call& call) {
  HttpClient& client = ClientOf(call);
  HttpFetch fetch;
  fetch.address = AddressArg(call, 1);
  // Address, file and progress variable are stored before the running-grabber check. A second
  // httpget during a download therefore starts nothing but still redirects the running download's
  // reports into the new variable, because the report reads the name from the client each time.
  client.grabberUrl = call.ResolveArg(1);
  client.grabberFile = call.ResolveArg(2);
  client.httpProgressVar = call.NameArg(3);
  // Releases a grabber that has ended, so only one still running makes this start a no-op.
  client.JoinEnded();
  if (client.grabber) return;
  fetch.userAgent = kGrabberAgent;
  fetch.http10 = true;
  // An answer without Content-Length fails, so every percentage has a stated total to divide by.
  fetch.requireLength = true;
  fetch.blockSize = kSmallBlock;
  // The fetch and the file name are copied into the worker. The client is taken by reference; it
  // lives for the program's life, and its destructor cancels the grabber.
  client.grabber = std::make_unique<BackgroundDownload>(
      [&client, fetch, file = client.grabberFile](FetchCancel& cancel) {
        FetchToFile(
            fetch, file,
            [&](std::uint64_t received, std::uint64_t total) {
              Report(cancel, [&] {
                client.host.SetVariable(client.httpProgressVar, ProgressPercent(received, total));
              });
            },
            cancel);
      });
}

// The remaining time as a time of day in the user's format ("0:00:04").
std::string TimeLeftText(std::uint64_t seconds) {
  SYSTEMTIME time{};
  // SYSTEMTIME holds one day at most, so the value is clamped to 86399 seconds: 90000 seconds
  // would give hour 25, and clamped it shows as 23:59:59.
  seconds = std::min<std::uint64_t>(seconds, 24 * 3600 - 1);
  time.wHour = static_cast<WORD>(seconds / 3600);
  time.wMinute = static_cast<WORD>(seconds / 60 % 60);
  time.wSecond = static_cast<WORD>(seconds % 60);
  char text[64] = {};
  // A formatting failure gives an empty text instead of failing the download.
  if (!GetTimeFormatA(LOCALE_USER_DEFAULT, 0, &time, nullptr, text, sizeof text)) return "";
  return text;
}

// IEDownload1Progress: bytes, total, remaining time and speed into the four variables.
void HttpGetAdv(Call& call) {
  HttpClient& client = ClientOf(call);
  HttpFetch fetch;
  fetch.address = AddressArg(call, 1);
  fetch.user = call.ResolveArg(2);
  fetch.password = call.ResolveArg(3);
  std::string file = call.ResolveArg(4);
  // The four names go into the client, not the worker, so every httpget_adv still running reports
  // into the names given by the latest call.
  client.downloadVars = {call.NameArg(5), call.NameArg(6), call.NameArg(7), call.NameArg(8)};
  fetch.userAgent = kAsyncAgent;
  fetch.extraHeaders = "Content-Type: application/x-www-form-urlencoded\r\n";
  client.JoinEnded();
  // The start time is taken before the thread starts, so elapsed time and speed include connecting
  // and waiting for the server's first answer.
  auto started = std::chrono::steady_clock::now();
  client.asyncDownloads.emplace_back([&client, fetch, file, started](FetchCancel& cancel) {
    FetchToFile(
        fetch, file,
        [&](std::uint64_t received, std::uint64_t total) {
          auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
              std::chrono::steady_clock::now() - started);
          // When RateOf gives no rate, the remaining-time and speed variables are emptied while
          // both byte counts are still set.
          std::optional<DownloadRate> rate =
              RateOf(received, total, static_cast<std::uint64_t>(elapsed.count()));
          Report(cancel, [&] {
            const auto& [bytesVar, remainingVar, speedVar, totalVar] = client.downloadVars;
            client.host.SetVariable(bytesVar, std::to_string(received));
            client.host.SetVariable(totalVar, std::to_string(total));
            client.host.SetVariable(remainingVar, rate ? TimeLeftText(rate->secondsLeft) : "");
            client.host.SetVariable(speedVar, rate ? rate->speedText : "");
          });
        },
        cancel);
  });
}

// The blocking client (IdHTTP1): received byte counts, then "OK", into HttpProgressVar. A
// failure fails the command.
void BlockingGet(Call& call, HttpFetch fetch, const std::string& file) {
  HttpClient& client = ClientOf(call);
  fetch.userAgent = kBlockingAgent;
  fetch.acceptTypes = {"text/html, */*"};
  fetch.extraHeaders = "Content-Type: text/html\r\n";
  // The proxy is copied at each call, so http2_setproxy affects only requests started after it.
  fetch.proxy = client.proxy;
  // Nothing outside this function can reach this cancel, so the blocking fetch ends only by
  // completing, failing or timing out.
  FetchCancel cancel;
  auto setProgress = [&client](const std::string& text) {
    RunOnMainThread([&] { client.host.SetVariable(client.httpProgressVar, text); });
  };
  WaitForNetwork(call, [&] {
    // "OK" is set through beforeSave: after the whole body is in and before the temporary file is
    // renamed into place.
    FetchToFile(
        fetch, file,
        [&](std::uint64_t received, std::uint64_t) { setProgress(std::to_string(received)); },
        cancel, [&] { setProgress("OK"); });
  });
}

void HttpGetAdv2(Call& call) {
  HttpFetch fetch;
  fetch.address = AddressArg(call, 1);
  fetch.user = call.ResolveArg(2);
  fetch.password = call.ResolveArg(3);
  std::string file = call.ResolveArg(4);
  // The progress variable is shared with httpget, so setting it here also redirects the reports of
  // a grabber that is still running.
  ClientOf(call).httpProgressVar = call.NameArg(5);
  BlockingGet(call, fetch, file);
}

void Http2ProxyGet(Call& call) {
  HttpFetch fetch;
  // The Host header replaces the one taken from the URL: the request goes to the URL's host but
  // names another.
  fetch.hostHeader = call.ResolveArg(1);
  fetch.address = AddressArg(call, 2);
  std::string file = call.ResolveArg(3);
  ClientOf(call).httpProgressVar = call.NameArg(4);
  BlockingGet(call, fetch, file);
}

void Http2SetProxy(Call& call) {
  HttpProxy& proxy = ClientOf(call).proxy;
  std::string authentication = call.ResolveArg(1);
  std::string host = call.ResolveArg(2);
  int port = call.StrictInt(call.ResolveArg(3));
  // Only exactly "1" or "0" changes the authentication flag; any other text, empty included, keeps
  // it. Host, port and credentials are replaced on every call.
  if (authentication == "1") proxy.basicAuthentication = true;
  if (authentication == "0") proxy.basicAuthentication = false;
  proxy.host = host;
  proxy.port = port;
  proxy.user = call.ResolveArg(4);
  proxy.password = call.ResolveArg(5);
}

// Slot numbers count from 1; nothing for a number outside the table.
std::optional<int> SlotIndex(Call& call, int k) {
  int slot = call.StrictInt(call.ResolveArg(k));
  // Slot "3" gives index 2; "0" and "11" give nothing.
  if (slot < 1 || slot > kDownloaderSlots) return std::nullopt;
  return slot - 1;
}

HttpClient::Slot& SlotArg(Call& call, int k) {
  // The text is kept only to quote it in the message.
  std::string text = call.ResolveArg(k);
  std::optional<int> index = SlotIndex(call, k);
  if (!index) {
    throw Failure("There is no downloader slot " + text + ": the slots are numbered 1 to 10.");
  }
  return ClientOf(call).slots[static_cast<std::size_t>(*index)];
}

// Retires the slot's download: it goes on reporting into the slot until it ends.
void RetireDownload(HttpClient& client, HttpClient::Slot& slot) {
  // Moving the download to retired instead of resetting it keeps it running, because destroying a
  // download stops it and waits for its thread. JoinEnded frees it once it has ended.
  if (slot.download) client.retired.push_back(std::move(slot.download));
}

void HttpOpen(Call& call) {
  HttpClient& client = ClientOf(call);
  client.JoinEnded();
  // An out-of-range slot changes nothing and answers "false". A valid slot retires any download
  // there and opens; its progress text stays as it was.
  std::optional<int> index = SlotIndex(call, 1);
  if (index) {
    HttpClient::Slot& slot = client.slots[static_cast<std::size_t>(*index)];
    RetireDownload(client, slot);
    slot.open = true;
  }
  call.SetVariable(call.NameArg(2), index ? "true" : "false");
}

std::string WindowCaption(Call& call) {
  char caption[512] = {};
  // At most 511 characters of the host window's caption are taken; the text is empty if none can
  // be read.
  GetWindowTextA(HostOf(call).Window().Handle(), caption, sizeof caption);
  return caption;
}

using SlotTransfer = void (*)(const HttpFetch&, const std::string& file,
                              const FetchProgress& progress, FetchCancel& cancel);

void StartSlotDownload(Call& call, SlotTransfer transfer) {
  HttpClient& client = ClientOf(call);
  client.JoinEnded();
  // The number is parsed here only for the messages; SlotArg checks the range and throws for a bad
  // one.
  int slotNumber = call.StrictInt(call.ResolveArg(1));
  HttpClient::Slot& slot = SlotArg(call, 1);
  if (!slot.open) {
    throw Failure("Downloader slot " + std::to_string(slotNumber) +
                  " is not open: open it with http_open first.");
  }
  // A download that has ended, successfully or not, may be replaced: the assignment below destroys
  // it, joining a thread that has already finished.
  if (slot.download && slot.download->Running()) {
    throw Failure("Downloader slot " + std::to_string(slotNumber) + " is still downloading.");
  }
  HttpFetch fetch;
  fetch.address = AddressArg(call, 2);
  fetch.user = call.ResolveArg(3);
  fetch.password = call.ResolveArg(4);
  std::string file = call.ResolveArg(5);
  // The user agent is built from the host window's caption at each start.
  fetch.userAgent = WindowCaption(call) + kSlotAgentSuffix;
  fetch.acceptTypes = {"*/*"};
  fetch.http10 = true;
  fetch.blockSize = kSmallBlock;
  slot.download =
      std::make_unique<BackgroundDownload>([&slot, fetch, file, transfer](FetchCancel& cancel) {
        transfer(
            fetch, file,
            [&](std::uint64_t received, std::uint64_t total) {
              // A closed or replaced downloader still reports into its slot.
              RunOnMainThread([&] { slot.progress = SlotProgressText(received, total); });
            },
            cancel);
      });
}

// Adapters that give both transfers the SlotTransfer shape; Dropped ignores the file name.
void ToFile(const HttpFetch& fetch, const std::string& file, const FetchProgress& progress,
            FetchCancel& cancel) {
  FetchToFile(fetch, file, progress, cancel);
}

void Dropped(const HttpFetch& fetch, const std::string&, const FetchProgress& progress,
             FetchCancel& cancel) {
  FetchAndDrop(fetch, progress, cancel);
}

void HttpGetFile(Call& call) {
  StartSlotDownload(call, ToFile);
}

void HttpGetStr(Call& call) {
  StartSlotDownload(call, Dropped);
}

void HttpAbort(Call& call) {
  HttpClient::Slot& slot = SlotArg(call, 1);
  // Only signals the cancel: the download object stays in the slot until a later start or close
  // replaces it. An empty slot is left alone.
  if (slot.download) slot.download->Cancel();
}

void HttpProgress(Call& call) {
  HttpClient::Slot& slot = SlotArg(call, 1);
  // After the pause, the text read is whatever the worker last wrote through the main thread.
  WaitForNetwork(call, [] { Sleep(kProgressPauseMs); });
  call.SetVariable(call.NameArg(2), slot.progress);
}

void HttpClose(Call& call) {
  HttpClient& client = ClientOf(call);
  HttpClient::Slot& slot = SlotArg(call, 1);
  slot.download.reset();  // stops the download and waits for its thread
  slot.open = false;
  // With the slot's download destroyed, any other ended and retired downloads are released too.
  client.JoinEnded();
}

using NavigateString = HRESULT(WINAPI*)(void* target, LPCWSTR address);

void GetUrl(Call& call) {
  std::wstring target = ToWide(call.ResolveArg(1));
  // The hyperlink library and its entry point are looked up at run time; if either is missing, the
  // command fails before any navigation.
  HMODULE hlink = LoadLibraryA("hlink.dll");
  auto navigate = hlink ? reinterpret_cast<NavigateString>(
                              reinterpret_cast<void*>(GetProcAddress(hlink, "HlinkNavigateString")))
                        : nullptr;
  if (!navigate) throw Failure("The system's hyperlink navigation is not available.");
  navigate(nullptr, target.c_str());
}

// Argument help shared by http_getfile and http_getstr.
constexpr char kSlotArgs[] =
    "1: slot 1 to 10 (resolved, StrictInt); 2: URL; 3: user name; 4: password; 5: local file "
    "(all resolved)";

// Each entry gives the command name, argument help, what it reports, a description and the
// handler; RegisterHttpCommands adds the table as one family.
constexpr CommandEntry kCommands[] = {
    {"httpget", "1: URL; 2: local file (both resolved); 3: progress variable (name)",
     "progress variable: whole percentage 0 to 100 after each block",
     "Downloads in the background (HTTP/1.0 GET, not from the cache) when the answer states its "
     "length; the file appears complete once all has come. A start while a download runs is "
     "ignored.",
     HttpGet},
    {"httpget_adv",
     "1: URL; 2: user name; 3: password; 4: local file (all resolved); 5 to 8: variables for "
     "received bytes, remaining time, speed and total bytes (name)",
     "the four variables at every block",
     "Downloads in the background and returns at once; several may run, all reporting into the "
     "last four variables given.",
     HttpGetAdv},
    {"httpget_adv2",
     "1: URL; 2: user name; 3: password; 4: local file (all resolved); 5: progress variable "
     "(name)",
     "progress variable: received bytes, then \"OK\"",
     "Downloads while the movie waits (basic authentication, the proxy of http2_setproxy); a "
     "failure, HTTP error statuses included, is reported and leaves no file.",
     HttpGetAdv2},
    {"http2_setproxy",
     "1: \"1\" or \"0\" (basic proxy authentication on or off, other texts keep it); 2: host; 3: "
     "port (StrictInt); 4: user name; 5: password (all resolved)",
     "", "Sets the proxy of httpget_adv2 and http2_proxyget; an empty host means none.",
     Http2SetProxy},
    {"http2_proxyget",
     "1: Host header; 2: URL; 3: local file (all resolved); 4: progress variable (name)",
     "as httpget_adv2", "As httpget_adv2 with the Host header given and no user name.",
     Http2ProxyGet},
    {"http_open", "1: slot (resolved, StrictInt); 2: result variable (name)",
     "\"true\" if the slot holds a downloader, else \"false\"",
     "Makes a new downloader in the slot; one already there keeps downloading and reporting into "
     "the slot.",
     HttpOpen},
    {"http_getfile", kSlotArgs, "the slot's progress text",
     "Starts the slot's background download into the file (HTTP/1.0 GET, Accept */*, not from "
     "the cache) and returns at once.",
     HttpGetFile},
    {"http_getstr", kSlotArgs, "the slot's progress text",
     "As http_getfile, reading the resource as text that is not kept (argument 5 unused); only "
     "the progress shows.",
     HttpGetStr},
    {"http_abort", "1: slot (resolved, StrictInt)", "",
     "Stops the slot's download; it ends unsuccessful and leaves no file.", HttpAbort},
    {"http_progress", "1: slot (resolved, StrictInt); 2: result variable (name)",
     "received,total (for example 2050,10240), empty before any progress",
     "Waits 100 ms, then gives the slot's progress text.", HttpProgress},
    {"http_close", "1: slot (resolved, StrictInt)", "",
     "Stops the slot's download and removes its downloader.", HttpClose},
    {"geturl", "1: URL or file (resolved)", "",
     "Opens the address with the system's default browser or handler; returns at once.", GetUrl},
};

}  // namespace

HttpClient::~HttpClient() {
  // Every download is signalled before any is destroyed, so they all wind down together; the
  // members' own destruction afterwards waits for each thread.
  if (grabber) grabber->Cancel();
  for (auto& download : asyncDownloads) download.Cancel();
  for (Slot& slot : slots) {
    if (slot.download) slot.download->Cancel();
  }
  for (auto& download : retired) download->Cancel();
}

void HttpClient::JoinEnded() {
  // A finished grabber is dropped so httpget can start again; ended httpget_adv and retired
  // downloads are erased, each erase waiting for its finished thread.
  if (grabber && !grabber->Running()) grabber.reset();
  asyncDownloads.remove_if([](const BackgroundDownload& d) { return !d.Running(); });
  retired.remove_if([](const auto& d) { return !d->Running(); });
}

void RegisterHttpCommands(CommandTable& table) {
  table.AddFamily("HTTP client", kCommands);
}

}  // namespace vantrel
