/*
 * Checks the "defaults" command, which reads a school configuration XML file, either from --path
 * or found by a search below .config/Lumenor in the home. It answers one start_setting block of
 * six setting lines per school, inside a progress block that counts the schools. Each test gives a
 * fresh BridgeProcess its own files, runs "defaults" and compares stdout exactly, or through
 * answerLines where log lines are mixed in. expectAnswers drives a list of file contents through
 * --path. The cases cover where the file is searched, unreadable and missing files, a --path
 * naming a folder, very deep or large files, and XML features such as namespaces and document type
 * declarations.
 */
#include "cli/BridgeProcess_support.h"

#include <gtest/gtest.h>

#include <functional>

using cli::BridgeProcess;
using cli::ProcessResult;
namespace fs = std::filesystem;

namespace
{
// The answer when no school is read, whether the read failed or the file holds no schools.
const std::string emptyProgress = "start_progress\t0\nend_progress\n";

// Two schools, one nested deeper and one without a data source.
const std::string twoSchools =
    "<?xml version=\"1.0\"?>\n"
    "<QxSchoolConfFile>\n"
    "  <QxSchoolConf OrmelImportFolder=\"C:\\Export\\One\" OrmelDSN=\"EE\" OrmelUserName=\"sa\"\n"
    "                OrmelPassword=\"GkGk\" OrmelSchoolDistrict=\"7\" SchoolNumber=\"1\"/>\n"
    "  <Group><QxSchoolConf SchoolNumber=\"12\" OrmelUserName=\"caf&#233;\"/></Group>\n"
    "</QxSchoolConfFile>\n";

// The count 2 is the number of schools. The attributes map in a fixed order: OrmelImportFolder to
// path, OrmelDSN to dsn, OrmelUserName to user, OrmelPassword to pwdencode, OrmelSchoolDistrict to
// district, and SchoolNumber to school. Absent attributes give empty values, and the character
// reference &#233; arrives as the single byte \xe9.
const std::string twoSchoolsAnswer = "start_progress\t2\n"
                                     "start_setting\n"
                                     "setting\tdefault\tpath\tC:\\Export\\One\n"
                                     "setting\tconnection\tdsn\tEE\n"
                                     "setting\tconnection\tuser\tsa\n"
                                     "setting\tconnection\tpwdencode\tGkGk\n"
                                     "setting\tschool\tdistrict\t7\n"
                                     "setting\tschool\tschool\t1\n"
                                     "end_setting\n"
                                     "start_setting\n"
                                     "setting\tdefault\tpath\t\n"
                                     "setting\tconnection\tdsn\t\n"
                                     "setting\tconnection\tuser\tcaf\xe9\n"
                                     "setting\tconnection\tpwdencode\t\n"
                                     "setting\tschool\tdistrict\t\n"
                                     "setting\tschool\tschool\t12\n"
                                     "end_setting\n"
                                     "end_progress\n";

// The host folder below the bridge's own home.
fs::path hostFolder(const BridgeProcess& bridge)
{
    return bridge.home() / ".config" / "Lumenor";
}

// A configuration file and what "defaults" answers for it.
struct ConfigurationCase
{
    const char* name;
    std::string content;
    std::string answer;
    int exitCode;
};

// Each case gets a fresh bridge, writes its content to QxConfig.xml in the root and reads it
// through --path; stderr must stay empty in every case.
void expectAnswers(const std::vector<ConfigurationCase>& cases)
{
    for (const ConfigurationCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        BridgeProcess bridge;
        const fs::path file = bridge.root() / "QxConfig.xml";
        cli::writeFile(file, c.content);
        const ProcessResult result = bridge.run({"defaults", "--path=" + file.string()});
        EXPECT_EQ(result.out, c.answer);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.exitCode, c.exitCode);
    }
}
} // namespace

TEST(Defaults, searchBelowTheApplicationDataFolder)
{
    struct Case
    {
        const char* name;
        fs::path relative; // the file's folder below the host folder "Lumenor"
    };
    const Case cases[] = {
        {"the bridge's own folder", "Tarvex"},
        {"another bridge's folder", "Other"},
        {"the host folder itself", "."},
        // The listing's ".." takes the search to the host folder's parent.
        {"the host folder's parent", ".."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        BridgeProcess bridge;
        // The bridge's own folder Tarvex and an empty folder exist in every case, next to wherever
        // the file is placed.
        fs::create_directories(hostFolder(bridge) / "Tarvex");
        fs::create_directories(hostFolder(bridge) / "Empty");
        cli::writeFile(hostFolder(bridge) / c.relative / "QxConfig.xml", twoSchools);
        const ProcessResult result = bridge.run({"defaults"});
        // stdout also carries log lines here, so only answerLines is compared with the log-free
        // answer.
        EXPECT_EQ(cli::answerLines(result.out), twoSchoolsAnswer);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_NE(result.out.find("log\tInformational\t"), std::string::npos);
        // The log names the bridge's own folder as appPath, whichever folder held the file.
        EXPECT_NE(result.out.find("\tOrmelConfig::AppDataPath\tappPath: " +
                                  (hostFolder(bridge) / "Tarvex").string() + "\n"),
                  std::string::npos)
            << result.out;
    }
}

TEST(Defaults, aPathNamesTheFile)
{
    BridgeProcess bridge;
    const fs::path file = bridge.root() / "elsewhere" / "host.xml";
    cli::writeFile(file, twoSchools);
    // A --path naming a file reads that file directly, and nothing else is written into its
    // folder.
    const ProcessResult result = bridge.run({"defaults", "--path=" + file.string()});
    EXPECT_EQ(result.out, twoSchoolsAnswer);
    EXPECT_EQ(result.exitCode, 0);
    // A file is no folder for status files.
    EXPECT_EQ(cli::fileNames(file.parent_path()), std::vector<std::string>{"host.xml"});
}

// Malformed XML, a wrong root element and an empty file fail with exit 1. A valid root without
// schools succeeds with a count of zero.
TEST(Defaults, unreadableConfigurations_failWithAnEmptyProgressBlock)
{
    // The reasons are debug log lines: the host sees nothing but the progress block.
    expectAnswers({
        {"malformed", "<QxSchoolConfFile><QxSchoolConf>", emptyProgress, 1},
        {"wrong root", "<QxConfFile><QxSchoolConf SchoolNumber=\"1\"/></QxConfFile>", emptyProgress, 1},
        {"empty file", "", emptyProgress, 1},
        {"no schools", "<QxSchoolConfFile/>", emptyProgress, 0},
    });
}

TEST(Defaults, missingFiles)
{
    struct Case
    {
        const char* name;
        // Lays out files in the bridge before the run.
        std::function<void(const BridgeProcess&)> prepare;
    };
    const Case cases[] = {
        {"no host folder", [](const BridgeProcess&) {}},
        {"host folder without the file",
         [](const BridgeProcess& b) { fs::create_directories(hostFolder(b) / "Tarvex"); }},
        // Only plain files count, no links.
        {"a link to the file",
         [](const BridgeProcess& b)
         {
             cli::writeFile(b.root() / "real.xml", twoSchools);
             fs::create_directories(hostFolder(b) / "Tarvex");
             fs::create_symlink(b.root() / "real.xml", hostFolder(b) / "Tarvex" / "QxConfig.xml");
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        BridgeProcess bridge;
        c.prepare(bridge);
        const ProcessResult result = bridge.run({"defaults"});
        EXPECT_EQ(cli::answerLines(result.out), emptyProgress);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.exitCode, 1);
    }
}

TEST(Defaults, aPathToAMissingFile_createsNoFolder)
{
    BridgeProcess bridge;
    const fs::path file = bridge.root() / "missing" / "QxConfig.xml";
    const ProcessResult result = bridge.run({"defaults", "--path=" + file.string()});
    EXPECT_EQ(cli::answerLines(result.out), emptyProgress);
    // The single warning log line comes between the start and the end of the progress block and
    // names the file that could not be opened.
    EXPECT_TRUE(cli::matches(result.out, "start_progress\t0\nlog\tWarning      \t\\d\\d:\\d\\d:\\d\\d\t"
                                         "OrmelConfig::commandDefaults\tCould not open: " +
                                             file.string() + "\nend_progress\n"))
        << result.out;
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_FALSE(fs::exists(bridge.root() / "missing"));
}

TEST(Defaults, aPathToAnExistingFolder_receivesTheStatusFiles)
{
    BridgeProcess bridge;
    const fs::path folder = bridge.root() / "export";
    fs::create_directories(folder);
    // A --path naming an existing folder ends with exit 1 and leaves exactly these two status
    // files in it. The status line holds a date, a time, Failed and the reason, and it ends with
    // CR LF.
    const ProcessResult result = bridge.run({"defaults", "--path=" + folder.string()});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(cli::fileNames(folder),
              (std::vector<std::string>{"Data ExtractorStatus.tmp", "finished_bridge.tmp"}));
    EXPECT_TRUE(cli::matches(cli::readFile(folder / "Data ExtractorStatus.tmp"),
                             "\\d{4}/\\d{2}/\\d{2} \\d{2}:\\d{2}:\\d{2}\tFailed\tFailed retrieving default "
                             "settings.\r\n"));
}

namespace
{
// The six setting lines of a school with only a school number.
std::string numberedSchool(const std::string& number)
{
    return "start_setting\n"
           "setting\tdefault\tpath\t\n"
           "setting\tconnection\tdsn\t\n"
           "setting\tconnection\tuser\t\n"
           "setting\tconnection\tpwdencode\t\n"
           "setting\tschool\tdistrict\t\n"
           "setting\tschool\tschool\t" +
           number + "\nend_setting\n";
}

std::string repeated(const std::string& text, int times)
{
    std::string result;
    // Reserving the full size first keeps the large strings built below to one allocation; for
    // example, 1000000 copies of "<a/>" need 4000000 bytes.
    result.reserve(text.size() * static_cast<std::size_t>(times));
    for (int i = 0; i < times; ++i)
        result += text;
    return result;
}

} // namespace

// Time and memory stay in proportion to the file: elements nested deeper than 1000 levels make the file
// malformed, closed or not, and are not read further; many elements side by side are read.
TEST(Defaults, deepAndLargeFiles_areReadInOnePass)
{
    const std::string school = "<QxSchoolConf SchoolNumber=\"7\"/>";
    // levels counts only the <a> wrappers, so with the root and the school element the school sits
    // levels + 2 deep. When closed is false, the document ends right after the school without
    // closing anything.
    const auto nested = [&school](int levels, bool closed)
    {
        return "<QxSchoolConfFile>" + repeated("<a>", levels) + school +
               (closed ? repeated("</a>", levels) + "</QxSchoolConfFile>" : "");
    };
    const std::string oneSchool = "start_progress\t1\n" + numberedSchool("7") + "end_progress\n";
    // 998 wrappers put the school 1000 levels deep, and it is read. 999 wrappers put it 1001 deep,
    // which fails with exit 1, as do the far deeper files.
    expectAnswers({
        {"a school 1000 levels deep", nested(998, true), oneSchool, 0},
        {"a school 1001 levels deep", nested(999, true), emptyProgress, 1},
        {"100000 levels", nested(100000, true), emptyProgress, 1},
        {"1000000 levels never closed", nested(1000000, false), emptyProgress, 1},
        {"1000000 elements side by side",
         "<QxSchoolConfFile>" + repeated("<a/>", 1000000) + school + "</QxSchoolConfFile>", oneSchool, 0},
    });
}

// The file is read as one document: nothing is answered before all of it is read, schools come in document
// order at any depth, names count without their namespace prefix (of two attributes that differ only in it,
// the later one), and the document type's entities and attribute defaults apply.
TEST(Defaults, theFileIsReadAsOneDocument)
{
    // Malformed content or a second root after valid schools still answers no school. Nested
    // schools come out as 1, 2, 3. With namespaces, the later of two SchoolNumber attributes wins,
    // prefixed or not: 8 then 5 gives 5, and 5 then 6 gives 6. The entity n expands to 1 followed
    // by &#50;, the character 2, giving 12. The school without the attribute takes the declared
    // default 9.
    expectAnswers({
        {"malformed after the schools",
         "<QxSchoolConfFile><QxSchoolConf SchoolNumber=\"1\"/><Group></QxSchoolConfFile>", emptyProgress, 1},
        {"a second root element",
         "<QxSchoolConfFile><QxSchoolConf SchoolNumber=\"1\"/></QxSchoolConfFile><QxSchoolConfFile/>",
         emptyProgress, 1},
        {"an undeclared prefix", "<QxSchoolConfFile><x:QxSchoolConf SchoolNumber=\"1\"/></QxSchoolConfFile>",
         emptyProgress, 1},
        {"schools inside schools",
         "<QxSchoolConfFile><QxSchoolConf SchoolNumber=\"1\"><QxSchoolConf SchoolNumber=\"2\"/>"
         "</QxSchoolConf><QxSchoolConf SchoolNumber=\"3\"/></QxSchoolConfFile>",
         "start_progress\t3\n" + numberedSchool("1") + numberedSchool("2") + numberedSchool("3") +
             "end_progress\n",
         0},
        {"a school element as the root", "<QxSchoolConf SchoolNumber=\"1\"/>", emptyProgress, 1},
        {"namespace prefixes",
         "<h:QxSchoolConfFile xmlns:h=\"urn:host\" xmlns:s=\"urn:school\">"
         "<s:QxSchoolConf s:SchoolNumber=\"4\"/>"
         "<QxSchoolConf h:SchoolNumber=\"8\" SchoolNumber=\"5\"/>"
         "<QxSchoolConf SchoolNumber=\"5\" h:SchoolNumber=\"6\"/></h:QxSchoolConfFile>",
         "start_progress\t3\n" + numberedSchool("4") + numberedSchool("5") + numberedSchool("6") +
             "end_progress\n",
         0},
        {"entities and defaults of the document type",
         "<!DOCTYPE QxSchoolConfFile [<!ENTITY n \"1&#50;\">"
         "<!ATTLIST QxSchoolConf SchoolNumber CDATA \"9\">]>"
         "<QxSchoolConfFile><QxSchoolConf SchoolNumber=\"&n;\"/><QxSchoolConf/></QxSchoolConfFile>",
         "start_progress\t2\n" + numberedSchool("12") + numberedSchool("9") + "end_progress\n", 0},
    });
}
