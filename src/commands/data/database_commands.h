#pragma once
#include "core/bridge/command_table.h"

namespace vantrel {

// One database connection and one open result set for the whole program: Access files through
// the Jet provider (or the ODBC Access driver where Jet is missing), any ADO connection string,
// and ODBC connection strings straight through ODBC.
void RegisterDatabaseCommands(CommandTable& table);

}  // namespace vantrel
