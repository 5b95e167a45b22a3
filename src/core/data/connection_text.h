#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace vantrel {

// A value as an OLE DB connection string carries it: in double quotes, each double quote inside
// doubled, so that no value can end its property early and add others.
std::string QuoteOleDbValue(std::string_view value);
// A value as an ODBC connection string carries it: in braces, each closing brace doubled.
std::string QuoteOdbcValue(std::string_view value);

// The Jet 4.0 provider's connection text for an Access file.
std::string JetConnectionText(std::string_view path, std::string_view password, bool readOnly);

// The same file, password and mode through the ODBC Access driver named `driver`, for machines
// where the Jet provider is missing.
std::string AccessOdbcConnectionText(std::string_view driver, std::string_view path,
                                     std::string_view password, bool readOnly);

// The ODBC connection text of a connection string that goes through ODBC directly: one that
// begins with "Driver=" or "DSN=" is taken as it is; one whose provider is MSDASQL (the OLE DB
// provider for ODBC) loses its Provider property. Nothing for any other provider.
std::optional<std::string> OdbcConnectionText(std::string_view connectionString);

}  // namespace vantrel
