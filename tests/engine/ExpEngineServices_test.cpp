/*
 * Checks the engine's services against the shared source database: the school-year start and end
 * dates looked up from the run's year, and the exact SQL that the date, school-list, school-check
 * and teacher-bridge services build. A subclass connects when it is constructed and sets the year
 * field directly. It records each query's text before the base class executes it, so one test can
 * compare the whole sequence in order. The queries really run, so the date cases depend on the
 * rows the source database holds.
 */
#include "engine/ExpEngine.h"

#include "OdbcTestConfiguration.h"

#include "dataaccess/SchoolListItem.h"

#include <gtest/gtest.h>

#include <QString>

#include <string>
#include <vector>

namespace
{
// The engine on the run's open connection to the shared source database, the school year set directly.
class DatesEngine : public ExpEngine
{
public:
    // The fixture's source database is requested first, with its result unused, and only then is
    // the connection string for its data source name opened.
    DatesEngine()
    {
        fixtures::OdbcTestConfiguration::instance().sourceDatabase();
        Connect(fixtures::OdbcTestConfiguration::adoConnectionString(fixtures::OdbcTestConfiguration::kSourceDsn)
                    .c_str());
    }

    // Sets the year field as a run parameter would and lets the engine fill start and end by
    // reference, so whatever they held before stays when no row comes back.
    void Dates(const char* year, XDate& start, XDate& end)
    {
        m_schoolYear = year;
        DetermineSchoolStartEndDates(start, end);
    }

    // Every query the services run, as written for SQL Server.
    int ExecuteQuery() override
    {
        // The text is taken and stored before the base class runs the query, so a query that then
        // fails is still recorded.
        m_queries.push_back(BuildQuery().CStr());
        return ExpEngine::ExecuteQuery();
    }

    // Query texts in execution order; never cleared, so a test sees every query since
    // construction.
    std::vector<std::string> m_queries;
};
} // namespace

// All cases share one connected engine, and start and end are fresh default dates each time. A
// default date formats as empty text, so an empty expected value means the lookup left the dates
// untouched.
TEST(ExpEngineServices, schoolDates_comeFromTheRunsYear)
{
    struct Case
    {
        const char* year;
        const char* start;
        const char* end;
    };
    // School 1's years of the source database: 1 is 2013-2014, 2 is 2014-2015.
    const Case cases[] = {
        {"1", "08/26/2013", "06/20/2014"},
        {"2", "08/26/2014", "06/20/2015"},
        // No row: the dates keep what they held.
        {"99", "", ""},
        {"2' OR '1'='1", "", ""},
    };
    // The case with quotes in the year expects no dates: the whole text is compared as one year id
    // that matches nothing, rather than adding conditions that would match rows.
    DatesEngine engine;
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.year);
        XDate start;
        XDate end;
        engine.Dates(row.year, start, end);
        EXPECT_EQ(start.Format("mm/dd/yyyy"), row.start);
        EXPECT_EQ(end.Format("mm/dd/yyyy"), row.end);
    }
}

// Disconnecting first makes the date query fail; the preset day numbers 1000 and 2000 must come
// back unchanged, the same rule as the no-row case.
TEST(ExpEngineServices, schoolDates_aFailedQueryKeepsTheDatesItHad)
{
    DatesEngine engine;
    engine.Disconnect();
    XDate start(1000);
    XDate end(2000);
    engine.Dates("2", start, end);
    EXPECT_EQ(start, XDate(1000));
    EXPECT_EQ(end, XDate(2000));
}

// Drives four services in a set order and compares the recorded SQL with golden text, including
// the NOLOCK hints, the OR ... IS NULL year clause and the doubled quote in 'O''Neill'.
TEST(ExpEngineServices, theServicesQueries_asSqlServerReadsThem)
{
    const std::string dsn = fixtures::OdbcTestConfiguration::kSourceDsn;
    DatesEngine engine;
    XDate start;
    XDate end;
    engine.Dates("5", start, end);
    XVector<StringPair> teachers(5, CompareByKey);
    ParamMap params;
    // Only user, pwd, dsn and school are filled; user and pwd get a throwaway x, and school 12
    // shows up as the FSCH.SCHOOLSID literal in the bridge query.
    for (const char* key : {"user", "pwd", "dsn"})
        params[QString::fromLatin1(key)] = QString::fromStdString(key == std::string("dsn") ? dsn : "x");
    params[QStringLiteral("school")] = QStringLiteral("12");
    XVector<SchoolListItem> schools(5, CompareByKey);
    engine.LoadingSchoolList(schools, dsn.c_str(), "x", "x");
    engine.ValidateSchoolNumber(dsn.c_str(), "x", "x", "O'Neill");
    // Last: its DISTINCT stays on for the object's later queries (each command runs in a process of its own).
    engine.LoadBridgeList(teachers, "teacher", params);
    // The loaded items are released with their matching delete helpers before the comparison,
    // which needs only the recorded texts.
    DeleteStringPairs(&teachers);
    DeleteSchoolListItems(&schools);

    const std::vector<std::string> expected = {
        "SELECT A.\"STARTDATE\", A.\"ENDDATE\" FROM \"EA7ACADEMICYEARS\" A WITH (NOLOCK)   WHERE "
        "A.\"EA7ACADEMICYEARSID\" = '5' OR A.\"EA7ACADEMICYEARSID\" IS NULL",
        "SELECT SCH.\"SCHOOLSID\", SCH.\"DESCRIPTION\" FROM \"SCHOOLS\" SCH WITH (NOLOCK)  ",
        "SELECT S.\"SCHOOLSID\" FROM \"SCHOOLS\" S WITH (NOLOCK)   WHERE S.\"SCHOOLSID\" = 'O''Neill'",
        "SELECT DISTINCT FAC.\"EA7FACULTYID\", REC.\"USERDEFINEDID\", REC.\"LASTNAME\", REC.\"FIRSTNAME\", "
        "REC.\"MIDDLENAME\", REC.\"EA7RECORDSID\", FAC.\"EA7RECORDSID\", FSCH.\"EA7FACULTYID\", "
        "FAC.\"EA7FACULTYID\", FSCH.\"SCHOOLSID\", FAC.\"TERMINATED\", case REC.\"LASTNAME\" when '' then 1 "
        "else 0 end as order1 FROM \"EA7RECORDS\" REC WITH (NOLOCK) , \"EA7FACULTY\" FAC WITH (NOLOCK) , "
        "\"EA7FACULTYSCHOOLS\" FSCH WITH (NOLOCK)   WHERE REC.\"EA7RECORDSID\" = FAC.\"EA7RECORDSID\" AND "
        "FAC.\"EA7FACULTYID\" = FSCH.\"EA7FACULTYID\" AND FSCH.\"SCHOOLSID\" = '12' AND FAC.\"TERMINATED\" = 0 "
        "ORDER BY order1, REC.\"LASTNAME\", REC.\"FIRSTNAME\", REC.\"MIDDLENAME\", REC.\"USERDEFINEDID\"",
    };
    EXPECT_EQ(engine.m_queries, expected);
}
