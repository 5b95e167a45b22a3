#pragma once
#include "core/bridge/command_table.h"

namespace vantrel {

// One MySQL client at a time, spoken to over our own protocol client, and the stored result of
// its last query.
void RegisterMysqlCommands(CommandTable& table);

}  // namespace vantrel
