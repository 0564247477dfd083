/*
 * Checks the outcome files the program leaves in the folder named by --path: the status file, one
 * stamped line holding a result and a message, and the finished marker holding "finished". The
 * cases show which commands write them and that nothing is written without a folder or when the
 * command never gets going. They also show that run first clears old markers and stamps
 * BridgeStatus.tmp as running, and that a marker that cannot be written keeps its old content and
 * is logged as an error.
 */
#include "cli/BridgeProcess_support.h"

#include <gtest/gtest.h>

using cli::BridgeProcess;
using cli::ProcessResult;
namespace fs = std::filesystem;

namespace
{
// A regex for the stamp: a four-digit year, then month, day, hours, minutes and seconds of two
// digits each; the backslashes are doubled for the C++ literal.
const std::string stamp = "\\d{4}/\\d{2}/\\d{2} \\d{2}:\\d{2}:\\d{2}";
const std::string statusFile = "Data ExtractorStatus.tmp";
const std::string finishedFile = "finished_bridge.tmp";

// Whether a console log line at level Error ends with the text.
bool hasErrorLine(const std::string& out, const std::string& ending)
{
    for (const std::string& line : cli::lines(out))
    {
        if (line.starts_with("log\tError") && line.ends_with(ending))
            return true;
    }
    return false;
}

// Takes extra by value and appends it to a run command line that carries every required parameter
// but no --path, which each test adds itself.
std::vector<std::string> runLine(std::vector<std::string> extra)
{
    std::vector<std::string> args = {"run", "--dsn=d", "--user=u", "--pwd=p", "--school=1", "--year=2024"};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}
} // namespace

TEST(StatusFiles, everyCommandWithAnExportFolder_leavesItsOutcome)
{
    struct Case
    {
        std::vector<std::string> args;
        std::string outcome; // after the date and time
    };
    // After the stamp the status line holds a result and a message, tab-separated; a rejected
    // parameter, an unknown group or command and a failed extraction each give their own message.
    const Case cases[] = {
        {{"version"}, "Succeeded\tSucceeded"},
        {{"params", "--group=school"}, "Succeeded\tSucceeded"},
        {{"params", "--group=nothing"}, "Failed\tFailed retrieving parameters."},
        {{"params", "--group=school", "--validate=4"}, "Failed\tNo parameters for this group"},
        {{"test", "--group=connection", "--dsn=d"}, "Failed\tParameter not valid."},
        {{"test", "--group=connection", "--validate=0"}, "Succeeded\tSucceeded"},
        {{"export"}, "Failed\tCommand not defined."},
        // This program's plain task has no extraction: the run fails.
        {runLine({}), "Failed\tFailed on extraction."},
        {runLine({"--validate=0"}), "Succeeded\tSucceeded"},
        // A message that would break the line stays one line.
        {{"params", "--paramkey=a\tb\nc", "--validate=4"}, "Failed\ta b c does not exist in this App."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : ""));
        BridgeProcess bridge;
        // The folder sits two levels below the root and the test makes no part of it, so finding
        // the files there shows that the command creates the path.
        const fs::path folder = bridge.root() / "export" / "deeper";
        std::vector<std::string> args = c.args;
        args.push_back("--path=" + folder.string());
        bridge.run(args);
        EXPECT_TRUE(cli::matches(cli::readFile(folder / statusFile), stamp + "\t" + c.outcome + "\r\n"))
            << cli::readFile(folder / statusFile);
        EXPECT_EQ(cli::readFile(folder / finishedFile), "finished\r\n");
    }
}

TEST(StatusFiles, noneWithoutAnExportFolderOrWhenTheCommandNeverStarted)
{
    const std::vector<std::vector<std::string>> cases = {
        {"version"},
        {"params", "--group=connection"},
        {"export"},
        // The usage path and a failed requirement end without a folder, whatever "path" says.
        {"help", "--path=export"},
        {"version", "--bogus", "--path=export"},
        {"run", "--path=export"},
        {"params", "--path=export"},
    };
    for (const std::vector<std::string>& args : cases)
    {
        SCOPED_TRACE(args.back());
        BridgeProcess bridge;
        bridge.run(args);
        // Not just the markers: no file at all may appear anywhere under the root.
        EXPECT_EQ(cli::filesBelow(bridge.root()), std::vector<std::string>{});
    }
}

TEST(StatusFiles, run_marksItsStartAndRemovesTheOldMarkers)
{
    BridgeProcess bridge;
    const fs::path folder = bridge.root() / "export";
    cli::writeFile(folder / "finished.tmp", "finished\r\n");
    cli::writeFile(folder / finishedFile, "finished\r\n");
    cli::writeFile(folder / "BridgeStatus.tmp", "2020/01/01 10:00:00\tSucceeded\r\n");
    // runLine without --validate has no extraction in this program, so the run fails with exit
    // code 1, yet it still rewrites the markers.
    const ProcessResult result = bridge.run(runLine({"--path=" + folder.string()}));
    EXPECT_EQ(result.exitCode, 1);

    // The old finished.tmp is removed and not written again, while BridgeStatus.tmp now holds the
    // running stamp and the status file holds the failure.
    EXPECT_FALSE(fs::exists(folder / "finished.tmp"));
    EXPECT_TRUE(cli::matches(cli::readFile(folder / "BridgeStatus.tmp"), stamp + "\tExtract Running\r\n"));
    EXPECT_TRUE(
        cli::matches(cli::readFile(folder / statusFile), stamp + "\tFailed\tFailed on extraction.\r\n"));
    // The marker is written again at the end.
    EXPECT_EQ(cli::readFile(folder / finishedFile), "finished\r\n");
}

TEST(StatusFiles, aMarkerThatCannotBeWritten_keepsItsPreviousContent_andIsLogged)
{
    struct Case
    {
        std::vector<std::string> args;
        std::vector<std::string> kept;    // hold their earlier content afterwards
        std::vector<std::string> removed; // removed at the start of a run, so gone
    };
    // For version both markers stay as they were; a run removes finished_bridge.tmp at its start
    // and then cannot write it again, so it is gone, while the status file and BridgeStatus.tmp
    // keep their earlier text.
    const Case cases[] = {
        {{"version"}, {statusFile, finishedFile}, {}},
        {runLine({"--validate=0"}), {statusFile, "BridgeStatus.tmp"}, {finishedFile}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.args[0]);
        BridgeProcess bridge;
        const fs::path folder = bridge.root() / "export";
        for (const std::string& name : {statusFile, finishedFile, std::string("BridgeStatus.tmp")})
            cli::writeFile(folder / name, "earlier " + name + "\r\n");
        std::vector<std::string> args = c.args;
        args.push_back("--path=" + folder.string());
        // As on a full disk: no file can grow past a few bytes.
        bridge.setFileSizeLimit(5);
        // The earlier contents were written before the limit; five bytes is less than any marker
        // needs, since "finished\r\n" alone is ten bytes.
        const ProcessResult result = bridge.run(args);

        for (const std::string& name : c.kept)
        {
            EXPECT_EQ(cli::readFile(folder / name), "earlier " + name + "\r\n") << name;
            // The logged error ends with the file's full path and the system's text for a write
            // past the size limit.
            const std::string logged = "\tCould not write " + (folder / name).string() + ": File too large";
            EXPECT_TRUE(hasErrorLine(result.out, logged)) << name << "\n" << result.out;
        }
        for (const std::string& name : c.removed)
            EXPECT_FALSE(fs::exists(folder / name)) << name;
        // A failed write must leave no .partial file behind in the folder.
        for (const std::string& name : cli::fileNames(folder))
            EXPECT_FALSE(name.ends_with(".partial")) << name;
    }
}
