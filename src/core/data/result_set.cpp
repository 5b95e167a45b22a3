/*
 * Handles row adding, column lookup and current-row movement for ResultSet. The current row is
 * only an index, and it is checked when a cell is read.
 */
#include "core/data/result_set.h"

#include "core/failure.h"
#include "core/text/ascii.h"

namespace vantrel {

void ResultSet::AddRow(std::vector<Cell> row) {
  // Short rows are padded with NULL cells and extra cells are dropped, which keeps one cell per
  // column.
  row.resize(columns_.size());
  rows_.push_back(std::move(row));
}

std::size_t ResultSet::ColumnOf(std::string_view name) const {
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    if (AsciiEqualNoCase(columns_[i], name)) return i;
  }
  throw Failure("Field '" + std::string(name) + "' not found");
}

void ResultSet::MoveToRecord(long long number) {
  if (rows_.empty()) return;
  if (number < 1) number = 1;
  const auto last = static_cast<long long>(rows_.size());
  // With 3 rows, numbers 0 and 1 go to index 0, 2 to index 1, and 10 to index 2.
  current_ = static_cast<std::size_t>((number > last ? last : number) - 1);
}

const Cell& ResultSet::CurrentCell(std::size_t column) const {
  if (current_ >= rows_.size())
    throw Failure(
        "Either BOF or EOF is True, or the current record "
        "has been deleted");
  return rows_[current_][column];
}

}  // namespace vantrel
