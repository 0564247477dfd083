/*
 * Runs the program with the test task's build put in through TARVEX_BIN, so a run's extraction
 * follows that task, and checks what a run leaves behind. The first test follows a failing
 * extraction through its progress lines, its log lines on standard output, the status file, the
 * finished marker, the log copied into the export folder and the unchanged state file. The second
 * ties the outcome chosen through TARVEX_TEST_EXTRACT to the exit code, the last output line and
 * the status. The third shows an export folder that cannot be made reported on standard error
 * before any progress.
 */
#include "cli/BridgeProcess_support.h"

#include <QDate>
#include <QDateTime>

#include <gtest/gtest.h>

#include <cstdlib>

using cli::BridgeProcess;
using cli::ProcessResult;
namespace fs = std::filesystem;

namespace
{
// Runs the bridge program built with the test task (tests/cli/programs) in place of tarvex_de while it lives.
class TestTaskProgram
{
public:
    // Saves any earlier TARVEX_BIN and overwrites it for the object's lifetime; the destructor
    // puts the saved text back, so each test declares the object before its BridgeProcess and runs
    // within that scope.
    TestTaskProgram()
    {
        if (const char* bin = std::getenv("TARVEX_BIN"))
            m_saved = bin;
        ::setenv("TARVEX_BIN", TARVEX_TEST_TASK_BIN, 1);
    }
    ~TestTaskProgram() { ::setenv("TARVEX_BIN", m_saved.c_str(), 1); }

private:
    std::string m_saved;
};

// The two folders are passed apart so the export and the log can each be checked; school 12 also
// appears in the log name.
std::vector<std::string> runArguments(const fs::path& exportFolder, const fs::path& logFolder)
{
    return {"run",
            "--dsn=d",
            "--user=u",
            "--pwd=p",
            "--school=12",
            "--year=2014",
            "--path=" + exportFolder.string(),
            "--logpath=" + logFolder.string()};
}

std::string logName()
{
    return "Education_Edge-12-" + cli::todayUtc() + ".log";
}

// The date the given number of days before today (UTC, as the program runs), as the state file writes it.
std::string stateFileDate(int daysAgo)
{
    // Qt's dd-MMM-yyyy gives a two-digit day, the short month name and a four-digit year.
    return QDateTime::currentDateTimeUtc()
        .date()
        .addDays(-daysAgo)
        .toString(QStringLiteral("dd-MMM-yyyy"))
        .toStdString();
}

bool hasLine(const std::string& out, const std::string& pattern)
{
    for (const std::string& line : cli::lines(out))
    {
        if (cli::matches(line, pattern))
            return true;
    }
    return false;
}

const std::string logTime = "\\d\\d:\\d\\d:\\d\\d";
// The square brackets are escaped because this text is used as a regular expression.
const std::string tableError = "Failed with error \\[no such table: Student\\] while writing file "
                               "\\[Student.qef\\] with query: SELECT 1";
} // namespace

TEST(TaskRun, aFailingExtraction_endsInTheLoggedOrderlyFailure)
{
    TestTaskProgram program;
    BridgeProcess bridge;
    const fs::path exportFolder = bridge.root() / "new" / "export";
    const fs::path logFolder = bridge.root() / "logs";
    // The folder is made first so the state file with its update date can be written there before
    // the run.
    fs::create_directories(exportFolder);
    // Thirty days give five six-day windows per attendance kind whichever side of midnight the run falls.
    const std::string updateDate = stateFileDate(30);
    cli::writeFile(exportFolder / "SchoolConfig.xml", "<SchoolConfig>\r\n<UpdateDate UpdateDateValue=\"" +
                                                          updateDate + "\"/>\r\n</SchoolConfig>\r\n");

    const ProcessResult result = bridge.run(runArguments(exportFolder, logFolder));

    EXPECT_EQ(result.exitCode, 1);
    // The host's lines: the run's start, the total (0 + 3 + 2 + 38 + 6 + 6), the task's level 5 and 6
    // messages; no end of progress and no completion.
    EXPECT_EQ(cli::answerLines(result.out), "inc_progress\tStarting Execution...\n"
                                            "start_progress\t55\n"
                                            "inc_progress\tReading Students...\n"
                                            "warn_progress\tSlow source\n");
    // The failure reaches standard output as log lines only; standard error stays empty, unlike
    // the folder error in the last test.
    EXPECT_EQ(result.err, "");
    EXPECT_TRUE(hasLine(result.out, "log\tInformational\t" + logTime +
                                        "\t\tQDE Folder is: " + exportFolder.string() + "/"));
    // The date is parsed back from the state file's form and printed as MMM dd yyyy, the form the
    // log line uses.
    const QDate date = QDate::fromString(QString::fromStdString(updateDate), QStringLiteral("dd-MMM-yyyy"));
    EXPECT_TRUE(hasLine(result.out, "log\tInformational\t" + logTime + "\t\tUpdate Date is: " +
                                        date.toString(QStringLiteral("MMM dd yyyy")).toStdString()));
    // The extraction saw the run's values.
    EXPECT_TRUE(hasLine(result.out, "log\tInformational\t" + logTime +
                                        "\tTestTask::Extract\tExtracting school=12 year=2014 mode=-1"));
    EXPECT_TRUE(
        hasLine(result.out, "log\tProgress     \t" + logTime + "\tTestTask::Extract\tReading Students..."));
    EXPECT_TRUE(hasLine(result.out, "log\t\t" + logTime + "\tTestTask::Extract\tSlow source"));
    // Levels are padded to thirteen characters, the width of Informational; the writer logs the
    // table error at Critical with its function name, and the run repeats it at Error with an
    // empty function field.
    EXPECT_TRUE(
        hasLine(result.out, "log\tCritical     \t" + logTime + "\tQDEWriter::WriteTable\t" + tableError));
    EXPECT_TRUE(hasLine(result.out, "log\tError        \t" + logTime + "\t\t" + tableError));

    EXPECT_TRUE(cli::matches(cli::readFile(exportFolder / "Data ExtractorStatus.tmp"),
                             "\\d{4}/\\d{2}/\\d{2} \\d{2}:\\d{2}:\\d{2}\tFailed\tFailed on extraction.\r\n"));
    EXPECT_EQ(cli::readFile(exportFolder / "finished_bridge.tmp"), "finished\r\n");
    // The log, copied into the export folder, holds the failure.
    const std::string copied = cli::readFile(exportFolder / logName());
    // In the log file the lines end in \r\n and take a different form from the console's log
    // lines.
    EXPECT_TRUE(cli::matches(copied, "(?s).*\r\nEducation Edge:" + logTime +
                                         ": Error         : " + tableError + "\r\n.*"))
        << copied;
    // The export folder's copy must be a prefix of the log folder's file, which may go on after
    // the copy was taken.
    EXPECT_EQ(copied, cli::readFile(logFolder / logName()).substr(0, copied.size()));
    // A failed run leaves the state file as it was.
    EXPECT_EQ(cli::readFile(exportFolder / "SchoolConfig.xml"),
              "<SchoolConfig>\r\n<UpdateDate UpdateDateValue=\"" + updateDate +
                  "\"/>\r\n</SchoolConfig>\r\n");
}

TEST(TaskRun, theExtractionsOutcome_decidesTheExitCodeAndTheStatus)
{
    // Only succeed gives exit code 0 and a Succeeded status; each case also names the last line on
    // standard output.
    const struct
    {
        const char* outcome;
        int exitCode;
        std::string status;
        std::string lastLine; // the last line on standard output
    } cases[] = {
        {"succeed", 0, "Succeeded\tSucceeded", "log\t\t" + logTime + "\tTestTask::Extract\tSlow source"},
        {"false", 1, "Failed\tFailed on extraction.",
         "log\tProgress     \t" + logTime +
             "\t\tBridge execution failed, consult logs for more information."},
        {"unknown", 1, "Failed\tFailed on extraction.",
         "log\tError        \t" + logTime +
             "\t\tExecute failed for an unkown reason, please consult Veldmoor support."},
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.outcome);
        TestTaskProgram program;
        BridgeProcess bridge;
        // Given to the run through the BridgeProcess, whereas TARVEX_BIN is changed with setenv in
        // the test process itself.
        bridge.setEnv("TARVEX_TEST_EXTRACT", row.outcome);
        const fs::path exportFolder = bridge.root() / "export";
        const ProcessResult result = bridge.run(runArguments(exportFolder, bridge.root() / "logs"));
        EXPECT_EQ(result.exitCode, row.exitCode);
        const std::vector<std::string> out = cli::lines(result.out);
        ASSERT_FALSE(out.empty());
        EXPECT_TRUE(cli::matches(out.back(), row.lastLine)) << out.back();
        EXPECT_TRUE(cli::matches(cli::readFile(exportFolder / "Data ExtractorStatus.tmp"),
                                 "\\d{4}/\\d{2}/\\d{2} \\d{2}:\\d{2}:\\d{2}\t" + row.status + "\r\n"));
        // The log is copied into the export folder whatever the outcome, success included.
        EXPECT_TRUE(fs::exists(exportFolder / logName()));
    }
}

TEST(TaskRun, anExportFolderThatCannotBeMade_isAFileErrorBeforeAnyProgress)
{
    TestTaskProgram program;
    BridgeProcess bridge;
    // A plain file stands where a folder is needed, so the export folder below it cannot be
    // created.
    cli::writeFile(bridge.root() / "plain", "a file, not a folder");
    const fs::path exportFolder = bridge.root() / "plain" / "export";
    const ProcessResult result = bridge.run(runArguments(exportFolder, bridge.root() / "logs"));

    EXPECT_EQ(result.exitCode, 1);
    // Only the first progress line comes out, with no start_progress, and the error goes to
    // standard error as the fields error, file and message.
    EXPECT_EQ(cli::answerLines(result.out), "inc_progress\tStarting Execution...\n");
    EXPECT_EQ(result.err, "error\tfile\tCould not create qde folder: " + exportFolder.string() + "\n");
}
