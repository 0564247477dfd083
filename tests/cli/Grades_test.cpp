// The grade and conduct files of a full export over a small generated database.
#include "cli/BridgeProcess_support.h"

#include "OdbcTestConfiguration.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using cli::BridgeProcess;
using cli::ProcessResult;
namespace fs = std::filesystem;

namespace
{
// Golden files sit beside this source: the path up to its last '/' plus the subfolder, so a source
// at /src/tests/cli/Grades_test.cpp reads from /src/tests/cli/golden/grades/.
const std::string goldenFolder =
    std::string(__FILE__).substr(0, std::string(__FILE__).rfind('/')) + "/golden/grades/";

// The four table files the grade and conduct part of the run writes; the tests below check each of
// them against its golden copy or for emptiness.
const std::vector<std::string> gradeFiles = {"StudentGrades.qef", "StudentGrades2.qef", "StudentCndIncident.qef",
                                             "StudentCndOutcome.qef"};

// A twelve-student database of its own per data source name, generated once per test program; its path
// comes back through path.
std::string dataSource(const std::string& name, const std::string& extraSql = "", std::string* path = nullptr)
{
    // Maps each data source name to the database path it was generated at; being static, it lasts
    // for the whole test program, so tests that pass the same name share one database.
    static std::map<std::string, std::string> made;
    if (!made.count(name))
    {
        auto& odbc = fixtures::OdbcTestConfiguration::instance();
        made[name] = odbc.generateDataSource(name, {12, 1});
        // extraSql runs only when the name is first generated; a later call with the same name and
        // different SQL gets the unchanged database.
        if (!extraSql.empty())
            fixtures::runSql(made[name], extraSql);
    }
    // Filled from the cache even when an earlier call made the database, which the session-count
    // test relies on to query it.
    if (path != nullptr)
        *path = made[name];
    return name;
}

ProcessResult runExport(const BridgeProcess& bridge, const fs::path& exportFolder, const std::string& dsn,
                        const std::string& school = "1")
{
    // Every run uses year 2 and demo mode, and its logs go to a logs folder beside the export
    // folder rather than into it.
    return bridge.run({"run", "--dsn=" + dsn, "--user=tester", "--pwd=secret", "--school=" + school, "--year=2",
                       "--path=" + exportFolder.string(),
                       "--logpath=" + (exportFolder.parent_path() / "logs").string(), "--demo"});
}

// The values of one column of a table file, in file order.
std::vector<std::string> column(const std::string& content, std::size_t index)
{
    std::vector<std::string> values;
    for (const std::string& line : cli::lines(content))
    {
        // Skips index tabs from the start of the line, then cuts at the next tab or carriage
        // return: for index 1 of "a\tb\tc\r" start becomes 2 and the value is "b".
        std::size_t start = 0;
        for (std::size_t i = 0; i < index; ++i)
            start = line.find('\t', start) + 1;
        values.push_back(line.substr(start, line.find_first_of("\t\r", start) - start));
    }
    return values;
}
} // namespace

TEST(GradesRun, aFullExport_writesTheGradeAndConductFiles_asTheGoldenFilesHoldThem)
{
    BridgeProcess bridge;
    const fs::path exportFolder = bridge.root() / "export";
    const ProcessResult result = runExport(bridge, exportFolder, dataSource("GradesGolden"));

    ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_EQ(result.err, "");
    // With (?s) each .* spans lines: the four grade and conduct lines must follow one another
    // directly, some time after the Permission to Treat line, and the output must end with
    // end_progress and bridge_complete.
    EXPECT_TRUE(cli::matches(cli::answerLines(result.out),
                             "(?s).*inc_progress\tReading Permission to Treat...\n.*"
                             "inc_progress\tReading Student Grades \\(Percentage\\)...\n"
                             "inc_progress\tReading Student Grades \\(Letter\\)...\n"
                             "inc_progress\tReading Student Conduct...\n"
                             "inc_progress\tReading Student Conduct Outcomes...\n"
                             ".*end_progress\nbridge_complete\n"))
        << cli::answerLines(result.out);
    for (const std::string& name : gradeFiles)
    {
        SCOPED_TRACE(name);
        // A byte-for-byte comparison, so line endings and column order count as much as the
        // values.
        EXPECT_EQ(cli::readFile(exportFolder / name), cli::readFile(goldenFolder + name));
    }
    const std::string header = cli::readFile(exportFolder / "Education Edge.QDE");
    // Each block must appear verbatim in the header file; the two grade records end with an extra
    // blank line while the conduct records end right after the '*' line, and the last block
    // declares the two custom incident fields.
    for (const char* block :
         {"// Student Grades (Percentage)\r\nGrdStdRef\tGrdSecRef\tGrdBinRef\tGrdKind\tGrdValue\r\n"
          "#include \"StudentGrades.qef\"\r\n*\r\n\r\n",
          "// Student Grades (Letter)\r\nGrdStdRef\tGrdSecRef\tGrdBinRef\tGrdKind\tGrdValue\r\n"
          "#include \"StudentGrades2.qef\"\r\n*\r\n\r\n",
          "// Student Conduct\r\nCndInPerpStdRef\tCndInKey\tCndInTypeRef\tCndInDate\tCndInRoomRef\t"
          "CndInReferrerStaffRef\tCndInNote\tCndInLetterSent\tCndInSchool\r\n#include \"StudentCndIncident.qef\"\r\n*\r\n",
          "// Student Conduct Outcomes\r\nCndOutTargetStdRef\tCndOutInRef\tCndOutKey\tCndOutTypeRef\tCndOutStatusRef\t"
          "CndOutDate\tCndOutStartTime\tCndOutEndTime\tCndOutRoomRef\tCndOutRefereeStaffRef\r\n"
          "#include \"StudentCndOutcome.qef\"\r\n*\r\n",
          "#customcndinfield \"LetterSent\" \"Letter Sent\" \"noformat\"\r\n"
          "#customcndinfield \"School\" \"School\" \"noformat\"\r\n"})
        EXPECT_NE(header.find(block), std::string::npos) << block << "\nin\n" << header;
}

TEST(GradesRun, anIncidentOfAYearWithTwoSessions_andItsOutcomes_areEachWrittenOnce)
{
    std::string path;
    // The same name as the first test, so this reuses that database and only asks for its path to
    // query it directly.
    const std::string dsn = dataSource("GradesGolden", "", &path);
    // The selected year has three sessions (the calendar's and two of the grades), and one more has no year.
    EXPECT_EQ(fixtures::querySql(path, "SELECT COUNT(*) FROM EA7SESSIONS WHERE EA7ACADEMICYEARSID = 2 OR "
                                       "EA7ACADEMICYEARSID IS NULL"),
              (std::vector<std::vector<std::string>>{{"4"}}));
    BridgeProcess bridge;
    const fs::path exportFolder = bridge.root() / "export";
    ASSERT_EQ(runExport(bridge, exportFolder, dsn).exitCode, 0);

    // Zero-based column 1 of the incident file is CndInKey and column 2 of the outcome file is
    // CndOutKey in the header records; a second session of the year must not repeat a row.
    const std::vector<std::string> incidents = column(cli::readFile(exportFolder / "StudentCndIncident.qef"), 1);
    const std::vector<std::string> outcomes = column(cli::readFile(exportFolder / "StudentCndOutcome.qef"), 2);
    // The included students' incidents (the withdrawn student's 5003 and the other school's 5005 are not).
    EXPECT_EQ(incidents, (std::vector<std::string>{"5001", "5002", "5004"}));
    EXPECT_EQ(outcomes, (std::vector<std::string>{"5001", "5002", "5004"}));
}

TEST(GradesRun, aSchoolWithoutGradesOrConductOfIncludedStudents_writesEmptyFilesWithTheirHeaders)
{
    BridgeProcess bridge;
    const fs::path exportFolder = bridge.root() / "export";
    // School 2's students have no grades; their one incident (5005) belongs to student 2, who is not included.
    const ProcessResult result = runExport(bridge, exportFolder, dataSource("GradesGolden"), "2");
    ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
    for (const std::string& name : gradeFiles)
    {
        SCOPED_TRACE(name);
        EXPECT_TRUE(fs::exists(exportFolder / name));
        // Each file exists but is empty, and the header file still names them, as the
        // StudentGrades2 check below confirms for one.
        EXPECT_EQ(cli::readFile(exportFolder / name), "");
    }
    const std::string header = cli::readFile(exportFolder / "Education Edge.QDE");
    EXPECT_NE(header.find("#include \"StudentGrades2.qef\""), std::string::npos);
}

TEST(GradesRun, aDatabaseWithoutTranslationEntries_stopsAtTheLetterFile_afterThePercentageFile)
{
    BridgeProcess bridge;
    const fs::path exportFolder = bridge.root() / "export";
    // A name of its own, so dropping the table leaves the GradesGolden database the other tests
    // share untouched.
    const ProcessResult result =
        runExport(bridge, exportFolder, dataSource("GradesNoTranslations", "DROP TABLE EA7TRANSLATIONENTRIES;"));

    // Exit code 1 and the table name in the output mark the failure; the percentage file is
    // finished and matches its golden copy, while the letter file, both conduct files and the
    // header file are never written.
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.out.find("EA7TRANSLATIONENTRIES"), std::string::npos) << result.out;
    const std::vector<std::string> names = cli::fileNames(exportFolder);
    const std::set<std::string> present(names.begin(), names.end());
    EXPECT_EQ(cli::readFile(exportFolder / "StudentGrades.qef"), cli::readFile(goldenFolder + "StudentGrades.qef"));
    for (const char* absent : {"StudentGrades2.qef", "StudentCndIncident.qef", "StudentCndOutcome.qef",
                               "Education Edge.QDE"})
        EXPECT_FALSE(present.count(absent)) << absent;
}
