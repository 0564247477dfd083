/*
 * Runs the bridge program as a child process through BridgeProcess and checks how it handles its
 * command line: help, parser warnings, the "missing" lines for absent required parameters,
 * undefined commands, and how host lines are encoded. Each test calls run with arguments and
 * compares the ProcessResult's out, err, exitCode and signal with exact strings. A second argument
 * of true makes both streams arrive in out. Most failures still print an empty progress block on
 * stdout and exit 1.
 */
#include "cli/BridgeProcess_support.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

using cli::BridgeProcess;
using cli::ProcessResult;

namespace
{
// The exact text written to stderr for help and for parse failures; tests compare it byte for
// byte, so any change to the program's options must be copied here.
const std::string usage = "Usage: \n"
                          "tarvex_de\n"
                          " [command]\n"
                          "  [--all]\n"
                          "  [--att]\n"
                          "  [--demo]\n"
                          "  [--help]\n"
                          "   [--group=value]\n"
                          "   [--paramkey=value]\n"
                          "   [--path=value]\n"
                          "   [--logpath=value]\n"
                          "   [--log=value]\n"
                          "   [--validate=value]\n"
                          "   [--inactivedate=value]\n"
                          "   [--year=value]\n"
                          "   [--teacher=value]\n"
                          "   [--dsn=value]\n"
                          "   [--user=value]\n"
                          "   [--pwdencode=value]\n"
                          "   [--pwd=value]\n"
                          "   [--school=value]\n"
                          "   [--year=value]\n"
                          "   [--activecodes=value]\n"
                          "   [--gradelevels=value]\n"
                          "\n";

// A progress block announcing zero steps, which failing paths still print so the host sees both a
// start and an end.
const std::string emptyProgress = "start_progress\t0\nend_progress\n";

// The console line that the level-4 log of a parser warning gives, and the host's warning line.
std::string parserWarning(const ProcessResult& result, const std::string& text)
{
    // A regular expression: the time changes with every run, so it is matched as \d\d:\d\d:\d\d,
    // and the text is escaped so characters such as quotes or parentheses in it match literally.
    const std::string logLine = "log\tWarning      \t\\d\\d:\\d\\d:\\d\\d\tAppBase::qMessageOutput\t" +
                                QRegularExpression::escape(QString::fromStdString(text)).toStdString() + "\n";
    const std::string warning = "warning\toptions\t" + text + "\n";
    const auto pos = result.out.find(warning);
    if (pos == std::string::npos)
        return "no warning line in: " + result.out;
    // Everything before the warning line must match the single log line, so other output ahead of
    // it fails the check; an empty result means success, which is why tests compare it with "".
    if (!cli::matches(result.out.substr(0, pos), logLine))
        return "unexpected lines before the warning: " + result.out.substr(0, pos);
    return {};
}
} // namespace

// help prints the usage on stderr and only an empty progress block on stdout, exits 1, and leaves
// the home folder without files.
TEST(CommandLine, help_writesUsageToStderrAndAnEmptyProgressBlock)
{
    BridgeProcess bridge;
    const ProcessResult result = bridge.run({"help"});
    EXPECT_EQ(result.err, usage);
    EXPECT_EQ(result.out, emptyProgress);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(cli::fileNames(bridge.home()).empty());
}

TEST(CommandLine, helpPath_ignoresValidateAndOtherCommands)
{
    BridgeProcess bridge;
    // Help wins wherever it appears: the help command ignores --validate, and --help overrides the
    // version command. One bridge serves both runs.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"help", "--validate=3"}, std::vector<std::string>{"version", "--help"}})
    {
        SCOPED_TRACE(args[0] + " " + args[1]);
        const ProcessResult result = bridge.run(args);
        EXPECT_EQ(result.err, usage);
        EXPECT_EQ(result.out, emptyProgress);
        EXPECT_EQ(result.exitCode, 1);
    }
}

TEST(CommandLine, noArguments_warnsLackingArgumentAndPrintsUsage)
{
    BridgeProcess bridge;
    const ProcessResult result = bridge.run({});
    EXPECT_EQ(parserWarning(result, "Lacking required argument"), "");
    EXPECT_TRUE(result.out.ends_with("warning\toptions\tLacking required argument\n" + emptyProgress))
        << result.out;
    EXPECT_EQ(result.err, usage);
    EXPECT_EQ(result.exitCode, 1);
}

// A lone "--" exits with 2, unlike the other parse failures here; stdout ends with the warning and
// has no progress block, and stderr stays empty, without usage text.
TEST(CommandLine, loneDoubleDash_endsWithStatus2)
{
    BridgeProcess bridge;
    const ProcessResult result = bridge.run({"run", "--"});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(parserWarning(result, "'--' feature not supported, yet"), "");
    EXPECT_TRUE(result.out.ends_with("warning\toptions\t'--' feature not supported, yet\n")) << result.out;
    EXPECT_EQ(result.err, "");
}

TEST(CommandLine, parseFailures_warnUnderOptionsAndExit1)
{
    struct Case
    {
        std::vector<std::string> args;
        std::string warning;
    };
    // Option names are case-sensitive, so --Path is unknown. A stray positional "extra" is
    // reported as "--extra", and a value given to the flag --demo is reported as "Too many
    // arguments --1".
    const Case cases[] = {
        {{"run", "--bogus"}, "Unknown option --bogus"},
        {{"run", "--Path=x"}, "Unknown option --Path"},
        {{"run", "-x"}, "Unknown option -x"},
        {{"run", "extra"}, "Too many arguments --extra"},
        {{"run", "--demo=1"}, "Too many arguments --1"},
    };
    BridgeProcess bridge;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.warning);
        const ProcessResult result = bridge.run(c.args);
        EXPECT_EQ(parserWarning(result, c.warning), "");
        EXPECT_TRUE(result.out.ends_with("warning\toptions\t" + c.warning + "\n" + emptyProgress))
            << result.out;
        EXPECT_EQ(result.err, usage);
        EXPECT_EQ(result.exitCode, 1);
    }
}

TEST(CommandLine, runWithoutOptions_reportsEachMissingConnectionKeyOnce)
{
    BridgeProcess bridge;
    const ProcessResult result = bridge.run({"run"});
    // With no connection options, each connection key is listed once and the warning names the
    // group "connection"; the password line names pwdencode, not pwd.
    EXPECT_EQ(result.err, "missing\tdsn\tODBC DSN missing or blank.\n"
                          "missing\tuser\tUsername missing or blank.\n"
                          "missing\tpwdencode\tPassword missing or blank.\n");
    EXPECT_EQ(result.out, "warning\tconnection\tRequired parameter missing.\n" + emptyProgress);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(cli::fileNames(bridge.root()).empty());
}

TEST(CommandLine, missingLinesPrecedeTheirWarningOnOneStream)
{
    BridgeProcess bridge;
    // dsn, user and pwd satisfy the connection group, so school and year are reported next; with
    // the streams merged, their missing lines come directly before the warning.
    const ProcessResult result = bridge.run({"run", "--dsn=d", "--user=u", "--pwd=p"}, true);
    EXPECT_EQ(result.out, "missing\tschool\tSchool missing or blank.\n"
                          "missing\tyear\tYear missing or blank.\n"
                          "warning\tschool\tRequired parameter missing.\n" +
                              emptyProgress);
}

TEST(CommandLine, requirementsNamedByTheFailingRequirement)
{
    struct Case
    {
        std::vector<std::string> args;
        std::string out;
        std::string err;
    };
    // Only the first unmet group is reported, in the order connection, school, then run. In the
    // first case school and year are set, so only path is missing and the warning names "run". In
    // the second case, without --user, both user and pwdencode are listed although --pwd is given.
    const Case cases[] = {
        // The decoded "pwdencode" fills "pwd": the connection requirement is met.
        {{"run", "--dsn=d", "--user=u", "--pwdencode=GkGk", "--school=1", "--year=2024"},
         "warning\trun\tRequired parameter missing.\n" + emptyProgress,
         "missing\tpath\tQDE Folder missing or blank.\n"},
        {{"run", "--dsn=d", "--pwd=p", "--school=1", "--year=2024", "--path=x"},
         "warning\tconnection\tRequired parameter missing.\n" + emptyProgress,
         "missing\tuser\tUsername missing or blank.\nmissing\tpwdencode\tPassword missing or blank.\n"},
        // Blanks count as a value.
        {{"run", "--dsn= ", "--user= ", "--pwd= "},
         "warning\tschool\tRequired parameter missing.\n" + emptyProgress,
         "missing\tschool\tSchool missing or blank.\nmissing\tyear\tYear missing or blank.\n"},
    };
    BridgeProcess bridge;
    for (const Case& c : cases)
    {
        const ProcessResult result = bridge.run(c.args);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, c.err);
        EXPECT_EQ(result.exitCode, 1);
    }
}

TEST(CommandLine, undefinedCommand_reportsAnAppProblem)
{
    BridgeProcess bridge;
    const ProcessResult result = bridge.run({"export"});
    // An undefined command prints nothing on stdout, not even a progress block, and a single error
    // line on stderr.
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "error\tApp Problem\tThis command has not been defined: export\n");
    EXPECT_EQ(result.exitCode, 1);
}

TEST(CommandLine, fieldsWithTabsOrLineEnds_stayOneLine)
{
    BridgeProcess bridge;
    // Each tab, line feed and carriage return in the argument becomes a space, so the text cannot
    // start a protocol line of its own such as "bridge_complete".
    const ProcessResult result = bridge.run({"ex\tport\nbridge_complete\r"});
    EXPECT_EQ(result.err,
              "error\tApp Problem\tThis command has not been defined: ex port bridge_complete \n");
    EXPECT_EQ(result.exitCode, 1);
}

TEST(CommandLine, hostLinesAreWindows1252)
{
    BridgeProcess bridge;
    // The argument holds two characters that take five UTF-8 bytes. On the host line each
    // character becomes a single byte, so the line has two bytes where the argument had five.
    const ProcessResult result = bridge.run({"caf\xc3\xa9\xe2\x82\xac"});
    EXPECT_EQ(result.err, "error\tApp Problem\tThis command has not been defined: caf\xe9\x80\n");
}

TEST(CommandLine, withoutLocaleSettings_stderrHoldsOnlyProtocolLines)
{
    BridgeProcess bridge;
    // clearLocale runs the program without locale settings. stderr must still hold only the one
    // missing line for school, because year is given.
    bridge.clearLocale();
    const ProcessResult result = bridge.run({"run", "--dsn=d", "--user=u", "--pwd=p", "--year=2024"});
    EXPECT_EQ(result.err, "missing\tschool\tSchool missing or blank.\n");
    EXPECT_EQ(result.out, "warning\tschool\tRequired parameter missing.\n" + emptyProgress);
    EXPECT_EQ(result.exitCode, 1);
}
