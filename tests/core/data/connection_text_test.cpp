/*
 * Tests the builders that turn a file, a password and a read-only flag into OLE DB or ODBC
 * connection text. Also tests the quoting that keeps a value inside its own property. Finally
 * tests OdbcConnectionText, which rewrites text in ODBC form or in MSDASQL provider form into
 * plain ODBC, and gives nullopt for any other provider.
 */
#include "core/data/connection_text.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

TEST(ConnectionText, JetTextHasEveryPropertyInOrder) {
  // The whole text is compared, so the order and spelling of every property matter; only the path
  // and the database password change, and the other password slots stay empty quoted values.
  EXPECT_EQ(JetConnectionText("C:\\app\\data\\x.mdb", "pw", false),
            "Provider=Microsoft.Jet.OLEDB.4.0;Password=\"\";User ID=Admin;"
            "Data Source=C:\\app\\data\\x.mdb;Mode=Share Deny None;Extended Properties=\"\";"
            "Jet OLEDB:System database=\"\";Jet OLEDB:Registry Path=\"\";"
            "Jet OLEDB:Database Password=\"pw\";Jet OLEDB:Engine Type=5;"
            "Jet OLEDB:Database Locking Mode=1;Jet OLEDB:Global Partial Bulk Ops=2;"
            "Jet OLEDB:Global Bulk Transactions=1;Jet OLEDB:New Database Password=\"\";"
            "Jet OLEDB:Create System Database=False;Jet OLEDB:Encrypt Database=False;"
            "Jet OLEDB:Compact Without Replica Repair=False;Jet OLEDB:SFP=False");
  // Read-only turns Share Deny None into Share Deny Write, and an empty password still appears as
  // an empty quoted value.
  const std::string readOnly = JetConnectionText("x.mdb", "", true);
  EXPECT_NE(readOnly.find(";Mode=Share Deny Write;"), std::string::npos);
  EXPECT_NE(readOnly.find("Jet OLEDB:Database Password=\"\";"), std::string::npos);
}

TEST(ConnectionText, APasswordCannotEndItsPropertyEarly) {
  // The password tries to close its quotes and add its own Mode; each quote is doubled, so the
  // whole text stays inside Database Password: a" becomes a"" within the outer quotes.
  const std::string text = JetConnectionText("x.mdb", "a\";Mode=Share Exclusive;x=\"", false);
  EXPECT_NE(text.find("Jet OLEDB:Database Password=\"a\"\";Mode=Share Exclusive;x=\"\"\";"),
            std::string::npos);
  // Two quotes double to four and are wrapped in two more, six in all; ODBC values go in braces
  // instead, with each closing brace doubled.
  EXPECT_EQ(QuoteOleDbValue("\"\""), "\"\"\"\"\"\"");
  EXPECT_EQ(QuoteOdbcValue("a};b"), "{a}};b}");
}

TEST(ConnectionText, TheAccessDriverGetsTheSameFilePasswordAndMode) {
  // The braces around DBQ keep the path's semicolon inside the value, and the password's closing
  // brace is doubled.
  EXPECT_EQ(AccessOdbcConnectionText("Microsoft Access Driver (*.mdb)", "C:\\a;b.mdb", "p}w", true),
            "Driver={Microsoft Access Driver (*.mdb)};DBQ={C:\\a;b.mdb};UID=Admin;PWD={p}}w};"
            "ReadOnly=1");
  EXPECT_NE(AccessOdbcConnectionText("d", "f", "", false).find(";ReadOnly=0"), std::string::npos);
}

TEST(ConnectionText, OdbcFormsAreToldFromOtherProviders) {
  struct Case {
    const char* text;
    std::optional<std::string> odbc;
  };
  // Text starting with Driver= or dsn= (leading spaces dropped) is returned as is.
  // Provider=MSDASQL, with or without quotes or a version suffix, drops the provider. It maps Data
  // Source, User ID and Password to DSN, UID and PWD, or uses Extended Properties whole. Other
  // providers or none give nullopt, even with MSDASQL inside Extended Properties.
  const Case cases[] = {
      {"Driver={SQLite3 ODBC Driver};Database=c:\\x.db",
       "Driver={SQLite3 ODBC Driver};Database=c:\\x.db"},
      {"  dsn=Sales;UID=a", "dsn=Sales;UID=a"},
      {"Provider=MSDASQL;Driver={MariaDB};Server=127.0.0.1", "Driver={MariaDB};Server=127.0.0.1"},
      {"Provider=MSDASQL.1;Data Source=Sales;User ID=a;Password=b", "DSN=Sales;UID=a;PWD=b"},
      {"Provider=\"MSDASQL\";Extended Properties=\"DSN=x;PWD=y\"", "DSN=x;PWD=y"},
      {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=x.mdb", std::nullopt},
      {"Provider=SQLOLEDB;Data Source=x;Extended Properties=\"Provider=MSDASQL\"", std::nullopt},
      {"Data Source=x.mdb", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(OdbcConnectionText(c.text), c.odbc) << c.text;
}

}  // namespace
}  // namespace vantrel
