/*
 * Registers the database command family around a single DatabaseState shared by every command in
 * it. The connect commands replace the connection and record in dbConnected whether it opened,
 * without raising provider errors, and dbsuccess reports that flag. Access files try the Jet
 * provider first and then each ODBC Access driver; a connection string goes through ODBC when
 * OdbcConnectionText yields an ODBC text, and through ADO otherwise. selectfromdb keeps a whole
 * result set, and the counting, field-reading and export commands all read that set, throwing a
 * Failure while none is open.
 */
#include "commands/data/database_commands.h"

#include <windows.h>

#include <memory>
#include <optional>
#include <string>

#include "bridge/bridge_host.h"
#include "commands/data/ado_connection.h"
#include "commands/data/odbc_connection.h"
#include "core/bridge/arguments.h"
#include "core/bridge/call.h"
#include "core/data/connection_text.h"
#include "core/data/exports.h"
#include "core/failure.h"
#include "platform/files.h"

namespace vantrel {
namespace {

// ODBC Access drivers tried in turn when the Jet provider cannot open a file: the one of the
// Access database engine first (the only one a 64-bit process has), then Jet's own.
constexpr const char* kAccessDrivers[] = {"Microsoft Access Driver (*.mdb, *.accdb)",
                                          "Microsoft Access Driver (*.mdb)"};

// The program's one connection and one query.
struct DatabaseState {
  // Null while closed, and after a connect that failed.
  std::unique_ptr<DatabaseConnection> connection;
  // Set from whether the last connect produced a connection, and cleared by closedb.
  bool dbConnected = false;
  std::optional<ResultSet> query;  // the open result set; none while the query is closed
};

DatabaseState& StateOf(Call& call) {
  return FamilyOf<DatabaseState>(call);
}

// Every reading and export command goes through here. closedb, a new connect, rundbquery and a
// failed selectfromdb all clear the set, and after any of them these commands fail instead of
// reading stale rows.
ResultSet& OpenQuery(Call& call) {
  DatabaseState& state = StateOf(call);
  if (!state.query) throw Failure("Cannot perform this operation on a closed dataset");
  return *state.query;
}

DatabaseConnection& Connection(Call& call) {
  DatabaseState& state = StateOf(call);
  if (!state.connection) throw Failure("The database connection is not open");
  return *state.connection;
}

// Each ProviderError is swallowed so that the next way can be tried with the same path, password
// and read-only flag: first the Jet text through ADO, then each ODBC driver in order. When all
// three tries fail it returns null; any other Failure passes up to the caller.
std::unique_ptr<DatabaseConnection> OpenJet(const std::string& path, const std::string& password,
                                            bool readOnly) {
  try {
    return OpenAdoConnection(JetConnectionText(path, password, readOnly));
  } catch (const ProviderError&) {
  }
  for (const char* driver : kAccessDrivers) {
    try {
      return OpenOdbcConnection(AccessOdbcConnectionText(driver, path, password, readOnly));
    } catch (const ProviderError&) {
    }
  }
  return nullptr;
}

// When OdbcConnectionText yields an ODBC text, only ODBC is tried and ADO never sees the string.
// Otherwise the string goes to ADO unchanged. A provider failure on either path gives null.
std::unique_ptr<DatabaseConnection> OpenAny(const std::string& connectionString) {
  try {
    if (std::optional<std::string> odbc = OdbcConnectionText(connectionString)) {
      return OpenOdbcConnection(*odbc);
    }
    return OpenAdoConnection(connectionString);
  } catch (const ProviderError&) {
    return nullptr;
  }
}

// Provider failures leave the connection closed without a message: the movie asks dbsuccess.
template <typename Open>
void Connect(Call& call, Open open) {
  // Everything is cleared before the open, so the old connection is closed before the new one is
  // made, and a failed open leaves nothing open. A non-provider exception from `open` propagates
  // with the state already cleared and dbConnected false.
  DatabaseState& state = StateOf(call);
  state.dbConnected = false;
  state.query.reset();
  state.connection.reset();
  state.connection = open();
  state.dbConnected = state.connection != nullptr;
}

// The file is appended to the current folder with a backslash, so "data\a.mdb" opens the file
// data\a.mdb beneath the current folder.
std::string RelativePath(const std::string& file) {
  return CurrentFolder() + "\\" + file;
}

void ConnectToDbWith(Call& call, bool absolute, bool readOnly) {
  const std::string file = call.ResolveArg(1);
  const std::string password = call.ResolveArg(2);
  const std::string path = absolute ? file : RelativePath(file);
  Connect(call, [&] { return OpenJet(path, password, readOnly); });
}

void ConnectToDb(Call& call) {
  ConnectToDbWith(call, false, false);
}
void ConnectToDbAbs(Call& call) {
  ConnectToDbWith(call, true, false);
}
void ConnectToDbRo(Call& call) {
  ConnectToDbWith(call, false, true);
}
void ConnectToDbRoAbs(Call& call) {
  ConnectToDbWith(call, true, true);
}

void ConnectToDbAdo(Call& call) {
  const std::string connectionString = call.ResolveArg(1);
  Connect(call, [&] { return OpenAny(connectionString); });
}

// This reflects the last connect or closedb; later SQL failures do not change it.
void DbSuccess(Call& call) {
  call.SetVariable(call.NameArg(1), StateOf(call).dbConnected ? "true" : "false");
}

void CloseDb(Call& call) {
  DatabaseState& state = StateOf(call);
  state.query.reset();
  state.connection.reset();
  state.dbConnected = false;
}

void SelectFromDb(Call& call) {
  const std::string sql = call.ResolveArg(1);
  DatabaseState& state = StateOf(call);
  // The old set is dropped first, so a missing connection or a failing Select leaves no stale
  // result open. A successful Select fetches the whole set at once.
  state.query.reset();
  state.query = Connection(call).Select(sql);
}

void RunDbQuery(Call& call) {
  const std::string sql = call.ResolveArg(1);
  // The open result set is dropped even when the statement succeeds.
  StateOf(call).query.reset();
  try {
    Connection(call).Execute(sql);
  } catch (const Failure& failure) {
    // This catch covers both a provider failure and the missing-connection failure. With
    // trapErrors set the failure is dropped silently. Otherwise it is shown in a message box owned
    // by the main window and titled with the program's title, and the command then returns
    // normally.
    if (call.State().trapErrors) return;
    const std::string text = "SQL query has failed for the following reason: " + failure.message() +
                             " SQL statement: " + sql;
    HostWindow& window = HostOf(call).Window();
    MessageBoxA(window.Handle(), text.c_str(), window.ApplicationTitle().c_str(), MB_OK);
  }
}

void GetRecordCount(Call& call) {
  const std::string name = call.NameArg(1);
  call.SetVariable(name, std::to_string(OpenQuery(call).RowCount()));
}

// The cell of field A1 in record A2, with the record made current.
const Cell& FieldOfRecord(Call& call) {
  // The field name and record number are resolved before the set is touched. The cell is returned
  // by reference into the open set, and both callers copy it at once.
  const std::string field = call.ResolveArg(1);
  const std::int32_t record = call.StrictInt(call.ResolveArg(2));
  ResultSet& set = OpenQuery(call);
  const std::size_t column = set.ColumnOf(field);
  set.MoveToRecord(record);
  return set.CurrentCell(column);
}

void GetFieldFromDb(Call& call) {
  const Cell value = FieldOfRecord(call);
  call.SetVariable(call.NameArg(3), value.value_or(""));
}

void GetBlobFromDb(Call& call) {
  const Cell value = FieldOfRecord(call);
  // Argument 3 is read raw, not resolved, and its quotes are removed only when it is quoted. A
  // NULL field writes empty content.
  const std::string_view field = call.FieldOf(3);
  const std::string file(IsQuoted(field) ? StripQuotes(field) : field);
  WriteFileText(file, value.value_or(""));
}

void GetXmlFromDb(Call& call) {
  const std::string name = call.NameArg(1);
  call.SetVariable(name, XmlExport(OpenQuery(call)));
}

void GetHtmlFromDb(Call& call) {
  const std::string name = call.NameArg(1);
  call.SetVariable(name, HtmlExport(OpenQuery(call)));
}

void GetDelFromDb(Call& call) {
  const std::string name = call.NameArg(1);
  // An empty resolved delimiter takes the default, so empty arguments give "a,b;c,d" style text.
  const std::string fieldDelimiter = OrDefault(call.ResolveArg(2), ",");
  const std::string recordDelimiter = OrDefault(call.ResolveArg(3), ";");
  call.SetVariable(name, DelimitedExport(OpenQuery(call), fieldDelimiter, recordDelimiter));
}

// The compacted copy stays in the temporary folder, as the movie may rely on finding it there.
void CompactDb(Call& call) {
  const std::string file = call.ResolveArg(1);
  const std::string format = call.ResolveArg(2);
  // Format "97" asks for engine type 4 and "2000" for engine type 5, each in the target's
  // connection text. The earlier temp.mdb is deleted first, because the compaction writes a new
  // file at that name.
  const std::string temporary = TempDir() + "temp.mdb";
  std::string target;
  if (format == "97") target = "Data Source=" + temporary + ";Jet OLEDB:Engine Type=4";
  if (format == "2000") target = "Data Source=" + temporary + ";Jet OLEDB:Engine Type=5";
  DeleteFileA(temporary.c_str());
  CompactJetDatabase("Data Source=" + file + ";", target);
  // The original is deleted and the compacted copy put in its place. The copy in the temporary
  // folder is kept.
  DeleteFileA(file.c_str());
  CopyFileA(temporary.c_str(), file.c_str(), TRUE);
}

constexpr CommandEntry kCommands[] = {
    {"connecttodb", "1 database file relative to the current folder, 2 password (resolved)", "",
     "Opens an Access file with the Jet provider (or the ODBC Access driver where Jet is "
     "missing), read-write; dbsuccess tells whether it opened.",
     ConnectToDb, 2},
    {"connecttodb_abs", "1 database path, 2 password (resolved)", "",
     "As connecttodb with the path as given.", ConnectToDbAbs, 2},
    {"connecttodb_ro", "1 database file relative to the current folder, 2 password (resolved)", "",
     "As connecttodb, read-only.", ConnectToDbRo, 2},
    {"connecttodb_ro_abs", "1 database path, 2 password (resolved)", "",
     "As connecttodb_abs, read-only.", ConnectToDbRoAbs, 2},
    {"connecttodb_ado", "1 connection string (resolved)", "",
     "Opens any ADO connection string; strings beginning Driver= or DSN=, and the MSDASQL "
     "provider, go straight through ODBC. dbsuccess tells whether it opened.",
     ConnectToDbAdo, 1},
    {"dbsuccess", "1 name", "1: true when the last connect opened the database, else false",
     "Whether the database is connected.", DbSuccess},
    {"closedb", "none", "", "Closes the database connection and its result set.", CloseDb},
    {"selectfromdb", "1 SQL text (resolved)", "",
     "Runs a query and keeps its whole result set as the open one.", SelectFromDb},
    {"rundbquery", "1 SQL text (resolved)", "",
     "Runs a statement that returns no rows; a failure is shown in a message of its own.",
     RunDbQuery},
    {"getrecordcount", "1 name", "1: the number of records of the open result set",
     "Counts the open result set.", GetRecordCount},
    {"getfieldfromdb", "1 field name (resolved), 2 record number from 1 (resolved), 3 name",
     "3: the field's value as text; NULL gives the empty text",
     "Reads one field; record numbers stop at the first and last record.", GetFieldFromDb},
    {"getblobfromdb",
     "1 field name (resolved), 2 record number from 1 (resolved), 3 file (as "
     "written)",
     "", "Writes a BLOB field's bytes to a file (through a temporary name beside it).",
     GetBlobFromDb},
    {"getxmlfromdb", "1 name", "1: the result set as XML, one element per field",
     "Exports the open result set as XML (values unescaped).", GetXmlFromDb},
    {"gethtmlfromdb", "1 name", "1: the result set as an HTML table without header",
     "Exports the open result set as an HTML table (values unescaped).", GetHtmlFromDb},
    {"getdelfromdb",
     "1 name, 2 field delimiter (resolved, empty: ,), 3 record delimiter "
     "(resolved, empty: ;)",
     "1: the values joined by the delimiters", "Exports the open result set as delimited text.",
     GetDelFromDb},
    {"compactdb", "1 database file, 2 format 97 or 2000 (resolved)", "",
     "Compacts an Access file in place through the temporary folder (needs the Jet engine).",
     CompactDb},
};

}  // namespace

// All the commands above are added under the family name "Databases".
void RegisterDatabaseCommands(CommandTable& table) {
  table.AddFamily("Databases", kCommands);
}

}  // namespace vantrel
