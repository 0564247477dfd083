// The section files: their queries, the calendar column of the sections and the rows of the generated classes.
#include "engine/ExtractorRun_support.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
// The FROM and WHERE shared by the tumble and schedule files: seven tables joined in a chain from
// class terms to sessions, limited by SqlYearClause on the session. The first condition is
// appended straight after SqlFrom's text. No school condition appears, which is why both schools
// get the same schedule rows below.
const std::string classMeetings =
    SqlFrom({{"EA7CLASSTERMS", "CT"},
          {"EA7STUDENTCOURSETERMS", "SCT"},
          {"EA7CLASSES", "C"},
          {"EA7STUDENTCOURSES", "SC"},
          {"EA7CLASSTERMMEETINGS", "CTM"},
          {"EA7TIMETABLEENTRIES", "TTE"},
          {"EA7SESSIONS", "S"}}) +
    "CT.\"EA7CLASSTERMSID\" = SCT.\"EA7CLASSTERMSID\" AND C.\"EA7CLASSESID\" = CT.\"EA7CLASSESID\" AND "
    "SCT.\"EA7STUDENTCOURSESID\" = SC.\"EA7STUDENTCOURSESID\" AND CT.\"EA7CLASSTERMSID\" = CTM.\"EA7CLASSTERMSID\" "
    "AND CTM.\"EA7TIMETABLEENTRIESID\" = TTE.\"EA7TIMETABLEENTRIESID\" AND SC.\"EA7SESSIONSID\" = "
    "S.\"EA7SESSIONSID\"" +
    SqlYearClause("S");

// Classes of school '1' in the year: EA7TERMS ties each class term to a session, and the year
// clause applies to that session (CAL).
const std::string sectionsSql =
    "SELECT DISTINCT S.\"EA7CLASSESID\", S.\"EA7COURSESID\", C.\"COURSENAME\"" +
    SqlFrom({{"EA7CLASSES", "S"}, {"EA7COURSES", "C"}, {"EA7CLASSTERMS", "T"}, {"EA7SESSIONS", "CAL"}, {"EA7TERMS", "TE"}}) +
    "C.\"SCHOOLSID\" = '1'" + SqlYearClause("CAL") +
    " AND C.\"EA7COURSESID\" = S.\"EA7COURSESID\" AND S.\"EA7CLASSESID\" = T.\"EA7CLASSESID\" AND "
    "TE.\"EA7SESSIONSID\" = CAL.\"EA7SESSIONSID\" AND TE.\"EA7TERMSID\" = T.\"EA7TERMSID\"";

using Rows = std::vector<std::vector<std::string>>;

// Takes the rows by value and sorts them lexicographically, so comparisons ignore the order the
// database returned.
Rows sorted(Rows rows)
{
    std::sort(rows.begin(), rows.end());
    return rows;
}
} // namespace

TEST(SectionFiles, eachQuery_isTheGoldenSql)
{
    struct Case
    {
        const char* name;
        void (ExpEngine::*extractor)();
        std::string sql;
    };
    // Tumbles alone adds an ORDER BY; SectionStaff links timetable entries to block meetings
    // through PERIOD.
    const Case cases[] = {
        {"Tumbles.qef", &ExpEngine::ExtractTumbles,
         "SELECT DISTINCT TTE.\"EA7CYCLEDAYSID\", TTE.\"PERIOD\", TTE.\"SEQUENCE\"" + classMeetings +
             " ORDER BY TTE.\"EA7CYCLEDAYSID\", TTE.\"SEQUENCE\""},
        {"Sections.qef", &ExpEngine::ExtractSections, sectionsSql},
        {"SectionSchedule.qef", &ExpEngine::ExtractSectionSchedules,
         "SELECT DISTINCT C.\"EA7CLASSESID\", C.\"EA7COURSESID\", CT.\"EA7TERMSID\", CTM.\"EA7CYCLEDAYSID\", "
         "TTE.\"PERIOD\", CTM.\"EA7ROOMSID\"" +
             classMeetings},
        {"SectionStaff.qef", &ExpEngine::ExtractSectionTeachers,
         "SELECT DISTINCT S.\"EA7CLASSESID\", CT.\"EA7FACULTYID\"" +
             SqlFrom({{"EA7CLASSES", "S"},
                   {"EA7COURSES", "C"},
                   {"EA7CLASSTERMS", "T"},
                   {"EA7CLASSTERMMEETINGS", "M"},
                   {"EA7FACULTYCLASSTERMMEETINGS", "CT"},
                   {"EA7TIMETABLEENTRIES", "TTE"},
                   {"EA7BLOCKMEETINGS", "B"},
                   {"EA7SESSIONS", "CAL"},
                   {"EA7TERMS", "TE"}}) +
             "C.\"SCHOOLSID\" = '1'" + SqlYearClause("CAL") +
             " AND C.\"EA7COURSESID\" = S.\"EA7COURSESID\" AND S.\"EA7CLASSESID\" = T.\"EA7CLASSESID\" AND "
             "T.\"EA7CLASSTERMSID\" = M.\"EA7CLASSTERMSID\" AND M.\"EA7CLASSTERMMEETINGSID\" = "
             "CT.\"EA7CLASSTERMMEETINGSID\" AND TTE.\"EA7TIMETABLEENTRIESID\" = M.\"EA7TIMETABLEENTRIESID\" AND "
             "TE.\"EA7SESSIONSID\" = CAL.\"EA7SESSIONSID\" AND TE.\"EA7TERMSID\" = T.\"EA7TERMSID\" AND "
             "TTE.\"PERIOD\" = B.\"PERIOD\""},
    };
    // Queries returns every query the extractor ran, so each is expected to run exactly one.
    ExtractorRun run(extractorSource("SectionsSql"));
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(run.Queries(row.extractor), std::vector<std::string>{row.sql});
    }
}

TEST(SectionFiles, theCalendarColumn_endsEverySectionOnlyWithExactlyOneSession)
{
    const std::vector<std::string> threeColumns = {"SecKey", "SecCrsRef", "SecName"};
    {
        // The calendar file has not run: no session.
        ExtractorRun run(extractorSource("SectionsSql"));
        EXPECT_EQ(run.Queries(&ExpEngine::ExtractSections), std::vector<std::string>{sectionsSql});
        EXPECT_EQ(run.LastHeaderNames(), threeColumns);
        for (const auto& row : run.ExportRows("Sections.qef"))
            EXPECT_EQ(row.size(), 3u);
    }
    {
        // Two sessions in the year: the host could not tell which one a section follows.
        ExtractorRun run(extractorSource("SectionsTwoSessions",
                                         "INSERT INTO EA7SESSIONS (EA7SESSIONSID, EA7ACADEMICYEARSID) VALUES (7190, NULL);"
                                         "INSERT INTO EA7SCHEDULEDATES (EA7SCHEDULEDATESID, EA7SESSIONSID, SCHEDULEDATE) "
                                         "VALUES (7190, 7190, '2015-07-06');"));
        // Running the calendar extractor first fills CalendarRefs; the extra session 7190, with no
        // year and one schedule date, makes two.
        run.Queries(&ExpEngine::ExtractCalendar);
        // ASSERT stops here if the setup did not produce two sessions, since the header check
        // below would otherwise prove nothing.
        ASSERT_EQ(run.CalendarRefs().Count(), 2u);
        run.Queries(&ExpEngine::ExtractSections);
        EXPECT_EQ(run.LastHeaderNames(), threeColumns);
    }
    ExtractorRun run(extractorSource("SectionsSql"));
    // With exactly one session set, its reference is appended as a fourth field to every row. The
    // query itself stays unchanged, so the column is added outside the SQL.
    run.SetOneCalendarSession("CAL-1");
    EXPECT_EQ(run.Queries(&ExpEngine::ExtractSections), std::vector<std::string>{sectionsSql});
    EXPECT_EQ(run.LastHeaderNames(), (std::vector<std::string>{"SecKey", "SecCrsRef", "SecName", "SecCalRef"}));
    // The literal is split after \xE7 because a hex escape would otherwise also take the hex digit
    // "a" that follows.
    EXPECT_EQ(sorted(run.ExportRows("Sections.qef")), (Rows{{"7101", "7101", "Algebra I", "CAL-1"},
                                                            {"7102", "7102", "Fran\xE7" "ais 9e", "CAL-1"},
                                                            {"7104", "7101", "Algebra I", "CAL-1"}}));
}

TEST(SectionFiles, eachFile_holdsTheClassesItsQueryAllowsForTheSchool)
{
    // School 1's courses are 7101 and 7102, school 2's 7103. Class 7104 has no enrolled student, 7105 meets only in
    // the year before, 7106 has no course.
    struct Case
    {
        const char* school;
        const char* file;
        void (ExpEngine::*extractor)();
        Rows rows;
    };
    // Columns are class, course, term, cycle day, period and room, in the order of the
    // SectionSchedule query.
    const Rows schedules = {{"1", "1", "1", "", "", ""},
                            {"2", "2", "1", "", "", ""},
                            {"3", "", "2", "", "", ""},
                            {"7101", "7101", "1", "1", "1", "1"},
                            {"7101", "7101", "1", "1", "2", "2"},
                            {"7101", "7101", "2", "2", "3", "2"},
                            {"7102", "7102", "1", "2", "7199", "3"},
                            {"7103", "7103", "1", "1", "1", "4"},
                            {"7106", "", "1", "2", "7199", "1"}};
    const Case cases[] = {
        // Classes without an enrolled student of the year still have their sections.
        {"1", "Sections.qef", &ExpEngine::ExtractSections,
         {{"7101", "7101", "Algebra I"}, {"7102", "7102", "Fran\xE7" "ais 9e"}, {"7104", "7101", "Algebra I"}}},
        {"2", "Sections.qef", &ExpEngine::ExtractSections, {{"7103", "7103", "Biology"}}},
        // One row per teacher and class; a meeting in a period of no block meeting gives no teacher (4 of 7101).
        {"1", "SectionStaff.qef", &ExpEngine::ExtractSectionTeachers,
         {{"7101", "1"}, {"7102", "4"}, {"7102", "5"}, {"7104", "1"}}},
        {"2", "SectionStaff.qef", &ExpEngine::ExtractSectionTeachers, {{"7103", "3"}}},
        // The meetings of every school's enrolled classes; the calendar's class terms 1 to 3 have no period,
        // day or room; "Block 3B" is period 3, entry 7199 has no description.
        {"1", "SectionSchedule.qef", &ExpEngine::ExtractSectionSchedules, schedules},
        {"2", "SectionSchedule.qef", &ExpEngine::ExtractSectionSchedules, schedules},
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(std::string(row.file) + " of school " + row.school);
        // A fresh run per case, built for the school the case names.
        ExtractorRun run(extractorSource("SectionsSql"), row.school);
        run.Queries(row.extractor);
        EXPECT_EQ(sorted(run.ExportRows(row.file)), row.rows);
    }
}

TEST(SectionFiles, tumbles_comeInTheDatabaseOrderOfCycleDayAndSequence)
{
    // Cycle day 10 after day 2, as numbers compare; sequence 10 after 2 within its day.
    ExtractorRun run(extractorSource(
        "SectionsTumbleOrder",
        "INSERT INTO EA7TIMETABLEENTRIES (EA7TIMETABLEENTRIESID, EA7CYCLEDAYSID, \"SEQUENCE\", PERIOD) VALUES "
        "(7190, 10, 2, 7101), (7191, 10, 10, 7102), (7192, 2, 10, 7103);"
        "INSERT INTO EA7CLASSTERMMEETINGS (EA7CLASSTERMMEETINGSID, EA7CLASSTERMSID, EA7TIMETABLEENTRIESID) VALUES "
        "(7190, 7101, 7190), (7191, 7101, 7191), (7192, 7101, 7192);"));
    // The inserted entries add day 10 with sequences 2 and 10, and day 2 with sequence 10. Sorting
    // as text would put "10" before "2".
    run.Queries(&ExpEngine::ExtractTumbles);
    const Rows rows = run.ExportRows("Tumbles.qef");
    // Rows of equal day and sequence may come in any order.
    std::vector<std::pair<std::string, std::string>> keys;
    // Only cycle day (column 0) and sequence (column 2) are kept; the period in column 1 has no
    // fixed order among rows with equal keys.
    for (const auto& row : rows)
        keys.emplace_back(row[0], row[2]);
    EXPECT_EQ(keys, (std::vector<std::pair<std::string, std::string>>{{"1", "1"},
                                                                      {"1", "1"},
                                                                      {"1", "2"},
                                                                      {"1", "2"},
                                                                      {"2", "1"},
                                                                      {"2", "1"},
                                                                      {"2", "2"},
                                                                      {"2", "2"},
                                                                      {"2", "10"},
                                                                      {"10", "2"},
                                                                      {"10", "10"}}));
    // The full rows are compared after sorting both sides, which checks the contents apart from
    // their order.
    EXPECT_EQ(sorted(rows), sorted(Rows{{"1", "", "1"},
                                        {"1", "1", "1"},
                                        {"1", "", "2"},
                                        {"1", "2", "2"},
                                        {"2", "", "1"},
                                        {"2", "7199", "1"},
                                        {"2", "", "2"},
                                        {"2", "3", "2"},
                                        {"2", "3", "10"},
                                        {"10", "1", "2"},
                                        {"10", "2", "10"}}));
}
