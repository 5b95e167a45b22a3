/*
 * Drives the database commands through the dispatcher against a SQLite file in the test's folder,
 * which the ODBC driver opens by its Unix path under Wine, and checks connection state, field
 * reads, exports, failure reports and blob output. Each DatabaseCommands test starts from the
 * connection string SetUp stores in the variable "sqlite", usually calls Connect or MakePeople
 * before reading, and TearDown closes the connection. AdoConnectionTest calls the ADO backend
 * directly instead: it writes through ADO and reads the result back through a fresh ODBC
 * connection, because ADO returns no rows here.
 */
#include <ole2.h>
#include <windows.h>

#include <cstring>
#include <memory>
#include <string>

#include "command_fixture.h"
#include "commands/data/ado_connection.h"
#include "commands/data/odbc_connection.h"

namespace vantrel {
namespace {

// The SQLite ODBC driver (Debian's libsqliteodbc, reached through odbc32 and unixODBC) is a
// Linux library under Wine: it opens the database by its Linux path, which Wine's kernel32
// gives for the test's own file.
std::string UnixPath(const std::string& windowsPath) {
  using Convert = char*(__cdecl*)(const wchar_t*);
  // Looked up at run time so the binary also runs outside Wine: there kernel32 has no such export,
  // and the Windows path is used unchanged.
  const auto convert = reinterpret_cast<Convert>(
      GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name"));
  if (convert == nullptr) return windowsPath;
  const std::wstring wide(windowsPath.begin(), windowsPath.end());
  char* unix = convert(wide.c_str());
  const std::string path = unix ? unix : "";
  // The returned name lives on the process heap, so it is freed there once it has been copied into
  // path.
  HeapFree(GetProcessHeap(), 0, unix);
  return path;
}

class DatabaseCommands : public CommandFixture {
 protected:
  void SetUp() override {
    CommandFixture::SetUp();
    // Stored as a movie variable so commands can take it by the name "sqlite", like any argument
    // that holds separators.
    Var("sqlite", "Driver={SQLite3};Database=" + UnixPath(Path("test.db")));
  }
  void TearDown() override {
    // Runs before the base TearDown removes the folder holding test.db, so no connection to that
    // file is left open when the folder is removed.
    Run("closedb", "");
    CommandFixture::TearDown();
  }

  bool Connect() {
    // A successful connect shows no report. dbsuccess then writes "true" or "false" into ok, and
    // only "true" counts.
    EXPECT_EQ(Run("connecttodb_ado", "sqlite"), "");
    Run("dbsuccess", "ok");
    return Get("ok") == "true";
  }
  // The SQL reaches the command through the variable sql, since text with commas or quotes cannot
  // be passed literally. On failure the statement is printed with the expectation.
  void Sql(const std::string& sql) { EXPECT_EQ(Run("rundbquery", Var("sql", sql)), "") << sql; }
  void Select(const std::string& sql) {
    EXPECT_EQ(Run("selectfromdb", Var("sql", sql)), "") << sql;
  }
  std::string Field(const std::string& field, const std::string& record) {
    // The field name and record number both go in through variables, and the value lands in v,
    // read from the set that Select opened.
    EXPECT_EQ(Run("getfieldfromdb", Var("f", field) + "," + Var("r", record) + ",v"), "");
    return Get("v");
  }
  // People: 1 ann, 2 NULL, 3 a<b&c;x
  void MakePeople() {
    // ASSERT_TRUE in a void helper only returns from MakePeople. The calling test goes on, and its
    // later expectations fail instead.
    ASSERT_TRUE(Connect());
    Sql("CREATE TABLE people (id INTEGER PRIMARY KEY, name TEXT)");
    // Row 2 holds a NULL name and row 3 holds characters that HTML, XML and the default delimited
    // export treat specially, so the export test can show that nothing is escaped.
    Sql("INSERT INTO people VALUES (1, 'ann'), (2, NULL), (3, 'a<b&c;x')");
    Select("SELECT id, name FROM people ORDER BY id");
  }
};

TEST_F(DatabaseCommands, DbSuccessFollowsTheConnection) {
  Run("dbsuccess", "ok");
  EXPECT_EQ(Get("ok"), "false");
  EXPECT_TRUE(Connect());
  Run("closedb", "");
  Run("dbsuccess", "ok");
  EXPECT_EQ(Get("ok"), "false");
}

TEST_F(DatabaseCommands, ConnectFailuresAreSilentAndLeaveItClosed) {
  const std::string cases[] = {
      "Driver={No Such Driver};Database=x",
      "Provider=No.Such.Provider;Data Source=x",
      "Provider=MSDASQL;Driver={No Such Driver}",
  };
  // The first bad string is tried while a good connection is open, so a false dbsuccess shows that
  // a failed attempt also drops the earlier connection.
  ASSERT_TRUE(Connect());
  for (const std::string& text : cases) {
    EXPECT_EQ(Run("connecttodb_ado", Var("text", text)), "") << text;
    Run("dbsuccess", "ok");
    EXPECT_EQ(Get("ok"), "false") << text;
  }
  // Jet is missing here and so is the ODBC Access driver it falls back to.
  for (const char* jet : {"connecttodb", "connecttodb_ro", "connecttodb_abs", "connecttodb_ro_abs"}) {
    // Reconnecting before each attempt shows that every connecttodb variant drops a working
    // connection when it fails, not merely that it stays closed.
    ASSERT_TRUE(Connect());
    EXPECT_EQ(Run(jet, "\"missing.mdb\",\"pw\""), "") << jet;
    Run("dbsuccess", "ok");
    EXPECT_EQ(Get("ok"), "false") << jet;
  }
}

TEST_F(DatabaseCommands, MsdasqlStringsGoThroughOdbc) {
  // The ODBC string from SetUp is wrapped in the Extended Properties of an MSDASQL string. A true
  // dbsuccess shows that the command still connects with it.
  Var("text", "Provider=MSDASQL.1;Extended Properties=\"" + Get("sqlite") + "\"");
  EXPECT_EQ(Run("connecttodb_ado", "text"), "");
  Run("dbsuccess", "ok");
  EXPECT_EQ(Get("ok"), "true");
}

TEST_F(DatabaseCommands, FieldsAreReadByNameAndClampedRecordNumber) {
  MakePeople();
  Run("getrecordcount", "n");
  EXPECT_EQ(Get("n"), "3");
  struct Case {
    const char* field;
    const char* record;
    const char* value;
  };
  // Records are 1-based and clamped: 0 and -4 give the first row, and 99 gives the last (row 3).
  // Field names match whatever their case, and the NULL in row 2 reads as an empty string.
  const Case cases[] = {
      {"name", "1", "ann"}, {"NAME", "0", "ann"},      {"name", "-4", "ann"},
      {"name", "2", ""},    {"name", "99", "a<b&c;x"}, {"id", "3", "3"},
  };
  for (const Case& c : cases) EXPECT_EQ(Field(c.field, c.record), c.value) << c.record;
}

TEST_F(DatabaseCommands, BadFieldsRecordsAndClosedQueriesAreReported) {
  struct Case {
    const char* command;
    const char* args;
    const char* failure;
  };
  // With nothing selected, the dataset commands report a closed dataset, while selectfromdb
  // reports the closed connection.
  const Case closed[] = {
      {"getrecordcount", "n", "Cannot perform this operation on a closed dataset"},
      {"getxmlfromdb", "n", "Cannot perform this operation on a closed dataset"},
      {"selectfromdb", "\"SELECT 1\"", "The database connection is not open"},
  };
  for (const Case& c : closed) {
    EXPECT_NE(Run(c.command, c.args).find(c.failure), std::string::npos) << c.command;
  }
  MakePeople();
  // After MakePeople, an unknown field, a non-numeric record number and an SQL error from the
  // driver each give a report that contains the expected text.
  const Case open[] = {
      {"getfieldfromdb", "\"age\",\"1\",v", "Field 'age' not found"},
      {"getfieldfromdb", "\"name\",\"abc\",v", "'abc' is not a valid integer value"},
      {"selectfromdb", "\"SELECT x FROM nowhere\"", "no such table: nowhere"},
  };
  for (const Case& c : open) {
    const std::string report = Run(c.command, c.args);
    EXPECT_NE(report.find(c.failure), std::string::npos) << report;
  }
}

TEST_F(DatabaseCommands, ExportsCoverTheWholeSetUnescaped) {
  MakePeople();
  // Empty separators fall back to ',' between fields and ';' between records. A NULL field is left
  // empty.
  Run("getdelfromdb", "d,\"\",\"\"");
  EXPECT_EQ(Get("d"), "1,ann;2,;3,a<b&c;x");
  Run("getdelfromdb", "d,\"|\",\"#\"");
  EXPECT_EQ(Get("d"), "1|ann#2|#3|a<b&c;x");
  Run("gethtmlfromdb", "h");
  // Lines end with a lone \r, and each nesting level adds three spaces. Cell text is copied as it
  // is.
  EXPECT_EQ(Get("h"),
            "<table>\r   <tr>\r      <td>1</td>\r      <td>ann</td>\r   </tr>\r"
            "   <tr>\r      <td>2</td>\r      <td></td>\r   </tr>\r"
            "   <tr>\r      <td>3</td>\r      <td>a<b&c;x</td>\r   </tr>\r</table>");
  Run("getxmlfromdb", "x");
  // Each record becomes a vtldata element whose children are named after the columns.
  EXPECT_EQ(Get("x"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r<dataroot>\r"
            "   <vtldata>\r      <id>1</id>\r      <name>ann</name>\r   </vtldata>\r"
            "   <vtldata>\r      <id>2</id>\r      <name></name>\r   </vtldata>\r"
            "   <vtldata>\r      <id>3</id>\r      <name>a<b&c;x</name>\r   </vtldata>\r"
            "</dataroot>");
  Select("SELECT id FROM people WHERE id > 10");
  Run("getxmlfromdb", "x");
  EXPECT_EQ(Get("x"), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r<dataroot>\r</dataroot>");
}

TEST_F(DatabaseCommands, BadSqlInRunDbQueryClosesTheOpenQuery) {
  MakePeople();
  // With trapErrors set, the failing statement shows no report. The earlier select is still
  // closed, and getrecordcount reports this once trapping is off.
  state_.trapErrors = true;
  EXPECT_EQ(Run("rundbquery", "\"DROP TABLE nowhere\""), "");
  state_.trapErrors = false;
  EXPECT_NE(Run("getrecordcount", "n").find("closed dataset"), std::string::npos);
}

TEST_F(DatabaseCommands, AnsiTextIsStoredAsUnicodeAndReadBack) {
  ASSERT_TRUE(Connect());
  Sql("CREATE TABLE t (v TEXT)");
  Sql("INSERT INTO t VALUES ('caf\xe9')");
  // length counts characters and hex shows bytes. Four characters stored as 5 bytes (10 hex
  // digits) means the last character took two bytes, so the ANSI text was stored as Unicode and
  // Field converts it back.
  Select("SELECT v, length(v) AS n, hex(v) AS h FROM t");
  EXPECT_EQ(Field("v", "1"), "caf\xe9");
  EXPECT_EQ(Field("n", "1"), "4");
  EXPECT_EQ(Field("h", "1"), "636166C3A9");
}

TEST_F(DatabaseCommands, BlobsGoToTheFileByteForByte) {
  ASSERT_TRUE(Connect());
  // This builds 1 MiB of varied bytes. The formula gives 0, 7, 14, ..., and at i = 251 it gives
  // (1757 + 1) & 255 = 222, so the pattern shifts every 251 bytes and any dropped or moved byte
  // breaks the comparison.
  std::string blob(1 << 20, '\0');
  for (std::size_t i = 0; i < blob.size(); ++i)
    blob[i] = static_cast<char>((i * 7 + i / 251) & 0xff);
  static constexpr char kHex[] = "0123456789ABCDEF";
  // The blob is inserted as an X'..' literal with two hex digits per byte, which makes a 2 MiB
  // statement.
  std::string hex;
  for (const unsigned char c : blob) {
    hex += kHex[c >> 4];
    hex += kHex[c & 15];
  }
  Sql("CREATE TABLE files (id INTEGER, data BLOB)");
  Sql("INSERT INTO files VALUES (1, X'" + hex + "'), (2, NULL)");
  Select("SELECT id, data FROM files ORDER BY id");
  const std::string file = Path("blob.bin");
  // The file name is passed unquoted here and quoted on the second call. The NULL blob of record 2
  // leaves an empty file.
  EXPECT_EQ(Run("getblobfromdb", "\"data\",\"1\"," + file), "");
  EXPECT_TRUE(ReadBytes(file) == blob) << ReadBytes(file).size();
  EXPECT_EQ(Run("getblobfromdb", "\"data\",\"2\",\"" + file + "\""), "");
  EXPECT_EQ(ReadBytes(file), "");
}

TEST_F(DatabaseCommands, AHundredThousandRowsComeWhole) {
  ASSERT_TRUE(Connect());
  Sql("CREATE TABLE n (x INTEGER, t TEXT)");
  // A recursive CTE counts from 1 to 100000 and inserts x with 'row' || x, so every row's text is
  // predictable.
  Sql("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 100000) "
      "INSERT INTO n SELECT x, 'row' || x FROM c");
  Select("SELECT x, t FROM n ORDER BY x");
  Run("getrecordcount", "count");
  EXPECT_EQ(Get("count"), "100000");
  Run("getdelfromdb", "d,\"\",\"\"");
  const std::string text = Get("d");
  // Checking the head, the tail and a middle record by number shows that no row was lost or
  // reordered.
  EXPECT_EQ(text.substr(0, 16), "1,row1;2,row2;3,");
  EXPECT_TRUE(text.ends_with(";99999,row99999;100000,row100000")) << text.substr(text.size() - 40);
  EXPECT_EQ(Field("t", "54321"), "row54321");
}

TEST_F(DatabaseCommands, ThePasswordNeverShowsInTheErrorReport) {
  // The connect string's variable does not exist, so the command fails, and the report lists its
  // parameters with the password masked.
  const std::string report = Run("connecttodb", "missingvariable,\"s3cret\"");
  EXPECT_NE(report.find("Parameter(s): missingvariable,****"), std::string::npos) << report;
  EXPECT_EQ(report.find("s3cret"), std::string::npos);
}

// Wine has no Jet replication objects: compaction must fail clearly and leave the file as it was.
TEST_F(DatabaseCommands, CompactionWithoutJroFailsAndKeepsTheFile) {
  const std::string file = Path("data.mdb");
  WriteBytes(file, "not compacted");
  const std::string report = Run("compactdb", Var("file", file) + ",\"2000\"");
  EXPECT_NE(report.find("JRO.JetEngine) is not installed"), std::string::npos) << report;
  EXPECT_EQ(ReadBytes(file), "not compacted");
}

// The ADO backend, called directly through its interfaces. Under Wine, ADO reaches the SQLite
// driver through MSDASQL (the OLE DB provider for ODBC) and runs statements, but returns no
// rows: reading through ADO cannot be checked here, so what ADO writes is read back through
// ODBC. Wine's MSDASQL connects by data source name only (it ignores Extended Properties): the
// test build names one, kDsn, in the file ODBCINI points to, for the database beside that file.
class AdoConnectionTest : public CommandFixture {
 protected:
  static constexpr char kDsn[] = "VantrelAdo";

  void SetUp() override {
    CommandFixture::SetUp();
    char ini[MAX_PATH] = "";
    if (GetEnvironmentVariableA("ODBCINI", ini, MAX_PATH) == 0) {
      GTEST_SKIP() << "ODBCINI names no data source for ADO (set by the test build)";
    }
    // The database sits beside the ini file under the same stem: the last four characters are
    // dropped and ".db" is added, so C:\cfg\odbc.ini gives C:\cfg\odbc.db.
    const std::string database = std::string(ini).substr(0, std::strlen(ini) - 4) + ".db";
    odbcText_ = "Driver={SQLite3};Database=" + database;
    // ADO is COM, so OLE is initialised on this thread first. A skip in SetUp leaves oleReady_
    // false, so TearDown only balances a successful call.
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
    oleReady_ = true;
    std::unique_ptr<DatabaseConnection> odbc = OpenOdbcConnection(odbcText_);
    // Table t is recreated through ODBC each time, so rows left by earlier tests or runs never
    // reach ReadBack.
    odbc->Execute("DROP TABLE IF EXISTS t");
    odbc->Execute("CREATE TABLE t (id INTEGER, v TEXT)");
  }
  void TearDown() override {
    if (oleReady_) OleUninitialize();
    CommandFixture::TearDown();
  }
  // The single column of every row, read through ODBC; NULL as "NULL".
  std::string ReadBack(const std::string& sql) {
    // A fresh ODBC connection on each call sees what ADO has already written. Each row adds its
    // first column and ';', so one row gives "changed;" and no rows give "".
    const ResultSet set = OpenOdbcConnection(odbcText_)->Select(sql);
    std::string text;
    for (std::size_t i = 0; i < set.RowCount(); ++i) text += set.Row(i)[0].value_or("NULL") + ";";
    return text;
  }
  std::string odbcText_;
  bool oleReady_ = false;
};

TEST_F(AdoConnectionTest, OpensThroughMsdasqlAndWrites) {
  const std::string forms[] = {
      std::string("Provider=MSDASQL;Data Source=") + kDsn,
      std::string("Provider=MSDASQL.1;Persist Security Info=False;Data Source=") + kDsn,
  };
  // Each form writes under its own id (1, then 2), so the two passes never touch each other's
  // rows.
  int id = 0;
  for (const std::string& form : forms) {
    std::unique_ptr<DatabaseConnection> ado = OpenAdoConnection(form);
    const std::string n = std::to_string(++id);
    ado->Execute("INSERT INTO t VALUES (" + n + ", 'new')");
    ado->Execute("UPDATE t SET v = 'changed' WHERE id = " + n);
    EXPECT_EQ(ReadBack("SELECT v FROM t WHERE id = " + n), "changed;") << form;
    ado->Execute("DELETE FROM t WHERE id = " + n);
    EXPECT_EQ(ReadBack("SELECT v FROM t WHERE id = " + n), "") << form;
  }
}

TEST_F(AdoConnectionTest, FailuresBecomeProviderErrors) {
  const std::string badOpens[] = {
      "Provider=No.Such.Provider;Data Source=x",
      "Provider=MSDASQL;Data Source=NoSuchDataSource",
  };
  for (const std::string& text : badOpens) {
    EXPECT_THROW(OpenAdoConnection(text), ProviderError) << text;
  }
  std::unique_ptr<DatabaseConnection> ado =
      OpenAdoConnection(std::string("Provider=MSDASQL;Data Source=") + kDsn);
  // A failing statement on an open connection throws the same type as a failed open.
  EXPECT_THROW(ado->Execute("INSERT INTO nowhere VALUES (1)"), ProviderError);
}

}  // namespace
}  // namespace vantrel
