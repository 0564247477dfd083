// The SQL of the calendar, timetable, schedule and photo queries.
#include "engine/ExpEngine.h"

#include "OdbcTestConfiguration.h"

#include <QDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{
// The engine with school '12' and year '5', connected to the shared source database; it records the SQL of each
// query instead of running it.
class SqlEngine : public ExpEngine
{
public:
    // Makes sure the shared source database exists before connecting. School '12' and year '5' are
    // what the expected SQL filters on.
    SqlEngine()
    {
        fixtures::OdbcTestConfiguration::instance().sourceDatabase();
        Connect(fixtures::OdbcTestConfiguration::adoConnectionString(fixtures::OdbcTestConfiguration::kSourceDsn).c_str());
        m_schoolNumber = "12";
        m_schoolYear = "5";
        // The folder name carries the process id, so test programs running at once do not share
        // it. The destructor removes it with everything written into it.
        m_folder = std::filesystem::temp_directory_path() / ("calendar-sql-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_folder);
        SetQDEFolder(QString::fromStdString(m_folder.string()));
    }
    ~SqlEngine() override { std::filesystem::remove_all(m_folder); }

    // Runs one extractor and returns the SQL of the last query it opened, or an empty string if it
    // opened none. Clearing first keeps one case's SQL out of the next, since all cases share one
    // engine.
    std::string SqlOf(void (ExpEngine::*extractor)())
    {
        m_sql.clear();
        (this->*extractor)();
        return m_sql;
    }

    // The base OpenTable is never called, so each query is only built and never run. The extractor
    // sees false as the result of every open.
    bool OpenTable(bool) override
    {
        m_sql = BuildQuery().CStr();
        return false;
    }

protected:
    // A fixed today of 2014-10-05 is what the student filter's DATEENROLLEDTO bound is checked
    // against.
    XDate Today() const override
    {
        XDate today;
        today.SetYMD(2014, 10, 5);
        return today;
    }

private:
    std::string m_sql;
    std::filesystem::path m_folder;
};

// The hint has a space on each side, so tables are joined by " , ", and the last one is followed
// by three spaces before WHERE.
const std::string nolock = " WITH (NOLOCK) ";
// For example, from({{"EA7ROOMS","R"},{"EA7ROOMSCHOOLS","RS"}}) gives ' FROM "EA7ROOMS" R WITH
// (NOLOCK) , "EA7ROOMSCHOOLS" RS WITH (NOLOCK)   WHERE '.
std::string from(const std::vector<std::pair<const char*, const char*>>& tables)
{
    std::string text = " FROM ";
    for (std::size_t i = 0; i < tables.size(); ++i)
        text += std::string(i ? ", " : "") + "\"" + tables[i].first + "\" " + tables[i].second + nolock;
    return text + "  WHERE ";
}
// For alias S this gives ' AND ( S."EA7ACADEMICYEARSID" = '5' OR  S."EA7ACADEMICYEARSID" IS NULL
// )', with two spaces after OR. Rows with no year also pass it.
std::string yearClause(const char* alias)
{
    const std::string column = std::string(alias) + ".\"EA7ACADEMICYEARSID\"";
    return " AND ( " + column + " = '5' OR  " + column + " IS NULL )";
}
// Keeps students whose enrolment has a start date, belongs to year 5 or to none, has a status
// found in TABLEENTRIES, is active and has not ended before today.
const std::string studentFilter =
    " AND E.\"DATEENROLLEDFROM\" IS NOT NULL AND ( E.\"EA7ACADEMICYEARSID\" = '5' OR  E.\"EA7ACADEMICYEARSID\" IS "
    "NULL ) AND E.\"STATUS\" = TBL.\"TABLEENTRIESID\" AND E.\"ACTIVEENROLLMENT\" <> 0 AND ( E.\"DATEENROLLEDTO\" >= "
    "'2014-10-05' OR E.\"DATEENROLLEDTO\" IS NULL)";
} // namespace

TEST(CalendarSql, eachExtractor_buildsItsQueryAsTheGoldenSqlHoldsIt)
{
    struct Case
    {
        const char* name;
        void (ExpEngine::*extractor)();
        std::string sql;
    };
    // Calendar selects the cycle-day id three times, and Rooms filters on the school alone with no
    // year clause. Student Schedules is the only case that adds an ORDER BY, on descending student
    // id.
    const Case cases[] = {
        {"Calendar", &ExpEngine::ExtractCalendar,
         "SELECT C.\"EA7SESSIONSID\", C.\"SCHEDULEDATE\", C.\"INSESSION\", C.\"NOTES\", C.\"EA7CYCLEDAYSID\", "
         "C.\"EA7CYCLEDAYSID\", C.\"EA7CYCLEDAYSID\"" +
             from({{"EA7SCHEDULEDATES", "C"}, {"EA7SESSIONS", "S"}}) +
             "C.\"EA7SESSIONSID\" = S.\"EA7SESSIONSID\"" + yearClause("S")},
        {"Rotation Days", &ExpEngine::ExtractRotationDays,
         "SELECT DISTINCT D.\"EA7CYCLEDAYSID\", D.\"DAY\", D.\"DESCRIPTION\", D.\"SEQUENCE\"" +
             from({{"EA7CYCLEDAYS", "D"}, {"EA7TIMETABLEENTRIES", "B"}, {"EA7SESSIONS", "C"}}) +
             "B.\"EA7CYCLEDAYSID\" = D.\"EA7CYCLEDAYSID\" AND C.\"EA7TIMETABLESID\" = B.\"EA7TIMETABLESID\"" +
             yearClause("C")},
        {"Bell Schedule", &ExpEngine::ExtractBellSchedule,
         "SELECT DISTINCT TTE.\"EA7CYCLEDAYSID\", TTE.\"STARTTIME\", TTE.\"ENDTIME\", TTE.\"SEQUENCE\"" +
             from({{"EA7CLASSTERMS", "CT"},
                   {"EA7STUDENTCOURSETERMS", "SCT"},
                   {"EA7CLASSES", "C"},
                   {"EA7STUDENTCOURSES", "SC"},
                   {"EA7CLASSTERMMEETINGS", "CTM"},
                   {"EA7TIMETABLEENTRIES", "TTE"},
                   {"EA7SESSIONS", "S"}}) +
             "CT.\"EA7CLASSTERMSID\" = SCT.\"EA7CLASSTERMSID\" AND C.\"EA7CLASSESID\" = CT.\"EA7CLASSESID\" AND "
             "SCT.\"EA7STUDENTCOURSESID\" = SC.\"EA7STUDENTCOURSESID\" AND CT.\"EA7CLASSTERMSID\" = "
             "CTM.\"EA7CLASSTERMSID\" AND CTM.\"EA7TIMETABLEENTRIESID\" = TTE.\"EA7TIMETABLEENTRIESID\" AND "
             "SC.\"EA7SESSIONSID\" = S.\"EA7SESSIONSID\"" +
             yearClause("S")},
        {"Rooms", &ExpEngine::ExtractRooms,
         "SELECT R.\"EA7ROOMSID\", R.\"ROOMID\"" + from({{"EA7ROOMS", "R"}, {"EA7ROOMSCHOOLS", "RS"}}) +
             "R.\"EA7ROOMSID\" = RS.\"EA7ROOMSID\" AND RS.\"SCHOOLSID\" = '12'"},
        {"Terms", &ExpEngine::ExtractTerms,
         "SELECT T.\"EA7TERMSID\", T.\"TERMID\", T.\"STARTDATE\", T.\"ENDDATE\"" +
             from({{"EA7TERMS", "T"}, {"EA7SESSIONS", "C"}}) + "C.\"EA7SESSIONSID\" = T.\"EA7SESSIONSID\"" +
             yearClause("C")},
        {"Student Schedules", &ExpEngine::ExtractStudentSchedules,
         "SELECT DISTINCT S.\"EA7STUDENTSID\", T.\"EA7CLASSESID\", SCT.\"WITHDRAWNDATE\", E.\"DATEENROLLEDFROM\", "
         "E.\"DATEENROLLEDTO\"" +
             from({{"EA7STUDENTS", "S"},
                   {"EA7APPLICATIONSENROLLMENTS", "E"},
                   {"EA7STUDENTCOURSES", "SC"},
                   {"EA7STUDENTCOURSETERMS", "SCT"},
                   {"EA7CLASSTERMS", "T"},
                   {"EA7CLASSES", "SEC"},
                   {"EA7COURSES", "C"},
                   {"EA7SESSIONS", "CAL"},
                   {"TABLEENTRIES", "TBL"}}) +
             "S.\"SCHOOLSID\" = '12'" + yearClause("CAL") +
             " AND S.\"EA7RECORDSID\" = E.\"EA7RECORDSID\" AND S.\"EA7STUDENTSID\" = SC.\"EA7STUDENTSID\" AND "
             "SC.\"EA7STUDENTCOURSESID\" = SCT.\"EA7STUDENTCOURSESID\" AND SCT.\"EA7CLASSTERMSID\" = "
             "T.\"EA7CLASSTERMSID\" AND SC.\"EA7SESSIONSID\" = CAL.\"EA7SESSIONSID\" AND C.\"EA7COURSESID\" = "
             "SEC.\"EA7COURSESID\" AND SEC.\"EA7CLASSESID\" = T.\"EA7CLASSESID\"" +
             studentFilter + " ORDER BY S.\"EA7STUDENTSID\" DESC"},
        {"Student Calendar", &ExpEngine::ExtractStudentCalendar,
         "SELECT DISTINCT S.\"EA7STUDENTSID\", SC.\"EA7SESSIONSID\", E.\"DATEENROLLEDFROM\", E.\"DATEENROLLEDTO\"" +
             from({{"EA7STUDENTS", "S"},
                   {"EA7APPLICATIONSENROLLMENTS", "E"},
                   {"EA7STUDENTSESSIONS", "SC"},
                   {"EA7SESSIONS", "C"},
                   {"TABLEENTRIES", "TBL"}}) +
             "S.\"SCHOOLSID\" = '12'" + yearClause("C") +
             " AND S.\"EA7RECORDSID\" = E.\"EA7RECORDSID\" AND S.\"EA7STUDENTSID\" = SC.\"EA7STUDENTSID\" AND "
             "SC.\"EA7SESSIONSID\" = C.\"EA7SESSIONSID\"" +
             studentFilter},
        {"Student Photos", &ExpEngine::ExtractStudentPhotos,
         "SELECT S.\"EA7STUDENTSID\", R.\"USERDEFINEDID\", R.\"PHOTO\", E.\"DATEENROLLEDFROM\", E.\"DATEENROLLEDTO\"" +
             from({{"EA7STUDENTS", "S"}, {"EA7RECORDS", "R"}, {"EA7APPLICATIONSENROLLMENTS", "E"}, {"TABLEENTRIES", "TBL"}}) +
             "S.\"SCHOOLSID\" = '12' AND S.\"EA7RECORDSID\" = R.\"EA7RECORDSID\" AND S.\"EA7RECORDSID\" = "
             "E.\"EA7RECORDSID\"" +
             studentFilter},
    };
    // One engine serves every case, because SqlOf clears the captured text before each extractor.
    SqlEngine engine;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(engine.SqlOf(c.extractor), c.sql);
    }
}
