/*
 * Checks the --validate option, which turns each command's answer into a fixed shape picked by an
 * integer code. A table gives the expected answer lines, standard error and exit code for every
 * command and the codes 0 to 4. It then adds, for each command, other codes whose answer is an
 * empty progress block and whose exit code is the code's low eight bits. Text that is no integer
 * leaves the command working as without the option, help ignores the option, and a validated run
 * still prepares its export folder.
 */
#include "cli/BridgeProcess_support.h"

#include <gtest/gtest.h>

using cli::BridgeProcess;
using cli::ProcessResult;
namespace fs = std::filesystem;

namespace
{
const std::string start0 = "start_progress\t0\n";
const std::string end = "end_progress\n";
// A progress block with no steps: a total of 0, then its end.
const std::string emptyProgress = start0 + end;

// A command line of each command that meets the command's requirements.
std::vector<std::string> commandLine(const std::string& command, const fs::path& exportFolder)
{
    if (command == "params")
        return {"params", "--group=connection"};
    if (command == "paramkey")
        return {"params", "--paramkey=nothing"};
    if (command == "yearlist")
        return {"params", "--paramkey=year", "--dsn=d", "--user=u", "--pwd=p", "--school=1"};
    if (command == "test")
        return {"test", "--group=connection"};
    if (command == "run")
        return {"run",
                "--dsn=d",
                "--user=u",
                "--pwd=p",
                "--school=1",
                "--year=2024",
                "--path=" + exportFolder.string()};
    return {command};
}

struct Case
{
    std::string command;
    // Kept as text so signed, spaced and non-numeric forms can be passed as they are.
    std::string code;
    std::string out;
    std::string err;
    int exitCode;
};

// The guide's path comes from the program's canonical location, so the expected line is built at
// run time.
std::string versionLine()
{
    return "version\ttarvex_de\t3.2.2.0\t2.00.0046\tEducation Edge (Data Extractor)\t" +
           fs::canonical(BridgeProcess::program()).parent_path().string() + "/help/SMSGuide.pdf\n";
}

// The total of 10 matches the ten inc_progress lines that follow before end_progress.
const std::string runSteps =
    "start_progress\t10\n"
    "inc_progress\tStart Extraction...\n"
    "inc_progress\tValidate Connection Successful, using Oracle (ODBC) with prefix.\n"
    "inc_progress\tReading Look up Tables\n"
    "inc_progress\tReading Custom Field List...\n"
    "inc_progress\tReading Student Transportation...\n"
    "inc_progress\tReading Student Demographics...\n"
    "inc_progress\tReading Student Grades...\n"
    "inc_progress\tReading Student Period Attendance (08/25/2008 to 08/31/2008)...\n"
    "inc_progress\tReading Cached Period Attendance...\n"
    "inc_progress\tExport complete.\n"
    "end_progress\n";

std::vector<Case> cases()
{
    // Read across the commands: code 2 prints no answer line at all, and code 3 gives
    // start_progress without an end, except for version, which closes its empty block.
    std::vector<Case> table = {
        {"version", "0", "start_progress\t1\n" + versionLine() + end, "", 0},
        {"version", "1", "start_progress\t1\n", "", 1},
        {"version", "2", "", "", 2},
        {"version", "3", emptyProgress, "", 3},
        {"test", "0",
         start0 + "inc_progress\tBeginning test...\ntest\tconnection\tsuccess\tConnection Successful.\n" +
             end,
         "", 0},
        {"test", "1", start0 + "test\tconnection\tfail\tParameter not valid.\n" + end, "", 1},
        {"test", "2", "", "", 2},
        {"test", "3", start0, "", 3},
        {"run", "0", runSteps, "", 0},
        {"run", "1", emptyProgress, "", 1},
        {"run", "2", "", "", 2},
        {"run", "3", start0, "", 3},
        {"defaults", "0", emptyProgress, "", 0},
        {"defaults", "1", emptyProgress, "", 1},
        {"defaults", "2", "", "", 2},
        {"defaults", "3", start0, "", 3},
        // Code 0 runs the normal command but answers with the code.
        {"paramkey", "0", "warning\tparamkey\tnothing does not exist in this Application.\n" + emptyProgress,
         "", 0},
        // The canned pick list: no progress lines at all.
        {"yearlist", "0",
         "year_list\tyear\t2008\t2008-2009\t\nyear_list\tyear\t2009\t2009-2010\t\n"
         "year_list\tyear\t2010\t2010-2011\t\n",
         "", 0},
        {"params", "1", emptyProgress, "", 1},
        // The queued missing report comes after the warning and is never printed.
        {"paramkey", "1", "warning\tconnection\tRequired parameter missing.\n" + emptyProgress, "", 1},
        {"params", "2", "", "", 2},
        {"paramkey", "2", "", "", 2},
        {"params", "3", start0, "", 3},
        {"paramkey", "3", start0, "", 3},
        {"params", "4", "warning\tgroup\tNo parameters for this group\n" + emptyProgress, "", 4},
        {"paramkey", "4", "warning\tparamkey\tnothing does not exist in this App.\n" + emptyProgress, "", 4},
    };
    // Every other number: an empty progress block, the number (its low 8 bits) as the exit code.
    for (const std::string command : {"version", "test", "run", "defaults", "params", "paramkey"})
    {
        // Signs and surrounding spaces are accepted, and the exit code keeps the low eight bits:
        // 300 is 256 + 44, so it exits with 44, while 255 stays 255.
        for (const auto& [code, exitCode] : std::vector<std::pair<std::string, int>>{
                 {"7", 7}, {"+7", 7}, {" 7 ", 7}, {"255", 255}, {"300", 44}})
            table.push_back({command, code, emptyProgress, "", exitCode});
        // Code 4 is added here only for test, run and defaults; params and paramkey have their own
        // warnings above, and version's case is appended after the loop.
        if (command != "version" && command != "params" && command != "paramkey")
            table.push_back({command, "4", emptyProgress, "", 4});
    }
    table.push_back({"version", "4", emptyProgress, "", 4});
    return table;
}
} // namespace

TEST(ValidateMode, everyCommandAndCode)
{
    for (const Case& c : cases())
    {
        SCOPED_TRACE(c.command + " --validate=" + c.code);
        BridgeProcess bridge;
        std::vector<std::string> args = commandLine(c.command, bridge.root() / "export");
        args.push_back("--validate=" + c.code);
        const ProcessResult result = bridge.run(args);
        // Only the answer lines of standard output are compared, while standard error and the exit
        // code are compared in full.
        EXPECT_EQ(cli::answerLines(result.out), c.out);
        EXPECT_EQ(result.err, c.err);
        EXPECT_EQ(result.exitCode, c.exitCode);
    }
}

TEST(ValidateMode, textThatIsNoIntegerLeavesTheNormalCommand)
{
    for (const std::string command : {"version", "params", "paramkey", "test", "defaults"})
    {
        BridgeProcess bridge;
        // Each command runs once without the option, and every code below must reproduce that
        // result.
        const ProcessResult normal = bridge.run(commandLine(command, bridge.root() / "export"));
        // 99999999999 is beyond a 32-bit int and 0x1 is hex, so, like the empty text and the
        // trailing x, they must not be taken as codes.
        for (const std::string code : {"abc", "", "3x", "99999999999", "0x1"})
        {
            SCOPED_TRACE(command + " --validate=" + code);
            std::vector<std::string> args = commandLine(command, bridge.root() / "export");
            args.push_back("--validate=" + code);
            const ProcessResult result = bridge.run(args);
            EXPECT_EQ(cli::answerLines(result.out), cli::answerLines(normal.out));
            EXPECT_EQ(result.err, normal.err);
            EXPECT_EQ(result.exitCode, normal.exitCode);
        }
    }
}

TEST(ValidateMode, helpIgnoresIt)
{
    BridgeProcess bridge;
    const ProcessResult result = bridge.run({"help", "--validate=0"});
    // The whole output is compared, not just its answer lines: help prints only an empty progress
    // block and exits with 1 even with code 0.
    EXPECT_EQ(result.out, emptyProgress);
    EXPECT_EQ(result.exitCode, 1);
}

TEST(ValidateMode, runStillPreparesTheRunAndEndsWithItsStatus)
{
    BridgeProcess bridge;
    const fs::path exportFolder = bridge.root() / "export";
    // A stale finished.tmp is planted, and it must be gone afterwards, since the folder may then
    // hold only the four files below.
    cli::writeFile(exportFolder / "finished.tmp", "finished\r\n");
    std::vector<std::string> args = commandLine("run", exportFolder);
    args.push_back("--validate=3");
    const ProcessResult result = bridge.run(args);
    // Code 3 sets the exit code, yet the run still writes its running stamp, its failure status,
    // its log and the finished marker.
    EXPECT_EQ(result.exitCode, 3);

    EXPECT_EQ(
        cli::fileNames(exportFolder),
        (std::vector<std::string>{"BridgeStatus.tmp", "Data ExtractorStatus.tmp",
                                  "Education_Edge-1-" + cli::todayUtc() + ".log", "finished_bridge.tmp"}));
    EXPECT_TRUE(cli::matches(cli::readFile(exportFolder / "BridgeStatus.tmp"),
                             "\\d{4}/\\d{2}/\\d{2} \\d{2}:\\d{2}:\\d{2}\tExtract Running\r\n"));
    EXPECT_TRUE(cli::matches(cli::readFile(exportFolder / "Data ExtractorStatus.tmp"),
                             "\\d{4}/\\d{2}/\\d{2} \\d{2}:\\d{2}:\\d{2}\tFailed\tFailed on extraction.\r\n"));
}
