/*
 * Tests ResultSet's record cursor and case-blind column lookup, and the XML, HTML and delimited
 * exports that read every row of a set; TwoByTwo's second row ends in a null cell to show how each
 * export writes nulls.
 */
#include "core/data/result_set.h"

#include <gtest/gtest.h>

#include "core/data/exports.h"
#include "core/failure.h"

namespace vantrel {
namespace {

// Two rows of id and name, the second name null (nullopt).
ResultSet TwoByTwo() {
  ResultSet set({"id", "name"});
  set.AddRow({"1", "a"});
  set.AddRow({"2", std::nullopt});
  return set;
}

TEST(ResultSet, RecordNumbersAreClampedToTheEnds) {
  struct Case {
    long long number;
    std::size_t current;
  };
  // Record numbers count from 1 while Current counts from 0, so 1 gives 0 and 2 gives 1; anything
  // below 1 goes to the first row and anything past the end, even 2^40, to the last.
  const Case cases[] = {{1, 0}, {2, 1}, {0, 0}, {-5, 0}, {3, 1}, {1LL << 40, 1}};
  for (const Case& c : cases) {
    ResultSet set = TwoByTwo();
    set.MoveToRecord(c.number);
    EXPECT_EQ(set.Current(), c.current) << c.number;
  }
}

TEST(ResultSet, ColumnsAreFoundIgnoringCaseAndAMissingOneIsNamed) {
  const ResultSet set = TwoByTwo();
  // NAME finds the column name at index 1; an unknown name throws a Failure whose message quotes
  // it.
  EXPECT_EQ(set.ColumnOf("NAME"), 1u);
  try {
    set.ColumnOf("age");
    FAIL() << "no failure";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.message(), "Field 'age' not found");
  }
}

TEST(ResultSet, AnEmptySetHasNoCurrentCell) {
  ResultSet set({"id"});
  // Moving in an empty set does not throw, but reading a cell there does.
  set.MoveToRecord(1);
  EXPECT_THROW(set.CurrentCell(0), Failure);
}

TEST(Exports, XmlHasOneElementPerFieldAndWritesValuesUnescaped) {
  ResultSet set({"id", "note"});
  set.AddRow({"1", "a<b&c"});
  set.AddRow({"2", std::nullopt});
  // a<b&c is written unchanged, a null becomes an empty element, and lines end in a bare carriage
  // return.
  EXPECT_EQ(XmlExport(set),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r<dataroot>\r"
            "   <vtldata>\r      <id>1</id>\r      <note>a<b&c</note>\r   </vtldata>\r"
            "   <vtldata>\r      <id>2</id>\r      <note></note>\r   </vtldata>\r"
            "</dataroot>");
  // After the export Current() is 1, the last row's index.
  EXPECT_EQ(set.Current(), 1u);
}

TEST(Exports, EmptySetsGiveTheFramesOnly) {
  ResultSet set({"id"});
  // With no rows each markup export writes only its opening and closing lines, and the delimited
  // export writes nothing.
  EXPECT_EQ(XmlExport(set), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r<dataroot>\r</dataroot>");
  EXPECT_EQ(HtmlExport(set), "<table>\r</table>");
  EXPECT_EQ(DelimitedExport(set, ",", ";"), "");
}

TEST(Exports, HtmlHasOneCellPerFieldAndNoHeader) {
  ResultSet set = TwoByTwo();
  // Rows become tr and fields td, with no header row from the column names; the null name gives an
  // empty cell.
  EXPECT_EQ(HtmlExport(set),
            "<table>\r   <tr>\r      <td>1</td>\r      <td>a</td>\r   </tr>\r"
            "   <tr>\r      <td>2</td>\r      <td></td>\r   </tr>\r</table>");
}

TEST(Exports, DelimitersGoOnlyBetweenFieldsAndRecords) {
  struct Case {
    std::vector<std::vector<Cell>> rows;
    const char* field;
    const char* record;
    const char* text;
  };
  // Field delimiters go only between fields and record delimiters only between records, never
  // after the last. A value holding the delimiter (a,x) is not quoted, a null writes nothing, and
  // empty delimiters simply join the values.
  const Case cases[] = {
      {{{"a", "b"}, {"c", "d"}}, ",", ";", "a,b;c,d"},
      {{{"a", "b"}}, "|", "\r\n", "a|b"},
      {{{"a,x", std::nullopt}, {"", "d"}}, ",", ";", "a,x,;,d"},
      {{{"a", "b"}, {"c", "d"}}, "", "", "abcd"},
  };
  for (const Case& c : cases) {
    ResultSet set({"f1", "f2"});
    for (const auto& row : c.rows) set.AddRow(row);
    EXPECT_EQ(DelimitedExport(set, c.field, c.record), c.text);
  }
}

TEST(Exports, BinaryValuesKeepEveryByte) {
  ResultSet set({"blob"});
  // The three-byte value with a zero in the middle must come out at full length.
  set.AddRow({std::string("a\0b", 3)});
  EXPECT_EQ(DelimitedExport(set, ",", ";"), std::string("a\0b", 3));
}

}  // namespace
}  // namespace vantrel
