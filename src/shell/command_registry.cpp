/*
 * Gathers the movie commands into two lazily built tables. AllCommands runs every family's
 * registration function into one CommandTable, and StandardProjectorCommands builds a separate
 * table from the standard projector's registration alone. Each table is built once, on the first
 * call to its accessor, and the same reference is returned afterwards. Callers only read the
 * tables, because both are returned as const.
 */
#include "shell/command_registry.h"

#include "commands/data/database_commands.h"
#include "commands/data/mysql_commands.h"
#include "commands/local/cipher_commands.h"
#include "commands/local/desktop_commands.h"
#include "commands/local/display_commands.h"
#include "commands/local/environment_commands.h"
#include "commands/local/extraction_commands.h"
#include "commands/local/file_commands.h"
#include "commands/local/file_info_commands.h"
#include "commands/local/folder_commands.h"
#include "commands/local/machine_commands.h"
#include "commands/local/process_commands.h"
#include "commands/local/registry_commands.h"
#include "commands/local/script_commands.h"
#include "commands/local/shutdown_commands.h"
#include "commands/local/string_commands.h"
#include "commands/window/window_commands.h"
#include "core/bridge/dispatch_commands.h"
#include "media/activex_commands.h"
#include "media/browser_commands.h"
#include "media/device_commands.h"
#include "media/image_commands.h"
#include "media/media_player_commands.h"
#include "media/serial_commands.h"
#include "media/swf_commands.h"
#include "net/ftp_commands.h"
#include "net/ftp_sessions.h"
#include "net/http_commands.h"
#include "net/mail_commands.h"
#include "net/remote_control_commands.h"
#include "net/tftp_commands.h"
#include "net/udp_commands.h"

namespace vantrel {
namespace {

CommandTable BuildTable() {
  CommandTable table;
  // The registration functions run in this fixed order into one table, so a change in order
  // changes the order in which entries are added.
  RegisterDispatchCommands(table);
  RegisterWindowGeometryCommands(table);
  RegisterWindowAppearanceCommands(table);
  RegisterMovieCommands(table);
  RegisterMouseAndDropCommands(table);
  RegisterTrayCommands(table);
  RegisterMenuCommands(table);
  RegisterDialogCommands(table);
  RegisterFileDialogCommands(table);
  RegisterFileCommands(table);
  RegisterFileInfoCommands(table);
  RegisterFolderCommands(table);
  RegisterRegistryCommands(table);
  RegisterEnvironmentCommands(table);
  RegisterProcessCommands(table);
  RegisterDisplayCommands(table);
  RegisterMachineCommands(table);
  RegisterDesktopCommands(table);
  RegisterShutdownCommands(table);
  RegisterExtractionCommands(table);
  RegisterScriptCommands(table);
  RegisterCipherCommands(table);
  RegisterStringCommands(table);
  RegisterDatabaseCommands(table);
  RegisterMysqlCommands(table);
  RegisterRemoteControlCommands(table);
  RegisterUdpCommands(table);
  RegisterHttpCommands(table);
  RegisterFtpCommands(table);
  RegisterFtpSessionCommands(table);
  RegisterTftpCommands(table);
  RegisterMailCommands(table);
  RegisterImageCommands(table);
  RegisterSwfWriterCommands(table);
  RegisterMediaPlayerCommands(table);
  RegisterBrowserCommands(table);
  RegisterActiveXCommands(table);
  RegisterSerialCommands(table);
  RegisterDeviceCommands(table);
  return table;
}

}  // namespace

const CommandTable& AllCommands() {
  // A function-local static is initialised once, on first call, and C++ makes that initialisation
  // thread-safe, so concurrent first callers share one build.
  static const CommandTable table = BuildTable();
  return table;
}

const CommandTable& StandardProjectorCommands() {
  // The lambda lets the second table be filled before it becomes const.
  static const CommandTable table = [] {
    CommandTable standard;
    RegisterStandardProjectorCommands(standard);
    return standard;
  }();
  return table;
}

}  // namespace vantrel
