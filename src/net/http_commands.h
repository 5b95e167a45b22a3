#pragma once
#include <array>
#include <list>
#include <memory>
#include <string>

#include "core/bridge/command_table.h"
#include "net/background_download.h"
#include "net/http_fetch.h"

namespace vantrel {

class BridgeHost;

inline constexpr int kDownloaderSlots = 10;

// The HTTP client family's state, owned by the host for the program's life. Destroying it stops
// every download still running and joins its thread.
class HttpClient {
 public:
  explicit HttpClient(BridgeHost& host) : host(host) {}
  ~HttpClient();

  BridgeHost& host;
  // HttpProgressVar: progress of the grabber and the blocking client; the last one given wins.
  std::string httpProgressVar;
  // The four variables of "httpget_adv": received bytes, remaining time, speed, total bytes.
  std::array<std::string, 4> downloadVars;
  HttpProxy proxy;

  // The grabber: the address and file of the last "httpget", and its one download.
  std::string grabberUrl;
  std::string grabberFile;
  std::unique_ptr<BackgroundDownload> grabber;

  // Downloads of "httpget_adv", as many as run at once.
  std::list<BackgroundDownload> asyncDownloads;

  struct Slot {
    bool open = false;
    std::string progress;  // "received,total"; survives a close and a new open
    std::unique_ptr<BackgroundDownload> download;
  };
  std::array<Slot, kDownloaderSlots> slots;
  // Downloads of replaced downloaders: still reporting into their slot until they end.
  std::list<std::unique_ptr<BackgroundDownload>> retired;

  // Joins the downloads that have ended.
  void JoinEnded();
};

// "httpget", "httpget_adv", "httpget_adv2", "http2_setproxy", "http2_proxyget", "http_open",
// "http_getfile", "http_getstr", "http_abort", "http_progress", "http_close" and "geturl".
void RegisterHttpCommands(CommandTable& table);

}  // namespace vantrel
