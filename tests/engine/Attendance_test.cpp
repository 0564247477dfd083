// The attendance queries of the engine as SQL, and what the update loads from the shared source database.
#include "engine/ExpEngine.h"

#include "OdbcTestConfiguration.h"
#include "support/TempFolder.h"

#include "foundation/XTextFile.h"
#include "libraries/sqlitewrapper/cpp/Query.h"

#include <gtest/gtest.h>

#include <QDir>

#include <string>
#include <vector>

namespace
{
// The engine connected to the shared source database, recording the SQL of every query it opens.
class AttendanceEngine : public ExpEngine
{
public:
    // Makes sure the shared source database exists before connecting. School '1' and year '2' are
    // the values the expected SQL filters on, as S."SCHOOLSID" = '1' and EA7ACADEMICYEARSID = '2'.
    AttendanceEngine()
    {
        fixtures::OdbcTestConfiguration::instance().sourceDatabase();
        Connect(fixtures::OdbcTestConfiguration::adoConnectionString(fixtures::OdbcTestConfiguration::kSourceDsn)
                    .c_str());
        SetQDEFolder(QString::fromStdString(m_folder.Path()));
        m_schoolNumber = "1";
        m_schoolYear = "2";
    }

    // Records the SQL that BuildQuery yields just before the base class opens the table. Each
    // extraction therefore leaves one string per query it opened, and the real open still runs.
    bool OpenTable(bool run) override
    {
        sql.emplace_back(BuildQuery().CStr());
        return ExpEngine::OpenTable(run);
    }

    // The SQL text of each opened query, in the order the queries were opened.
    std::vector<std::string> sql;
    const TempFolder& Folder() const { return m_folder; }

    using QDEWriter::m_attendanceDb;

protected:
    // A fixed today of 2014-10-05 keeps the enrolment filter's DATEENROLLEDTO >= '2014-10-05' in
    // the expected SQL stable.
    XDate Today() const override
    {
        XDate today;
        today.SetYMD(2014, 10, 5);
        return today;
    }

private:
    TempFolder m_folder;
};

// The attendance cache with both tables, empty.
void CreateCache(AttendanceEngine& engine)
{
    // An ASSERT inside a void helper returns only from the helper. Callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE so the test stops too.
    ASSERT_TRUE(engine.SetAttendanceDatabase(engine.Folder().Path().c_str()));
    ASSERT_TRUE(engine.CreateAttendanceTable("DAILY_ATT"));
    ASSERT_TRUE(engine.CreateAttendanceTable("PERIOD_ATT"));
}

// The content of the one update file in the export folder.
std::string UpdateFile(const AttendanceEngine& engine)
{
    // Update files are found by their .QDW extension and exactly one is expected. Any other count
    // fails the expectation and yields an empty string.
    const QStringList names = QDir(QString::fromStdString(engine.Folder().Path())).entryList({"*.QDW"}, QDir::Files);
    EXPECT_EQ(names.size(), 1);
    return names.size() == 1 ? ReadRawFile(engine.Folder() / names[0].toStdString()) : std::string();
}

XDate Date(int year, int month, int day)
{
    XDate date;
    date.SetYMD(year, month, day);
    return date;
}

// These are shared pieces of the expected attendance SQL: the trailing date and enrolment columns
// with the start of the FROM list, the school join frame, the current-enrolment filter and the
// date window.
const std::string hidden = "A.\"DATEADDED\", A.\"DATECHANGED\", E.\"DATEENROLLEDFROM\", E.\"DATEENROLLEDTO\" FROM "
                           "\"EA7STUDENTS\" S WITH (NOLOCK) , \"EA7APPLICATIONSENROLLMENTS\" E WITH (NOLOCK) , ";
const std::string studentFrame = "  WHERE S.\"SCHOOLSID\" = '1' AND S.\"EA7RECORDSID\" = E.\"EA7RECORDSID\" AND "
                                 "S.\"EA7STUDENTSID\" = A.\"EA7STUDENTSID\"";
const std::string studentFilter = " AND E.\"DATEENROLLEDFROM\" IS NOT NULL AND ( E.\"EA7ACADEMICYEARSID\" = '2' OR  "
                                  "E.\"EA7ACADEMICYEARSID\" IS NULL ) AND E.\"STATUS\" = TBL.\"TABLEENTRIESID\" AND "
                                  "E.\"ACTIVEENROLLMENT\" <> 0 AND ( E.\"DATEENROLLEDTO\" >= '2014-10-05' OR "
                                  "E.\"DATEENROLLEDTO\" IS NULL)";
// Each bound of the window is inclusive and may be met by either date column. A row added on
// 2014-08-01 but changed on 2014-09-03 passes both bounds through DATECHANGED.
const std::string window = " AND ( A.\"DATECHANGED\" >= '2014-09-01' OR A.\"DATEADDED\" >= '2014-09-01') AND ( "
                           "A.\"DATECHANGED\" <= '2014-09-05' OR A.\"DATEADDED\" <= '2014-09-05')";
} // namespace

TEST(AttendanceQueries, eachWindowReadsTheRowsAddedOrChangedInIt)
{
    struct Case
    {
        const char* name;
        // Points to the extraction member that takes the window's start and end dates.
        void (ExpEngine::*extract)(XDate, XDate);
        std::string sql;
    };
    const Case cases[] = {
        {"daily", &ExpEngine::ExtractDailyAttendance, "SELECT S.\"EA7STUDENTSID\", A.\"ATTENDANCEDATE\", A.\"EA7ATTENDANCECODESID\", "
         "A.\"EA7ATTENDANCECODESID\", " + hidden + "\"EA7ATTENDANCEBYDAY\" A WITH (NOLOCK) , \"TABLEENTRIES\" TBL WITH "
         "(NOLOCK) " + studentFrame + studentFilter + window},
        {"period", &ExpEngine::ExtractPeriodAttendance, "SELECT S.\"EA7STUDENTSID\", A.\"ATTENDANCEDATE\", T.\"PERIOD\", A.\"EA7ATTENDANCECODESID\", " + hidden +
             "\"EA7ATTENDANCEBYCLASS\" A WITH (NOLOCK) , \"EA7CLASSTERMMEETINGS\" M WITH (NOLOCK) , "
             "\"EA7TIMETABLEENTRIES\" T WITH (NOLOCK) , \"TABLEENTRIES\" TBL WITH (NOLOCK) " + studentFrame +
             " AND A.\"EA7CLASSTERMMEETINGSID\" = M.\"EA7CLASSTERMMEETINGSID\" AND M.\"EA7TIMETABLEENTRIESID\" = "
             "T.\"EA7TIMETABLEENTRIESID\"" + studentFilter + window},
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.name);
        // Each case gets a fresh engine, so its recorded SQL holds only that case's query.
        AttendanceEngine engine;
        (engine.*row.extract)(Date(2014, 9, 1), Date(2014, 9, 5));
        ASSERT_EQ(engine.sql.size(), 1u);
        EXPECT_EQ(engine.sql[0], row.sql);
    }
}

TEST(CachedAttendanceExport, sendsTheRowsWhoseCodeChanged_underTheirHeader_andMarksThem)
{
    AttendanceEngine engine;
    // CreateCache asserts inside itself, so a failed setup must be caught here for the test to
    // stop.
    ASSERT_NO_FATAL_FAILURE(CreateCache(engine));
    // Daily: an empty header (exported with the whole-day rows), one already exported, one blanked after
    // its export, one never read. Period: no header recorded by a load, so the period block is assumed.
    engine.m_attendanceDb.Execute(
        "INSERT INTO DAILY_ATT (stdkey, attdate, timeframe, header, oldcode, newcode, absent) VALUES "
        "('1', '2024-03-01', 'DAY', '', NULL, 'A', '1'), ('2', '2024-03-01', 'DAY', 'AttTimeFrameRef', 'A', 'A', ''), "
        "('3', '2024-03-01', 'DAY', 'AttTimeFrameRef', 'A', '', ''), "
        "('4', '2024-03-01', 'DAY', 'AttTimeFrameRef', 'A', NULL, '');"
        "INSERT INTO PERIOD_ATT (stdkey, attdate, perkey, header, oldcode, newcode) VALUES "
        "('5', '2024-03-02', '2', 'AttPerRef', NULL, 'T')");

    // The update file is tab-separated. Cached attendance is written between StartUpdate and
    // FinishUpdate, and the marks become visible only after FinishUpdate.
    XTextFile file('\t');
    engine.StartUpdate(&file);
    engine.WriteCachedAttendance();
    // Until the file is in place the marks wait in one open transaction: another reader sees none of them.
    const auto unmarked = [&engine] {
        sqlite::Database reader;
        reader.Open((engine.Folder() / "Attendance/Attendance.db").c_str(), static_cast<const char*>(nullptr),
                    sqlite::OpenReadOnly);
        sqlite::Query count(reader, "SELECT count(*) AS n FROM DAILY_ATT WHERE oldcode IS NULL OR oldcode <> newcode");
        count.Step();
        return std::string(count.StringColumn("n"));
    };
    EXPECT_EQ(unmarked(), "2");
    engine.FinishUpdate();
    EXPECT_EQ(unmarked(), "0");

    // Dates go out as month/day/year and each block ends with '*' and a blank line. Row 1 carries
    // its absent flag 1 and row 3 a blank code. Row 2 (unchanged) and row 4 (NULL new code) are
    // left out, and the period row carries its period key 2.
    const std::string content = UpdateFile(engine);
    const std::string fields = "\tAttAttCodeRef\tAttAttReasonRef\tAttExcused\tAttAbs\tAttTardy\tAttTruant\tAttDiscipline\r\n";
    const std::string expected = "// Cached Daily Attendance\r\nAttStdRef\tAttDate\tAttTimeFrameRef" + fields +
                                 "1\t03/01/2024\tDAY\tA\t\t\t1\t\t\t\r\n3\t03/01/2024\tDAY\t\t\t\t\t\t\t\r\n*\r\n\r\n"
                                 "// Cached Period Attendance\r\nAttStdRef\tAttDate\tAttPerRef" + fields +
                                 "5\t03/02/2024\t2\tT\t\t\t\t\t\t\r\n*\r\n\r\n//  Timing";
    EXPECT_NE(content.find(expected), std::string::npos) << content;

    std::vector<std::string> marks;
    sqlite::Query query(engine.m_attendanceDb,
                        "SELECT stdkey || ':' || ifnull(oldcode, 'NULL') AS mark FROM DAILY_ATT UNION ALL "
                        "SELECT stdkey || ':' || ifnull(oldcode, 'NULL') FROM PERIOD_ATT ORDER BY 1");
    while (query.Step())
        marks.emplace_back(query.StringColumn("mark"));
    // Marking copies newcode into oldcode. Row 1 becomes 'A', row 3 becomes the empty string and
    // row 5 becomes 'T'. Row 4 keeps 'A' because it was never read.
    EXPECT_EQ(marks, (std::vector<std::string>{"1:A", "2:A", "3:", "4:A", "5:T"}));
}

TEST(CachedAttendanceExport, rowsAreMarkedAsTheyAreRead_soAWholeDayRowAndItsTwinGoOutOnce)
{
    AttendanceEngine engine;
    // The two student-1 rows differ only in header. Keys 2 to 5001 then add 5000 changed rows on
    // another date.
    ASSERT_NO_FATAL_FAILURE(CreateCache(engine));
    // A whole-day row and its twin under the empty header with the same key and code: marking the first marks
    // both, so the walk does not send the twin again. Then enough changed rows to fill many pages.
    engine.m_attendanceDb.Execute(
        "INSERT INTO DAILY_ATT (stdkey, attdate, timeframe, header, oldcode, newcode) VALUES "
        "('1', '2024-03-01', 'DAY', 'AttTimeFrameRef', NULL, 'A'), ('1', '2024-03-01', 'DAY', '', NULL, 'A');"
        "WITH RECURSIVE n(i) AS (SELECT 2 UNION ALL SELECT i + 1 FROM n WHERE i < 5001) "
        "INSERT INTO DAILY_ATT (stdkey, attdate, timeframe, header, oldcode, newcode) "
        "SELECT i, '2024-03-04', 'DAY', 'AttTimeFrameRef', NULL, 'T' FROM n");

    XTextFile file('\t');
    engine.StartUpdate(&file);
    engine.WriteCachedAttendance();
    engine.FinishUpdate();

    const std::string content = UpdateFile(engine);
    // Counts occurrences by restarting the search one character after each match.
    const auto count = [&content](const std::string& text) {
        std::size_t found = 0;
        for (std::size_t at = content.find(text); at != std::string::npos; at = content.find(text, at + 1))
            ++found;
        return found;
    };
    // The leading CRLF anchors the match at the start of a row, so the whole-day row and its twin
    // together appear exactly once.
    EXPECT_EQ(count("\r\n1\t03/01/2024\tDAY\tA\t"), 1u);
    // All 5000 generated rows must go out once each, however the walk splits them into pages.
    EXPECT_EQ(count("\t03/04/2024\tDAY\tT\t"), 5000u);
    sqlite::Query unmarked(engine.m_attendanceDb,
                           "SELECT count(*) AS n FROM DAILY_ATT WHERE oldcode IS NULL OR oldcode <> newcode");
    // After the finish no daily row is left with oldcode NULL or different from newcode.
    ASSERT_TRUE(unmarked.Step());
    EXPECT_STREQ(unmarked.StringColumn("n"), "0");
}
