#pragma once
#include <memory>
#include <string>

#include "commands/data/database_connection.h"

namespace vantrel {

// Opens a connection through the system's ODBC driver manager with an ODBC connection text
// (no prompt, 30 s login time-out). Throws ProviderError with the driver's message.
std::unique_ptr<DatabaseConnection> OpenOdbcConnection(const std::string& connectionText);

}  // namespace vantrel
