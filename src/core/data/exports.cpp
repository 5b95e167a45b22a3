/*
 * Writes a ResultSet out as one text in three forms. Each form goes through EachRow, which moves
 * the set's current row to each row in turn before handing that row over. After a non-empty export
 * the last row is current, and an empty set keeps its current row. Cells go in as their raw bytes.
 */
#include "core/data/exports.h"

namespace vantrel {
namespace {

constexpr char kCr = '\r';

std::string_view ValueOf(const Cell& cell) {
  // A NULL cell is written as empty text.
  return cell ? std::string_view(*cell) : "";
}

// Rows in order, with the current row following the walk.
template <typename AppendRow>
void EachRow(ResultSet& set, AppendRow appendRow) {
  for (std::size_t row = 0; row < set.RowCount(); ++row) {
    set.MoveTo(row);
    appendRow(set.Row(row));
  }
}

}  // namespace

std::string XmlExport(ResultSet& set) {
  std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
  text += kCr;
  text += "<dataroot>";
  text += kCr;
  EachRow(set, [&](const std::vector<Cell>& row) {
    text += "   <vtldata>";
    text += kCr;
    for (std::size_t column = 0; column < row.size(); ++column) {
      // Column names become element names exactly as the set holds them.
      const std::string& name = set.Columns()[column];
      text.append("      <").append(name).append(">");
      text += ValueOf(row[column]);
      text.append("</").append(name).append(">");
      text += kCr;
    }
    text += "   </vtldata>";
    text += kCr;
  });
  text += "</dataroot>";
  return text;
}

std::string HtmlExport(ResultSet& set) {
  std::string text = "<table>";
  text += kCr;
  EachRow(set, [&](const std::vector<Cell>& row) {
    text += "   <tr>";
    text += kCr;
    for (const Cell& cell : row) {
      text.append("      <td>").append(ValueOf(cell)).append("</td>");
      text += kCr;
    }
    text += "   </tr>";
    text += kCr;
  });
  text += "</table>";
  return text;
}

std::string DelimitedExport(ResultSet& set, std::string_view fieldDelimiter,
                            std::string_view recordDelimiter) {
  std::string text;
  EachRow(set, [&](const std::vector<Cell>& row) {
    // Comparing against row 0's address puts the record delimiter before every row but the first.
    // Rows [a,b] and [c,d] with "," and ";" give a,b;c,d.
    if (&row != &set.Row(0)) text += recordDelimiter;
    for (std::size_t column = 0; column < row.size(); ++column) {
      if (column > 0) text += fieldDelimiter;
      text += ValueOf(row[column]);
    }
  });
  return text;
}

}  // namespace vantrel
