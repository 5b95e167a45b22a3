#pragma once
#include <memory>
#include <string>

#include "commands/data/database_connection.h"

namespace vantrel {

// Opens an ADO connection (ADODB.Connection, no login prompt) with a complete ADO connection
// string. Throws ProviderError with the provider's message.
std::unique_ptr<DatabaseConnection> OpenAdoConnection(const std::string& connectionString);

}  // namespace vantrel

namespace vantrel {

// Compacts an Access file with the Jet replication objects (JRO.JetEngine) from one Jet
// connection text to another. Throws Failure naming what is missing when JRO is not installed,
// and the engine's message when the compaction fails.
void CompactJetDatabase(const std::string& source, const std::string& target);

}  // namespace vantrel
