// The value formatters over values read from the synthetic source database.
#include "DataAccessTask_support.h"

#include "SourceDatabaseGenerator.h"
#include "foundation/CommaLocale_support.h"

#include <gtest/gtest.h>

namespace
{

using Formatter = void (DataAccessBase::*)(XString&);
// Expands to two initialisers, the member pointer and its name as text, which fill the formatter
// and formatterName fields of a case. The cast fixes the pointer to the void(XString&) signature
// shared by every formatter.
#define FORMATTER(name) static_cast<Formatter>(&DataAccessBase::name), #name

// Each value indexes both kColumnNames and FormatCases::fields, so this order must match both. For
// example, Date is 2, which selects "DATEVALUE" and fields[2].
enum Column
{
    Text,
    Number,
    Date,
    Flag
};

struct Case
{
    // The text goes into the INSERT unchanged, so text values carry their own quotes and NULL is
    // the bare keyword.
    const char* value; // an SQL literal for the column
    Column column;
    Formatter formatter;
    const char* formatterName;
    // The exact text the formatter must leave in its output argument.
    const char* expected;
};

// The formatter cases; each becomes one row of FORMATCASES with its value in the case's column.
const Case kCases[] = {
    {"NULL", Text, FORMATTER(GetString), ""},
    {"NULL", Text, FORMATTER(GetStringQuoted), "\"\""},
    {"NULL", Text, FORMATTER(GetGsString), "gs_"},
    {"'  Line one' || char(13, 10) || 'Line two  '", Text, FORMATTER(GetString), "Line one  Line two"},
    {"'  Line one' || char(13, 10) || 'Line two  '", Text, FORMATTER(GetStringRaw), "Line one\r\nLine two"},
    {"'  Line one' || char(13, 10) || 'Line two  '", Text, FORMATTER(GetStringOneLine), "Line one  Line two"},
    {"'  Line one' || char(13, 10) || 'Line two  '", Text, FORMATTER(GetStringClean), "Line one  Line two"},
    {"'a' || char(9) || 'b'", Text, FORMATTER(GetString), "ab"},
    {"' 0 '", Text, FORMATTER(GetStringNoZero), ""},
    {"'00'", Text, FORMATTER(GetStringNoZero), "00"},
    {"' 0 '", Text, FORMATTER(GetStringNoZeroAlt), ""},
    {"'N/A'", Text, FORMATTER(GetStringNoNA), ""},
    {"'n/a'", Text, FORMATTER(GetStringNoNA), "n/a"},
    {"'café'", Text, FORMATTER(GetStringUpper), "CAF\xE9"},
    {"'Smith'", Text, FORMATTER(GetStringQuoted), "\"Smith\""},
    {"'Smith'", Text, FORMATTER(GetGsString), "gs_Smith"},
    {"'N/A'", Text, FORMATTER(GetPhone), ""},
    {"'(555) 123-4567'", Text, FORMATTER(GetPhone), "555 123-4567"},
    {"'ACTIVITY'", Text, FORMATTER(GetCategory), "activity"},
    {"'Transit'", Text, FORMATTER(GetCategory), "transit"},
    {"'Sports'", Text, FORMATTER(GetCategory), "Sports"},
    {"'Y'", Text, FORMATTER(GetYesNoAsOneZero), "1"},
    {"'yEs'", Text, FORMATTER(GetYesNoAsOneZero), "1"},
    {"'N'", Text, FORMATTER(GetYesNoAsOneZero), "0"},
    {"'No'", Text, FORMATTER(GetYesNoAsOneZero), "0"},
    {"'1'", Text, FORMATTER(GetYesNoAsOneZero), "1"},
    {"' 0'", Text, FORMATTER(GetYesNoAsOneZero), "0"},
    {"'true'", Text, FORMATTER(GetYesNoAsOneZero), ""},
    {"NULL", Text, FORMATTER(GetYesNoAsOneZero), ""},
    {"0", Flag, FORMATTER(GetYesNo), "No"},
    {"0", Flag, FORMATTER(GetNoYes), "Yes"},
    {"0", Flag, FORMATTER(GetYesBlank), ""},
    {"0", Flag, FORMATTER(GetOneZero), "0"},
    {"1", Flag, FORMATTER(GetYesNo), "Yes"},
    {"1", Flag, FORMATTER(GetNoYes), "No"},
    {"1", Flag, FORMATTER(GetYesBlank), "Yes"},
    {"1", Flag, FORMATTER(GetOneZero), "1"},
    {"0", Number, FORMATTER(GetCurrency), "$0.00"},
    {"12.5", Number, FORMATTER(GetCurrency), "$12.50"},
    {"-3", Number, FORMATTER(GetCurrency), "$-3.00"},
    {"3.7", Number, FORMATTER(GetDoubleAsInt), "3"},
    {"-3.7", Number, FORMATTER(GetDoubleAsInt), "-3"},
    {"3.7", Number, FORMATTER(GetInt), "3"},
    {"0", Number, FORMATTER(GetIntNoZero), ""},
    {"2.5", Number, FORMATTER(GetFloat), "2.500000"},
    {"2.4", Number, FORMATTER(GetFloatRounded), "2"},
    {"2.6", Number, FORMATTER(GetFloatRounded), "3"},
    {"'1900-01-01 00:00:00'", Date, FORMATTER(GetDate), "01/01/1900"},
    {"'1900-01-01 00:00:00'", Date, FORMATTER(GetDateNo1900), ""},
    {"'1900-01-01 00:00:00'", Date, FORMATTER(GetDateNoEmpty), ""},
    // OLE date 0.0 is the empty date, so GetDate writes nothing for it.
    {"'1899-12-30 00:00:00'", Date, FORMATTER(GetDate), ""},
    {"'1899-12-30 00:00:00'", Date, FORMATTER(GetDateNoEmpty), ""},
    {"'1899-12-30 08:30:00'", Date, FORMATTER(GetDate), "12/30/1899"},
    {"'1899-12-30 08:30:00'", Date, FORMATTER(GetDateNoEmpty), ""},
    {"'1899-12-30 08:30:00'", Date, FORMATTER(GetTime), "8:30:00 AM"},
    {"'1600-01-01 00:00:00'", Date, FORMATTER(GetDate), "01/01/1600"},
    {"'1600-01-01 00:00:00'", Date, FORMATTER(GetDateNoEmpty), ""},
    {"'2014-08-25 08:30:00'", Date, FORMATTER(GetTime), "8:30:00 AM"},
    {"'2014-08-25 13:05:09'", Date, FORMATTER(GetTime), "1:05:09 PM"},
    {"'2014-08-25 08:30:00'", Date, FORMATTER(GetDate), "08/25/2014"},
    {"'2014-08-25 08:30:00'", Date, FORMATTER(GetDateNoEmpty), "08/25/2014"},
    {"'2014-08-25 08:30:00'", Date, FORMATTER(GetDateTime), "08/25/2014 8:30:00 AM"},
    {"'2014-08-25 08:30:00'", Date, FORMATTER(GetDateTimeAsDate), "08/25/2014"},
    {"NULL", Date, FORMATTER(GetDate), ""},
    {"NULL", Date, FORMATTER(GetTime), ""},
};

// The SELECT in FormatCases::Run lists the columns in this same order, so the position of a name
// here is also its field index in the result.
const char* const kColumnNames[] = {"TEXTVALUE", "NUMBERVALUE", "DATEVALUE", "FLAG"};

// The task reading FORMATCASES, which holds one row per case (ID = case index + 1).
struct FormatCases
{
    DataAccessTask task{1};
    // One field per column, indexed by Column.
    std::vector<std::unique_ptr<ODBCField>> fields;
    // A single export column that every Run reuses; Run repoints its field each time.
    ExportColumn column;

    FormatCases()
    {
        // The static local fills the table once per process, so later fixtures in other tests skip
        // the inserts. The script starts with DELETE so the IDs begin at 1. For example, kCases[0]
        // becomes ID 1 with a NULL TEXTVALUE and the other three columns left NULL.
        static const bool filled = [] {
            std::string sql = "DELETE FROM FORMATCASES;";
            int id = 1;
            for (const Case& row : kCases)
                sql += "INSERT INTO FORMATCASES (ID, " + std::string(kColumnNames[row.column]) + ") VALUES (" +
                       std::to_string(id++) + ", " + row.value + ");";
            // The whole DELETE and INSERT script runs as one batch against the values database,
            // which ValuesDatabase builds on its first call.
            fixtures::runSql(ValuesDatabase(), sql);
            return true;
        }();
        (void)filled;
        task.Connect(ValuesConnectionString());
        // Field i is named kColumnNames[i] and has index i, matching its position in Run's SELECT.
        for (int i = 0; i < 4; ++i)
            fields.push_back(std::make_unique<ODBCField>(nullptr, kColumnNames[i], i));
    }

    // Members are destroyed in reverse order, so column goes before task. Clearing the pointer
    // keeps the task's own destruction from seeing an address that is no longer valid.
    ~FormatCases() { task.m_currentColumn = nullptr; }

    // Reads the case's row, points the task's current column at the field chosen by the case, and
    // calls the formatter through its member pointer.
    std::string Run(std::size_t index)
    {
        XString sql;
        // Row IDs are case indices plus 1, so index 17 reads ID 18.
        sql.Format(200, "SELECT TEXTVALUE, NUMBERVALUE, DATEVALUE, FLAG FROM FORMATCASES WHERE ID = %zu", index + 1);
        EXPECT_EQ(task.RunQuery(sql), 0);
        EXPECT_TRUE(task.GetFirstRecord());
        const Case& row = kCases[index];
        // Only the case's own column holds a value, so the formatter reads the intended cell and
        // never a NULL neighbour.
        column.m_field = fields[row.column].get();
        task.m_currentColumn = &column;
        // The non-empty starting text makes a formatter that leaves its argument untouched fail
        // every case whose expected text is empty.
        XString value = "left over";
        (task.*row.formatter)(value);
        return value.CStr();
    }
};

} // namespace

// One fixture serves every case. SCOPED_TRACE labels any failure with the formatter's name and the
// SQL value.
TEST(DataAccessFormatters, EachFormatterWritesItsTextForTheCurrentColumn)
{
    FormatCases cases;
    for (std::size_t i = 0; i < std::size(kCases); ++i)
    {
        SCOPED_TRACE(std::string(kCases[i].formatterName) + " of " + kCases[i].value);
        EXPECT_EQ(cases.Run(i), kCases[i].expected);
    }
}

// Captures every output under the starting locale, then repeats the cases with the comma locale in
// scope and expects identical text. The test is skipped when the locale cannot be made active.
TEST(DataAccessFormatters, NumbersAreTheSameUnderADecimalCommaLocale)
{
    FormatCases cases;
    std::vector<std::string> before;
    for (std::size_t i = 0; i < std::size(kCases); ++i)
        before.push_back(cases.Run(i));

    CommaLocale locale;
    if (!locale.Active())
        GTEST_SKIP() << locale.Reason();
    for (std::size_t i = 0; i < std::size(kCases); ++i)
    {
        SCOPED_TRACE(std::string(kCases[i].formatterName) + " of " + kCases[i].value);
        EXPECT_EQ(cases.Run(i), before[i]);
    }
    XString text;
    // A double passed through TranslateString keeps a decimal point and four decimals: 3.14159
    // gives "3.1416".
    cases.task.TranslateString(platform::ado::Variant::fromR8(3.14159), text);
    EXPECT_EQ(text, "3.1416");
}

// The task has no current column. GetYesNo, GetNoYes and GetOneZero still write their false word,
// GetGsString writes the bare prefix, GetStringQuoted writes two quotes, and the remaining
// formatters write empty text.
TEST(DataAccessFormatters, WithoutACurrentColumnOnlyTheYesNoWordsAreWritten)
{
    DataAccessTask task;
    struct Case
    {
        Formatter formatter;
        const char* name;
        const char* expected;
    };
    const Case cases[] = {
        {FORMATTER(GetYesNo), "No"},   {FORMATTER(GetNoYes), "Yes"},    {FORMATTER(GetOneZero), "0"},
        {FORMATTER(GetInt), ""},       {FORMATTER(GetString), ""},      {FORMATTER(GetYesBlank), ""},
        {FORMATTER(GetCurrency), ""},  {FORMATTER(GetDate), ""},        {FORMATTER(GetTime), ""},
        {FORMATTER(GetGsString), "gs_"}, {FORMATTER(GetStringQuoted), "\"\""},
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.name);
        XString value = "left over";
        (task.*row.formatter)(value);
        EXPECT_EQ(std::string(value.CStr()), row.expected);
    }
    // With no field, both boolean readers give false.
    EXPECT_FALSE(task.GetBool(nullptr));
    EXPECT_FALSE(task.GetYesNoAsBool());
}

// BlankZero blanks only the exact text "0". CleanString turns each TAB, CR and LF into a space
// without trimming, so " a\tb\r\nc " becomes " a b  c ".
TEST(DataAccessFormatters, TextHelpers)
{
    EXPECT_EQ(DataAccessBase::BlankZero("0"), "");
    EXPECT_EQ(DataAccessBase::BlankZero(" 0"), " 0");
    EXPECT_EQ(DataAccessBase::CleanString(" a\tb\r\nc "), " a b  c ");
    EXPECT_EQ(DataAccessBase::GsPrefix("x"), "gs_x");
    EXPECT_STREQ(DataAccessBase::YesNo(true), "Yes");
    EXPECT_STREQ(DataAccessBase::YesBlank(false), "");
}

// Case 17 holds the phone text. Getter binds GetString to this task as a ColumnGetter that reads
// the current column left by Run, so the raw text comes back, not GetPhone's layout.
TEST(DataAccessFormatters, GetterBindsAFormatterAsAColumnGetter)
{
    FormatCases cases;
    cases.Run(17); // "(555) 123-4567" in TEXTVALUE
    const ColumnGetter getter = cases.task.Getter(&DataAccessBase::GetString);
    XString value;
    getter(value);
    EXPECT_EQ(value, "(555) 123-4567");
}
