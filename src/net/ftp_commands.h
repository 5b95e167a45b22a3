#pragma once
#include <memory>
#include <string>

#include "core/bridge/command_table.h"
#include "net/background_download.h"

namespace vantrel {

class BridgeHost;

// The one-shot FTP family's state, owned by the host: the passive setting of IdFTP1 and the
// background downloader (JvFtpGrabber1) with FtpGrabberStatusVar. Destroying it stops the
// download and joins its thread.
class FtpTransfers {
 public:
  explicit FtpTransfers(BridgeHost& host) : host(host) {}
  ~FtpTransfers();

  BridgeHost& host;
  bool passive = false;
  std::string grabberStatusVar;
  std::unique_ptr<BackgroundDownload> grabber;
};

// "sendftpfile", "makeftpfolder", "ftpmakedir", "ftpremovedir", "ftpdeletefile",
// "ftprenamefile", "ftpfilesize", "ftpgetfilelist", "ftpsetpassive", "ftpunsetpassive", "ftpget".
void RegisterFtpCommands(CommandTable& table);

}  // namespace vantrel
