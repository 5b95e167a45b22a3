/*
 * Builds and rewrites database connection strings. It has quoting helpers, fixed Jet and ODBC
 * Access texts, and OdbcConnectionText. That last one splits an OLE DB string into properties with
 * Properties, leaves out Provider, and renames MSDASQL keys with OdbcProperty. The helpers return
 * views into the caller's text, so that text must live until the final std::string is built.
 */
#include "core/data/connection_text.h"

#include <vector>

#include "core/text/ascii.h"

namespace vantrel {
namespace {

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The properties of a connection string split at the semicolons outside quotes and braces.
std::vector<std::string_view> Properties(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  char closing = 0;
  // A quote or an opening brace starts a span that ends only at its matching character, so
  // semicolons inside stay in the value: a='x;y';b=1 gives two parts. An unclosed span runs to the
  // end.
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (closing != 0) {
      if (c == closing) closing = 0;
    } else if (c == '"' || c == '\'') {
      closing = c;
    } else if (c == '{') {
      closing = '}';
    } else if (c == ';') {
      parts.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  // The piece after the last semicolon is always added, so a trailing semicolon gives an empty
  // last part.
  parts.push_back(text.substr(start));
  return parts;
}

std::string_view KeyOf(std::string_view property) {
  // Without '=', find gives npos and the whole property is its key.
  return TrimBlanks(property.substr(0, property.find('=')));
}

std::string_view ValueOf(std::string_view property) {
  const std::size_t equals = property.find('=');
  return equals == std::string_view::npos ? std::string_view()
                                          : TrimBlanks(property.substr(equals + 1));
}

std::string_view Unquoted(std::string_view value) {
  // Only a matching pair of outer quotes is removed; doubled quotes inside stay doubled.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

// An MSDASQL property in ODBC's words: the OLE DB names of the data source, user and password
// become DSN, UID and PWD, and Extended Properties holds ODBC properties as they are.
std::string OdbcProperty(std::string_view property) {
  const std::string_view key = KeyOf(property);
  const std::string_view value = ValueOf(property);
  // Extended Properties="DSN=Books;UID=me" gives DSN=Books;UID=me, which is spliced in as several
  // properties.
  if (AsciiEqualNoCase(key, "Extended Properties")) return std::string(Unquoted(value));
  if (AsciiEqualNoCase(key, "Data Source")) return "DSN=" + std::string(value);
  if (AsciiEqualNoCase(key, "User ID")) return "UID=" + std::string(value);
  if (AsciiEqualNoCase(key, "Password")) return "PWD=" + std::string(value);
  // Other properties are passed on whole, trimmed, keeping their own key spelling.
  return std::string(TrimBlanks(property));
}

}  // namespace

std::string QuoteOleDbValue(std::string_view value) {
  std::string quoted = "\"";
  for (const char c : value) {
    quoted += c;
    // Doubling keeps the value inside its quotes: a"b becomes "a""b".
    if (c == '"') quoted += '"';
  }
  quoted += '"';
  return quoted;
}

std::string QuoteOdbcValue(std::string_view value) {
  std::string quoted = "{";
  for (const char c : value) {
    quoted += c;
    // a}b becomes {a}}b}.
    if (c == '}') quoted += '}';
  }
  quoted += '}';
  return quoted;
}

std::string JetConnectionText(std::string_view path, std::string_view password, bool readOnly) {
  std::string text = "Provider=Microsoft.Jet.OLEDB.4.0;Password=\"\";User ID=Admin;Data Source=";
  text += path;
  text += readOnly ? ";Mode=Share Deny Write" : ";Mode=Share Deny None";
  text += ";Extended Properties=\"\";Jet OLEDB:System database=\"\";Jet OLEDB:Registry Path=\"\"";
  text += ";Jet OLEDB:Database Password=" + QuoteOleDbValue(password);
  text +=
      ";Jet OLEDB:Engine Type=5;Jet OLEDB:Database Locking Mode=1"
      ";Jet OLEDB:Global Partial Bulk Ops=2;Jet OLEDB:Global Bulk Transactions=1"
      ";Jet OLEDB:New Database Password=\"\";Jet OLEDB:Create System Database=False"
      ";Jet OLEDB:Encrypt Database=False;Jet OLEDB:Compact Without Replica Repair=False"
      ";Jet OLEDB:SFP=False";
  return text;
}

std::string AccessOdbcConnectionText(std::string_view driver, std::string_view path,
                                     std::string_view password, bool readOnly) {
  // Braces keep semicolons in a value from splitting it: the path C:\a;b.mdb goes in as
  // DBQ={C:\a;b.mdb}.
  std::string text = "Driver=" + QuoteOdbcValue(driver);
  text += ";DBQ=" + QuoteOdbcValue(path);
  text += ";UID=Admin;PWD=" + QuoteOdbcValue(password);
  text += readOnly ? ";ReadOnly=1" : ";ReadOnly=0";
  return text;
}

std::optional<std::string> OdbcConnectionText(std::string_view connectionString) {
  const std::string_view text = TrimBlanks(connectionString);
  // Case is ignored, and such a text is returned with only its outer blanks trimmed.
  if (AsciiStartsWithNoCase(text, "Driver=") || AsciiStartsWithNoCase(text, "DSN=")) {
    return std::string(text);
  }
  std::string odbc;
  bool viaOdbcProvider = false;
  for (const std::string_view property : Properties(text)) {
    // Provider is left out of the output; when it appears more than once, the last one decides.
    if (AsciiEqualNoCase(KeyOf(property), "Provider")) {
      viaOdbcProvider = AsciiStartsWithNoCase(Unquoted(ValueOf(property)), "MSDASQL");
      continue;
    }
    // Empty parts from doubled or trailing semicolons are dropped, so the output has no empty
    // properties.
    if (TrimBlanks(property).empty()) continue;
    if (!odbc.empty()) odbc += ';';
    odbc += OdbcProperty(property);
  }
  // Provider=MSDASQL.1;Data Source=Books;User ID=me gives DSN=Books;UID=me, while
  // Provider=Microsoft.Jet.OLEDB.4.0 gives nothing.
  if (!viaOdbcProvider) return std::nullopt;
  return odbc;
}

}  // namespace vantrel
