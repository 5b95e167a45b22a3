#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

// One cell: absent for a database NULL, else the value's bytes (text or BLOB).
using Cell = std::optional<std::string>;

// A result set held whole on the client side: column names, rows of cells and a current row.
// Both the database commands and the MySQL commands walk it.
class ResultSet {
 public:
  explicit ResultSet(std::vector<std::string> columns) : columns_(std::move(columns)) {}

  // Appends a row; it must hold one cell per column.
  void AddRow(std::vector<Cell> row);

  const std::vector<std::string>& Columns() const { return columns_; }
  std::size_t ColumnCount() const { return columns_.size(); }
  std::size_t RowCount() const { return rows_.size(); }
  const std::vector<Cell>& Row(std::size_t index) const { return rows_[index]; }

  // The column named `name` (ASCII case ignored); throws Failure "Field '<name>' not found".
  std::size_t ColumnOf(std::string_view name) const;

  std::size_t Current() const { return current_; }
  void MoveTo(std::size_t index) { current_ = index; }
  // Record numbers as the movie gives them: counted from 1, 0 and below mean the first record,
  // a number past the end the last. Nothing moves on an empty set.
  void MoveToRecord(long long number);
  // The current row's cell of `column`; throws Failure when the set has no rows.
  const Cell& CurrentCell(std::size_t column) const;

 private:
  std::vector<std::string> columns_;
  std::vector<std::vector<Cell>> rows_;
  std::size_t current_ = 0;
};

}  // namespace vantrel
