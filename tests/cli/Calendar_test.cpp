// The school calendar and timetable files, the students' schedule files and the student photos of a full
// export over a small generated database.
#include "cli/BridgeProcess_support.h"

#include "OdbcTestConfiguration.h"
#include "platform/ImageConverter.h"
#include "support/TestImages.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

using cli::BridgeProcess;
using cli::ProcessResult;
namespace fs = std::filesystem;

namespace
{
// The golden files sit in golden/calendar next to this source file, found by cutting __FILE__ at
// its last "/".
const std::string goldenFolder =
    std::string(__FILE__).substr(0, std::string(__FILE__).rfind('/')) + "/golden/calendar/";

// The export files that must equal their golden copies byte for byte.
const std::vector<std::string> calendarFiles = {"Calendar.qef", "Days.qef",         "BellSchedule.qef",
                                                "Rooms.qef",    "Terms.qef",        "StudentSched.qef",
                                                "StudentTrack.qef"};

// The database of the name, generated (with the extra statements) once per test program.
std::string database(const std::string& name, const std::string& extraSql = "")
{
    // Caches per name for the whole test program. A later call with the same name returns at once
    // and ignores any different extraSql.
    static std::map<std::string, bool> made;
    if (!made[name])
    {
        const std::string path = fixtures::OdbcTestConfiguration::instance().generateDataSource(name, {12, 1});
        if (!extraSql.empty())
            fixtures::runSql(path, extraSql);
        made[name] = true;
    }
    return name;
}

// A full export of school 1, year 2.
ProcessResult runExport(const BridgeProcess& bridge, const fs::path& exportFolder, const std::string& dsn)
{
    // The log path is a "logs" folder next to the export folder, outside the export itself.
    return bridge.run({"run", "--dsn=" + dsn, "--user=tester", "--pwd=secret", "--school=1", "--year=2",
                       "--path=" + exportFolder.string(), "--logpath=" + (exportFolder.parent_path() / "logs").string(),
                       "--demo"});
}

// The field names of the file's header record: the line before its include line.
std::string headerLineOf(const std::string& qde, const std::string& fileName)
{
    // The file is split only at "\n", so each line keeps its "\r". That is why the include line is
    // compared with a trailing "\r".
    const std::vector<std::string> lines = cli::lines(qde);
    // The loop starts at 1 so there is always a line before the match. An include on the first
    // line, or no include at all, yields "".
    for (std::size_t i = 1; i < lines.size(); ++i)
        if (lines[i] == "#include \"" + fileName + "\"\r")
            return lines[i - 1];
    return "";
}

std::string bmpLiteral(int width, int height)
{
    // Gives an SQL value for the PHOTO column, built from an image of the given width and height.
    return support::BlobLiteral(support::BmpImage(width, height));
}
} // namespace

TEST(CalendarRun, theCalendarTimetableAndScheduleFiles_areAsTheGoldenFilesHoldThem)
{
    BridgeProcess bridge;
    const fs::path exportFolder = bridge.root() / "export";
    const ProcessResult result = runExport(bridge, exportFolder, database("CalendarGolden"));
    ASSERT_EQ(result.exitCode, 0) << result.out << result.err;

    // (?s) lets "." cross line ends. The progress lines must come in this order, and ".*" allows
    // other lines where it appears.
    EXPECT_TRUE(cli::matches(cli::answerLines(result.out), "(?s).*start_progress\t\\d+\n"
                                                             "(inc_progress\tReading [^\n]* LUT...\n)+"
                                                             "inc_progress\tReading Calendar...\n"
                                                             "inc_progress\tReading Rotation Days...\n"
                                                             "inc_progress\tReading Bell Schedule...\n"
                                                             "inc_progress\tReading Tumbles...\n"
                                                             "inc_progress\tReading Rooms...\n"
                                                             "inc_progress\tReading Terms...\n"
                                                             "inc_progress\tReading Sections...\n"
                                                             "inc_progress\tReading Section Schedules...\n"
                                                             "inc_progress\tReading Section Teachers...\n"
                                                             "inc_progress\tReading Student Demographics...\n.*"
                                                             "inc_progress\tReading Student Schedules...\n"
                                                             "inc_progress\tReading Student Calendar...\n.*"
                                                             "inc_progress\tReading Student Photos...\n.*"))
        << result.out;
    // SCOPED_TRACE names the file in any failure report from this iteration.
    for (const std::string& name : calendarFiles)
    {
        SCOPED_TRACE(name);
        // TARVEX_UPDATE_GOLDEN=1 rewrites the golden files from this run, for review in the diff.
        if (std::getenv("TARVEX_UPDATE_GOLDEN"))
            cli::writeFile(goldenFolder + name, cli::readFile(exportFolder / name));
        EXPECT_EQ(cli::readFile(exportFolder / name), cli::readFile(goldenFolder + name));
    }
    // Year 2 has one session: every student names it.
    const std::string qde = cli::readFile(exportFolder / "Education Edge.QDE");
    // The StdCalRef field must be declared in the Students.qef header record of the .QDE file.
    EXPECT_NE(headerLineOf(qde, "Students.qef").find("StdCalRef"), std::string::npos) << qde;
    for (const std::string& line : cli::lines(cli::readFile(exportFolder / "Students.qef")))
        EXPECT_NE(line.find("\t1\t"), std::string::npos) << line;
}

TEST(CalendarRun, aSessionWithoutYear_countsForEveryYear_andTwoSessionsDropTheCalendarColumn)
{
    // Session 9 has no year, and one student is linked to it. The expected rows below show that it
    // is exported for year 2.
    const std::string dsn = database("CalendarOpenSession", R"(
INSERT INTO EA7SESSIONS VALUES (9, NULL, 1, 'Summer school');
INSERT INTO EA7SCHEDULEDATES VALUES (90, 9, '2015-07-06 00:00:00', 1, NULL, 2);
INSERT INTO EA7TERMS VALUES (90, 9, 999, '2015-07-06', '2015-07-31');
INSERT INTO EA7STUDENTSESSIONS VALUES (90, 1, 9);
)");
    BridgeProcess bridge;
    const fs::path exportFolder = bridge.root() / "export";
    const ProcessResult result = runExport(bridge, exportFolder, dsn);
    ASSERT_EQ(result.exitCode, 0) << result.out << result.err;

    const std::string calendar = cli::readFile(exportFolder / "Calendar.qef");
    // The row of session 9 with its date written as MM/DD/YYYY and its fields ending in CR LF.
    EXPECT_NE(calendar.find("9\t07/06/2015\t1\t\t2\t2\t2\r\n"), std::string::npos) << calendar;
    EXPECT_NE(cli::readFile(exportFolder / "Terms.qef").find("90\t999\t07/06/2015\t07/31/2015\r\n"), std::string::npos);
    EXPECT_NE(cli::readFile(exportFolder / "StudentTrack.qef").find("1\t9\r\n"), std::string::npos);
    const std::string qde = cli::readFile(exportFolder / "Education Edge.QDE");
    // Once a student belongs to more than one session, the StdCalRef field is left out of the
    // Students.qef header.
    EXPECT_EQ(headerLineOf(qde, "Students.qef").find("StdCalRef"), std::string::npos) << qde;
}

TEST(CalendarRun, aYearWithoutSessions_writesEmptyFilesWithTheirHeaderRecords)
{
    BridgeProcess bridge;
    const fs::path exportFolder = bridge.root() / "export";
    // No --logpath here. Year 3 has no sessions in this fixture.
    const ProcessResult result = bridge.run({"run", "--dsn=" + database("CalendarGolden"), "--user=tester",
                                             "--pwd=secret", "--school=1", "--year=3",
                                             "--path=" + exportFolder.string(), "--demo"});
    ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
    const std::string qde = cli::readFile(exportFolder / "Education Edge.QDE");
    for (const char* name : {"Calendar.qef", "Days.qef", "BellSchedule.qef", "Terms.qef"})
    {
        SCOPED_TRACE(name);
        EXPECT_TRUE(fs::exists(exportFolder / name));
        // Each file exists but is empty, while the .QDE file still declares its header record.
        EXPECT_EQ(cli::readFile(exportFolder / name), "");
        EXPECT_NE(headerLineOf(qde, name), "");
    }
    // The rooms do not depend on the year.
    EXPECT_EQ(cli::readFile(exportFolder / "Rooms.qef"), cli::readFile(goldenFolder + "Rooms.qef"));
    EXPECT_EQ(headerLineOf(qde, "Students.qef").find("StdCalRef"), std::string::npos) << qde;
}

TEST(CalendarRun, studentPhotos_becomeJpegFiles_skippingUnsafeNamesAndUndecodableData)
{
    // Included students of school 1: 1, 3, 7, 9 and 11 (5 is withdrawn).
    const std::string dsn = database("CalendarPhotos", "UPDATE EA7RECORDS SET PHOTO = NULL;\n"
                                                       "UPDATE EA7RECORDS SET PHOTO = " + bmpLiteral(3, 2) +
                                                           " WHERE EA7RECORDSID IN (1, 5, 9, 11);\n"
                                                           "UPDATE EA7RECORDS SET PHOTO = " + bmpLiteral(4, 5) +
                                                           ", USERDEFINEDID = '  ' WHERE EA7RECORDSID = 7;\n"
                                                           "UPDATE EA7RECORDS SET PHOTO = X'89504E470D0A1A0A0000000D4948'"
                                                           " WHERE EA7RECORDSID = 3;\n"
                                                           "UPDATE EA7RECORDS SET USERDEFINEDID = '../x' WHERE "
                                                           "EA7RECORDSID = 9;\n"
                                                           "UPDATE EA7RECORDS SET USERDEFINEDID = 'a/b' WHERE "
                                                           "EA7RECORDSID = 11;\n");
    BridgeProcess bridge;
    const fs::path exportFolder = bridge.root() / "export";
    const ProcessResult result = runExport(bridge, exportFolder, dsn);
    ASSERT_EQ(result.exitCode, 0) << result.out << result.err;

    const fs::path students = exportFolder / "Extracted Photos" / "Students";
    // fileNames sorts, so "7.jpg" comes before "S0001.jpg". Record 7's blank identifier gives the
    // file name "7".
    EXPECT_EQ(cli::fileNames(students), (std::vector<std::string>{"7.jpg", "S0001.jpg"}));
    // The names are paired with the source widths. The heights are checked separately: 2 for width
    // 3 and 5 for width 4.
    const std::pair<const char*, std::size_t> sizes[] = {{"S0001.jpg", 3}, {"7.jpg", 4}};
    for (const auto& [name, width] : sizes)
    {
        SCOPED_TRACE(name);
        const std::string jpeg = cli::readFile(students / name);
        const platform::ImageInfo info =
            platform::ReadImageInfo(reinterpret_cast<const unsigned char*>(jpeg.data()), jpeg.size());
        EXPECT_EQ(info.format, platform::ImageFormat::Jpeg);
        EXPECT_EQ(info.width, width);
        EXPECT_EQ(info.height, width == 3 ? 2u : 5u);
    }
    // Neither unsafe identifier may create a file outside the Students folder or a subfolder
    // inside it.
    EXPECT_FALSE(fs::exists(exportFolder / "Extracted Photos" / "x.jpg"));
    EXPECT_FALSE(fs::exists(students / "a"));

    // The log file name contains today's UTC date, which matches the TZ=UTC the child runs with.
    const std::string log = cli::readFile(exportFolder / ("Education_Edge-1-" + cli::todayUtc() + ".log"));
    // Each photo not written at level 8 (Debug), the count of the table at level 7 (Informational).
    for (const char* line : {"Debug         ExpEngine::WritePhotos: Photo \"../x\" skipped: the identifier cannot be a "
                             "file name\r\n",
                             "Debug         ExpEngine::WritePhotos: Photo \"a/b\" skipped: the identifier cannot be a "
                             "file name\r\n",
                             "Debug         ExpEngine::WritePhotos: Photo \"S0003\" skipped: ",
                             "Informational ExpEngine::WritePhotos: Student Photos: 3 photo(s) skipped\r\n"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;

    // A second run keeps the files there.
    cli::writeFile(students / "S0001.jpg", "kept");
    // The second run must leave an existing photo file as it is rather than overwrite it.
    ASSERT_EQ(runExport(bridge, exportFolder, dsn).exitCode, 0);
    EXPECT_EQ(cli::readFile(students / "S0001.jpg"), "kept");
}

TEST(CalendarRun, staffPhotos_ofTheSchoolsActiveStaff_becomeJpegFilesInTheirOwnFolder)
{
    // Every record has a photo; one active staff member of school 1 has no user id, so its file takes the
    // faculty key.
    const std::string path =
        fixtures::OdbcTestConfiguration::instance().generateDataSource("CalendarStaffPhotos", {12, 1});
    // The update needs the path that generateDataSource returns, so this test builds its own data
    // source instead of using database().
    fixtures::runSql(path, "UPDATE EA7RECORDS SET PHOTO = " + bmpLiteral(2, 2) + ";\n"
                           "UPDATE EA7RECORDS SET USERDEFINEDID = '' WHERE EA7RECORDSID = (SELECT MIN(F.EA7RECORDSID) "
                           "FROM EA7FACULTY F JOIN EA7FACULTYSCHOOLS FS ON FS.EA7FACULTYID = F.EA7FACULTYID "
                           "WHERE FS.SCHOOLSID = 1 AND F.TERMINATED = 0);\n");
    std::vector<std::string> expected;
    // Mirrors the export's naming rule: a blank user id falls back to the faculty key. DISTINCT
    // and ORDER BY 1 give a sorted list without duplicates, comparable with fileNames.
    for (const auto& row : fixtures::querySql(path, "SELECT DISTINCT CASE WHEN R.USERDEFINEDID = '' THEN F.EA7FACULTYID "
                                                    "ELSE R.USERDEFINEDID END || '.jpg' FROM EA7RECORDS R "
                                                    "JOIN EA7FACULTY F ON F.EA7RECORDSID = R.EA7RECORDSID "
                                                    "JOIN EA7FACULTYSCHOOLS FS ON FS.EA7FACULTYID = F.EA7FACULTYID "
                                                    "WHERE FS.SCHOOLSID = 1 AND F.TERMINATED = 0 ORDER BY 1"))
        expected.push_back(row[0]);
    // The fixture has terminated staff and staff of the other school, who get no file.
    ASSERT_LT(expected.size(),
              std::stoul(fixtures::querySql(path, "SELECT COUNT(*) FROM EA7FACULTY")[0][0]));

    BridgeProcess bridge;
    const fs::path exportFolder = bridge.root() / "export";
    const ProcessResult result = runExport(bridge, exportFolder, "CalendarStaffPhotos");
    ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
    // The staff photos add their own progress line, checked anywhere in the output.
    EXPECT_NE(result.out.find("inc_progress\tReading Staff Photos...\n"), std::string::npos) << result.out;

    const fs::path staff = exportFolder / "Extracted Photos" / "Staff";
    ASSERT_EQ(cli::fileNames(staff), expected);
    for (const std::string& name : expected)
    {
        SCOPED_TRACE(name);
        const std::string jpeg = cli::readFile(staff / name);
        const platform::ImageInfo info =
            platform::ReadImageInfo(reinterpret_cast<const unsigned char*>(jpeg.data()), jpeg.size());
        EXPECT_EQ(info.format, platform::ImageFormat::Jpeg);
        // Only the width is checked; every source image here is 2 by 2.
        EXPECT_EQ(info.width, 2u);
    }
}
