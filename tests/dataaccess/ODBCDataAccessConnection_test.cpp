// The connection of the database class over the ADO layer and the synthetic source database.
#include "DataAccessTask_support.h"

#include "OdbcTestConfiguration.h"
#include "platform/ado/Connection.h"

#include <gtest/gtest.h>

#include <algorithm>

using fixtures::OdbcTestConfiguration;
using namespace platform::ado;

namespace
{

// Exact match of a whole message.
bool Contains(const std::vector<std::string>& messages, const std::string& text)
{
    return std::find(messages.begin(), messages.end(), text) != messages.end();
}

// Match of a part of any message.
bool AnyContains(const std::vector<std::string>& messages, const std::string& part)
{
    return std::any_of(messages.begin(), messages.end(),
                       [&](const std::string& message) { return message.find(part) != std::string::npos; });
}

// A second source database with another student count, so that a query shows which one is connected.
XString OtherConnectionString()
{
    // Made once per process. Its 7 students differ from the 40 of the main source, so StudentCount
    // shows which database answered.
    static const bool made = [] {
        OdbcTestConfiguration::instance().generateDataSource("TarvexOther", {7, 2});
        return true;
    }();
    (void)made;
    return XString(OdbcTestConfiguration::adoConnectionString("TarvexOther"));
}

// Reads COUNT(*) through a field at result index 0 and returns the count as text.
std::string StudentCount(DataAccessTask& task)
{
    EXPECT_EQ(task.RunQuery("SELECT COUNT(*) FROM EA7STUDENTS"), 0);
    EXPECT_TRUE(task.GetFirstRecord());
    ODBCField count(nullptr, "COUNT", 0);
    return task.GetFieldString(&count).CStr();
}

} // namespace

// The password carries ";Pwd=x". The test expects read-only mode, both timeouts at 100, the full
// text kept on the task, and exactly two level-8 messages. It also expects neither the password
// nor "Provider=" in any log message or the console output.
TEST(ODBCDataAccessConnection, Connect_opensReadOnlyWithTheTimeOutsAndNeverLogsTheConnectionString)
{
    DataAccessTask task;
    task.m_connectionTimeout = 100;
    task.m_commandTimeout = 100;
    const XString text = XString(OdbcTestConfiguration::adoConnectionString(OdbcTestConfiguration::kSourceDsn,
                                                                            "tester", "s3cret;Pwd=x"));
    OdbcTestConfiguration::instance().sourceDatabase();

    task.Connect(text);

    EXPECT_TRUE(task.IsConnected());
    EXPECT_EQ(task.AdoConnection().Mode(), adModeRead);
    EXPECT_EQ(task.AdoConnection().ConnectionTimeout(), 100);
    EXPECT_EQ(task.AdoConnection().CommandTimeout(), 100);
    EXPECT_EQ(task.m_connectionText, text);
    const std::vector<std::string> expected = {"Open in Read Only Access Mode.", "Connected to data source."};
    EXPECT_EQ(task.Messages(8), expected);
    EXPECT_FALSE(AnyContains(task.Messages(), "s3cret"));
    EXPECT_FALSE(AnyContains(task.Messages(), "Provider="));
    EXPECT_EQ(task.Out().find("s3cret"), std::string::npos);
}

TEST(ODBCDataAccessConnection, Connect_withTheExclusiveBitOpensInExclusiveMode)
{
    // Option bits combine with OR. Adding kExclusiveMode to the default 3 opens the connection in
    // adModeShareExclusive.
    DataAccessTask task(3 | ODBCDataAccess::kExclusiveMode);
    task.Connect(SourceConnectionString());
    EXPECT_TRUE(task.IsConnected());
    EXPECT_EQ(task.AdoConnection().Mode(), adModeShareExclusive);
    EXPECT_TRUE(Contains(task.Messages(8), "Open in Exclusive Access Mode."));
}

// Connect while connected moves to the new source, so the count goes from 40 to 7. Reconnect
// reopens the stored text, and a second Disconnect changes nothing.
TEST(ODBCDataAccessConnection, Connect_whileConnectedSwitchesToTheNewTextAndReconnectKeepsIt)
{
    DataAccessTask task;
    task.Connect(SourceConnectionString());
    EXPECT_EQ(StudentCount(task), "40");

    task.Connect(OtherConnectionString());
    EXPECT_EQ(StudentCount(task), "7");

    task.Reconnect();
    EXPECT_TRUE(task.IsConnected());
    EXPECT_EQ(task.m_connectionText, OtherConnectionString());
    EXPECT_EQ(StudentCount(task), "7");

    task.Disconnect();
    EXPECT_FALSE(task.IsConnected());
    task.Disconnect(); // closed already: nothing to do
    EXPECT_FALSE(task.IsConnected());
}

// The XException carries code 0 and the ADO error text, but neither the password nor the
// data-source name. The same error is logged at level 8, and the task ends up not connected.
TEST(ODBCDataAccessConnection, Connect_toAnUnknownDataSourceThrowsTheComErrorText)
{
    DataAccessTask task;
    try
    {
        task.Connect(XString(OdbcTestConfiguration::adoConnectionString("NoSuchSource", "tester", "s3cret")));
        FAIL() << "Connect did not throw";
    }
    catch (const XException& error)
    {
        const std::string text = error.what();
        EXPECT_EQ(error.Code(), 0);
        EXPECT_NE(text.find("Error number: "), std::string::npos) << text;
        EXPECT_NE(text.find("Data source name not found"), std::string::npos) << text;
        EXPECT_NE(text.find("COM Error Code = 80004005, Code Meaning = Unspecified error\r\nSource = "),
                  std::string::npos)
            << text;
        EXPECT_EQ(text.find("s3cret"), std::string::npos);
        EXPECT_EQ(text.find("NoSuchSource"), std::string::npos);
        // The same text went to the log first.
        EXPECT_TRUE(AnyContains(task.Messages(8), "COM Error Code = 80004005"));
    }
    EXPECT_FALSE(task.IsConnected());
}

// With database type 2, Connect opens nothing and queries and field reads return empty defaults.
// Each of Connect and Disconnect leaves one level-7 message.
TEST(ODBCDataAccessConnection, XBaseKind_opensNoConnectionAndReadsNothing)
{
    DataAccessTask task(3, 2);
    task.Connect(SourceConnectionString());
    EXPECT_FALSE(task.IsConnected());
    task.Disconnect();
    EXPECT_EQ(task.RunQuery("SELECT 1"), 0);
    EXPECT_FALSE(task.GetFirstRecord());
    EXPECT_FALSE(task.GetNextRecord());
    EXPECT_EQ(task.GetRecordCount(), 0);
    ODBCField field(nullptr, "X", 0);
    EXPECT_EQ(task.GetFieldOneZero(&field), "0");
    EXPECT_FALSE(task.IsFieldNull(&field));
    const std::vector<std::string> expected = {"Connect - Could not connect need to define USE_XBASE",
                                               "Disconnect: Xbase not defined!"};
    EXPECT_EQ(task.Messages(7), expected);
}

namespace
{

// StartExtraction runs before ClearOutput, so the tests see only the output of ExportComplete.
struct CompleteRun
{
    TempFolder folder{"tarvex-complete"};
    DataAccessTask task;

    explicit CompleteRun(bool keepConnection)
    {
        task.SetQDEFolder(QString::fromStdString(folder.Path()));
        task.StartExtraction(SourceConnectionString(), keepConnection);
        task.ClearOutput();
        task.ExportComplete();
    }
};

} // namespace

// Console output holds the finish line, the progress step, end_progress and bridge_complete. The
// log lists eight steps in the order shown, SchoolConfig.xml is written and the headers are
// emptied.
TEST(ODBCDataAccessConnection, ExportComplete_disconnectsSavesTheConfigurationAndReportsTheEnd)
{
    CompleteRun run(false);
    EXPECT_FALSE(run.task.IsConnected());
    EXPECT_TRUE(RawExists(run.folder / "SchoolConfig.xml"));
    EXPECT_EQ(run.task.Headers().Count(), 0u);
    EXPECT_EQ(run.task.Out(), ConsoleLine("Informational", "", "Finished Extraction") +
                                  "inc_progress\tExport complete.\n" + ConsoleLine("Progress", "", "Export complete.") +
                                  "end_progress\n" + "bridge_complete\n");
    const std::vector<std::string> expected = {
        "Finished Extraction", "Finishing Import", "Disconnecting",      "Saving Bridge Config",
        "Clearing Run Data",   "Export complete.", "End Extract Log",    "Extract Log Ended",
    };
    EXPECT_EQ(run.task.Messages(), expected);
}

// With keepConnection true, the Disconnecting step is skipped but the log still ends.
TEST(ODBCDataAccessConnection, ExportComplete_keepingTheConnectionLeavesItOpen)
{
    CompleteRun run(true);
    EXPECT_TRUE(run.task.IsConnected());
    EXPECT_FALSE(Contains(run.task.Messages(), "Disconnecting"));
    EXPECT_TRUE(Contains(run.task.Messages(), "Extract Log Ended"));
}

// The logSchema value is compared exactly. Only "true" logs column names such as
// "EA7STUDENTS::CARPERMISSION" at level 7; "True" and empty text log none.
TEST(ODBCDataAccessConnection, StartExtraction_logsTheSchemaOnlyForTheExactTextTrue)
{
    struct Case
    {
        const char* value;
        bool logged;
    };
    const Case cases[] = {{"true", true}, {"True", false}, {"", false}};
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.value);
        TempFolder folder("tarvex-schema");
        DataAccessTask task;
        task.SetQDEFolder(QString::fromStdString(folder.Path()));
        ParamMap params;
        params.insert(QStringLiteral("logSchema"), QString::fromLatin1(row.value));
        // UseParams stores a pointer, so params must outlive the StartExtraction that reads it.
        task.UseParams(params);
        task.ClearOutput();
        task.StartExtraction(SourceConnectionString(), false);
        EXPECT_TRUE(task.IsConnected());
        EXPECT_EQ(AnyContains(task.Messages(7), "EA7STUDENTS::CARPERMISSION"), row.logged);
        task.UseParams(ParamMap());
    }
}
