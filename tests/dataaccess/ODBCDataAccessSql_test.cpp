// The SQL text of the query model, to the character, for the MSSQL kind (with its table hints) and for a kind
// without hints; the date literals of every kind; the attendance change-date filter.

#include "QueryModelTask_support.h"

#include "foundation/XException.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace
{

// kMSSQL is the kind whose SQL carries table hints, and kSQLite is one that writes none; the case
// table below shows both.
constexpr int kMSSQL = 5;
constexpr int kSQLite = 7;

// Adds a select field with the check flag set and casts it to ODBCField* for use as a condition or
// order operand.
ODBCField* Field(QueryModelTask& task, ODBCTable* table, const char* name)
{
    return static_cast<ODBCField*>(task.AddField(table, name, true));
}

XDate Ymd(int year, int month, int day)
{
    XDate date;
    date.SetYMD(year, month, day);
    return date;
}

bool Contains(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

} // namespace

// The first conjunction AND is dropped, and the false flag on AddOrder gives an ascending ORDER BY
// with no DESC.
TEST(ODBCDataAccessSql, firstWorkedExample)
{
    QueryModelTask task(kMSSQL);
    task.QuoteNames();
    ODBCTable* schools = task.AddTable("SCHOOLS", "SCH", true);
    ODBCField* id = Field(task, schools, "SCHOOLSID");
    ODBCField* description = Field(task, schools, "DESCRIPTION");
    task.AddCondition("AND", id, "=", ODBCDataAccess::SqlLiteral("0042"));
    task.AddCondition("AND", description, "IS NOT", "NULL");
    task.AddOrder(description, false);

    // Note the three blanks between the hint and WHERE; the test fixes the exact spacing.
    EXPECT_EQ(task.BuildQuery(), R"(SELECT SCH."SCHOOLSID", SCH."DESCRIPTION" FROM "SCHOOLS" SCH WITH (NOLOCK)   )"
                                 R"(WHERE SCH."SCHOOLSID" = '0042' AND SCH."DESCRIPTION" IS NOT NULL )"
                                 R"(ORDER BY SCH."DESCRIPTION")");
}

// In the join form, a column-to-column condition becomes the ON clause and the joined table gets
// "(NOLOCK)" without WITH, while the literal condition stays in WHERE.
TEST(ODBCDataAccessSql, secondWorkedExample)
{
    QueryModelTask task(kMSSQL);
    task.QuoteNames();
    ODBCTable* medical = task.AddTable("EA7RECORDMEDICAL", "med", true);
    ODBCTable* enrolments = task.AddTable("EA7APPLICATIONSENROLLMENTS", "enr", true);
    Field(task, medical, "PHYSICIANNAME");
    task.AddCondition("AND", task.AddConditionField(medical, "EA7RECORDSID"), "=",
                      task.AddConditionField(enrolments, "EA7RECORDSID"));
    task.AddCondition("AND", task.AddConditionField(enrolments, "SCHOOLSID"), "=",
                      ODBCDataAccess::SqlLiteral("0042"));

    EXPECT_EQ(task.BuildAnsiJoinQuery(),
              R"(SELECT med."PHYSICIANNAME" FROM "EA7RECORDMEDICAL" med INNER JOIN "EA7APPLICATIONSENROLLMENTS" enr )"
              R"((NOLOCK)  ON med."EA7RECORDSID" =enr."EA7RECORDSID"   WHERE enr."SCHOOLSID" = '0042')");
    // The condition fields take no place in the select list.
    EXPECT_EQ(task.m_selectFields.Count(), 1u);
}

namespace
{

// A row holds a trace name, a builder lambda, a flag that picks BuildAnsiJoinQuery over
// BuildQuery, and the expected text for the hinted kind and for the kind without hints.
struct SqlCase
{
    const char* name;
    std::function<void(QueryModelTask&)> build;
    bool ansi;
    const char* mssql;
    const char* withoutHints;
};

// Each row is built once for each of the two kinds by modelsGiveTheirTextForEachKind.
const SqlCase kSqlCases[] = {
    {"single table, no condition: the hint's blank and the blank before WHERE",
     [](QueryModelTask& t) { Field(t, t.AddTable("T", "S", true), "A"); }, false,
     R"(SELECT S."A" FROM "T" S WITH (NOLOCK)  )", R"(SELECT S."A" FROM "T" S )"},
    {"two tables in the comma form, each with its hint",
     [](QueryModelTask& t) {
         ODBCTable* a = t.AddTable("TA", "a", true);
         ODBCTable* b = t.AddTable("TB", "b", true);
         ODBCField* ka = Field(t, a, "K");
         Field(t, b, "Y");
         t.AddCondition("AND", ka, "=", t.AddConditionField(b, "K"));
     },
     false, R"(SELECT a."K", b."Y" FROM "TA" a WITH (NOLOCK) , "TB" b WITH (NOLOCK)   WHERE a."K" = b."K")",
     R"(SELECT a."K", b."Y" FROM "TA" a, "TB" b  WHERE a."K" = b."K")"},
    {"first conjunction AND is dropped, an opening parenthesis is kept",
     [](QueryModelTask& t) {
         ODBCField* a = Field(t, t.AddTable("T", "T", true), "A");
         // "(" used as the first conjunction is written out, whereas a leading AND would be
         // dropped; the closing parenthesis is carried in the right-hand text of the next
         // condition.
         t.AddCondition("(", a, "=", "'1'");
         t.AddCondition("OR", a, "=", "'2' )");
         t.AddCondition("AND", a, "IS NOT", "NULL");
     },
     false, R"(SELECT T."A" FROM "T" WITH (NOLOCK)   WHERE ( T."A" = '1' OR T."A" = '2' ) AND T."A" IS NOT NULL)",
     R"(SELECT T."A" FROM "T"  WHERE ( T."A" = '1' OR T."A" = '2' ) AND T."A" IS NOT NULL)"},
    {"prefix with suffix, prefix alone closed by a parenthesis",
     [](QueryModelTask& t) {
         ODBCTable* table = t.AddTable("T", "R", true);
         ODBCField* code = Field(t, table, "CODE");
         // Prefix and suffix wrap the qualified column with a blank on each side; a prefix with no
         // suffix gets a ")" added right after the column.
         code->SetPrefix("DBO.GetTableEntryDescription(");
         code->SetSuffix(",8,0)");
         Field(t, table, "NAME")->SetPrefix("UPPER(");
     },
     false, R"(SELECT DBO.GetTableEntryDescription( R."CODE" ,8,0), UPPER( R."NAME") FROM "T" R WITH (NOLOCK)  )",
     R"(SELECT DBO.GetTableEntryDescription( R."CODE" ,8,0), UPPER( R."NAME") FROM "T" R )"},
    {"distinct, an expression column with an alias, ordered by the alias",
     [](QueryModelTask& t) {
         t.m_distinct = true;
         ODBCTable* records = t.AddTable("EA7RECORDS", "REC", true);
         ODBCField* last = Field(t, records, "LASTNAME");
         // The expression is written as prefix, operand and suffix plus "as order1", and an order
         // on it uses only the alias.
         ODBCField* order = t.AddExpressionField("case", last, "when '' then 1 else 0 end", "order1");
         t.AddOrder(order, false);
         // True on AddOrder appends DESC; orders are written in the order they were added.
         t.AddOrder(last, true);
     },
     false,
     R"(SELECT DISTINCT REC."LASTNAME", case REC."LASTNAME" when '' then 1 else 0 end as order1 FROM "EA7RECORDS" REC)"
     R"( WITH (NOLOCK)   ORDER BY order1, REC."LASTNAME" DESC)",
     R"(SELECT DISTINCT REC."LASTNAME", case REC."LASTNAME" when '' then 1 else 0 end as order1 FROM "EA7RECORDS" REC)"
     R"(  ORDER BY order1, REC."LASTNAME" DESC)"},
    {"names unquoted when the flags are off; a table without alias is named alone",
     [](QueryModelTask& t) {
         t.m_quoteFieldNames = false;
         t.m_quoteTableNames = false;
         // With an empty alias the table appears alone in FROM and columns are qualified by the
         // table name.
         Field(t, t.AddTable("SCHOOLS", "", true), "SCHOOLSID");
     },
     false, R"(SELECT SCHOOLS.SCHOOLSID FROM SCHOOLS WITH (NOLOCK)  )", R"(SELECT SCHOOLS.SCHOOLSID FROM SCHOOLS )"},
    {"an order without field is left out", [](QueryModelTask& t) {
         Field(t, t.AddTable("T", "S", true), "A");
         // A null order returns null and adds nothing, so the SQL has no ORDER BY.
         t.AddOrder(nullptr, true);
     },
     false, R"(SELECT S."A" FROM "T" S WITH (NOLOCK)  )", R"(SELECT S."A" FROM "T" S )"},
    {"the empty model", [](QueryModelTask&) {}, false, "SELECT  FROM  ", "SELECT  FROM  "},
    {"joins: one table is written as in the comma form",
     [](QueryModelTask& t) {
         // With only one table, the ANSI builder writes the same text as the comma form, hint
         // included.
         ODBCField* a = Field(t, t.AddTable("T", "S", true), "A");
         t.AddCondition("AND", a, "=", "'x'");
     },
     true, R"(SELECT S."A" FROM "T" S WITH (NOLOCK)   WHERE S."A" = 'x')", R"(SELECT S."A" FROM "T" S  WHERE S."A" = 'x')"},
    {"joins: two tables without a column condition leave FROM empty",
     [](QueryModelTask& t) {
         // Two tables with no column-to-column condition to join them leave nothing after FROM;
         // the test pins this text as it stands.
         Field(t, t.AddTable("TA", "a", true), "X");
         t.AddTable("TB", "b", true);
     },
     true, R"(SELECT a."X" FROM  )", R"(SELECT a."X" FROM  )"},
    {"joins: a repeated pair adds AND, a further table another join, column terms stay out of WHERE",
     [](QueryModelTask& t) {
         // A second a-b condition adds "AND" inside the same ON, the b-c condition opens another
         // INNER JOIN, and only the literal condition reaches WHERE.
         ODBCTable* a = t.AddTable("TA", "a", true);
         ODBCTable* b = t.AddTable("TB", "b", true);
         ODBCTable* c = t.AddTable("TC", "c", true);
         ODBCField* x = Field(t, a, "X");
         t.AddCondition("AND", t.AddConditionField(a, "K"), "=", t.AddConditionField(b, "K"));
         t.AddCondition("AND", t.AddConditionField(a, "L"), "=", t.AddConditionField(b, "L"));
         t.AddCondition("AND", t.AddConditionField(b, "M"), "=", t.AddConditionField(c, "M"));
         t.AddCondition("AND", x, "<>", "''");
         t.AddOrder(x, false);
     },
     true,
     R"(SELECT a."X" FROM "TA" a INNER JOIN "TB" b (NOLOCK)  ON a."K" =b."K"  AND a."L" =b."L"  INNER JOIN "TC" c )"
     R"((NOLOCK)  ON b."M" =c."M"   WHERE a."X" <> '' ORDER BY a."X")",
     R"(SELECT a."X" FROM "TA" a INNER JOIN "TB" b ON a."K" =b."K"  AND a."L" =b."L"  INNER JOIN "TC" c )"
     R"(ON b."M" =c."M"   WHERE a."X" <> '' ORDER BY a."X")"},
};

} // namespace

// Every pass builds a fresh task, so ordinals and lists never carry over between kinds; the scoped
// traces name the failing row and kind.
TEST(ODBCDataAccessSql, modelsGiveTheirTextForEachKind)
{
    for (const SqlCase& row : kSqlCases)
    {
        SCOPED_TRACE(row.name);
        for (const int kind : {kMSSQL, kSQLite})
        {
            SCOPED_TRACE(kind);
            QueryModelTask task(kind);
            task.QuoteNames();
            row.build(task);
            const XString sql = row.ansi ? task.BuildAnsiJoinQuery() : task.BuildQuery();
            EXPECT_EQ(std::string(sql.CStr()), kind == kMSSQL ? row.mssql : row.withoutHints);
        }
    }
}

TEST(ODBCDataAccessSql, tracesEachStepAtLevelNine)
{
    QueryModelTask task(kMSSQL);
    task.QuoteNames();
    ODBCField* a = Field(task, task.AddTable("T", "S", true), "A");
    task.AddCondition("AND", a, "=", "'1'");
    // Clearing the log first keeps only BuildQuery's trace lines, so the total count of eight
    // refers to that single call; four of them are checked by their text.
    task.ClearLog();
    const std::string sql = task.BuildQuery().CStr();

    const auto lines = task.LogLines(9);
    EXPECT_TRUE(Contains(lines, "9||BuildQuery: Fields Finished:\nSELECT S.\"A\""));
    EXPECT_TRUE(Contains(lines, "9||BuildQuery: Join Count: 0:\nSELECT S.\"A\" FROM \"T\" S WITH (NOLOCK) "));
    EXPECT_TRUE(Contains(lines, "9||BuildQuery: Conditions:\n" + sql));
    EXPECT_TRUE(Contains(lines, "9||BuildQuery Finished:" + sql));
    EXPECT_EQ(lines.size(), 8u);
}

// Kind 2 reads a table file, so the "query" is the data path plus the table name plus ".dbf" from
// either builder; a second table is thrown as an error and logged at level 8.
TEST(ODBCDataAccessSql, fileKindNamesTheTableFile)
{
    QueryModelTask task(2);
    task.SetDataPath("/data/");
    task.AddTable("STUDENTS", "S", true);
    EXPECT_EQ(task.BuildQuery(), "/data/STUDENTS.dbf");
    EXPECT_EQ(task.BuildAnsiJoinQuery(), "/data/STUDENTS.dbf");

    task.AddTable("CLASSES", "C", true);
    try
    {
        task.BuildQuery();
        FAIL() << "two tables of a file kind";
    }
    catch (const XException& error)
    {
        EXPECT_STREQ(error.what(), "Cannot use more than 1 table in XBase query");
    }
    EXPECT_TRUE(Contains(task.LogLines(8), "8||Cannot use more than 1 table in XBase query"));
}

// Kind 9 logs the same level-4 warning for each of the two builder calls, and both lines name
// BuildAnsiJoinQuery as the source.
TEST(ODBCDataAccessSql, accessWarnsOnEveryQuery)
{
    QueryModelTask task(9);
    Field(task, task.AddTable("T", "S", true), "A");
    task.BuildQuery();
    task.BuildAnsiJoinQuery();
    const std::string warning = "4|ODBCDataAccess::BuildAnsiJoinQuery|Joins may not work for this DB Type: Access";
    EXPECT_EQ(task.LogLines(4), (std::vector<std::string>{warning, warning}));
}

namespace
{

// One row per kind: the literal expected for 2014-10-05 and the one expected for a default XDate.
struct DateCase
{
    int kind;
    const char* date;  // of 2014-10-05
    const char* empty; // of the empty date
};

// Several kinds give an empty string for the empty date instead of empty quotes, and kind 19 gives
// plain numbers; the expected values are checked as text only.
const DateCase kDateCases[] = {
    {1, "#05-Oct-2014#", "##"},
    {2, "10/05/2014", ""},
    {3, "{^2014/10/05}", "{^}"},
    {4, "{^2014/10/05}", "{^}"},
    {5, "'2014-10-05'", "''"},
    {6, "'2014-10-05'", "''"},
    {7, "'2014-10-05'", "''"},
    {8, "'2014-10-05'", "''"},
    {9, "#05-Oct-2014#", "##"},
    {10, "'10/05/2014'", ""},
    {11, "TO_DATE( '20141005', 'YYYYMMDD' )", ""},
    {12, "TO_DATE( '20141005', 'YYYYMMDD' )", ""},
    {13, "TO_DATE( '20141005', 'YYYYMMDD' )", ""},
    {14, "'2014-10-05'", "''"},
    {15, "'2014-10-05'", "''"},
    {16, "'2014-10-05'", "''"},
    {17, "'2014-10-05'", "''"},
    {18, "TO_DATE(\"10/05/2014\",\"%m/%d/%Y\")", ""},
    {19, "78078", "-73411"},
    {20, "'2014-10-05'", "''"},
    {21, "'20141005'", "''"},
};

} // namespace

TEST(ODBCDataAccessSql, dateLiteralOfEveryKind)
{
    QueryModelTask task(kMSSQL);
    for (const DateCase& row : kDateCases)
    {
        SCOPED_TRACE(row.kind);
        EXPECT_EQ(task.SQLDate(Ymd(2014, 10, 5), row.kind), row.date);
        EXPECT_EQ(task.SQLDate(XDate(), row.kind), row.empty);
    }
    // A second kind-19 value is checked for another date.
    EXPECT_EQ(task.SQLDate(Ymd(1800, 12, 28), 19), "0");
    // Kind 0 is the task's own.
    EXPECT_EQ(task.SQLDate(Ymd(2014, 10, 5), 0), "'2014-10-05'");
    task.m_bareDates = true;
    EXPECT_EQ(task.SQLDate(Ymd(2014, 10, 5), 0), "20141005");
}

// Unknown kinds throw, both when passed explicitly and when reached through kind 0 on a task built
// with that kind.
TEST(ODBCDataAccessSql, dateLiteralOfAnUnknownKindThrows)
{
    for (const int kind : {22, -1, 100})
    {
        QueryModelTask task(kind);
        EXPECT_THROW(task.SQLDate(Ymd(2014, 10, 5), 0), XException);
        try
        {
            task.SQLDate(Ymd(2014, 10, 5), kind);
        }
        catch (const XException& error)
        {
            EXPECT_STREQ(error.what(), "DB Type not defined for XODBC::SQLDate yet, feel free to do so.");
        }
    }
}

namespace
{

// One table with select field X, two condition fields CHG and ALT outside the select list, and one
// condition; each test chooses which of the two is the change-date column.
struct FilterModel
{
    QueryModelTask task{kMSSQL};
    ODBCField* changed;
    ODBCField* alternate;

    FilterModel()
    {
        task.QuoteNames();
        ODBCTable* table = task.AddTable("ATT", "A", true);
        ODBCField* key = Field(task, table, "X");
        changed = task.AddConditionField(table, "CHG");
        alternate = task.AddConditionField(table, "ALT");
        task.AddCondition("AND", key, "=", "'1'");
    }
};

// Attendance filter terms are appended after this condition.
constexpr const char* kFilterBase = R"(SELECT A."X" FROM "ATT" A WITH (NOLOCK)   WHERE A."X" = '1')";

} // namespace

TEST(ODBCDataAccessSql, attendanceWindowReplacesThePreviousOne)
{
    FilterModel model;
    model.task.m_changeDateField = model.changed;
    model.task.FilterAttendance(Ymd(2014, 9, 1), Ymd(2014, 9, 7));
    model.task.FilterAttendance(Ymd(2014, 10, 1), Ymd(2014, 10, 7));
    EXPECT_EQ(model.task.BuildQuery(),
              XString(kFilterBase) + R"( AND A."CHG" >= '2014-10-01' AND A."CHG" <= '2014-10-07')");
    // The count goes up with each call, even though the second window replaced the first in the
    // SQL.
    EXPECT_EQ(model.task.m_attFilterCount, 2);

    // An empty start (or day 0) leaves that bound out.
    model.task.FilterAttendance(XDate(), Ymd(2014, 10, 7));
    model.task.FilterAttendance(XDate(0), Ymd(2014, 10, 7));
    EXPECT_EQ(model.task.BuildQuery(), XString(kFilterBase) + R"( AND A."CHG" <= '2014-10-07')");
}

// With both columns set, each bound becomes an OR group with the alternate column first; calling
// twice with the same window still leaves a single pair.
TEST(ODBCDataAccessSql, attendanceWindowWithTheAlternateColumn)
{
    FilterModel model;
    model.task.m_changeDateField = model.changed;
    model.task.m_altChangeDateField = model.alternate;
    model.task.FilterAttendance(Ymd(2014, 10, 1), Ymd(2014, 10, 7));
    model.task.FilterAttendance(Ymd(2014, 10, 1), Ymd(2014, 10, 7));
    EXPECT_EQ(model.task.BuildQuery(),
              XString(kFilterBase) + R"x( AND ( A."ALT" >= '2014-10-01' OR A."CHG" >= '2014-10-01'))x"
                                     R"x( AND ( A."ALT" <= '2014-10-07' OR A."CHG" <= '2014-10-07'))x");

    // With only the alternate column left, the bounds become plain AND terms on ALT, and they
    // replace the OR groups.
    model.task.m_changeDateField = nullptr;
    model.task.FilterAttendance(Ymd(2014, 10, 1), Ymd(2014, 10, 7));
    EXPECT_EQ(model.task.BuildQuery(),
              XString(kFilterBase) + R"( AND A."ALT" >= '2014-10-01' AND A."ALT" <= '2014-10-07')");
}

TEST(ODBCDataAccessSql, attendanceFilterWithoutColumnsThrowsAndKeepsTheWindow)
{
    FilterModel model;
    model.task.m_changeDateField = model.changed;
    model.task.FilterAttendance(Ymd(2014, 10, 1), Ymd(2014, 10, 7));
    const XString before = model.task.BuildQuery();

    // Clearing nulls the change-date column and resets the count but leaves the last window's
    // terms in the SQL, as the final comparison shows.
    model.task.ClearAttendanceFilter();
    EXPECT_EQ(model.task.m_changeDateField, nullptr);
    EXPECT_EQ(model.task.m_attFilterCount, 0);
    try
    {
        // With no change-date column set the call throws, logs at level 5 and leaves the query
        // text as it was.
        model.task.FilterAttendance(Ymd(2014, 10, 8), Ymd(2014, 10, 14));
        FAIL() << "no change-date column";
    }
    catch (const XException& error)
    {
        EXPECT_STREQ(error.what(), "FilterAttendance: There is no change date set! So cannot filter.");
    }
    EXPECT_TRUE(Contains(model.task.LogLines(5), "5||FilterAttendance: There is no change date set! So cannot filter."));
    EXPECT_EQ(model.task.BuildQuery(), before);
}
