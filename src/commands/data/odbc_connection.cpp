/*
 * Runs SQL through the ODBC driver manager as a DatabaseConnection. The constructor allocates an
 * environment handle, asks for ODBC 3 behaviour, then allocates a connection handle, sets a 30 s
 * login time-out and connects without any prompt. Select and Execute each use a fresh statement
 * handle that is freed when the call ends; Select describes the columns, then fetches every row
 * and reads each cell in pieces through one 64 KiB buffer shared by all cells. Any failed call
 * becomes a ProviderError carrying the handle's first diagnostic message.
 */
#include "commands/data/odbc_connection.h"

#include <windows.h>
// clang-format off
#include <sql.h>
#include <sqlext.h>
// clang-format on

#include <vector>

#include "platform/text.h"

namespace vantrel {
namespace {

constexpr SQLULEN kLoginTimeoutSeconds = 30;
constexpr std::size_t kChunkBytes = 64 * 1024;

// The first diagnostic record of a handle, as the driver words it.
std::string DiagnosticText(SQLSMALLINT type, SQLHANDLE handle) {
  // Five characters of SQLSTATE plus the terminator.
  SQLWCHAR state[6] = {};
  SQLINTEGER nativeError = 0;
  SQLSMALLINT length = 0;
  std::vector<SQLWCHAR> message(1024);
  const SQLRETURN result = SQLGetDiagRecW(type, handle, 1, state, &nativeError, message.data(),
                                          static_cast<SQLSMALLINT>(message.size()), &length);
  if (!SQL_SUCCEEDED(result)) return "ODBC call failed";
  const auto* text = reinterpret_cast<const wchar_t*>(message.data());
  // length counts the whole message even when it was cut, so it is clamped to 1023 characters, the
  // slot before the terminator.
  return ToAnsi(std::wstring_view(text, std::min<std::size_t>(length, message.size() - 1)));
}

void Check(SQLRETURN result, SQLSMALLINT type, SQLHANDLE handle) {
  if (!SQL_SUCCEEDED(result)) throw ProviderError(DiagnosticText(type, handle));
}

class Handle {
 public:
  Handle(SQLSMALLINT type, SQLHANDLE parent) : type_(type) {
    if (!SQL_SUCCEEDED(SQLAllocHandle(type, parent, &handle_))) {
      // A handle with a null parent is the environment; otherwise the reason is read from the
      // parent, the environment for a connection and the connection for a statement.
      throw ProviderError(
          parent == SQL_NULL_HANDLE
              ? "The ODBC driver manager is not available"
              : DiagnosticText(type == SQL_HANDLE_DBC ? SQL_HANDLE_ENV : SQL_HANDLE_DBC, parent));
    }
  }
  // Copying is deleted, so each handle is freed exactly once, by its one owner.
  ~Handle() { SQLFreeHandle(type_, handle_); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;

  SQLHANDLE get() const { return handle_; }
  void Check(SQLRETURN result) const { vantrel::Check(result, type_, handle_); }

 private:
  SQLSMALLINT type_;
  SQLHANDLE handle_ = SQL_NULL_HANDLE;
};

bool IsBinary(SQLSMALLINT dataType) {
  return dataType == SQL_BINARY || dataType == SQL_VARBINARY || dataType == SQL_LONGVARBINARY;
}

class OdbcConnection : public DatabaseConnection {
 public:
  explicit OdbcConnection(const std::string& connectionText)
      : environment_(SQL_HANDLE_ENV, SQL_NULL_HANDLE), chunk_(kChunkBytes) {
    environment_.Check(SQLSetEnvAttr(environment_.get(), SQL_ATTR_ODBC_VERSION,
                                     reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0));
    // Allocated only after the ODBC version is set; as the later member it is destroyed before
    // environment_, so the connection is freed before its environment.
    connection_ = std::make_unique<Handle>(SQL_HANDLE_DBC, environment_.get());
    connection_->Check(SQLSetConnectAttrW(connection_->get(), SQL_ATTR_LOGIN_TIMEOUT,
                                          reinterpret_cast<SQLPOINTER>(kLoginTimeoutSeconds), 0));
    std::wstring text = ToWide(connectionText);
    // SQL_DRIVER_NOPROMPT makes missing connection details fail instead of opening a dialog.
    connection_->Check(SQLDriverConnectW(connection_->get(), nullptr,
                                         reinterpret_cast<SQLWCHAR*>(text.data()), SQL_NTS, nullptr,
                                         0, nullptr, SQL_DRIVER_NOPROMPT));
    connected_ = true;
  }

  ~OdbcConnection() override {
    if (connected_) SQLDisconnect(connection_->get());
  }

  ResultSet Select(const std::string& sql) override {
    Handle statement(SQL_HANDLE_STMT, connection_->get());
    Run(statement, sql);
    SQLSMALLINT columnCount = 0;
    statement.Check(SQLNumResultCols(statement.get(), &columnCount));
    std::vector<std::string> names;
    std::vector<bool> binary;
    for (SQLUSMALLINT column = 1; column <= columnCount; ++column) {
      // Room for 255 characters plus the terminator; SQLDescribeColW cuts longer names, and that
      // warning still passes Check.
      SQLWCHAR name[256] = {};
      SQLSMALLINT nameLength = 0, dataType = 0, digits = 0, nullable = 0;
      SQLULEN size = 0;
      statement.Check(SQLDescribeColW(statement.get(), column, name, 256, &nameLength, &dataType,
                                      &size, &digits, &nullable));
      names.push_back(ToAnsi(reinterpret_cast<const wchar_t*>(name)));
      // The binary flags decide, column by column, how each cell is read.
      binary.push_back(IsBinary(dataType));
    }
    ResultSet set(std::move(names));
    for (;;) {
      const SQLRETURN fetched = SQLFetch(statement.get());
      if (fetched == SQL_NO_DATA) break;
      statement.Check(fetched);
      std::vector<Cell> row;
      row.reserve(binary.size());
      // ODBC columns count from 1 and the flags vector from 0.
      for (SQLUSMALLINT column = 1; column <= binary.size(); ++column) {
        row.push_back(ReadCell(statement, column, binary[column - 1]));
      }
      set.AddRow(std::move(row));
    }
    return set;
  }

  void Execute(const std::string& sql) override {
    Handle statement(SQL_HANDLE_STMT, connection_->get());
    Run(statement, sql);
  }

 private:
  static void Run(const Handle& statement, const std::string& sql) {
    std::wstring text = ToWide(sql);
    const SQLRETURN result =
        SQLExecDirectW(statement.get(), reinterpret_cast<SQLWCHAR*>(text.data()), SQL_NTS);
    if (result != SQL_NO_DATA) statement.Check(result);  // no rows touched is no failure
  }

  // One value read in chunks: text as wide characters brought to the ANSI code page, binary
  // values byte for byte.
  Cell ReadCell(const Handle& statement, SQLUSMALLINT column, bool binary) {
    const SQLSMALLINT type = binary ? SQL_C_BINARY : SQL_C_WCHAR;
    // For text the driver ends each piece with a 2-byte wide terminator, so 65,534 bytes are
    // usable; binary pieces use all 65,536.
    const std::size_t capacity = chunk_.size() - (binary ? 0 : sizeof(SQLWCHAR));
    std::string bytes;
    for (;;) {
      SQLLEN indicator = 0;
      const SQLRETURN result = SQLGetData(statement.get(), column, type, chunk_.data(),
                                          static_cast<SQLLEN>(chunk_.size()), &indicator);
      if (result == SQL_NO_DATA) break;
      statement.Check(result);
      if (indicator == SQL_NULL_DATA) return std::nullopt;
      // indicator is the length still to come; if it fits, this piece ends the value. A
      // 100,000-byte text gives 65,534 bytes, then a second call reports 34,466, which fits and
      // ends the loop.
      const bool whole =
          indicator != SQL_NO_TOTAL && static_cast<std::size_t>(indicator) <= capacity;
      bytes.append(chunk_.data(), whole ? static_cast<std::size_t>(indicator) : capacity);
      if (result == SQL_SUCCESS || whole) break;
    }
    if (binary) return bytes;
    // The collected bytes are read as 2-byte wide characters; an odd trailing byte is dropped by
    // the division.
    return ToAnsi(std::wstring_view(reinterpret_cast<const wchar_t*>(bytes.data()),
                                    bytes.size() / sizeof(wchar_t)));
  }

  Handle environment_;
  std::unique_ptr<Handle> connection_;
  bool connected_ = false;
  // One buffer reused for every cell, which is why ReadCell is not static.
  std::vector<char> chunk_;
};

}  // namespace

std::unique_ptr<DatabaseConnection> OpenOdbcConnection(const std::string& connectionText) {
  return std::make_unique<OdbcConnection>(connectionText);
}

}  // namespace vantrel
