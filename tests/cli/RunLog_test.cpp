/*
 * Runs the program's run command through BridgeProcess, mostly against a data source named d that
 * does not exist, and checks what it leaves behind: the dated log file named after the school, its
 * header blocks and CRLF lines, the console line format, the --log switches, appending and the
 * export-folder copy, rotation of old logs, the fallback folder, and that passwords never show.
 * runArguments supplies the minimum options of a run and each test appends its own, while logName
 * builds the file name a test expects from the school and today's UTC date.
 */
#include "cli/BridgeProcess_support.h"

#include <gtest/gtest.h>

using cli::BridgeProcess;
using cli::ProcessResult;
namespace fs = std::filesystem;

namespace
{
// The encoded form the host passes for a password, with the build's alphabet.
std::string encodePassword(const std::string& plain)
{
    // Each byte becomes two characters of the build's alphabet, high nibble first: byte 0x41 gives
    // alphabet[4] then alphabet[1], so the encoded form is twice as long as the plain one.
    const std::string alphabet = TARVEX_DECODE_ALPHABET;
    std::string encoded;
    for (unsigned char c : plain)
    {
        encoded += alphabet[c >> 4];
        encoded += alphabet[c & 0xF];
    }
    return encoded;
}

std::vector<std::string> runArguments(const fs::path& exportFolder, const std::string& school = "1")
{
    // No --logpath, so the log goes into the export folder, as the first test expects.
    return {"run",
            "--dsn=d",
            "--user=u",
            "--pwd=p",
            "--school=" + school,
            "--year=2024",
            "--path=" + exportFolder.string()};
}

std::string logName(const std::string& school)
{
    // The school goes in as given, so callers pass it already in its file-name form.
    return "Education_Edge-" + school + "-" + cli::todayUtc() + ".log";
}
} // namespace

TEST(RunLog, run_logsIntoTheExportFolderUnderTheSchoolsName)
{
    BridgeProcess bridge;
    const fs::path exportFolder = bridge.root() / "export";
    const ProcessResult result = bridge.run(runArguments(exportFolder, "12 a/b"));

    // The school "12 a/b" is expected in the file name as "12_a_b", with its space and slash as
    // underscores.
    const fs::path logFile = exportFolder / logName("12_a_b");
    const std::string log = cli::readFile(logFile);
    ASSERT_FALSE(log.empty()) << result.out;
    EXPECT_TRUE(log.starts_with("Education Edge:")) << log;
    // The log announces its own full path once it is set up.
    EXPECT_NE(
        log.find(": Informational LogManager::setupLogFile: Log file " + logFile.string() + " setup.\r\n"),
        std::string::npos);
    // The header's two calls on the logger each add a block: the plain one, then the titled one.
    const auto plainBlock = log.find("\r\nLog File\r\n");
    const auto titledBlock = log.find("\r\nVeldmoor Data Extractor for Education Edge File\r\n");
    ASSERT_NE(plainBlock, std::string::npos);
    ASSERT_NE(titledBlock, std::string::npos);
    // The order is the plain block, then the titled block, then the framework version line.
    EXPECT_LT(plainBlock, titledBlock);
    EXPECT_LT(titledBlock, log.find("AppBase::LogHeader: App Framework Version: 1.0.0.2\r\n"));
    // Header lines echo the command and options; the school shows unchanged here, while pwd is
    // replaced by a fixed notice.
    EXPECT_NE(log.find("Debug         AppBase::LogHeader: Command: run\r\n"), std::string::npos);
    EXPECT_NE(log.find("Debug         AppBase::LogHeader: school=12 a/b\r\n"), std::string::npos);
    EXPECT_NE(log.find("Debug         AppBase::LogHeader: pwd is internal only.\r\n"), std::string::npos);
    // An empty line written with a bare line feed would show up as two adjacent line feeds.
    EXPECT_EQ(log.find("\n\n"), std::string::npos) << "bare line feeds";

    // The status file must read as a year-first timestamp, a tab and Extract Running, ending in
    // CRLF.
    EXPECT_TRUE(cli::matches(cli::readFile(exportFolder / "BridgeStatus.tmp"),
                             "\\d{4}/\\d{2}/\\d{2} \\d{2}:\\d{2}:\\d{2}\tExtract Running\r\n"));
}

TEST(RunLog, consoleLines_haveTheHostFormat)
{
    BridgeProcess bridge;
    const ProcessResult result = bridge.run(runArguments(bridge.root() / "export"));
    // A log line: the tag log, a level padded to thirteen characters or empty, an hh:mm:ss time
    // and two more fields that hold no tabs.
    const std::string logLine("log\t(Emergency    |Alert        |Critical     |Error        |Warning      |"
                              "Progress     |Informational|)\t\\d\\d:\\d\\d:\\d\\d\t[^\t]*\t[^\t]*");
    const std::vector<std::string> out = cli::lines(result.out);
    ASSERT_FALSE(out.empty());
    // Besides the log lines, only the run's progress lines (the data source "d" does not exist).
    for (const std::string& line : out)
        EXPECT_TRUE(cli::matches(line, logLine) || cli::matches(line, "(inc_progress|start_progress)\t.*")) << line;
    // The second console line is the start message, with an empty field before it.
    EXPECT_TRUE(cli::matches(out[1], "log\tInformational\t\\d\\d:\\d\\d:\\d\\d\t\t"
                                     "Veldmoor Data Extractor for Education Edge started."))
        << out[1];
    EXPECT_EQ(result.err, "");
}

TEST(RunLog, logOption_selectsTheOutputs)
{
    struct Case
    {
        std::string option;
        bool consoleLines;
        bool fileLines;
    };
    // As far as these cases show, the switches are case-sensitive: --log=Off, unlike --log=off,
    // leaves both outputs on, and extract keeps file lines only, like consoleoff.
    const Case cases[] = {
        {"--log=off", false, false},    {"--log=consoleoff", false, true}, {"--log=fileoff", true, false},
        {"--log=extract", false, true}, {"--log=Off", true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.option);
        BridgeProcess bridge;
        const fs::path exportFolder = bridge.root() / "export";
        std::vector<std::string> args = runArguments(exportFolder);
        args.push_back(c.option);
        const ProcessResult result = bridge.run(args);
        // The task's own lines come after the run preparation.
        EXPECT_EQ(result.out.find("Starting QDE Writer") != std::string::npos, c.consoleLines) << result.out;
        // The start message reaches the console under every switch.
        EXPECT_NE(result.out.find("Veldmoor Data Extractor for Education Edge started."), std::string::npos);
        const std::string log = cli::readFile(exportFolder / logName("1"));
        EXPECT_EQ(log.find(": Starting QDE Writer") != std::string::npos, c.fileLines) << log;
        // The header goes to the file whatever the outputs say.
        EXPECT_NE(log.find("AppBase::LogHeader: Command: run"), std::string::npos);
    }
}

TEST(RunLog, secondRunOfTheDay_appendsAndLogPathWins)
{
    BridgeProcess bridge;
    const fs::path exportFolder = bridge.root() / "export";
    const fs::path logFolder = bridge.root() / "logs" / "deeper";
    std::vector<std::string> args = runArguments(exportFolder);
    args.push_back("--logpath=" + logFolder.string());
    bridge.run(args);
    // Both runs use the same nested log path, which the first run must create, and the second run
    // appends to the same dated file rather than replacing it.
    const std::string first = cli::readFile(logFolder / logName("1"));
    bridge.run(args);
    const std::string second = cli::readFile(logFolder / logName("1"));
    ASSERT_FALSE(first.empty());
    EXPECT_TRUE(second.starts_with(first));
    EXPECT_GT(second.size(), first.size());
    // The export folder receives a copy of the run's log, replaced by each run; only the task's end follows it
    // in the log.
    const std::string copy = cli::readFile(exportFolder / logName("1"));
    EXPECT_TRUE(second.starts_with(copy));
    // Past the copy's length only destructor lines remain, each of the form text,
    // space-colon-space, then text holding Destructor or Desctructor, ending in CRLF.
    EXPECT_TRUE(cli::matches(second.substr(copy.size()), "([^\r\n]* : [^\r\n]*Des(c)?tructor[^\r\n]*\r\n)+"))
        << second.substr(copy.size());
}

TEST(RunLog, theTasksEnd_goesToTheLogFileAlone_afterTheCommandHasAnswered)
{
    for (const char* option : {"--log=on", "--log=fileoff"})
    {
        SCOPED_TRACE(option);
        BridgeProcess bridge;
        const fs::path exportFolder = bridge.root() / "export";
        const fs::path logFolder = bridge.root() / "logs";
        std::vector<std::string> args = runArguments(exportFolder);
        args.push_back("--logpath=" + logFolder.string());
        args.push_back(option);
        const ProcessResult result = bridge.run(args);
        // Neither console stream gets the destructor lines, whatever the log switch.
        for (const std::string& output : {result.out, result.err})
            EXPECT_FALSE(cli::matches(output, "(?s).*QDE Writer Des(c)?tructor.*")) << output;
        const std::string log = cli::readFile(logFolder / logName("1"));
        const std::string stamp = "\\d\\d/\\d\\d/\\d{4}\\|\\d\\d:\\d\\d:\\d\\d ";
        // With --log=fileoff the two lines are absent from the file too; with --log=on both must
        // end the log, each stamped with a two, two and four digit date and a time.
        const bool fileLines = std::string(option) == "--log=on";
        EXPECT_EQ(cli::matches(log, "(?s).*\r\nEducation Edge:\\d\\d:\\d\\d:\\d\\d: Informational : " + stamp +
                                        "QDE Writer Desctructor start\r\n"
                                        "Education Edge:\\d\\d:\\d\\d:\\d\\d: Informational : " +
                                        stamp + "QDE Writer Destructor end\r\n"),
                  fileLines)
            << log;
        // The copy in the export folder was taken when the run ended.
        EXPECT_FALSE(cli::matches(cli::readFile(exportFolder / logName("1")), "(?s).*QDE Writer Des(c)?tructor.*"));
    }
}

TEST(RunLog, rotation_keepsTheSevenNewestOfExactlyItsOwnName)
{
    BridgeProcess bridge;
    const fs::path exportFolder = bridge.root() / "export";
    // Names that differ from the run's own pattern by school, extension, suffix or date form; none
    // of them may be removed.
    const std::vector<std::string> others = {"Education_Edge-12-2020-01-01.log",
                                             "Education_Edge-1-2020-01-01.txt", "Education_Edge-1-extra.log",
                                             "Education_Edge-1-2020-01-01.log.bak"};
    std::vector<std::string> own;
    for (int day = 1; day <= 9; ++day)
        own.push_back("Education_Edge-1-2021-03-0" + std::to_string(day) + ".log");
    // The oldest own file in upper case still counts as the run's own name and is rotated away.
    own[0] = "EDUCATION_EDGE-1-2021-03-01.LOG";
    for (const std::string& name : own)
        cli::writeFile(exportFolder / name, "old\r\n");
    for (const std::string& name : others)
        cli::writeFile(exportFolder / name, "other\r\n");
    // A folder with a matching name is no log file and must survive.
    fs::create_directories(exportFolder / "Education_Edge-1-2000-01-01.log");

    bridge.run(runArguments(exportFolder));

    // Nine old ones and today's: the six newest old ones stay.
    std::vector<std::string> expected(own.begin() + 3, own.end());
    // Today's log with days 4 to 9 makes seven; days 1 to 3, the upper-case one among them, are
    // deleted.
    expected.push_back(logName("1"));
    expected.insert(expected.end(), others.begin(), others.end());
    // The run finds no settings, counts the configuration as changed and clears the state file away.
    expected.insert(expected.end(), {"BridgeStatus.tmp", "Data ExtractorStatus.tmp", "finished_bridge.tmp"});
    // The comparison expects fileNames to return the names in sorted order.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(cli::fileNames(exportFolder), expected);
    EXPECT_TRUE(fs::is_directory(exportFolder / "Education_Edge-1-2000-01-01.log"));
}

TEST(RunLog, rotation_neverDeletesTheFileInUse)
{
    BridgeProcess bridge;
    const fs::path exportFolder = bridge.root() / "export";
    // Eight files dated after today sort after the current one.
    for (int day = 1; day <= 8; ++day)
        cli::writeFile(exportFolder / ("Education_Edge-1-2999-01-0" + std::to_string(day) + ".log"), "x\r\n");

    // Nine files with today's and seven stay; today's name sorts first yet is kept, so the two
    // oldest dated ones, 01-01 and 01-02, go and 01-03 remains.
    bridge.run(runArguments(exportFolder));

    const std::vector<std::string> names = cli::fileNames(exportFolder);
    EXPECT_NE(std::find(names.begin(), names.end(), logName("1")), names.end());
    EXPECT_FALSE(fs::exists(exportFolder / "Education_Edge-1-2999-01-01.log"));
    EXPECT_FALSE(fs::exists(exportFolder / "Education_Edge-1-2999-01-02.log"));
    EXPECT_TRUE(fs::exists(exportFolder / "Education_Edge-1-2999-01-03.log"));
}

TEST(RunLog, unwritableLogFolder_fallsBackToTheDocumentsFolder)
{
    BridgeProcess bridge;
    const fs::path blocker = bridge.root() / "file";
    cli::writeFile(blocker, "not a folder");
    std::vector<std::string> args = runArguments(bridge.root() / "export");
    args.push_back("--logpath=" + (blocker / "logs").string());
    const ProcessResult result = bridge.run(args);

    const std::string name = "Education_Edge-1";
    // The exact stderr message: the failed path joined directly with the name stem, then the
    // documents folder with a slash before the stem.
    EXPECT_EQ(result.err, "error\tLog File Error\tCould not write to: " + (blocker / "logs").string() + name +
                              ". Will now write to: " + bridge.documents().string() + "/" + name + "\n");
    // The log itself then exists in the documents folder under the usual dated name.
    EXPECT_FALSE(cli::readFile(bridge.documents() / logName("1")).empty());
}

TEST(RunLog, quotedFolderOption_endsInASeparator)
{
    BridgeProcess bridge;
    const fs::path exportFolder = bridge.root() / "export";
    // A trailing double quote on --path is logged as a '/' in its place.
    const ProcessResult result = bridge.run({"run", "--dsn=d", "--user=u", "--pwd=p", "--school=1",
                                             "--year=2024", "--path=" + exportFolder.string() + "\""});
    const std::string log = cli::readFile(exportFolder / logName("1"));
    EXPECT_NE(log.find("AppBase::LogHeader: path=" + exportFolder.string() + "/\r\n"), std::string::npos)
        << log;
}

TEST(RunLog, passwords_appearInNoOutputAndNoFile)
{
    const std::string secret = "S3cretPa55w0rd";
    const std::string encoded = encodePassword(secret);
    // Both the encoded and the plain forms, each as one argument with = and as two separate
    // arguments.
    const std::vector<std::vector<std::string>> passwordForms = {
        {"--pwdencode=" + encoded}, {"--pwdencode", encoded}, {"--pwd=" + secret}, {"--pwd", secret}};
    for (const std::vector<std::string>& form : passwordForms)
    {
        SCOPED_TRACE(form[0]);
        BridgeProcess bridge;
        const fs::path exportFolder = bridge.root() / "export";
        // A run, a connection test and two runs with a bad or missing option, so the password is
        // checked across commands and option errors.
        std::vector<std::vector<std::string>> commands = {
            {"run", "--dsn=d", "--user=u", "--school=1", "--year=2024", "--path=" + exportFolder.string()},
            {"test", "--group=connection", "--dsn=d", "--user=u"},
            {"run", "--bogus", "--school=1"},
            {"run", "--school=1"},
        };
        for (std::vector<std::string>& args : commands)
        {
            args.insert(args.end(), form.begin(), form.end());
            const ProcessResult result = bridge.run(args, true);
            // Neither the plain nor the encoded password may appear in the console output of any
            // command.
            for (const std::string& hidden : {secret, encoded})
                EXPECT_EQ(result.out.find(hidden), std::string::npos) << result.out;
        }
        const std::string log = cli::readFile(exportFolder / logName("1"));
        ASSERT_FALSE(log.empty());
        EXPECT_NE(log.find("pwd is internal only."), std::string::npos);
        // Every regular file under the test's root, logs and export files alike, must lack both
        // forms.
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(bridge.root()))
        {
            if (!entry.is_regular_file())
                continue;
            const std::string content = cli::readFile(entry.path());
            for (const std::string& hidden : {secret, encoded})
                EXPECT_EQ(content.find(hidden), std::string::npos) << entry.path();
        }
    }
}
