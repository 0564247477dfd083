// The query model without a database: ordinals, ownership, the null-argument rules and the export columns
// that AddOutputField registers.

#include "QueryModelTask_support.h"

#include "foundation/XException.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{

// Compares whole lines, so the expected text has to include the level and source prefix, as in
// "8||...".
bool Contains(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Runs the call and returns the XException message, or a marker text when nothing is thrown, so
// one EXPECT_EQ checks both that a throw happened and its wording; exceptions of other types pass
// through.
std::string ThrownText(const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (const XException& error)
    {
        return error.what();
    }
    return "(nothing thrown)";
}

} // namespace

TEST(ODBCDataAccessQuery, ordinalsRunInAddOrderAndRestartAfterClear)
{
    QueryModelTask task;
    ODBCTable* table = task.AddTable("T", "", true);
    EXPECT_EQ(table->GetAlias(), "T");
    auto* first = static_cast<ODBCField*>(task.AddField(table, "A", true));
    auto* second = static_cast<ODBCField*>(task.AddFieldUnchecked(table, "B", 0));
    // The expression field takes its name and table from its operand, "A" on T, and gets the next
    // select ordinal, 2.
    ODBCField* third = task.AddExpressionField("UPPER(", first, "", "upperA");
    // A condition field has its own ordinal of 0 and no select entry, so the select list holds
    // three fields, not four.
    ODBCField* operand = task.AddConditionField(table, "C");
    EXPECT_EQ(first->GetOrdinal(), 0);
    EXPECT_EQ(second->GetOrdinal(), 1);
    EXPECT_EQ(third->GetOrdinal(), 2);
    EXPECT_EQ(third->GetName(), "A");
    EXPECT_EQ(third->GetTable(), table);
    EXPECT_EQ(operand->GetOrdinal(), 0);
    EXPECT_EQ(task.m_selectFields.Count(), 3u);

    task.m_distinct = true;
    task.SetUseAnsiJoins(true);
    task.QuoteNames();
    task.m_changeDateField = first;
    // ClearQuery empties the tables, select fields, conditions and orders but leaves the DISTINCT,
    // ANSI-join and quoting flags and the change-date field as they were.
    task.ClearQuery();
    EXPECT_TRUE(task.m_tables.IsEmpty());
    EXPECT_TRUE(task.m_selectFields.IsEmpty());
    EXPECT_TRUE(task.m_conditions.IsEmpty());
    EXPECT_TRUE(task.m_orders.IsEmpty());
    EXPECT_TRUE(task.m_distinct);
    EXPECT_TRUE(task.m_useAnsiJoins);
    EXPECT_TRUE(task.m_quoteFieldNames && task.m_quoteTableNames);
    EXPECT_NE(task.m_changeDateField, nullptr); // left as it was, for the attendance extractor to clear

    // After the clear, ordinals start again at 0 even though three were handed out before.
    ODBCTable* again = task.AddTable("T", "X", true);
    EXPECT_EQ(static_cast<ODBCField*>(task.AddField(again, "A", true))->GetOrdinal(), 0);
}

TEST(ODBCDataAccessQuery, withoutTheCheckOptionNothingIsAskedAndEverythingIsAdded)
{
    // Not connected: any catalogue query would fail and count as missing.
    QueryModelTask task(5, 0x01);
    // Without the check option the missing table and column are still added, and no log line
    // mentions an existence query.
    ODBCTable* table = task.AddTable("NOSUCHTABLE", "N", true);
    ASSERT_NE(table, nullptr);
    EXPECT_NE(task.AddField(table, "NOSUCHCOLUMN", true), nullptr);
    for (const std::string& line : task.LogLines())
        EXPECT_EQ(line.find("Exists query"), std::string::npos) << line;
}

TEST(ODBCDataAccessQuery, sqlNameIsWrittenLogicalNameIsChecked)
{
    QueryModelTask task;
    task.QuoteNames();
    // The fourth argument is the name written into FROM; the first is the logical name kept for
    // checking.
    ODBCTable* table = task.AddTable("STUDENTS", "S", true, "EA7STUDENTS");
    EXPECT_EQ(table->GetName(), "EA7STUDENTS");
    EXPECT_EQ(table->GetLogicalName(), "STUDENTS");
    task.AddField(table, "ID", true);
    // The two blanks after the hint come from the builder and are part of the expected text.
    EXPECT_EQ(task.BuildQuery(), R"(SELECT S."ID" FROM "EA7STUDENTS" S WITH (NOLOCK)  )");
}

TEST(ODBCDataAccessQuery, nullTableGivesNoFieldOrStopsTheRun)
{
    QueryModelTask task;
    // With the last flag false, a null table returns no field and logs at level 8; with it true,
    // the same message is logged at level 2 and thrown; in both cases no ordinal is used up.
    EXPECT_EQ(task.AddField(nullptr, "GRADE", false), nullptr);
    EXPECT_TRUE(Contains(task.LogLines(8), "8||Table was NULL when searching for: GRADE"));
    EXPECT_EQ(ThrownText([&] { task.AddField(nullptr, "GRADE", true); }), "Table was NULL when searching for: GRADE");
    EXPECT_TRUE(Contains(task.LogLines(2), "2||Table was NULL when searching for: GRADE"));
    EXPECT_EQ(task.m_nextOrdinal, 0);
}

TEST(ODBCDataAccessQuery, conditionWithoutFieldsThrowsAndOrderWithoutFieldWarns)
{
    QueryModelTask task;
    ODBCField* a = static_cast<ODBCField*>(task.AddField(task.AddTable("T", "T", true), "A", true));
    // The literal and the field overloads both reject a null primary field, and the field overload
    // also rejects a null second field, putting the primary's name "A" into the message; each
    // message is thrown and also logged at level 2 under the method's name.
    EXPECT_EQ(ThrownText([&] { task.AddCondition("AND", nullptr, "=", "'1'"); }),
              "Primary field NULL in XODBC::AddCondition.");
    EXPECT_EQ(ThrownText([&] { task.AddCondition("AND", nullptr, "=", a); }),
              "Primary field NULL in XODBC::AddCondition.");
    EXPECT_EQ(ThrownText([&] { task.AddCondition("AND", a, "=", static_cast<ODBCField*>(nullptr)); }),
              "Second field with Ais NULL in XODBC::AddCondition.");
    const auto critical = task.LogLines(2);
    EXPECT_TRUE(Contains(critical, "2|ODBCDataAccess::AddCondition|Primary field NULL in XODBC::AddCondition."));
    EXPECT_TRUE(Contains(critical, "2|ODBCDataAccess::AddCondition|Second field with Ais NULL in XODBC::AddCondition."));
    EXPECT_TRUE(task.m_conditions.IsEmpty());

    // A null order field does not throw: the call returns null and logs one level-4 warning.
    EXPECT_EQ(task.AddOrder(nullptr, false), nullptr);
    EXPECT_EQ(task.LogLines(4), std::vector<std::string>{"4||Field NULL in ODBC::AddOrder."});
    EXPECT_TRUE(task.m_orders.IsEmpty());
}

TEST(ODBCDataAccessQuery, outputFieldRegistersColumnAndHeaderName)
{
    QueryModelTask task;
    task.StartTable("Schools", "Schools.qef", 0);
    ODBCTable* table = task.AddTable("SCHOOLS", "SCH", true);
    // The arguments are the table, the column, a callback that sets the value, the header name and
    // the check flag.
    ODBCField* id = task.AddOutputField(table, "SCHOOLSID", [](XString& value) { value = "1"; }, "SchoolNumber", true);
    // A column without a database column: a header name and a column, no select entry.
    ODBCField* constant = task.AddOutputField(nullptr, "Constant", nullptr, "Source", false, ColumnWriteText);
    // The longer form also registers a custom field, so CustomFields is not empty afterwards.
    ODBCField* custom = task.AddOutputField(table, "DESCRIPTION", [](XString&) {}, "Name", false, "CUST1", "Title",
                                            "Text", "", ColumnNothing);
    ASSERT_NE(id, nullptr);
    EXPECT_EQ(constant, nullptr);
    ASSERT_NE(custom, nullptr);
    EXPECT_EQ(task.m_selectFields.Count(), 2u);
    EXPECT_EQ(task.m_nextOrdinal, 2);
    EXPECT_EQ(HeaderNames(task), (std::vector<std::string>{"SchoolNumber", "Source", "Name"}));
    ASSERT_EQ(task.m_columns.Count(), 3u);
    EXPECT_EQ(task.m_columns[0]->m_field, id);
    EXPECT_EQ(task.m_columns[1]->m_field, nullptr);
    EXPECT_EQ(task.m_columns[1]->m_text, "Constant");
    EXPECT_EQ(task.ColumnFieldName(*task.m_columns[0]), "SCHOOLSID");
    // A column without a field reports a placeholder name instead of a column name.
    EXPECT_EQ(task.ColumnFieldName(*task.m_columns[1]), "**Blank FieldName**");
    EXPECT_NE(task.CustomFields().Count(), 0u);
}

TEST(ODBCDataAccessQuery, literalsAreQuotedWithQuotesDoubled)
{
    // Wraps the text in single quotes and doubles every quote inside it, for example O'Neill-1
    // becomes 'O''Neill-1', so text with quotes stays a single literal.
    EXPECT_EQ(ODBCDataAccess::SqlLiteral(""), "''");
    EXPECT_EQ(ODBCDataAccess::SqlLiteral("O'Neill-1"), "'O''Neill-1'");
    EXPECT_EQ(ODBCDataAccess::SqlLiteral("1' OR '1'='1"), "'1'' OR ''1''=''1'");
    EXPECT_EQ(ODBCDataAccess::SqlLiteral("''"), "''''''");
}
