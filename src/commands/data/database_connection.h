#pragma once
#include <string>

#include "core/data/result_set.h"
#include "core/failure.h"

namespace vantrel {

// A failure the database or its driver reported (a missing file, a wrong password, bad SQL).
// Its text is the driver's own message.
class ProviderError : public Failure {
 public:
  using Failure::Failure;
};

// One open database connection, through ODBC or through ADO. Both throw ProviderError.
class DatabaseConnection {
 public:
  virtual ~DatabaseConnection() = default;
  // Runs a statement and fetches its whole result set.
  virtual ResultSet Select(const std::string& sql) = 0;
  // Runs a statement that returns no rows.
  virtual void Execute(const std::string& sql) = 0;
};

}  // namespace vantrel
