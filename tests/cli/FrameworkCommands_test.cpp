/*
 * Drives the real program through its framework commands (version, params, test, and run with no
 * options) and checks exact stdout, stderr and exit code. Answers are tab-separated records framed
 * by "start_progress\tN" and "end_progress", where N counts the records that follow. Failures put
 * warning records on stdout, while the "missing" records naming each absent option go to stderr,
 * except in the bare run. Each test starts its own BridgeProcess, and the failure tests reuse that
 * one process for all their cases.
 */
#include "cli/BridgeProcess_support.h"

#include <gtest/gtest.h>

using cli::BridgeProcess;
using cli::ProcessResult;
namespace fs = std::filesystem;

namespace
{
// The framing a command prints when it has no records to answer with, so its count is 0.
const std::string emptyProgress = "start_progress\t0\nend_progress\n";

// Takes args by value so a list literal can be extended in place; the placeholder connection
// options let a command get past the connection page's requirement.
std::vector<std::string> withConnection(std::vector<std::string> args)
{
    args.insert(args.end(), {"--dsn=d", "--user=u", "--pwd=p"});
    return args;
}
} // namespace

TEST(FrameworkCommands, version_answersWithTheBridgesIdentity)
{
    BridgeProcess bridge;
    const ProcessResult result = bridge.run({"version"});
    // canonical resolves links, so the expected help path matches the folder the program reports
    // for itself.
    const std::string programFolder = fs::canonical(BridgeProcess::program()).parent_path().string();
    EXPECT_EQ(result.out, "start_progress\t1\n"
                          "version\ttarvex_de\t3.2.2.0\t2.00.0046\tEducation Edge (Data Extractor)\t" +
                              programFolder +
                              "/help/SMSGuide.pdf\n"
                              "end_progress\n");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.exitCode, 0);
}

TEST(FrameworkCommands, paramsOfAGroup_listsItsRecordsInRegistrationOrder)
{
    BridgeProcess bridge;
    const ProcessResult connection = bridge.run({"params", "--group=connection"});
    // The count 5 matches the five params records, which come in registration order.
    EXPECT_EQ(
        connection.out,
        "start_progress\t5\n"
        "params\tdsnheader\theader\tData Source Name and Login Information\t\t\n"
        "params\tdsnlabel\tlabel\tPlease enter the Data Source Name of the ODBC Data Source that you set "
        "up to connect to the SMS Database\t\t\n"
        "params\tdsn\tedit\tODBC DSN\tName of DSN from existing Data Source\t\n"
        "params\tuser\tedit\tUsername\tUsername corresponding to ODBC DSN\t\n"
        "params\tpwdencode\tpassword\tPassword\tPassword  corresponding to ODBC DSN\t\n"
        "end_progress\n");
    EXPECT_EQ(connection.exitCode, 0);

    const ProcessResult school = bridge.run({"params", "--group=school"});
    const std::vector<std::string> lines = cli::lines(school.out);
    // Twelve lines are the start line, ten records matching the count of 10, and the end line;
    // only some records are checked one by one.
    ASSERT_EQ(lines.size(), 12u) << school.out;
    EXPECT_EQ(lines.front(), "start_progress\t10");
    EXPECT_EQ(lines[1], "params\tschoolheader\theader\tSchool Information\t\t");
    EXPECT_EQ(lines[3], "params\tschool\tschool_list\tSchool\tChoose the School or Building number for your "
                        "school\t");
    EXPECT_EQ(lines[4], "params\tyear\tyear_list\tYear\tChoose the School Year for your school\t");
    EXPECT_EQ(lines[10], "params\tgradelevels\tedit\tGrade Levels\tEnter the grades you wish to consider "
                         "inactive.\t");
    EXPECT_EQ(lines.back(), "end_progress");
    EXPECT_EQ(school.exitCode, 0);

    const ProcessResult global = bridge.run({"params", "--group=global"});
    // Only the start and end of the global group are pinned, with a count of 13.
    EXPECT_TRUE(global.out.starts_with("start_progress\t13\nparams\tall\tswitch\tExtract All Data\t"))
        << global.out;
    EXPECT_TRUE(global.out.ends_with("params\tteacher\tbridgelist\tTeacher\tList of teachers available in "
                                     "associated bridge\t\nend_progress\n"))
        << global.out;
}

TEST(FrameworkCommands, paramsFailures)
{
    struct Case
    {
        std::vector<std::string> args;
        std::string out;
        std::string err;
    };
    // Every case must exit with 1; the warning precedes the empty framing on stdout, and each
    // missing option has its own record on stderr.
    const Case cases[] = {
        {{"params", "--group=nothing"}, "warning\tgroup\tNo parameters for this group\n" + emptyProgress, ""},
        // The group alternative of the requirement failed, but the key alternative met it: no trace of
        // "group".
        {{"params", "--paramkey=nothing"},
         "warning\tparamkey\tnothing does not exist in this Application.\n" + emptyProgress,
         ""},
        {{"params", "--paramkey=pwd"},
         "warning\tparamkey\tpwd does not exist in this Application.\n" + emptyProgress,
         ""},
        // A school-page key needs the connection page first.
        {{"params", "--paramkey=school"},
         "warning\tconnection\tRequired parameter missing.\n" + emptyProgress,
         "missing\tdsn\tODBC DSN missing or blank.\nmissing\tuser\tUsername missing or blank.\n"
         "missing\tpwdencode\tPassword missing or blank.\n"},
        // The year list depends on the school.
        {withConnection({"params", "--paramkey=year"}),
         "warning\tparams\tRequired params missing.\n" + emptyProgress,
         "missing\tschool\tSchool missing or blank.\n"},
        {withConnection({"params", "--paramkey=dsn"}), emptyProgress,
         "error\tNo Parameter Return Type Set\tNo parameter return set for type: edit\n"},
        // Neither alternative of the requirement is given.
        {{"params"},
         "warning\tparams\tRequired parameter missing.\n" + emptyProgress,
         "missing\tgroup\tGroup missing or blank.\nmissing\tparamkey\tParam Key missing or blank.\n"},
    };
    BridgeProcess bridge;
    for (const Case& c : cases)
    {
        // The last argument labels each case in a failure message.
        SCOPED_TRACE(c.args.back());
        const ProcessResult result = bridge.run(c.args);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, c.err);
        EXPECT_EQ(result.exitCode, 1);
    }
}

TEST(FrameworkCommands, test_reportsUnmetRequirementsAsAFailedTest)
{
    struct Case
    {
        std::vector<std::string> args;
        std::string out;
        std::string err;
    };
    // Unlike params, a failed requirement here also yields a "test ... fail" record inside the
    // framing, and the count stays 0.
    const Case cases[] = {
        {{"test", "--group=connection", "--dsn=d"},
         "start_progress\t0\nwarning\tconnection\tRequired parameter missing.\n"
         "test\tconnection\tfail\tParameter not valid.\nend_progress\n",
         "missing\tuser\tUsername missing or blank.\nmissing\tpwdencode\tPassword missing or blank.\n"},
        // The school page depends on the connection page.
        {{"test", "--group=school", "--school=1", "--year=2024"},
         "start_progress\t0\nwarning\tconnection\tRequired parameter missing.\n"
         "test\tschool\tfail\tParameter not valid.\nend_progress\n",
         "missing\tdsn\tODBC DSN missing or blank.\nmissing\tuser\tUsername missing or blank.\n"
         "missing\tpwdencode\tPassword missing or blank.\n"},
        {withConnection({"test", "--group=school", "--year=2024"}),
         "start_progress\t0\nwarning\tschool\tRequired parameter missing.\n"
         "test\tschool\tfail\tParameter not valid.\nend_progress\n",
         "missing\tschool\tSchool missing or blank.\n"},
    };
    BridgeProcess bridge;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.args.back());
        const ProcessResult result = bridge.run(c.args);
        // result.out also begins with a log line that c.out lacks, so only the answer lines are
        // compared.
        EXPECT_EQ(cli::answerLines(result.out), c.out);
        EXPECT_EQ(result.err, c.err);
        EXPECT_EQ(result.exitCode, 1);
        // The log header of a test has no log file: only its console line shows.
        EXPECT_TRUE(cli::matches(result.out.substr(0, result.out.find('\n')),
                                 "log\tInformational\t\\d\\d:\\d\\d:\\d\\d\t\tVeldmoor Data Extractor for "
                                 "Education Edge started."))
            << result.out;
    }
}

TEST(FrameworkCommands, runWithoutOptions_writesNoFileAnywhere)
{
    BridgeProcess bridge;
    const ProcessResult result = bridge.run({"run"}, true);
    // In this case the missing records appear in out itself, ahead of the warning and the empty
    // framing.
    EXPECT_EQ(result.out, "missing\tdsn\tODBC DSN missing or blank.\n"
                          "missing\tuser\tUsername missing or blank.\n"
                          "missing\tpwdencode\tPassword missing or blank.\n"
                          "warning\tconnection\tRequired parameter missing.\n" +
                              emptyProgress);
    EXPECT_EQ(result.exitCode, 1);
    // An empty list shows the refused run created no log, status or export file anywhere below the
    // root.
    EXPECT_EQ(cli::filesBelow(bridge.root()), std::vector<std::string>{});
}
