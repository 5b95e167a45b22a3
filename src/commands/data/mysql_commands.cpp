/*
 * Implements the MySQL command family over one MysqlSession and one stored ResultSet, both kept in
 * MysqlState. mysqlconnect builds a new session from its arguments and connects. mysqlquery pings,
 * reconnecting when needed, and runs the statement through Try, which stores either the rows
 * brought to the ANSI code page or the last insert id. No failure reaches the movie as an
 * exception: each becomes the session's lastError and a false result variable. Outgoing texts go
 * from ANSI to UTF-8 through wide text, and incoming texts go back the same way.
 */
#include "commands/data/mysql_commands.h"

#include <windows.h>

#include <memory>
#include <optional>
#include <string>

#include "commands/data/mysql_socket.h"
#include "core/bridge/call.h"
#include "core/data/exports.h"
#include "core/mysql/client.h"
#include "core/mysql/messages.h"
#include "platform/text.h"

namespace vantrel {
namespace {

constexpr int kDefaultPort = 3306;

// Texts cross the wire as UTF-8 and live in the program in the ANSI code page.
std::string ToUtf8(const std::string& ansi) {
  return ToNarrow(ToWide(ansi), CP_UTF8);
}
std::string FromUtf8(const std::string& utf8) {
  return ToAnsi(ToWide(utf8, CP_UTF8));
}

// MysqlSession: the current client's parameters, connection, last error and last inserted id.
// Every client reconnects: a query first pings, and a connection found dead is made again with
// the same parameters.
struct MysqlSession {
  std::string host;
  int port = kDefaultPort;
  MysqlLogin login;
  std::unique_ptr<MysqlClient> client;  // null while not connected
  std::string lastError;
  std::uint64_t lastInsertId = 0;

  // The old client is dropped before the new socket is opened. On failure the client stays null
  // and lastError holds the message; on success lastError is cleared.
  void Connect() {
    client.reset();
    try {
      client = std::make_unique<MysqlClient>(OpenMysqlSocket(host, port), login);
      lastError.clear();
    } catch (const Failure& failure) {
      lastError = FromUtf8(failure.message());
    }
  }

  // A connection that no longer answers a ping is made again.
  void EnsureConnected() {
    // A failed ping of any kind drops the client. A null client, whether dropped here or left by a
    // failed connect, is connected again with the same host, port and login, so a server restart
    // between queries is survived.
    if (client) {
      try {
        client->Ping();
        return;
      } catch (const Failure&) {
        client.reset();
      }
    }
    Connect();
  }

  // Runs `work` on the client; a failure becomes the last error, and one that is not the
  // server's own answer leaves the connection closed.
  template <typename Work>
  bool Try(Work work) {
    // Without a client it returns false and leaves lastError as it was.
    if (!client) return false;
    try {
      work(*client);
      lastError.clear();
      return true;
    } catch (const MysqlServerError& error) {
      lastError = FromUtf8(error.message());
    } catch (const Failure& failure) {
      lastError = FromUtf8(failure.message());
      client.reset();
    }
    return false;
  }
};

struct MysqlState {
  std::optional<MysqlSession> session;
  // Empty until a query returns rows, and cleared at the start of every query.
  std::optional<ResultSet> resultSet;  // MysqlResultSet
};

MysqlState& StateOf(Call& call) {
  return FamilyOf<MysqlState>(call);
}

// The result with its text columns brought to the ANSI code page; binary columns keep their bytes.
ResultSet ToAnsiResult(const ResultSet& wire, const std::vector<bool>& binary) {
  std::vector<std::string> names;
  for (const std::string& name : wire.Columns()) names.push_back(FromUtf8(name));
  ResultSet set(std::move(names));
  for (std::size_t r = 0; r < wire.RowCount(); ++r) {
    std::vector<Cell> row = wire.Row(r);
    for (std::size_t c = 0; c < row.size(); ++c) {
      if (row[c] && !binary[c]) row[c] = FromUtf8(*row[c]);
    }
    set.AddRow(std::move(row));
  }
  return set;
}

void MysqlConnect(Call& call) {
  MysqlSession session;
  session.host = call.ResolveArg(1);
  const std::string port = call.ResolveArg(2);
  // An empty port gives 3306; anything else goes through LenientInt.
  session.port = port.empty() ? kDefaultPort : call.LenientInt(port);
  const std::string compression = call.ResolveArg(3);
  // Only an empty text or "false" turns compression off, so "0" or "no" turns it on.
  session.login.compress = !(compression.empty() || compression == "false");
  session.login.user = ToUtf8(call.ResolveArg(4));
  session.login.password = ToUtf8(call.ResolveArg(5));
  session.login.database = ToUtf8(call.ResolveArg(6));
  const std::string name = call.NameArg(7);
  MysqlState& state = StateOf(call);
  // All arguments are read before the state is touched. The old session and its client are
  // destroyed before the new one connects.
  state.session.reset();
  state.session = std::move(session);
  state.session->Connect();
  call.SetVariable(name, state.session->client ? "true" : "false");
}

void MysqlQuery(Call& call) {
  const std::string sql = ToUtf8(call.ResolveArg(1));
  const std::string name = call.NameArg(2);
  MysqlState& state = StateOf(call);
  // The stored result is cleared first, so a failed query or one without rows leaves none. Without
  // a session the command reports false.
  state.resultSet.reset();
  bool done = false;
  if (state.session) {
    MysqlSession& session = *state.session;
    session.EnsureConnected();
    done = session.Try([&](MysqlClient& client) {
      MysqlResult result = client.Query(sql);
      if (result.rows) {
        state.resultSet = ToAnsiResult(*result.rows, result.binaryColumns);
      } else {
        // The insert id changes only for statements that return no rows.
        session.lastInsertId = result.lastInsertId;
      }
    });
  }
  call.SetVariable(name, done ? "true" : "false");
}

void MysqlGetResults(Call& call) {
  const std::string fieldDelimiter = OrDefault(call.ResolveArg(1), ",");
  const std::string rowDelimiter = OrDefault(call.ResolveArg(2), ";");
  const std::string name = call.NameArg(3);
  std::optional<ResultSet>& set = StateOf(call).resultSet;
  call.SetVariable(name, set ? DelimitedExport(*set, fieldDelimiter, rowDelimiter) : "");
}

void MysqlGetField(Call& call) {
  // The row and field are widened before subtracting, so the conversion to 0-based cannot
  // overflow. For example, row 2 and field 3 give indices 1 and 2.
  const long long row = static_cast<long long>(call.LenientInt(call.ResolveArg(1))) - 1;
  const long long field = static_cast<long long>(call.LenientInt(call.ResolveArg(2))) - 1;
  const std::string name = call.NameArg(3);
  std::string value;
  if (std::optional<ResultSet>& set = StateOf(call).resultSet) {
    const auto rows = static_cast<long long>(set->RowCount());
    // A row outside the set keeps the current row. The field is read only when it is in range and
    // the set has rows; otherwise the value stays empty.
    if (row >= 0 && row < rows) set->MoveTo(static_cast<std::size_t>(row));
    if (field >= 0 && field < static_cast<long long>(set->ColumnCount()) && rows > 0) {
      value = set->CurrentCell(static_cast<std::size_t>(field)).value_or("");
    }
  }
  call.SetVariable(name, value);
}

void MysqlGetNumberOfRows(Call& call) {
  const std::optional<ResultSet>& set = StateOf(call).resultSet;
  call.SetVariable(call.NameArg(1), std::to_string(set ? set->RowCount() : 0));
}

void MysqlIsConnected(Call& call) {
  const std::optional<MysqlSession>& session = StateOf(call).session;
  call.SetVariable(call.NameArg(1), session && session->client ? "true" : "false");
}

void MysqlGetStat(Call& call) {
  const std::string name = call.NameArg(1);
  std::string statistics;
  if (std::optional<MysqlSession>& session = StateOf(call).session) {
    // There is no ping first: a missing client leaves the text empty, and a failure records
    // lastError instead of a value.
    session->Try([&](MysqlClient& client) { statistics = client.Statistics(); });
  }
  call.SetVariable(name, statistics);
}

void MysqlGetLastError(Call& call) {
  const std::optional<MysqlSession>& session = StateOf(call).session;
  call.SetVariable(call.NameArg(1), session ? session->lastError : "");
}

void MysqlGetLastInsertedId(Call& call) {
  const std::optional<MysqlSession>& session = StateOf(call).session;
  call.SetVariable(call.NameArg(1), std::to_string(session ? session->lastInsertId : 0));
}

// The stored result stays: the movie may still read it.
void MysqlClose(Call& call) {
  // The session's last error and insert id go with it, so both read as empty or 0 afterwards.
  StateOf(call).session.reset();
}

constexpr CommandEntry kCommands[] = {
    {"mysqlconnect",
     "1 host, 2 port (empty: 3306), 3 compression (empty or false: off), 4 user, 5 password, 6 "
     "database (all resolved), 7 name",
     "7: true when connected, else false",
     "Connects a new MySQL client (30 s connect time-out); mysqlgetlasterror tells why not.",
     MysqlConnect, 5},
    {"mysqlquery", "1 SQL text (resolved), 2 name", "2: true when the statement ran, else false",
     "Runs a query and stores its whole result; a dropped connection is made again first.",
     MysqlQuery},
    {"mysqlgetresults",
     "1 field delimiter (empty: ,), 2 row delimiter (empty: ;) (resolved), 3 name",
     "3: the stored result as delimited text", "Reads the whole stored result.", MysqlGetResults},
    {"mysqlgetfield", "1 row from 1, 2 field from 1 (resolved), 3 name",
     "3: the field's value; empty outside the row",
     "Moves to a row when it exists and reads one field of the current row.", MysqlGetField},
    {"mysqlgetnumberofrows", "1 name", "1: the number of stored rows", "Counts the stored result.",
     MysqlGetNumberOfRows},
    {"mysqlisconnected", "1 name", "1: true or false", "Whether the client is connected.",
     MysqlIsConnected},
    {"mysqlgetstat", "1 name", "1: the server's statistics, empty on failure",
     "Asks the server for its statistics.", MysqlGetStat},
    {"mysqlgetlasterror", "1 name", "1: the last error's text, empty after a success",
     "The client's last error.", MysqlGetLastError},
    {"mysqlgetlastinsertedid", "1 name", "1: the id as a decimal number",
     "The auto-increment id of the last insert.", MysqlGetLastInsertedId},
    {"mysqlclose", "none", "", "Closes the client; the stored result stays.", MysqlClose},
};

}  // namespace

// All the commands above are added under the family name "MySQL".
void RegisterMysqlCommands(CommandTable& table) {
  table.AddFamily("MySQL", kCommands);
}

}  // namespace vantrel
