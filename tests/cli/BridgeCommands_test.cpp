// "test" and the pick lists of "params", run as the host runs them against synthetic source databases.
#include "cli/BridgeProcess_support.h"

#include "OdbcTestConfiguration.h"

#include <gtest/gtest.h>

#include <map>

using cli::BridgeProcess;
using cli::ProcessResult;
namespace fs = std::filesystem;

namespace
{
// A database of its own per data source name, generated once per test program.
std::string dataSource(const std::string& name, const std::string& extraSql = "")
{
    static std::map<std::string, std::string> made;
    if (!made.count(name))
    {
        const std::string path = fixtures::OdbcTestConfiguration::instance().generateDataSource(name, {12, 1});
        if (!extraSql.empty())
            fixtures::runSql(path, extraSql);
        made[name] = path;
    }
    return name;
}

// A data source whose database the driver refuses to open: its path names a folder. The SQLite driver has no
// logins, so this is how a refused login shows here: the connection attempt itself fails in the driver.
std::string refusingDataSource()
{
    auto& odbc = fixtures::OdbcTestConfiguration::instance();
    const std::string folder = odbc.folder() + "/not-a-database";
    fs::create_directories(folder);
    odbc.addDataSource("CommandsRefused", folder);
    return "CommandsRefused";
}

// Schools out of id order, a repeated id and ids whose byte order differs from their numeric order; school 1
// has years 1, 2 and 10, year 2 twice; the teachers of school 1 are faculty 10, 200 and 3.
const char* const listRows = R"(
DROP TABLE SCHOOLS;
CREATE TABLE SCHOOLS (SCHOOLSID INTEGER, DESCRIPTION VARCHAR(60) COLLATE NOCASE);
INSERT INTO SCHOOLS VALUES (2, 'St. Brigid''s School'), (10, 'Tenth Street'), (1, 'Veldmoor Académie'),
  (3, 'Third'), (10, 'Tenth Street Again');
DROP TABLE EA7ACADEMICYEARS;
CREATE TABLE EA7ACADEMICYEARS (EA7ACADEMICYEARSID INTEGER, SCHOOLSID INTEGER, DESCRIPTION VARCHAR(30) COLLATE NOCASE,
  STARTDATE DATETIME, ENDDATE DATETIME);
INSERT INTO EA7ACADEMICYEARS VALUES (2, 1, '2014-2015', NULL, NULL), (10, 1, '2022-2023', NULL, NULL),
  (1, 1, '2013-2014', NULL, NULL), (2, 1, '2014-2015 again', NULL, NULL), (4, 2, '2014-2015', NULL, NULL);
DELETE FROM EA7FACULTY;
DELETE FROM EA7FACULTYSCHOOLS;
INSERT INTO EA7RECORDS (EA7RECORDSID, USERDEFINEDID, LASTNAME, FIRSTNAME, MIDDLENAME) VALUES
  (2001, 'T1', 'Smith', 'John', 'Paul'), (2002, 'T2', '', 'Ann', NULL), (2003, 'T3', 'Brown', NULL, NULL),
  (2004, 'T4', 'Gone', 'Terminated', NULL), (2005, 'T5', 'Elsewhere', 'Other', NULL);
INSERT INTO EA7FACULTY (EA7FACULTYID, EA7RECORDSID, TERMINATED) VALUES
  (10, 2001, 0), (3, 2002, 0), (200, 2003, 0), (21, 2004, 1), (22, 2005, 0);
INSERT INTO EA7FACULTYSCHOOLS (EA7FACULTYSCHOOLSID, EA7FACULTYID, SCHOOLSID) VALUES
  (1, 10, 1), (2, 10, 1), (3, 3, 1), (4, 200, 1), (5, 21, 1), (6, 22, 2);
)";

std::vector<std::string> withConnection(const std::string& dsn, std::vector<std::string> arguments)
{
    for (const char* option : {"--user=tester", "--pwd=secret"})
        arguments.push_back(option);
    arguments.push_back("--dsn=" + dsn);
    return arguments;
}

// A host line of the kinds these commands send, whole: no line end of its own inside.
const std::string hostLine = "end_progress|(log|start_progress|inc_progress|test|warning|error|missing|"
                             "school_list|year_list|bridgelist)\t[^\r]*";
} // namespace

TEST(BridgeCommands, testConnection_succeedsOnlyWithAReachableSourceThatHasSchools)
{
    struct Case
    {
        const char* name;
        std::string dsn;
        bool valid;
    };
    const Case cases[] = {
        {"a good data source", dataSource("CommandsGood"), true},
        {"no such data source", "CommandsMissing", false},
        {"the driver refuses the database", refusingDataSource(), false},
        {"a database without SCHOOLS", dataSource("CommandsNoSchools", "DROP TABLE SCHOOLS;"), false},
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.name);
        BridgeProcess bridge;
        const ProcessResult result = bridge.run(withConnection(row.dsn, {"test", "--group=connection"}));
        EXPECT_EQ(cli::answerLines(result.out),
                  std::string("start_progress\t0\ninc_progress\tBeginning test...\n") +
                      (row.valid ? "test\tconnection\tsuccess\tConnection Successful.\n"
                                 : "test\tconnection\tfail\tConnection Failed.\n") +
                      "end_progress\n");
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.exitCode, row.valid ? 0 : 1);
    }
}

// A user or password that would close a braced value in a connection string and add an attribute (the
// SQLite driver then opened, and created, the file it names) connects as any other login, and the password
// shows on no line.
TEST(BridgeCommands, testConnection_withSeparatorsInUserAndPassword_addsNoAttribute)
{
    const std::string dsn = dataSource("CommandsGood");
    struct Case
    {
        const char* name;
        std::string user;
        std::string password; // "@" stands for the planted file's path
    };
    const Case cases[] = {
        {"password closing its braces", "tester", "pw7};DATABASE=@;{"},
        {"user closing its braces", "a};DATABASE=@;{", "pw7"},
        {"semicolons, braces and equals signs", "u;{=}", "pw7;DATABASE=@;}={"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        BridgeProcess bridge;
        const fs::path planted = bridge.root() / "planted.db";
        const auto withPath = [&planted](std::string text)
        {
            for (std::size_t at = text.find('@'); at != std::string::npos; at = text.find('@'))
                text.replace(at, 1, planted.string());
            return text;
        };
        const std::string password = withPath(c.password);
        const ProcessResult result = bridge.run({"test", "--group=connection", "--dsn=" + dsn,
                                                 "--user=" + withPath(c.user), "--pwd=" + password});
        EXPECT_EQ(cli::answerLines(result.out), "start_progress\t0\ninc_progress\tBeginning test...\n"
                                                "test\tconnection\tsuccess\tConnection Successful.\n"
                                                "end_progress\n");
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_FALSE(fs::exists(planted));
        const std::string secret = password.substr(0, password.find(';'));
        EXPECT_EQ((result.out + result.err).find(secret), std::string::npos) << result.out;
    }
}

TEST(BridgeCommands, testSchool_looksTheNumberUpInSchools)
{
    struct Case
    {
        const char* school;
        bool valid;
    };
    // SQL Server compares the id as a number; the quoted literal keeps a quote inside the value.
    const Case cases[] = {{"1", true}, {"2", true}, {"99", false}, {"1' OR '1'='1", false}};
    const std::string dsn = dataSource("CommandsGood");
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.school);
        BridgeProcess bridge;
        const ProcessResult result =
            bridge.run(withConnection(dsn, {"test", "--group=school", std::string("--school=") + row.school,
                                            "--year=2"}));
        EXPECT_EQ(cli::answerLines(result.out),
                  std::string("start_progress\t0\ninc_progress\tBeginning test...\n") +
                      (row.valid ? "test\tschool\tsuccess\tSchool Validated.\n"
                                 : "test\tschool\tfail\tSchool Not Valid.\n") +
                      "end_progress\n");
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.exitCode, row.valid ? 0 : 1);
    }
}

TEST(BridgeCommands, testOfAnUndefinedGroup_isABridgeError)
{
    BridgeProcess bridge;
    const ProcessResult result = bridge.run(withConnection(dataSource("CommandsGood"), {"test", "--group=nothing"}));
    EXPECT_EQ(cli::answerLines(result.out), "start_progress\t0\ninc_progress\tBeginning test...\nend_progress\n");
    EXPECT_EQ(result.err, "error\tGroup Undefined\tGroup is undefined, there is a problem with the bridge, please "
                          "report this problem to Veldmoor Support.\n");
    EXPECT_EQ(result.exitCode, 1);
}

TEST(BridgeCommands, pickLists_comeInIdByteOrder_asTheHostShowsThem)
{
    struct Case
    {
        std::vector<std::string> arguments;
        std::string lines;
    };
    const Case cases[] = {
        // A repeated id keeps its first row; "10" sorts before "2".
        {{"--paramkey=school"},
         "school_list\tschool\t1\tVeldmoor Acad\xe9mie (1)\t\n"
         "school_list\tschool\t10\tTenth Street (10)\t\n"
         "school_list\tschool\t2\tSt. Brigid's School (2)\t\n"
         "school_list\tschool\t3\tThird (3)\t\n"},
        // Every row is kept, repeated ids in the order the database gave them.
        {{"--paramkey=year", "--school=1"},
         "year_list\tyear\t1\t2013-2014\t\n"
         "year_list\tyear\t10\t2022-2023\t\n"
         "year_list\tyear\t2\t2014-2015\t\n"
         "year_list\tyear\t2\t2014-2015 again\t\n"},
        // Terminated staff and other schools' staff are left out; two school rows give one teacher.
        {{"--paramkey=teacher", "--school=1"},
         "inc_progress\tLoading Teacher List\n"
         "inc_progress\tFound Teachers...\n"
         "bridgelist\tteacher\t10\tSmith, John Paul\t\n"
         "bridgelist\tteacher\t200\tBrown\t\n"
         "bridgelist\tteacher\t3\tAnn\t\n"},
    };
    const std::string dsn = dataSource("CommandsLists", listRows);
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.arguments.front());
        BridgeProcess bridge;
        std::vector<std::string> arguments = {"params"};
        arguments.insert(arguments.end(), row.arguments.begin(), row.arguments.end());
        const ProcessResult result = bridge.run(withConnection(dsn, arguments));
        EXPECT_EQ(cli::answerLines(result.out), "start_progress\t0\n" + row.lines + "end_progress\n");
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.exitCode, 0);
    }
}

TEST(BridgeCommands, pickListsThatCannotBeLoaded_warnWithTheirKeys)
{
    struct Case
    {
        std::string dsn;
        std::vector<std::string> arguments;
        std::string warning;
        std::string err;
    };
    const std::string noStaff = dataSource("CommandsNoStaff", "DROP TABLE EA7FACULTYSCHOOLS;");
    const Case cases[] = {
        {"CommandsMissing",
         {"--paramkey=school"},
         "warning\tLoading Schools Failed\tLoading Schools failed.  Consult the logs to discover what the problem "
         "is.\n",
         ""},
        {"CommandsMissing",
         {"--paramkey=year", "--school=1"},
         "warning\tLoading School Years Failed\tLoading School Years failed.  Consult the logs to discover what "
         "the problem is.\n",
         ""},
        {"CommandsMissing",
         {"--paramkey=teacher", "--school=1"},
         "inc_progress\tLoading Teacher List\n"
         "warning\tteacher\tLoading Bridgelist failed.  Consult the logs to discover what the problem is.\n",
         ""},
        // No school: a missing line for it, and no connection is tried.
        {dataSource("CommandsGood"),
         {"--paramkey=teacher"},
         "warning\tteacher\tLoading Bridgelist failed.  Consult the logs to discover what the problem is.\n",
         "missing\tschool\tschool missing or blank.\n"},
        {noStaff,
         {"--paramkey=teacher", "--school=1"},
         "inc_progress\tLoading Teacher List\n"
         "warning\tteacher\tLoading Bridgelist failed.  Consult the logs to discover what the problem is.\n",
         ""},
        // No teacher at the school.
        {dataSource("CommandsGood"),
         {"--paramkey=teacher", "--school=7"},
         "inc_progress\tLoading Teacher List\n"
         "warning\tteacher\tLoading Bridgelist failed.  Consult the logs to discover what the problem is.\n",
         ""},
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.dsn + " " + row.arguments.front());
        BridgeProcess bridge;
        std::vector<std::string> arguments = {"params"};
        arguments.insert(arguments.end(), row.arguments.begin(), row.arguments.end());
        const ProcessResult result = bridge.run(withConnection(row.dsn, arguments));
        EXPECT_EQ(cli::answerLines(result.out), "start_progress\t0\n" + row.warning + "end_progress\n");
        EXPECT_EQ(result.err, row.err);
        EXPECT_EQ(result.exitCode, 1);
    }
}

TEST(BridgeCommands, aDriverErrorWithLineBreaks_staysInsideOneHostLine)
{
    // The year list's school column is condition-only, so its absence is an SQL error whose driver text
    // (several records, each ending in CR LF) reaches the console in the level-2 line of the failed query.
    const std::string dsn =
        dataSource("CommandsNoYearSchool", "ALTER TABLE EA7ACADEMICYEARS DROP COLUMN SCHOOLSID;");
    BridgeProcess bridge;
    const ProcessResult result =
        bridge.run(withConnection(dsn, {"params", "--paramkey=year", "--school=1"}), true);
    int driverLines = 0;
    for (const std::string& line : cli::lines(result.out))
    {
        EXPECT_TRUE(cli::matches(line, hostLine)) << line;
        if (line.find("no such column") != std::string::npos)
        {
            ++driverLines;
            EXPECT_TRUE(cli::matches(line, "log\tCritical     \t\\d\\d:\\d\\d:\\d\\d\t\tFailed with error \\[.*"
                                           "\\] while parsing query: SELECT .*"))
                << line;
        }
    }
    EXPECT_EQ(driverLines, 1) << result.out;
    EXPECT_NE(result.out.find("warning\tLoading School Years Failed\t"), std::string::npos) << result.out;
    EXPECT_EQ(result.exitCode, 1);
}
