// The SQL of the grade and conduct files, run for real against the shared source database.
#include "engine/ExpEngine.h"

#include "OdbcTestConfiguration.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace
{
// The engine with the run parameters set directly, today fixed and the export folder a fresh temporary one;
// remembers the SQL of the last query it opened.
class GradesEngine : public ExpEngine
{
public:
    // Connects to the shared source and creates a new folder with mkdtemp, which replaces XXXXXX
    // in place in pattern's buffer; the engine's export folder gets that path with a trailing
    // slash.
    GradesEngine()
    {
        fixtures::OdbcTestConfiguration::instance().sourceDatabase();
        Connect(fixtures::OdbcTestConfiguration::adoConnectionString(fixtures::OdbcTestConfiguration::kSourceDsn)
                    .c_str());
        std::string pattern = (std::filesystem::temp_directory_path() / "grades-XXXXXX").string();
        m_folder = mkdtemp(pattern.data());
        m_qdeFolder.SetPath((m_folder.string() + "/").c_str());
    }
    // Removes the folder together with every file the extractors wrote into it.
    ~GradesEngine() override { std::filesystem::remove_all(m_folder); }

    // Sets school and year, clears the last SQL and runs the extractor; the result is the text of
    // the last table it opened, or empty if it opened none.
    std::string Sql(void (ExpEngine::*extractor)(), const XString& school, const XString& year)
    {
        m_schoolNumber = school;
        m_schoolYear = year;
        m_sql.clear();
        (this->*extractor)();
        return m_sql;
    }

    // The first column of each line of a written table file.
    std::vector<std::string> Students(const char* file) const
    {
        // Opened in binary, so a CR before the newline stays in the line; only the text before the
        // first tab is kept, or the whole line if it has no tab.
        std::ifstream in(m_folder / file, std::ios::binary);
        std::vector<std::string> keys;
        for (std::string line; std::getline(in, line);)
            keys.push_back(line.substr(0, line.find('\t')));
        return keys;
    }

    // Loads the run's Included Students lookup, then keeps only the student given.
    void IncludeOnly(const XString& student)
    {
        LoadIncludedStudents();
        // Walks from the end so RemoveAt never shifts an entry still to be visited, and an empty
        // list runs no step; each removed pair is deleted here, once it is out of the list.
        for (std::size_t i = m_includedStudents.Count(); i-- > 0;)
            if (m_includedStudents[i]->m_key != student)
            {
                StringPair* pair = m_includedStudents[i];
                m_includedStudents.RemoveAt(i);
                delete pair;
            }
    }

    // Overwrites rather than appends, so only the text of the last opened query is kept.
    bool OpenTable(bool run) override
    {
        m_sql = BuildQuery().CStr();
        return ExpEngine::OpenTable(run);
    }

protected:
    // 2014-10-05 is the date in the DATEENROLLEDTO test of filterConditions.
    XDate Today() const override
    {
        XDate today;
        today.SetYMD(2014, 10, 5);
        return today;
    }

private:
    std::filesystem::path m_folder;
    std::string m_sql;
};

// Golden pieces shared by the four queries, for school 12 in year 5; the filter's table and
// conditions always come after each file's own.
const std::string nolock = " WITH (NOLOCK) ";
const std::string frame = " FROM \"EA7STUDENTS\" S" + nolock + ", \"EA7APPLICATIONSENROLLMENTS\" E" + nolock;
// The student filter's status form after the file's own conditions, and its table after the file's own.
const std::string filterTable = ", \"TABLEENTRIES\" TBL" + nolock;
const std::string filterConditions =
    " AND E.\"DATEENROLLEDFROM\" IS NOT NULL AND ( E.\"EA7ACADEMICYEARSID\" = '5' OR  E.\"EA7ACADEMICYEARSID\" IS "
    "NULL ) AND E.\"STATUS\" = TBL.\"TABLEENTRIESID\" AND E.\"ACTIVEENROLLMENT\" <> 0 AND ( E.\"DATEENROLLEDTO\" >= "
    "'2014-10-05' OR E.\"DATEENROLLEDTO\" IS NULL)";
const std::string filterColumns = ", E.\"DATEENROLLEDFROM\", E.\"DATEENROLLEDTO\"";
// The grade queries join students through course terms to grades and marking columns, and the
// sessions table C carries the year clause in gradeYear.
const std::string gradeTables = frame + ", \"EA7SESSIONS\" C" + nolock + ", \"EA7CLASSTERMS\" CT" + nolock +
                                ", \"EA7STUDENTCOURSETERMS\" ST" + nolock + ", \"EA7STUDENTCOURSES\" SC" + nolock +
                                ", \"EA7STUDENTGRADES\" G" + nolock + ", \"EA7MARKINGCOLUMNS\" COL" + nolock;
const std::string gradeYear = " AND ( C.\"EA7ACADEMICYEARSID\" = '5' OR  C.\"EA7ACADEMICYEARSID\" IS NULL )";
const std::string gradeJoins =
    " AND S.\"EA7RECORDSID\" = E.\"EA7RECORDSID\" AND S.\"EA7STUDENTSID\" = SC.\"EA7STUDENTSID\" AND "
    "SC.\"EA7STUDENTCOURSESID\" = ST.\"EA7STUDENTCOURSESID\" AND ST.\"EA7CLASSTERMSID\" = CT.\"EA7CLASSTERMSID\" AND "
    "SC.\"EA7STUDENTCOURSESID\" = G.\"EA7STUDENTCOURSESID\" AND SC.\"EA7SESSIONSID\" = C.\"EA7SESSIONSID\" AND "
    "G.\"EA7MARKINGCOLUMNSID\" = COL.\"EA7MARKINGCOLUMNSID\"";

struct Query
{
    const char* name;
    void (ExpEngine::*extractor)();
    std::string sql;
};

// Each entry pairs an extractor with its golden text. The letter form adds the translation table
// and its join, and both conduct forms join EA7CONDUCTS. Only the two grade forms select DISTINCT.
const Query queries[] = {
    {"percentage grades", &ExpEngine::ExtractStudentGradesPercentage,
     "SELECT DISTINCT S.\"EA7STUDENTSID\", CT.\"EA7CLASSESID\", CT.\"EA7TERMSID\", COL.\"COLUMNID\", G.\"GRADEVALUE\"" +
         filterColumns + gradeTables + filterTable + "  WHERE S.\"SCHOOLSID\" = '12' AND G.\"GRADEVALUE\" IS NOT NULL" +
         gradeYear + gradeJoins + filterConditions},
    {"letter grades", &ExpEngine::ExtractStudentGradesLetter,
     "SELECT DISTINCT S.\"EA7STUDENTSID\", CT.\"EA7CLASSESID\", CT.\"EA7TERMSID\", COL.\"COLUMNID\", T.\"GRADE\"" +
         filterColumns + gradeTables + ", \"EA7TRANSLATIONENTRIES\" T" + nolock + filterTable +
         "  WHERE S.\"SCHOOLSID\" = '12'" + gradeYear + gradeJoins +
         " AND G.\"EA7TRANSLATIONENTRIESID\" = T.\"EA7TRANSLATIONENTRIESID\"" + filterConditions},
    {"conduct", &ExpEngine::ExtractStudentConduct,
     "SELECT S.\"EA7STUDENTSID\", COND.\"EA7CONDUCTSID\", COND.\"INFRACTION\", COND.\"INFRACTIONDATE\", "
     "COND.\"EA7ROOMSID\", COND.\"EA7FACULTYID\", COND.\"NOTES\", COND.\"LETTERSENT\", SCH.\"DESCRIPTION\"" +
         filterColumns + frame + ", \"EA7CONDUCTS\" COND" + nolock + ", \"SCHOOLS\" SCH" + nolock + filterTable +
         "  WHERE S.\"SCHOOLSID\" = '12' AND S.\"EA7RECORDSID\" = E.\"EA7RECORDSID\" AND S.\"EA7STUDENTSID\" = "
         "COND.\"EA7STUDENTSID\" AND COND.\"SCHOOLSID\" = SCH.\"SCHOOLSID\"" +
         filterConditions},
    {"conduct outcomes", &ExpEngine::ExtractStudentConductOutcomes,
     "SELECT S.\"EA7STUDENTSID\", O.\"EA7CONDUCTSID\", O.\"EA7CONDUCTCONSEQUENCESID\", O.\"CONDUCTACTION\", "
     "O.\"CONDUCTSTATUS\", O.\"DATE\", O.\"TIMEFROM\", O.\"TIMETO\", O.\"EA7ROOMSID\", O.\"EA7FACULTYID\"" +
         filterColumns + frame + ", \"EA7CONDUCTS\" COND" + nolock + ", \"EA7CONDUCTCONSEQUENCES\" O" + nolock +
         filterTable +
         "  WHERE S.\"SCHOOLSID\" = '12' AND S.\"EA7RECORDSID\" = E.\"EA7RECORDSID\" AND S.\"EA7STUDENTSID\" = "
         "COND.\"EA7STUDENTSID\" AND COND.\"EA7CONDUCTSID\" = O.\"EA7CONDUCTSID\"" +
         filterConditions},
};
} // namespace

// One engine for all four; each Sql call sets school 12 and year 5 again before running its
// extractor.
TEST(GradeAndConductFiles, eachQuery_isTheGoldenSql)
{
    GradesEngine engine;
    for (const Query& query : queries)
    {
        SCOPED_TRACE(query.name);
        EXPECT_EQ(engine.Sql(query.extractor, "12", "5"), query.sql);
    }
}

// With no EA7SESSIONS in the join, a conduct record is not repeated per session, and the only year
// limit left is the filter's on the enrolment.
TEST(GradeAndConductFiles, theConductQueries_nameNoSessionsTable_soNothingRepeatsARecordPerSession)
{
    GradesEngine engine;
    for (const auto extractor : {&ExpEngine::ExtractStudentConduct, &ExpEngine::ExtractStudentConductOutcomes})
    {
        const std::string sql = engine.Sql(extractor, "12", "5");
        EXPECT_EQ(sql.find("EA7SESSIONS"), std::string::npos) << sql;
        // The only year in the query is the student filter's, on the enrolment.
        EXPECT_EQ(sql.find("C.\"EA7ACADEMICYEARSID\""), std::string::npos) << sql;
        EXPECT_NE(sql.find("E.\"EA7ACADEMICYEARSID\" = '5'"), std::string::npos) << sql;
    }
}

// The select list, the text before the first FROM, must start with SELECT DISTINCT and contain the
// filter's enrolment date columns, so DISTINCT covers them too.
TEST(GradeAndConductFiles, theGradeQueries_keepTheEnrolmentDatesInsideDistinct)
{
    GradesEngine engine;
    for (const auto extractor : {&ExpEngine::ExtractStudentGradesPercentage, &ExpEngine::ExtractStudentGradesLetter})
    {
        const std::string sql = engine.Sql(extractor, "12", "5");
        const std::string selectList = sql.substr(0, sql.find(" FROM "));
        EXPECT_EQ(selectList.rfind("SELECT DISTINCT ", 0), 0u) << sql;
        EXPECT_NE(selectList.find(filterColumns), std::string::npos) << sql;
    }
}

// Every extractor is run with a quoted school and with a quoted year. Each doubled literal is put
// back to the plain one, and the result must equal the golden query, so the quotes changed nothing
// else.
TEST(GradeAndConductFiles, quotesInTheSchoolOrYear_stayInsideTheirLiterals)
{
    struct Case
    {
        const char* name;
        const char* school;
        const char* year;
        // The quoted value's literal and the plain value's literal it stands in for.
        std::string quoted;
        std::string plain;
    };
    const Case cases[] = {
        {"school", "O'Neill' OR '1'='1", "5", "'O''Neill'' OR ''1''=''1'", "'12'"},
        {"year", "12", "5' OR '1'='1", "'5'' OR ''1''=''1'", "'5'"},
    };
    GradesEngine engine;
    for (const Query& query : queries)
        for (const Case& row : cases)
        {
            SCOPED_TRACE(std::string(query.name) + ", " + row.name);
            std::string sql = engine.Sql(query.extractor, row.school, row.year);
            // Every use of the value is the doubled literal; put back, the query is the golden one.
            for (std::size_t at = sql.find(row.quoted); at != std::string::npos; at = sql.find(row.quoted, at))
                sql.replace(at, row.quoted.size(), row.plain);
            EXPECT_EQ(sql, query.sql);
        }
}

// Each extractor runs for school 1 and year 2, first with the full Included Students lookup and
// then with student 1 alone; the file's first column lists one entry per written row, so repeats
// of 1 are separate rows.
TEST(GradeAndConductFiles, rowsTheQueryReturns_ofStudentsOutsideTheIncludedLookup_areNotWritten)
{
    GradesEngine engine;
    struct Case
    {
        const char* file;
        void (ExpEngine::*extractor)();
        // The students of the file with the whole lookup, and with student 1 alone.
        std::vector<std::string> all;
        std::vector<std::string> one;
    };
    const Case cases[] = {
        {"StudentGrades.qef", &ExpEngine::ExtractStudentGradesPercentage, {"1", "1", "1", "1", "3", "9"},
         {"1", "1", "1", "1"}},
        {"StudentGrades2.qef", &ExpEngine::ExtractStudentGradesLetter, {"1", "1", "1", "1"}, {"1", "1", "1", "1"}},
        {"StudentCndIncident.qef", &ExpEngine::ExtractStudentConduct, {"1", "3", "7"}, {"1"}},
        {"StudentCndOutcome.qef", &ExpEngine::ExtractStudentConductOutcomes, {"1", "1", "3"}, {"1", "1"}},
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.file);
        // Running LoadIncludedStudents through Sql reloads the whole lookup, which undoes the
        // previous case's IncludeOnly.
        engine.Sql(&ExpEngine::LoadIncludedStudents, "1", "2");
        engine.Sql(row.extractor, "1", "2");
        EXPECT_EQ(engine.Students(row.file), row.all);
        // IncludeOnly reloads the lookup before trimming it, so it relies on the school and year
        // the previous Sql call left set.
        engine.IncludeOnly("1");
        engine.Sql(row.extractor, "1", "2");
        EXPECT_EQ(engine.Students(row.file), row.one);
    }
}
