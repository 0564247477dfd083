// Attendance through the real program: the update runs ("--att") with their update files and the attendance
// cache, and the attendance codes file of the full export.
#include "cli/BridgeProcess_support.h"

#include "OdbcTestConfiguration.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <map>
#include <optional>
#include <random>

using cli::BridgeProcess;
using cli::ProcessResult;
namespace fs = std::filesystem;

namespace
{
const std::string goldenFolder =
    std::string(__FILE__).substr(0, std::string(__FILE__).rfind('/')) + "/golden/attendance/";

// A twelve-student database of its own per data source name; returns the database path.
std::string sourceDatabase(const std::string& name)
{
    static std::map<std::string, std::string> made;
    if (!made.count(name))
        made[name] = fixtures::OdbcTestConfiguration::instance().generateDataSource(name, {12, 1});
    return made[name];
}

ProcessResult runBridge(const BridgeProcess& bridge, const fs::path& exportFolder, const std::string& dsn,
                        const std::string& mode, const std::string& year = "2")
{
    return bridge.run({"run", "--dsn=" + dsn, "--user=tester", "--pwd=secret", "--school=1", "--year=" + year,
                       "--path=" + exportFolder.string(),
                       "--logpath=" + (exportFolder.parent_path() / "logs").string(), mode});
}

// The update files of the folder in name order (which is their time order).
std::vector<std::string> updateFiles(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const std::string& name : cli::fileNames(folder))
    {
        if (name.ends_with(".QDW"))
            names.push_back(name);
    }
    return names;
}

// The sections of an update file: from its heading to its timing block.
std::string sectionsOf(const std::string& content)
{
    const std::size_t start = content.find("// Import Files and Headers");
    const std::size_t end = content.find("//  Timing");
    if (start == std::string::npos || end == std::string::npos)
        return "(no sections in: " + content + ")";
    return content.substr(start, end - start);
}

const std::string emptyBlocks = "// Import Files and Headers\r\n//\r\n\r\n"
                                "// Cached Daily Attendance\r\n"
                                "AttStdRef\tAttDate\tAttTimeFrameRef\tAttAttCodeRef\tAttAttReasonRef\tAttExcused\t"
                                "AttAbs\tAttTardy\tAttTruant\tAttDiscipline\r\n*\r\n\r\n"
                                "// Cached Period Attendance\r\n"
                                "AttStdRef\tAttDate\tAttPerRef\tAttAttCodeRef\tAttAttReasonRef\tAttExcused\t"
                                "AttAbs\tAttTardy\tAttTruant\tAttDiscipline\r\n*\r\n\r\n";

std::string cacheValue(const fs::path& exportFolder, const std::string& sql)
{
    const auto rows = fixtures::querySql((exportFolder / "Attendance" / "Attendance.db").string(), sql);
    return rows.empty() || rows[0].empty() ? "(none)" : rows[0][0];
}
} // namespace

TEST(Attendance, updates_sendTheChangedAttendanceOnce_andAgainOnlyWhenItsCodeChanges)
{
    BridgeProcess bridge;
    const fs::path exportFolder = bridge.root() / "export";
    const std::string database = sourceDatabase("AttendanceUpdates");

    const ProcessResult first = runBridge(bridge, exportFolder, "AttendanceUpdates", "--att");
    ASSERT_EQ(first.exitCode, 0) << first.out << first.err;
    const std::string answers = cli::answerLines(first.out);
    EXPECT_TRUE(cli::matches(answers, "(?s).*inc_progress\tReading Student Daily Attendance \\(08/26/2014 to "
                                      "09/01/2014\\)\\.\\.\\.\n.*inc_progress\tReading Student Period Attendance "
                                      "\\(\\d\\d/\\d\\d/2015 to 06/20/2015\\)\\.\\.\\.\n.*bridge_complete\n"))
        << answers;
    std::vector<std::string> files = updateFiles(exportFolder);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE(cli::matches(files[0], "Update \\d{14}\\.QDW"));
    const std::string content = cli::readFile(exportFolder / files[0]);
    EXPECT_TRUE(content.find("#pragma update \"") != std::string::npos);
    EXPECT_EQ(sectionsOf(content), cli::readFile(goldenFolder + "first-update.txt"));
    // Every exported row counts as exported; students outside the selection never reached the cache.
    EXPECT_EQ(cacheValue(exportFolder, "SELECT count(*) FROM DAILY_ATT"), "15");
    EXPECT_EQ(cacheValue(exportFolder, "SELECT count(*) FROM PERIOD_ATT WHERE oldcode IS NOT newcode"), "0");
    // No temporary file is left behind.
    for (const std::string& name : cli::fileNames(exportFolder))
        EXPECT_FALSE(name.ends_with(".partial")) << name;

    // Nothing changed: a file with the frame and the empty blocks only.
    const ProcessResult second = runBridge(bridge, exportFolder, "AttendanceUpdates", "--att");
    ASSERT_EQ(second.exitCode, 0) << second.out << second.err;
    files = updateFiles(exportFolder);
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(sectionsOf(cli::readFile(exportFolder / files[1])), emptyBlocks);

    // One code changed on the last day of the school year, which the next window covers.
    fixtures::runSql(database, "UPDATE EA7ATTENDANCEBYDAY SET EA7ATTENDANCECODESID = 3, DATECHANGED = '2015-06-20' "
                               "WHERE EA7ATTENDANCEBYDAYID = 1");
    const ProcessResult third = runBridge(bridge, exportFolder, "AttendanceUpdates", "--att");
    ASSERT_EQ(third.exitCode, 0) << third.out << third.err;
    files = updateFiles(exportFolder);
    ASSERT_EQ(files.size(), 3u);
    std::string expected = emptyBlocks;
    expected.insert(expected.find("*\r\n"), "1\t09/02/2014\tDAY\t3\t\t\t\t\t\t\r\n");
    EXPECT_EQ(sectionsOf(cli::readFile(exportFolder / files[2])), expected);
    EXPECT_EQ(cacheValue(exportFolder, "SELECT oldcode FROM DAILY_ATT WHERE stdkey = '1' AND attdate = '2014-09-02'"),
              "3");
}

namespace
{
// The "Reading ..." lines of one attendance table among the answer lines.
std::vector<std::string> windowLines(const std::string& answers, const std::string& title)
{
    std::vector<std::string> found;
    for (const std::string& line : cli::lines(answers))
    {
        if (line.starts_with("inc_progress\tReading " + title + " ("))
            found.push_back(line);
    }
    return found;
}

std::vector<std::string> sortedLines(const std::string& text)
{
    std::vector<std::string> sorted = cli::lines(text);
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}
} // namespace

TEST(Attendance, aYearWithoutDates_orAYearThatDoesNotExist_readsOneOpenWindowPerTable_thenFewFromTheUpdateDate)
{
    const struct
    {
        const char* name;
        const char* dsn;
        const char* sql;
        const char* year;
        // The sections of the first update file: every attendance row up to today, or none.
        bool allRows;
    } cases[] = {
        {"a year without dates", "AttendanceUndatedYear",
         "UPDATE EA7ACADEMICYEARS SET STARTDATE = NULL, ENDDATE = NULL WHERE EA7ACADEMICYEARSID = 2", "2", true},
        {"a year number that does not exist", "AttendanceUnknownYear", "", "99", false},
        {"a calendar year taken for the school year", "AttendanceUnknownYear", "", "2015", false},
    };
    std::string today = cli::todayUtc(); // yyyy-MM-dd
    today = today.substr(5, 2) + "/" + today.substr(8, 2) + "/" + today.substr(0, 4);
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.name);
        fixtures::OdbcTestConfiguration::instance().dataSourceOnce(row.dsn, {12, 1}, row.sql);
        BridgeProcess bridge;
        const fs::path exportFolder = bridge.root() / "export";

        const ProcessResult first = runBridge(bridge, exportFolder, row.dsn, "--att", row.year);
        ASSERT_EQ(first.exitCode, 0) << first.err;
        std::string answers = cli::answerLines(first.out);
        // No start bound: one window up to today per table.
        for (const char* title : {"Student Daily Attendance", "Student Period Attendance"})
            EXPECT_EQ(windowLines(answers, title),
                      std::vector<std::string>{"inc_progress\tReading " + std::string(title) + " ( to " + today +
                                               ")..."});
        // The whole run, under the total that the progress count announces (its formula does not know the
        // school year's dates).
        EXPECT_TRUE(cli::matches(answers, "inc_progress\tStarting Execution\\.\\.\\.\n"
                                          "start_progress\t\\d+\n"
                                          "inc_progress\tReading Table Entries LUT\\.\\.\\.\n"
                                          "inc_progress\tReading Country Codes LUT\\.\\.\\.\n"
                                          "inc_progress\tReading Included Students LUT\\.\\.\\.\n"
                                          "inc_progress\tReading Student Daily Attendance\\.\\.\\.\n"
                                          "inc_progress\tReading Student Daily Attendance \\( to [\\d/]+\\)\\.\\.\\.\n"
                                          "inc_progress\tReading Student Period Attendance\\.\\.\\.\n"
                                          "inc_progress\tReading Student Period Attendance \\( to [\\d/]+\\)\\.\\.\\.\n"
                                          "inc_progress\tReading Cached Daily Attendance\\.\\.\\.\n"
                                          "inc_progress\tReading Cached Period Attendance\\.\\.\\.\n"
                                          "inc_progress\tExport complete\\.\n"
                                          "end_progress\n"
                                          "bridge_complete\n"))
            << answers;

        std::vector<std::string> files = updateFiles(exportFolder);
        ASSERT_EQ(files.size(), 1u);
        // The same rows as the windowed update of the dated year; the cache keeps them in the order read.
        EXPECT_EQ(sortedLines(sectionsOf(cli::readFile(exportFolder / files[0]))),
                  sortedLines(row.allRows ? cli::readFile(goldenFolder + "first-update.txt") : emptyBlocks));
        EXPECT_EQ(cacheValue(exportFolder, "SELECT count(*) FROM DAILY_ATT"), row.allRows ? "15" : "0");
        const std::string config = cli::readFile(exportFolder / "SchoolConfig.xml");
        EXPECT_NE(config.find("<LastSchoolYear LastSchoolYearValue=\"" + std::string(row.year) + "\"/>"),
                  std::string::npos)
            << config;
        EXPECT_TRUE(cli::matches(config, "(?s).*<UpdateDate UpdateDateValue=\"\\d\\d-\\w{3}-\\d{4}\"/>.*")) << config;

        // The next update starts from the stored update date less the overlap: a few windows, nothing new.
        const ProcessResult second = runBridge(bridge, exportFolder, row.dsn, "--att", row.year);
        ASSERT_EQ(second.exitCode, 0) << second.err;
        answers = cli::answerLines(second.out);
        for (const char* title : {"Student Daily Attendance", "Student Period Attendance"})
        {
            const std::vector<std::string> windows = windowLines(answers, title);
            ASSERT_GE(windows.size(), 1u) << answers;
            EXPECT_LE(windows.size(), 4u) << answers;
            EXPECT_TRUE(windows.back().ends_with(" to " + today + ")...")) << windows.back();
        }
        files = updateFiles(exportFolder);
        ASSERT_EQ(files.size(), 2u);
        EXPECT_EQ(sectionsOf(cli::readFile(exportFolder / files[1])), emptyBlocks);
    }
}

TEST(Attendance, aChangedConfiguration_clearsTheEarlierUpdateFiles_theHostFolders_andTheCache)
{
    BridgeProcess bridge;
    const fs::path exportFolder = bridge.root() / "export";
    sourceDatabase("AttendanceConfig");
    ASSERT_EQ(runBridge(bridge, exportFolder, "AttendanceConfig", "--att").exitCode, 0);
    ASSERT_EQ(updateFiles(exportFolder).size(), 1u);
    cli::writeFile(exportFolder / "PAT" / "period.dat", "p");
    cli::writeFile(exportFolder / "DAT" / "daily.dat", "d");
    cli::writeFile(exportFolder / "AATP1" / "inner.dat", "a");
    cli::writeFile(exportFolder / "AATD-file", "plain");
    cli::writeFile(exportFolder / "Students.qef", "kept\r\n");

    // Another school year: a changed configuration, and windows in which no attendance was added.
    const ProcessResult result = runBridge(bridge, exportFolder, "AttendanceConfig", "--att", "1");
    ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_NE(result.out.find("Bridge Configuration Changed."), std::string::npos);
    // Only this run's file, with no rows: the earlier one (which had rows) is gone, whatever their names.
    const std::vector<std::string> files = updateFiles(exportFolder);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(sectionsOf(cli::readFile(exportFolder / files[0])), emptyBlocks);
    for (const char* gone : {"PAT", "DAT", "AATP1", "AATD-file"})
        EXPECT_FALSE(fs::exists(exportFolder / gone)) << gone;
    EXPECT_EQ(cli::readFile(exportFolder / "Students.qef"), "kept\r\n");
    // The cache started over: the rows of the earlier year are gone.
    EXPECT_EQ(cacheValue(exportFolder, "SELECT count(*) FROM DAILY_ATT"), "0");
    EXPECT_EQ(cacheValue(exportFolder, "SELECT count(*) FROM PERIOD_ATT"), "0");
}

namespace
{
// While it lives, no file that this process or a program it starts writes grows past the limit: the writes
// fail as on a full disk (SIGXFSZ ignored, so the write reports the error instead of ending the process).
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
        m_savedHandler = std::signal(SIGXFSZ, SIG_IGN);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_savedHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_saved{};
    void (*m_savedHandler)(int) = nullptr;
};
} // namespace

// A cache that cannot be written for any reason but damage fails the run: no update file, no new update date,
// and the cache is neither set aside nor harmed.
TEST(Attendance, aCacheThatCannotBeWritten_failsTheRun_withoutAnUpdateFile_orANewUpdateDate)
{
    struct Case
    {
        const char* name;
        std::function<void(const fs::path&)> prepare;
        rlim_t fileSizeLimit; // 0: none
        bool needsNonRoot;
        const char* error;
    };
    const Case cases[] = {
        {"a folder in its place",
         [](const fs::path& cache)
         {
             fs::remove(cache);
             fs::create_directories(cache);
         },
         0, false, "Sql Error:  (db not open) (sqlite::Database::Execute)"},
        // No cache page can be written past the first one.
        {"a full disk", [](const fs::path&) {}, 4096, false,
         "Attendance: the cache could not be written (DAILY_ATT)."},
        // Root writes a read-only file all the same: this case needs a non-root user.
        {"a read-only file", [](const fs::path& cache) { fs::permissions(cache, fs::perms::owner_read); }, 0,
         true, "Attendance: the cache could not be written (DAILY_ATT)."},
    };
    const std::string database = sourceDatabase("AttendanceBroken");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.needsNonRoot && RunningAsRoot())
            continue;
        BridgeProcess bridge;
        const fs::path exportFolder = bridge.root() / "export";
        const fs::path cache = exportFolder / "Attendance" / "Attendance.db";
        ASSERT_EQ(runBridge(bridge, exportFolder, "AttendanceBroken", "--att").exitCode, 0);
        const std::string config = cli::readFile(exportFolder / "SchoolConfig.xml");
        // A changed code in the next window: the run has a row to write into the cache.
        fixtures::runSql(database,
                         "UPDATE EA7ATTENDANCEBYDAY SET EA7ATTENDANCECODESID = EA7ATTENDANCECODESID % 4 + 1, "
                         "DATECHANGED = '2015-06-20' WHERE EA7ATTENDANCEBYDAYID = 1");
        c.prepare(cache);

        ProcessResult result;
        {
            std::optional<FileSizeLimit> limit;
            if (c.fileSizeLimit > 0)
                limit.emplace(c.fileSizeLimit);
            result = runBridge(bridge, exportFolder, "AttendanceBroken", "--att");
        }
        EXPECT_EQ(result.exitCode, 1) << result.out;
        EXPECT_NE(result.out.find(std::string("\t\t") + c.error + "\n"), std::string::npos) << result.out;
        EXPECT_EQ(cli::answerLines(result.out).find("bridge_complete"), std::string::npos);
        EXPECT_EQ(updateFiles(exportFolder).size(), 1u);
        for (const std::string& name : cli::fileNames(exportFolder))
            EXPECT_FALSE(name.ends_with(".partial")) << name;
        EXPECT_EQ(cli::readFile(exportFolder / "SchoolConfig.xml"), config);
        EXPECT_EQ(result.out.find("set aside"), std::string::npos);
        if (fs::is_regular_file(cache))
        {
            EXPECT_EQ(cli::fileNames(exportFolder / "Attendance"), std::vector<std::string>{"Attendance.db"});
            EXPECT_EQ(cacheValue(exportFolder, "PRAGMA quick_check"), "ok");
        }
    }
}

namespace
{
// A damaged cache in place of the one a first run left.
void truncateToHalf(const fs::path& cache)
{
    fs::resize_file(cache, fs::file_size(cache) / 2);
}

void randomBytes(const fs::path& cache)
{
    std::mt19937 generator(17);
    std::string bytes(fs::file_size(cache), '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(generator());
    cli::writeFile(cache, bytes);
    // Journal files that SQLite leaves alone (no hot journal, no log of a database in WAL mode) go with it.
    cli::writeFile(cache.string() + "-journal", std::string(1, '\0') + "stale journal of the damaged cache");
    cli::writeFile(cache.string() + "-shm", "shm of the damaged cache");
}

void wrongSchema(const fs::path& cache)
{
    fs::remove(cache);
    fixtures::runSql(cache.string(), "CREATE TABLE DAILY_ATT (stdkey VARCHAR(100), attdate DATETIME, "
                                     "timeframe VARCHAR(100), code VARCHAR(10));"
                                     "INSERT INTO DAILY_ATT VALUES ('1', '2014-09-02', 'DAY', '2');");
}

void periodTableAsView(const fs::path& cache)
{
    fixtures::runSql(cache.string(),
                     "DROP TABLE PERIOD_ATT; CREATE VIEW PERIOD_ATT AS SELECT * FROM DAILY_ATT;");
}

// The files of the cache folder whose names the set-aside cache takes.
std::vector<std::string> setAsideFiles(const fs::path& exportFolder)
{
    std::vector<std::string> names;
    for (const std::string& name : cli::fileNames(exportFolder / "Attendance"))
    {
        if (name != "Attendance.db")
            names.push_back(name);
    }
    return names;
}
} // namespace

// A cache that SQLite reports corrupt or not a database, or whose tables lack what the program needs, is set
// aside under a dated name with its journal files, and a new one started: the run succeeds and sends all
// attendance again (a repeat, never a loss), and the runs after it go on as usual.
TEST(Attendance, aDamagedCache_isSetAside_andTheUpdateSendsEverythingAgain)
{
    struct Case
    {
        const char* name;
        std::function<void(const fs::path&)> damage;
        std::vector<std::string> journals; // the set-aside journal files' suffixes
    };
    const Case cases[] = {
        {"truncated", truncateToHalf, {}},
        {"random bytes", randomBytes, {"-journal", "-shm"}},
        {"a table without the columns it needs", wrongSchema, {}},
        {"a view in place of a table", periodTableAsView, {}},
    };
    sourceDatabase("AttendanceDamaged");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        BridgeProcess bridge;
        const fs::path exportFolder = bridge.root() / "export";
        const fs::path cache = exportFolder / "Attendance" / "Attendance.db";
        ASSERT_EQ(runBridge(bridge, exportFolder, "AttendanceDamaged", "--att").exitCode, 0);
        c.damage(cache);
        const std::string damaged = cli::readFile(cache);

        const ProcessResult result = runBridge(bridge, exportFolder, "AttendanceDamaged", "--att");
        ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
        EXPECT_TRUE(cli::matches(result.out,
                                 "(?s).*\nlog\tError        \t\\d\\d:\\d\\d:\\d\\d\t[^\t\n]*\tAttendance: "
                                 "the cache [^\n]*Attendance\\.db is damaged \\([^\n]+\\); it is set "
                                 "aside as Attendance damaged \\d{14}\\.db, and a new cache sends all "
                                 "attendance again\\.\n.*"))
            << result.out;
        const std::vector<std::string> aside = setAsideFiles(exportFolder);
        ASSERT_EQ(aside.size(), 1 + c.journals.size());
        EXPECT_TRUE(cli::matches(aside[0], "Attendance damaged \\d{14}\\.db")) << aside[0];
        EXPECT_EQ(cli::readFile(exportFolder / "Attendance" / aside[0]), damaged);
        for (std::size_t i = 0; i < c.journals.size(); ++i)
            EXPECT_EQ(aside[1 + i], aside[0] + c.journals[i]);
        std::vector<std::string> files = updateFiles(exportFolder);
        ASSERT_EQ(files.size(), 2u);
        EXPECT_EQ(sectionsOf(cli::readFile(exportFolder / files[1])),
                  cli::readFile(goldenFolder + "first-update.txt"));
        EXPECT_EQ(cacheValue(exportFolder, "SELECT count(*) FROM DAILY_ATT WHERE oldcode IS NOT newcode"),
                  "0");

        // The new cache serves the next run: nothing changed, nothing sent, nothing set aside.
        const ProcessResult next = runBridge(bridge, exportFolder, "AttendanceDamaged", "--att");
        ASSERT_EQ(next.exitCode, 0) << next.out << next.err;
        files = updateFiles(exportFolder);
        ASSERT_EQ(files.size(), 3u);
        EXPECT_EQ(sectionsOf(cli::readFile(exportFolder / files[2])), emptyBlocks);
        EXPECT_EQ(setAsideFiles(exportFolder), aside);
    }
}

TEST(Attendance, theFullExport_endsWithTheAttendanceCodes)
{
    BridgeProcess bridge;
    const fs::path exportFolder = bridge.root() / "export";
    sourceDatabase("AttendanceCodes");
    const ProcessResult result = runBridge(bridge, exportFolder, "AttendanceCodes", "--demo");
    ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
    // Code type 1 is an absence; every other type, NULL included, a tardy.
    EXPECT_EQ(cli::readFile(exportFolder / "AttCodes.qef"), "1\tA\tAbsent\t1\t0\r\n"
                                                            "2\tT\tTardy\t0\t1\r\n"
                                                            "3\tE\tEarly Leave\t0\t1\r\n"
                                                            "4\tX\tUnmarked\t0\t1\r\n");
    EXPECT_TRUE(updateFiles(exportFolder).empty());
}
