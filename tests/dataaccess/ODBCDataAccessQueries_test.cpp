// Queries, navigation, counting and table opening of the database class over the synthetic source database.
#include "DataAccessTask_support.h"

#include "platform/ado/ComError.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace platform::ado;

namespace
{

// The task connected to the shared source database, its log cleared.
struct Connected
{
    DataAccessTask task;

    // The options default to 3. Both quoting flags are set before Connect, and ClearOutput then
    // removes the connection's own messages.
    explicit Connected(int options = 3) : task(options)
    {
        task.m_quoteFieldNames = true;
        task.m_quoteTableNames = true;
        task.Connect(SourceConnectionString());
        task.ClearOutput();
    }
};

// The messages without the query builder's traces.
std::vector<std::string> WithoutTraces(const std::vector<std::string>& messages)
{
    std::vector<std::string> kept;
    for (const std::string& message : messages)
        if (message.rfind("BuildQuery", 0) != 0)
            kept.push_back(message);
    return kept;
}

// "\r\nCOM Error Code = " followed by exactly eight lower-case hexadecimal digits and ", Code Meaning = ".
bool HasEightDigitHresult(const std::string& text)
{
    const std::string lead = "\r\nCOM Error Code = ";
    const std::size_t at = text.find(lead);
    // The text must hold the lead plus at least eight more characters before those characters are
    // taken.
    if (at == std::string::npos || text.size() < at + lead.size() + 8)
        return false;
    const std::string digits = text.substr(at + lead.size(), 8);
    // Only lower-case digits pass, so "800a0bcd" qualifies and "800A0BCD" does not. The 17
    // characters after the digits must be exactly ", Code Meaning = ".
    return std::all_of(digits.begin(), digits.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }) &&
           text.compare(at + lead.size() + 8, 17, ", Code Meaning = ") == 0;
}

const std::vector<std::string> kDriverCountLines(int count)
{
    // These are the four level-8 lines GetRecordCount writes when the driver supplies the count,
    // in this order.
    return {"GetRecordCount: Finishing Getting Record Count.", "GetRecordCount: Validating RecordCount.",
            "GetRecordCount: Driver supports RecordCount",
            "GetRecordCount: Found Record Count of " + std::to_string(count)};
}

} // namespace

TEST(ODBCDataAccessQueries, RunQuery_buffersTheResultAndCountsItExactly)
{
    Connected c;
    EXPECT_EQ(c.task.RunQuery("SELECT SCHOOLSID FROM SCHOOLS"), 0);
    // RunQuery logs "Running Query" and then the SQL itself; the SQL is the level-9 entry.
    const std::vector<std::string> expected = {"Running Query", "SELECT SCHOOLSID FROM SCHOOLS"};
    EXPECT_EQ(c.task.Messages(), expected);
    EXPECT_EQ(c.task.Log()[0].method, "ODBCDataAccess::RunQuery");
    EXPECT_EQ(c.task.Log()[1].level, 9);

    c.task.ClearOutput();
    // This static result is counted by the driver, so no rows are walked.
    EXPECT_EQ(c.task.GetRecordCount(), 2);
    EXPECT_EQ(c.task.Messages(8), kDriverCountLines(2));
    // Counting does not move the cursor off the records.
    EXPECT_TRUE(c.task.GetFirstRecord());
    // GetFirstRecord still works after counting, and the two schools give exactly one
    // GetNextRecord that succeeds.
    EXPECT_TRUE(c.task.GetNextRecord());
    EXPECT_FALSE(c.task.GetNextRecord());
    // Past the end MoveNext fails, which still reads as no record.
    EXPECT_FALSE(c.task.GetNextRecord());
}

TEST(ODBCDataAccessQueries, GetRecordCount_countsByWalkingWhenTheProviderGivesMinusOne)
{
    Connected c;
    // A server-side cursor, as a provider without counts delivers it.
    std::unique_ptr<Recordset> streaming = c.task.CreateRecordset();
    streaming->Open("SELECT EA7ACADEMICYEARSID FROM EA7ACADEMICYEARS WHERE EA7ACADEMICYEARSID <= 3",
                    c.task.AdoConnection());
    ASSERT_EQ(streaming->RecordCount(), -1);
    // SetRecordset takes ownership of the recordset, so the task's counting and navigation run on
    // it.
    c.task.SetRecordset(std::move(streaming));

    // With -1 from the provider, GetRecordCount walks the rows: the three ids up to 3 give 3.
    EXPECT_EQ(c.task.GetRecordCount(), 3);
    const std::vector<std::string> expected = {
        "GetRecordCount: Finishing Getting Record Count.", "GetRecordCount: Validating RecordCount.",
        "GetRecordCount: Lets determine record count manually.", "GetRecordCount: Found Record Count of 3"};
    EXPECT_EQ(c.task.Messages(8), expected);
    // The cursor is left after the last row.
    EXPECT_FALSE(c.task.GetNextRecord());
}

TEST(ODBCDataAccessQueries, EmptyResult_hasNoFirstRecordAndCountsZero)
{
    Connected c;
    // A query with no rows still returns 0, meaning success.
    EXPECT_EQ(c.task.RunQuery("SELECT SCHOOLSID FROM SCHOOLS WHERE SCHOOLSID = 99"), 0);
    EXPECT_FALSE(c.task.GetFirstRecord());
    EXPECT_EQ(c.task.GetRecordCount(), 0);
    EXPECT_FALSE(c.task.GetNextRecord());
}

TEST(ODBCDataAccessQueries, NoQuery_readsAsNoRecords)
{
    // Before any query runs, navigation answers false and both counts answer 0, with nothing
    // thrown.
    DataAccessTask task;
    EXPECT_FALSE(task.GetFirstRecord());
    EXPECT_FALSE(task.GetNextRecord());
    EXPECT_EQ(task.GetRecordCount(), 0);
    EXPECT_EQ(task.GetFieldCount(), 0);
}

TEST(ODBCDataAccessQueries, RunQuery_anOracleLostConnectionTextIsReturnedNotThrown)
{
    struct Case
    {
        const char* table;
        int code;
    };
    // No tables with these names exist, so SQLite's "no such table" message carries the Oracle
    // text. RunQuery then returns the code that ClassifyQueryError gives for it, instead of
    // throwing.
    const Case cases[] = {{"ORA-03113", 1629}, {"ORA-03135", 1629}, {"ORA-12170", 12170}};
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.table);
        Connected c;
        // SQLite names the missing table in its message, so the provider text carries the code.
        const XString sql = XString("SELECT * FROM \"") + row.table + "\"";
        EXPECT_EQ(c.task.RunQuery(sql), row.code);
        const std::vector<LogEntry> log = c.task.Log();
        ASSERT_FALSE(log.empty());
        // The failure is logged at level 9 with the SQL and the error number.
        EXPECT_EQ(log.back().level, 9);
        EXPECT_EQ(log.back().message.rfind("RunQuery: While executing: " + std::string(sql.CStr()) +
                                               ", Error number: ",
                                           0),
                  0u)
            << log.back().message;
    }
}

TEST(ODBCDataAccessQueries, ExecuteQuery_overTheModelReturnsTheCodeAndOpenQueryFalse)
{
    Connected c(1);
    ODBCTable* table = c.task.AddTable("ORA-03113", "T", true);
    c.task.AddOutputField(table, "SCHOOLSID", nullptr, nullptr, true);
    // ExecuteQuery builds the query from the model and returns the same code RunQuery would.
    EXPECT_EQ(c.task.ExecuteQuery(), 1629);
    // OpenQuery then reads false, so the caller knows no result is open.
    EXPECT_FALSE(c.task.OpenQuery());
}

TEST(ODBCDataAccessQueries, RunQuery_anyOtherFailureThrowsWithTheComErrorText)
{
    Connected c;
    try
    {
        c.task.RunQuery("SELECT NOSUCHCOLUMN FROM SCHOOLS");
        FAIL() << "RunQuery did not throw";
    }
    catch (const XException& error)
    {
        const std::string text = error.what();
        // Any error that is not in the Oracle list throws. The text holds this prefix, the
        // driver's message, and the COM error formatted by FormatComError.
        EXPECT_EQ(text.rfind("While executing query: Error number: ", 0), 0u) << text;
        EXPECT_NE(text.find("no such column: NOSUCHCOLUMN"), std::string::npos) << text;
        EXPECT_TRUE(HasEightDigitHresult(text)) << text;
    }
}

TEST(ODBCDataAccessQueries, ClassifyQueryError_onlyTheOracleTextsCount)
{
    struct Case
    {
        const char* text;
        int code;
    };
    // The upper-case codes are found anywhere in the text, even after a prefix. 03113 and 03135
    // map to 1629, and 12170 maps to 12170. Lower case, any other text and the empty string give
    // 1.
    const Case cases[] = {
        {"[Oracle] ORA-03113: end-of-file on communication channel", 1629},
        {"ORA-03135: connection lost contact", 1629},
        {"ORA-12170: TNS:Connect timeout occurred", 12170},
        {"[08S01] Communication link failure", 1},
        {"ora-03113 in lower case", 1},
        {"", 1},
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(ODBCDataAccess::ClassifyQueryError(row.text), row.code);
    }
}

TEST(ODBCDataAccessQueries, FormatComError_printsTheHresultAsEightLowerCaseDigits)
{
    DataAccessTask task;
    // The HRESULT is printed as eight zero-padded lower-case digits, so 1 reads "00000001". The
    // meaning comes from a lookup, which falls back to "Unknown error 0x..." in upper case.
    const XString text = task.FormatComError(nullptr, ComError(0x80004005, "ODBC", "Something failed"));
    EXPECT_EQ(text, "COM Error Code = 80004005, Code Meaning = Unspecified error\r\nSource = ODBC, "
                    "Description = Something failed");
    EXPECT_EQ(task.FormatComError(nullptr, ComError(0x00000001, "S", "D")),
              "COM Error Code = 00000001, Code Meaning = Unknown error 0x00000001\r\nSource = S, Description = D");
    // MakeComException puts the same text into an XException whose Code is 0.
    const XException error = task.MakeComException(ComError(0x800a0bcd, "ADODB.Recordset", "No current record."));
    EXPECT_EQ(std::string(error.what()),
              "COM Error Code = 800a0bcd, Code Meaning = Unknown error 0x800A0BCD\r\nSource = ADODB.Recordset, "
              "Description = No current record.");
    EXPECT_EQ(error.Code(), 0);
}

TEST(ODBCDataAccessQueries, FormatComError_keepsALongDescriptionWhole)
{
    DataAccessTask task;
    const std::string description(1500, 'd');
    const XString text = task.FormatComError(nullptr, ComError(0x80004005, "ODBC", description));
    // The expected length is the fixed prefix plus all 1500 characters, so the description is not
    // truncated.
    EXPECT_EQ(text.Length(), std::string("COM Error Code = 80004005, Code Meaning = Unspecified error\r\nSource = ODBC, "
                                         "Description = ").size() + 1500);
}

TEST(ODBCDataAccessQueries, FieldStatusText_namesTheStatusOrSaysUndefined)
{
    // Each listed status returns its name followed by its text; a value not in the list, such as
    // 14, returns "Undefined field status.".
    EXPECT_STREQ(ODBCDataAccess::FieldStatusText(0), "adFieldOK - OK.");
    EXPECT_STREQ(ODBCDataAccess::FieldStatusText(6), "adFieldDataOverflow - The data returned from the provider "
                                                     "overflowed the data type of the field.");
    EXPECT_STREQ(ODBCDataAccess::FieldStatusText(0x100000),
                 "adFieldPendingUnknownDelete - The provider cannot determine what operation caused field status "
                 "to be set, and that the field will be deleted from the Fields collection after the Update method "
                 "is called.");
    EXPECT_STREQ(ODBCDataAccess::FieldStatusText(14), "Undefined field status.");
}

TEST(ODBCDataAccessQueries, TrialQuery_answersWithoutLoggingOrTouchingTheCurrentQuery)
{
    Connected c;
    ASSERT_EQ(c.task.RunQuery("SELECT SCHOOLSID FROM SCHOOLS"), 0);
    Recordset* current = c.task.CurrentRecordset();
    c.task.ClearOutput();
    // TrialQuery answers only whether the SQL runs. It logs nothing, and it keeps the current
    // recordset, whose count is still 2 afterwards.
    EXPECT_TRUE(c.task.TrialQuery("SELECT * FROM EA7STUDENTS"));
    EXPECT_FALSE(c.task.TrialQuery("SELECT * FROM NOSUCHTABLE"));
    EXPECT_FALSE(c.task.TrialQuery("SELEC nonsense"));
    EXPECT_TRUE(c.task.Messages().empty());
    EXPECT_EQ(c.task.CurrentRecordset(), current);
    EXPECT_EQ(c.task.GetRecordCount(), 2);
}

TEST(ODBCDataAccessQueries, CloseTable_releasesTheQueryAndClearsTheModel)
{
    Connected c;
    ODBCTable* table = c.task.AddTable("SCHOOLS", "SCH", true);
    c.task.AddOutputField(table, "SCHOOLSID", nullptr, nullptr, true);
    ASSERT_EQ(c.task.ExecuteQuery(), 0);
    // CloseTable releases the recordset and clears the model. BuildQuery afterwards yields only
    // its empty skeleton.
    c.task.CloseTable();
    EXPECT_EQ(c.task.CurrentRecordset(), nullptr);
    EXPECT_FALSE(c.task.GetFirstRecord());
    EXPECT_EQ(c.task.BuildQuery(), XString("SELECT  FROM  "));
}

namespace
{

// The schools query through the model, in a started table.
struct SchoolsTable : Connected
{
    explicit SchoolsTable(const char* tableName = "SCHOOLS")
    {
        // BeginTable gives OpenTable the table name it puts in its messages. ClearOutput then
        // leaves only OpenTable's own lines.
        task.BeginTable("Schools", "Schools.qef", 0);
        ODBCTable* table = task.AddTable(tableName, "SCH", true);
        task.AddOutputField(table, "SCHOOLSID", nullptr, nullptr, false);
        task.ClearOutput();
    }
};

} // namespace

TEST(ODBCDataAccessQueries, OpenTable_logsTheOpeningTheQueryTheCountAndTheOpened)
{
    SchoolsTable t;
    // OpenTable(true) logs the opening, the run query, "Ran query", the driver-count lines and
    // "Opened". The first entry names DataAccessBase::OpenTable as its method.
    EXPECT_TRUE(t.task.OpenTable(true));
    std::vector<std::string> expected = {"Opening Schools table/query.", "Running Query",
                                         "SELECT SCH.\"SCHOOLSID\" FROM \"SCHOOLS\" SCH WITH (NOLOCK)  ",
                                         "Ran query"};
    for (const std::string& line : kDriverCountLines(2))
        expected.push_back(line);
    expected.push_back("Opened Schools table/query.");
    EXPECT_EQ(WithoutTraces(t.task.Messages()), expected);
    EXPECT_EQ(t.task.Log()[0].method, "DataAccessBase::OpenTable");
}

// Rows read once stream from the driver: nothing walks them before the caller does, and a catalogue check
// made meanwhile still counts its own rows.
TEST(ODBCDataAccessQueries, OpenTableToReadOnce_streamsTheRowsWithoutCountingThemFirst)
{
    Connected t;
    t.task.BeginTable("Schools", "Schools.qef", 0);
    ODBCField* id = t.task.AddOutputField(t.task.AddTable("SCHOOLS", "SCH", true), "SCHOOLSID", nullptr, nullptr, false);
    t.task.ClearOutput();
    // The read-once open logs that it does not count in advance, and it leaves the provider's
    // count at -1.
    EXPECT_TRUE(t.task.OpenTableToReadOnce());
    const std::vector<std::string> expected = {"Opening Schools table/query.",
                                               "Running Query",
                                               "SELECT SCH.\"SCHOOLSID\" FROM \"SCHOOLS\" SCH WITH (NOLOCK)  ",
                                               "Ran query",
                                               "GetRecordCount: Finishing Getting Record Count.",
                                               "GetRecordCount: Validating RecordCount.",
                                               "GetRecordCount: Rows read once, forward only: not counted in advance.",
                                               "Opened Schools table/query."};
    EXPECT_EQ(WithoutTraces(t.task.Messages()), expected);
    EXPECT_EQ(t.task.CurrentRecordset()->RecordCount(), -1);
    // Catalogue checks can run while the streaming result is open, and they still count their own
    // rows.
    EXPECT_TRUE(t.task.DoTableExists("SCHOOLS"));
    EXPECT_FALSE(t.task.DoTableExists("NOSUCHTABLE"));

    // Both schools, once.
    std::vector<int> ids;
    // The ids are collected in a single forward pass; after the second school, GetNextRecord
    // answers false.
    for (bool more = t.task.GetFirstRecord(); more; more = t.task.GetNextRecord())
        ids.push_back(t.task.GetFieldInt(id));
    EXPECT_EQ(ids.size(), 2u);
    EXPECT_FALSE(t.task.GetNextRecord());

    // The next query is the static one again, counted exactly.
    t.task.CloseTable();
    ODBCTable* table = t.task.AddTable("SCHOOLS", "SCH", true);
    t.task.AddOutputField(table, "SCHOOLSID", nullptr, nullptr, false);
    t.task.ClearOutput();
    EXPECT_TRUE(t.task.OpenTable(true));
    EXPECT_EQ(t.task.CurrentRecordset()->RecordCount(), 2);
}

TEST(ODBCDataAccessQueries, OpenTable_aLostConnectionReconnectsOnceAndSkipsTheTable)
{
    Connected c(1);
    c.task.BeginTable("Lost", "Lost.qef", 0);
    ODBCTable* table = c.task.AddTable("ORA-03113", "T", true);
    c.task.AddOutputField(table, "X", nullptr, nullptr, true);
    c.task.ClearOutput();

    // A lost connection makes OpenTable run the query once, reconnect once and return false
    // instead of throwing.
    EXPECT_FALSE(c.task.OpenTable(true));
    const std::vector<std::string> messages = c.task.Messages();
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "Running Query"), 1);
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "Connected to data source."), 1);
    EXPECT_EQ(messages.back(), "Open table Lost failed, skipping.");
    // The skip is logged at level 7 and also printed to the console as an Informational line. The
    // task is left connected.
    EXPECT_EQ(c.task.Log().back().level, 7);
    EXPECT_TRUE(c.task.IsConnected());
    EXPECT_NE(c.task.Out().find(ConsoleLine("Informational", "", "Open table Lost failed, skipping.")),
              std::string::npos);
}

TEST(ODBCDataAccessQueries, OpenTable_anyOtherFailureEndsTheRunNamingTheQuery)
{
    Connected c(1);
    c.task.BeginTable("Broken", "Broken.qef", 0);
    ODBCTable* table = c.task.AddTable("SCHOOLS", "SCH", true);
    c.task.AddOutputField(table, "NOSUCHCOLUMN", nullptr, nullptr, true);
    try
    {
        c.task.OpenTable(true);
        FAIL() << "OpenTable did not throw";
    }
    catch (const XException& error)
    {
        const std::string text = error.what();
        // Any other failure throws. The message wraps RunQuery's text in "Failed with error [...]"
        // and ends with the failing SQL.
        EXPECT_EQ(text.rfind("Failed with error [While executing query: Error number: ", 0), 0u) << text;
        const std::string tail =
            "] while parsing query: SELECT SCH.\"NOSUCHCOLUMN\" FROM \"SCHOOLS\" SCH WITH (NOLOCK)  ";
        EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
        EXPECT_EQ(c.task.Log().back().level, 2);
        std::string logged = text;
        std::replace(logged.begin(), logged.end(), '\r', ' ');
        std::replace(logged.begin(), logged.end(), '\n', ' ');
        // The same message is logged at level 2, with CR and LF replaced by spaces.
        EXPECT_EQ(c.task.Log().back().message, logged);
    }
}

TEST(ODBCDataAccessQueries, OpenTable_withoutRunRunsNothingAndSkips)
{
    SchoolsTable t;
    // Without running, OpenTable runs no query, logs the skip, and returns false.
    EXPECT_FALSE(t.task.OpenTable(false));
    const std::vector<std::string> expected = {"Opening Schools table/query.", "Open table Schools failed, skipping."};
    EXPECT_EQ(t.task.Messages(), expected);
}

TEST(ODBCDataAccessQueries, EndTable_afterASkippedTableStillLogsTheFinishedLine)
{
    SchoolsTable t;
    EXPECT_FALSE(t.task.OpenTable(false));
    // EndTable still logs the finished line after a skipped table, and it clears the model.
    t.task.EndTable();
    EXPECT_EQ(t.task.Messages().back(), "Finished Schools table/query.");
    EXPECT_EQ(t.task.BuildQuery(), XString("SELECT  FROM  "));
}
