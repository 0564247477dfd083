// The medical files' queries as the extractors build them, run against a small generated database.
#include "engine/ExpEngine.h"

#include "OdbcTestConfiguration.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <QString>

namespace
{
// The data source name used both to generate the database and to build the engine's connection
// string, so the two always refer to the same database.
const std::string medicalDsn = "MedicalSql";

// The twelve-student database of these tests, made once.
const std::string& medicalDatabase()
{
    // A function-local static: the first call generates the data source, and every later call in
    // the same test process returns the same path without generating it again.
    static const std::string path =
        fixtures::OdbcTestConfiguration::instance().generateDataSource(medicalDsn, {12, 1});
    // Callers that only need the database to exist, like the engine constructor, ignore this path;
    // the type-callback test passes it to runSql.
    return path;
}

// The engine connected to its own small database, exporting into a folder of its own; each query the
// extractors run is kept, with the ANSI-join switch as it stood when the query ran.
class MedicalEngine : public ExpEngine
{
public:
    // The steps run in a fixed order: the database is generated before Connect uses its data
    // source, and the export folder is set before anything is extracted. School "1" and year "2"
    // are the values the golden SQL below expects, as in S."SCHOOLSID" = '1' and
    // "EA7ACADEMICYEARSID" = '2'.
    MedicalEngine()
    {
        medicalDatabase();
        Connect(fixtures::OdbcTestConfiguration::adoConnectionString(medicalDsn).c_str());
        // mkdtemp replaces the trailing XXXXXX inside folder's own buffer. On failure m_folder
        // stays empty, and the engine gets an empty folder.
        std::string folder = (std::filesystem::temp_directory_path() / "tarvex-medical-XXXXXX").string();
        m_folder = mkdtemp(folder.data()) ? folder : std::string();
        SetQDEFolder(QString::fromStdString(m_folder));
        m_schoolNumber = "1";
        m_schoolYear = "2";
        LoadTableEntries();
        LoadCountryCodes();
        LoadIncludedStudents();
    }
    ~MedicalEngine() override
    {
        // The error_code overload of remove_all reports failures through ignored rather than
        // throwing from a destructor, which also covers an empty m_folder.
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    // The SQL text of one executed query, and whether the ANSI-join switch was on when it ran.
    struct Query
    {
        std::string sql;
        bool ansi;
    };
    // The one query an extractor ran.
    Query Run(void (ExpEngine::*extractor)())
    {
        // Clearing first means only this extractor's queries are counted, so one engine can serve
        // many cases in turn.
        m_queries.clear();
        (this->*extractor)();
        // If the extractor ran no query, the result is the value-initialised Query{}: empty sql
        // and ansi false. The caller's comparison then fails with a readable diff instead of
        // back() being called on an empty vector.
        EXPECT_EQ(m_queries.size(), 1u);
        return m_queries.empty() ? Query{} : m_queries.back();
    }
    // Reads the switch as it stands now, which shows whether an extractor turned it back off.
    bool AnsiJoins() const { return m_useAnsiJoins; }

    // For each row of HISTORYTYPECASES: the history type of (CATEGORY, CODE) and the medication type of CODE.
    std::vector<std::pair<std::string, std::string>> TypeTexts()
    {
        // Builds a one-table export over HISTORYTYPECASES, so the two type callbacks can be fed
        // each row in turn.
        BeginTable("Type cases", "", 0);
        ODBCTable* t = AddTable("HISTORYTYPECASES", "T", true, "");
        ODBCField* code = AddOutputField(t, "CODE", nullptr, nullptr, true, 0);
        // CATEGORY is registered under MedicalHistoryTypeField, while CODE is the current column's
        // field (set just below). Each callback therefore sees both values of the row.
        m_tableFields[MedicalHistoryTypeField] = AddOutputField(t, "CATEGORY", nullptr, nullptr, true, 0);
        ExportColumn column;
        column.m_field = code;
        // The column lives on this stack frame, so m_currentColumn is reset to nullptr before
        // returning, leaving no dangling pointer in the engine.
        m_currentColumn = &column;
        std::vector<std::pair<std::string, std::string>> texts;
        OpenTable(true);
        // GetFirstRecord returns false on an empty table, which gives an empty vector.
        for (bool more = GetFirstRecord(); more; more = GetNextRecord())
        {
            XString history;
            XString medication;
            // For example, the row (5401, 5501) yields "Surgery: Appendectomy" and "Medication:
            // Appendectomy", as the type-callback test expects.
            GetMedicalHistoryType(history);
            GetMedicationType(medication);
            texts.emplace_back(history.CStr(), medication.CStr());
        }
        m_currentColumn = nullptr;
        EndTable();
        return texts;
    }
    // Changes the school after construction; the quoting test uses it to put an apostrophe into
    // the generated SQL.
    void SetSchool(const char* school) { m_schoolNumber = school; }

    // Records the SQL before delegating, built by BuildAnsiJoinQuery or BuildQuery according to
    // the switch at that moment. The recorded flag is therefore the one the query actually ran
    // with.
    int ExecuteQuery() override
    {
        m_queries.push_back({(m_useAnsiJoins ? BuildAnsiJoinQuery() : BuildQuery()).CStr(), m_useAnsiJoins});
        return ExpEngine::ExecuteQuery();
    }

protected:
    // A fixed today makes the enrolment-date condition of every golden query read '2014-10-05'.
    XDate Today() const override
    {
        XDate today;
        today.SetYMD(2014, 10, 5);
        return today;
    }

private:
    std::string m_folder;
    std::vector<Query> m_queries;
};

// The student filter's part of every query (current form, no codes, school year 2).
const std::string filterTables = ", \"TABLEENTRIES\" TBL WITH (NOLOCK) ";
// Builds the enrolment part of the WHERE clause for alias e; with e = "E" it begins " AND
// E."DATEENROLLEDFROM" IS NOT NULL". The result is compared character for character, so its
// spacing, including the double space after OR, must match the engine's exactly.
std::string filterConditions(const std::string& e)
{
    return " AND " + e + ".\"DATEENROLLEDFROM\" IS NOT NULL AND ( " + e + ".\"EA7ACADEMICYEARSID\" = '2' OR  " + e +
           ".\"EA7ACADEMICYEARSID\" IS NULL ) AND " + e + ".\"STATUS\" = TBL.\"TABLEENTRIESID\" AND " + e +
           ".\"ACTIVEENROLLMENT\" <> 0 AND ( " + e + ".\"DATEENROLLEDTO\" >= '2014-10-05' OR " + e +
           ".\"DATEENROLLEDTO\" IS NULL)";
}
// The two enrolment dates the filter adds after each extractor's own columns.
std::string filterColumns(const std::string& e)
{
    return ", " + e + ".\"DATEENROLLEDFROM\", " + e + ".\"DATEENROLLEDTO\"";
}

// A detail file of the first family: S, M, the detail table, E.
std::string detailSql(const std::string& columns, const std::string& table, const std::string& alias)
{
    // The comma-joined form of a detail file: the detail table is linked to M through
    // EA7RECORDMEDICALID. For example, table "EA7RECORDMEDICALCONDITIONS" with alias "C" adds
    // M."EA7RECORDMEDICALID" = C."EA7RECORDMEDICALID".
    return "SELECT " + columns + filterColumns("E") +
           " FROM \"EA7STUDENTS\" S WITH (NOLOCK) , \"EA7RECORDMEDICAL\" M WITH (NOLOCK) , \"" + table + "\" " + alias +
           " WITH (NOLOCK) , \"EA7APPLICATIONSENROLLMENTS\" E WITH (NOLOCK) " + filterTables +
           "  WHERE S.\"SCHOOLSID\" = '1' AND S.\"EA7RECORDSID\" = E.\"EA7RECORDSID\" AND S.\"EA7RECORDSID\" = "
           "M.\"EA7RECORDSID\" AND M.\"EA7RECORDMEDICALID\" = " +
           alias + ".\"EA7RECORDMEDICALID\"" + filterConditions("E");
}

// A file of the single values: stu, med, enr (and more tables).
std::string singleValueSql(const std::string& columns, const std::string& moreTables = "",
                           const std::string& moreConditions = "")
{
    // moreTables goes between enr and the TBL of the filter, and moreConditions between the record
    // joins and the filter's conditions. The hospital case uses both for its description lookup.
    return "SELECT " + columns + filterColumns("enr") +
           " FROM \"EA7STUDENTS\" stu WITH (NOLOCK) , \"EA7RECORDMEDICAL\" med WITH (NOLOCK) , "
           "\"EA7APPLICATIONSENROLLMENTS\" enr WITH (NOLOCK) " +
           moreTables + filterTables +
           "  WHERE stu.\"SCHOOLSID\" = '1' AND stu.\"EA7RECORDSID\" = enr.\"EA7RECORDSID\" AND stu.\"EA7RECORDSID\" = "
           "med.\"EA7RECORDSID\"" +
           moreConditions + filterConditions("enr");
}
} // namespace

TEST(MedicalFiles, eachExtractor_buildsTheGoldenQuery)
{
    struct Case
    {
        const char* name;
        void (ExpEngine::*extractor)();
        std::string sql;
    };
    // The two leading columns shared by every single-value file.
    const std::string insuranceHead = "stu.\"EA7STUDENTSID\", stu.\"EA7RECORDSID\", ";
    const Case cases[] = {
        {"conditions", &ExpEngine::ExtractStudentMedicalConditions,
         detailSql("S.\"EA7STUDENTSID\", C.\"CONDITION\", C.\"CONDITION\", C.\"COMMENTS\"",
                   "EA7RECORDMEDICALCONDITIONS", "C")},
        {"history", &ExpEngine::ExtractStudentMedicalHistory,
         detailSql("S.\"EA7STUDENTSID\", H.\"EA7RECORDMEDICALHISTORYID\", H.\"DATE\", H.\"DESCRIPTION\", "
                   "H.\"CATEGORY\", H.\"COMMENTS\"",
                   "EA7RECORDMEDICALHISTORY", "H")},
        {"immunizations", &ExpEngine::ExtractStudentMedicalImmunizations,
         detailSql("S.\"EA7STUDENTSID\", I.\"EA7RECORDMEDICALIMMUNIZATIONSID\", I.\"DATE\", I.\"IMMUNIZATION\", "
                   "I.\"IMMUNIZATION\", I.\"COMMENTS\"",
                   "EA7RECORDMEDICALIMMUNIZATIONS", "I")},
        {"medications", &ExpEngine::ExtractStudentMedications,
         detailSql("S.\"EA7STUDENTSID\", D.\"MEDICATION\", D.\"MEDICATION\", D.\"COMMENTS\", D.\"DOSAGEAMOUNT\", "
                   "D.\"DOSAGEFREQUENCY\"",
                   "EA7RECORDMEDICALMEDICATIONS", "D")},
        {"treatments", &ExpEngine::ExtractStudentMedicalTreatments,
         detailSql("S.\"EA7STUDENTSID\", V.\"EA7RECORDMEDICALVISITSID\", V.\"VISITDATE\", V.\"HEALTHPROBLEM\", "
                   "V.\"HEALTHPROBLEM\", V.\"COMMENTS\"",
                   "EA7RECORDMEDICALVISITS", "V")},
        {"permission", &ExpEngine::ExtractStudentMedicalPermission,
         singleValueSql(insuranceHead + "med.\"PERMISSIONTOTREAT\", med.\"AUTHORIZATIONDATE\"")},
        {"hospital: the description joined in, constant absent", &ExpEngine::ExtractStudentHospital,
         singleValueSql(insuranceHead + "tableent.\"DESCRIPTION\", tableent.\"TABLEENTRIESID\", "
                                        "med.\"PREFERREDHOSPITAL\"",
                        ", \"TABLEENTRIES\" tableent WITH (NOLOCK) ",
                        " AND tableent.\"TABLEENTRIESID\" = med.\"PREFERREDHOSPITAL\"")},
        {"doctor", &ExpEngine::ExtractStudentDoctor, singleValueSql(insuranceHead + "med.\"PHYSICIANNAME\"")},
        {"notes", &ExpEngine::ExtractStudentMedicalNotes, singleValueSql(insuranceHead + "med.\"NOTES\"")},
        {"primary insurance, both sets", &ExpEngine::ExtractStudentPrimaryInsurance,
         singleValueSql(insuranceHead + "med.\"PRIMARYHEALTHCAREPROVIDER\", med.\"PRIMARYPOLICYNUMBER\", "
                                        "med.\"PRIMARYPOLICYCONTACT\", med.\"HEALTHCAREPROVIDER\", "
                                        "med.\"POLICYNUMBER\", med.\"POLICYCONTACTNAME\"")},
        {"secondary insurance", &ExpEngine::ExtractStudentSecondaryInsurance,
         singleValueSql(insuranceHead + "med.\"SECONDARYHEALTHCAREPROVIDER\", med.\"SECONDARYPOLICYNUMBER\", "
                                        "med.\"SECONDARYPOLICYCONTACT\"")},
    };
    // One engine serves all cases; Run clears the recorded queries each time, so cases do not see
    // each other's SQL.
    MedicalEngine engine;
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.name);
        const MedicalEngine::Query query = engine.Run(row.extractor);
        EXPECT_EQ(query.sql, row.sql);
        // None of these extractors switches to ANSI joins.
        EXPECT_FALSE(query.ansi);
    }
}

TEST(MedicalFiles, theDoctorPhones_joinAnsiStyle_callTheDatabaseFunction_andSwitchAnsiOffAgain)
{
    MedicalEngine engine;
    const MedicalEngine::Query query = engine.Run(&ExpEngine::ExtractStudentDoctorPhones);
    // This extractor, unlike the others, runs its query with the ANSI-join switch on.
    EXPECT_TRUE(query.ansi);
    // In the ANSI form, the filter's status link to TBL becomes an INNER JOIN ... ON, and NOLOCK
    // appears without WITH. The remaining filter conditions stay in WHERE, after the
    // PRIMARYADDRESS condition.
    EXPECT_EQ(query.sql,
              "SELECT stu.\"EA7STUDENTSID\", med.\"PHYSICIANNAME\", phonelink.\"SEQUENCE\", "
              "DBO.GetTableEntryDescription( addlinkphone.\"PHONETYPE\" ,8,0), addlinkphone.\"NUM\", "
              "med.\"EA7RECORDSID\", enr.\"EA7RECORDSID\", stu.\"SCHOOLSID\", stu.\"EA7RECORDSID\", "
              "addlink.\"PARENTRECORDID\", addlink.\"ADDRESSLINKSID\", addopt.\"ADDRESSLINKSID\", "
              "phonelink.\"ADDRESSLINKSID\", phonelink.\"PHONESID\", addlinkphone.\"PHONESID\", "
              "addopt.\"PRIMARYADDRESS\", enr.\"DATEENROLLEDFROM\", enr.\"DATEENROLLEDTO\" "
              "FROM \"EA7RECORDMEDICAL\" med"
              " INNER JOIN \"EA7APPLICATIONSENROLLMENTS\" enr (NOLOCK)  ON med.\"EA7RECORDSID\" =enr.\"EA7RECORDSID\" "
              " INNER JOIN \"EA7STUDENTS\" stu (NOLOCK)  ON enr.\"EA7RECORDSID\" =stu.\"EA7RECORDSID\" "
              " INNER JOIN \"ADDRESSLINKS\" addlink (NOLOCK)  ON stu.\"EA7RECORDSID\" =addlink.\"PARENTRECORDID\" "
              " INNER JOIN \"EA7ADDRESSOPTIONS\" addopt (NOLOCK)  ON addlink.\"ADDRESSLINKSID\" =addopt.\"ADDRESSLINKSID\" "
              " INNER JOIN \"PHONELINKS\" phonelink (NOLOCK)  ON addopt.\"ADDRESSLINKSID\" =phonelink.\"ADDRESSLINKSID\" "
              " INNER JOIN \"ADDRESSLINKPHONES\" addlinkphone (NOLOCK)  ON phonelink.\"PHONESID\" =addlinkphone.\"PHONESID\" "
              " INNER JOIN \"TABLEENTRIES\" TBL (NOLOCK)  ON enr.\"STATUS\" =TBL.\"TABLEENTRIESID\" "
              "  WHERE addopt.\"PRIMARYADDRESS\" <> 0 AND stu.\"SCHOOLSID\" = '1' AND enr.\"DATEENROLLEDFROM\" IS NOT NULL"
              " AND ( enr.\"EA7ACADEMICYEARSID\" = '2' OR  enr.\"EA7ACADEMICYEARSID\" IS NULL ) AND "
              "enr.\"ACTIVEENROLLMENT\" <> 0 AND ( enr.\"DATEENROLLEDTO\" >= '2014-10-05' OR enr.\"DATEENROLLEDTO\" IS NULL)");
    // The extractor turns the switch back off itself once its query has run.
    EXPECT_FALSE(engine.AnsiJoins());
    // The next query is comma-joined again.
    EXPECT_FALSE(engine.Run(&ExpEngine::ExtractStudentDoctor).ansi);
}

TEST(MedicalFiles, theSchoolOfTheDoctorPhones_isAQuotedLiteral)
{
    MedicalEngine engine;
    // The school value contains a single quote.
    engine.SetSchool("O'Neill-1");
    const std::string sql = engine.Run(&ExpEngine::ExtractStudentDoctorPhones).sql;
    // The quote is doubled inside the literal: O'Neill-1 becomes 'O''Neill-1'.
    EXPECT_NE(sql.find("stu.\"SCHOOLSID\" = 'O''Neill-1'"), std::string::npos) << sql;
}

TEST(MedicalFiles, theTypeCallbacks_describeEachCodeThroughTheTableEntries)
{
    // 5401 Surgery, 5402 Illness, 5501 Appendectomy, 5601 Ventolin; 5599 has no entry.
    fixtures::runSql(medicalDatabase(), R"(
DROP TABLE IF EXISTS HISTORYTYPECASES;
CREATE TABLE HISTORYTYPECASES (ROWNUMBER INTEGER PRIMARY KEY, CATEGORY INTEGER, CODE INTEGER);
INSERT INTO HISTORYTYPECASES VALUES (1, 5401, 5501), (2, NULL, 5601), (3, NULL, NULL), (4, 5402, 5599),
  (5, 5599, 5501);
)");
    // The engine is built after HISTORYTYPECASES exists, since TypeTexts queries that table.
    // Dropping the table first lets the test rerun in the same process.
    MedicalEngine engine;
    // A missing category leaves nothing before ": ", and a code with no table entry (5599) shows
    // as its number. Both NULLs give ": " and "Medication: ".
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Surgery: Appendectomy", "Medication: Appendectomy"},
        {": Ventolin", "Medication: Ventolin"},
        {": ", "Medication: "},
        {"Illness: 5599", "Medication: 5599"},
        {"5599: Appendectomy", "Medication: Appendectomy"},
    };
    EXPECT_EQ(engine.TypeTexts(), expected);
}
