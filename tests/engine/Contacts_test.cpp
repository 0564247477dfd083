// The student contact files: their queries, the email-or-phone kind and the columns a database may lack.
#include "engine/ExtractorRun_support.h"

#include "OdbcTestConfiguration.h"
#include "foundation/XException.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
// A sixteen-student database of its own per name, generated once per test program.
std::string contactsSource(const std::string& name, const std::string& extraSql = "")
{
    // Remembers which names were generated in this process. A later call with the same name reuses
    // that database and ignores any new extraSql.
    static std::map<std::string, bool> made;
    if (!made[name])
    {
        // generateDataSource returns the path of the new database. The optional SQL then alters
        // it, for instance by dropping a column or retyping a phone, before any run connects.
        const std::string path = fixtures::OdbcTestConfiguration::instance().generateDataSource(name, {16, 1});
        if (!extraSql.empty())
            fixtures::runSql(path, extraSql);
        made[name] = true;
    }
    // The name is returned rather than the path, because the name is what ExtractorRun is built
    // from.
    return name;
}

// The student selection of the run's default form (current enrolments, no status codes) as it ends every
// student file's query.
const std::string selection = " AND E.\"DATEENROLLEDFROM\" IS NOT NULL AND ( E.\"EA7ACADEMICYEARSID\" = '2' OR  "
                              "E.\"EA7ACADEMICYEARSID\" IS NULL ) AND E.\"STATUS\" = TBL.\"TABLEENTRIESID\" AND "
                              "E.\"ACTIVEENROLLMENT\" <> 0 AND ( E.\"DATEENROLLEDTO\" >= '2014-10-05' OR "
                              "E.\"DATEENROLLEDTO\" IS NULL)";
// Every student file selects the enrolment start and end dates after its own columns, just before
// FROM.
const std::string enrolmentColumns = ", E.\"DATEENROLLEDFROM\", E.\"DATEENROLLEDTO\"";
} // namespace

TEST(StudentContactFiles, eachQuery_isTheGoldenSql)
{
    struct Case
    {
        const char* name;
        void (ExpEngine::*extractor)();
        std::string sql;
    };
    const Case cases[] = {
        {"StudentCon.qef", &ExpEngine::ExtractStudentContacts,
         "SELECT S.\"EA7STUDENTSID\", C.\"EA7RECORDSID\", REL.\"RELATIONSHIPCODE\", C.\"LASTNAME\", C.\"FIRSTNAME\", "
         "C.\"MIDDLENAME\", C.\"NICKNAME\", C.\"GENDER\", C.\"BIRTHDATE\", C.\"FIRSTLANGUAGE\", C.\"BIRTHCITY\", "
         "C.\"BIRTHSTATE\", C.\"BIRTHCOUNTRYID\", C.\"ETHNICITY\", C.\"HOMELANGUAGE\", REL.\"LIVESWITHSTUDENT\", "
         "REL.\"EMERGENCYCONTACT\", S.\"EA7STUDENTSID\", REL.\"SEQUENCE\"" +
             enrolmentColumns +
             " FROM \"EA7STUDENTS\" S WITH (NOLOCK) , \"EA7RECORDS\" C WITH (NOLOCK) , \"EA7RELATIONSHIPS\" REL "
             "WITH (NOLOCK) , \"EA7APPLICATIONSENROLLMENTS\" E WITH (NOLOCK) , \"TABLEENTRIES\" TBL WITH (NOLOCK)   "
             "WHERE S.\"SCHOOLSID\" = '1' AND S.\"EA7RECORDSID\" = REL.\"PARENTID\" AND REL.\"RELATIONID\" = "
             "C.\"EA7RECORDSID\" AND S.\"EA7RECORDSID\" = E.\"EA7RECORDSID\"" +
             selection},
        {"ConPhysAddr.qef", &ExpEngine::ExtractStudentContactsAddresses,
         "SELECT DISTINCT S.\"EA7STUDENTSID\", REL.\"RELATIONID\", A.\"ADDRESSBLOCK\", A.\"CITY\", A.\"STATE\", "
         "A.\"POSTCODE\", A.\"COUNTRY\"" +
             enrolmentColumns +
             " FROM \"EA7STUDENTS\" S WITH (NOLOCK) , \"EA7RELATIONSHIPS\" REL WITH (NOLOCK) , "
             "\"EA7APPLICATIONSENROLLMENTS\" E WITH (NOLOCK) , \"ADDRESSLINKS\" AL WITH (NOLOCK) , \"ADDRESS\" A WITH "
             "(NOLOCK) , \"TABLEENTRIES\" TBL WITH (NOLOCK)   WHERE S.\"SCHOOLSID\" = '1' AND S.\"EA7RECORDSID\" = "
             "REL.\"PARENTID\" AND REL.\"RELATIONID\" = AL.\"PARENTRECORDID\" AND S.\"EA7RECORDSID\" = "
             "E.\"EA7RECORDSID\" AND AL.\"ADDRESSID\" = A.\"ADDRESSID\"" +
             selection},
        {"StudentConPhone.qef", &ExpEngine::ExtractStudentContactsPhoneNumbers,
         "SELECT DISTINCT S.\"EA7STUDENTSID\", REL.\"RELATIONID\", ALP.\"PHONETYPE\", ALP.\"NUM\", ALP.\"PHONETYPE\"" +
             enrolmentColumns +
             " FROM \"EA7STUDENTS\" S WITH (NOLOCK) , \"EA7RELATIONSHIPS\" REL WITH (NOLOCK) , "
             "\"EA7APPLICATIONSENROLLMENTS\" E WITH (NOLOCK) , \"ADDRESSLINKS\" AL WITH (NOLOCK) , \"PHONELINKS\" PL "
             "WITH (NOLOCK) , \"ADDRESSLINKPHONES\" ALP WITH (NOLOCK) , \"TABLEENTRIES\" TBL WITH (NOLOCK)   WHERE "
             "S.\"SCHOOLSID\" = '1' AND S.\"EA7RECORDSID\" = REL.\"PARENTID\" AND REL.\"RELATIONID\" = "
             "AL.\"PARENTRECORDID\" AND S.\"EA7RECORDSID\" = E.\"EA7RECORDSID\" AND AL.\"ADDRESSLINKSID\" = "
             "PL.\"ADDRESSLINKSID\" AND ALP.\"PHONESID\" = PL.\"PHONESID\"" +
             selection},
    };
    // One run against the unaltered database serves all three cases. Queries returns every SQL the
    // extractor opened, and each case expects exactly one.
    ExtractorRun run(contactsSource("ContactsSql"));
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(run.Queries(row.extractor), std::vector<std::string>{row.sql});
    }
}

TEST(StudentContactFiles, theComType_isEmailOnlyForTheExactWords)
{
    // A contact phone of a type without Table Entries description.
    ExtractorRun run(contactsSource("ContactsComTypes", "UPDATE ADDRESSLINKPHONES SET PHONETYPE = 799 WHERE PHONESID = "
                                                        "(SELECT MIN(PHONESID) FROM ADDRESSLINKPHONES WHERE PHONESID >= "
                                                        "3000000);"));
    // The extraction runs first so that its export file exists for ExportRows to read.
    run.Queries(&ExpEngine::ExtractStudentContactsPhoneNumbers);
    const auto rows = run.ExportRows("StudentConPhone.qef");
    ASSERT_FALSE(rows.empty());
    // The query selects student, relation, phone type, number and phone type again. Column 2 is
    // therefore the type text and column 4 the kind derived from it.
    std::map<std::string, std::string> typeOfKind;
    for (const auto& row : rows)
    {
        ASSERT_EQ(row.size(), 5u);
        typeOfKind[row[2]] = row[4];
    }
    // Phone type 799 has no description: its identifier text is the kind.
    const std::map<std::string, std::string> expected = {{"Home", "phone"}, {"Work", "phone"},   {"Mobile", "phone"},
                                                         {"Email", "email"}, {"email", "email"}, {"EMAIL", "phone"},
                                                         {"Fax", "phone"},   {"799", "phone"}};
    // The kind is email only for the spellings 'Email' and 'email'. 'EMAIL', every other text and
    // the bare 799 all give phone.
    EXPECT_EQ(typeOfKind, expected);
    // A number keeps its punctuation and blanks.
    EXPECT_TRUE(std::any_of(rows.begin(), rows.end(),
                            [](const auto& row) { return row[3].rfind("+1 (555) 01", 0) == 0; }));
}

TEST(StudentContactFiles, aMissingOptionalColumn_dropsOutWithItsHeaderNameAndCustomField)
{
    ExtractorRun run(contactsSource("ContactsNoEthnicity", "ALTER TABLE EA7RECORDS DROP COLUMN ETHNICITY;"));
    // Dropping ETHNICITY removes that column from the query instead of failing the extraction.
    const std::vector<std::string> queries = run.Queries(&ExpEngine::ExtractStudentContacts);
    ASSERT_EQ(queries.size(), 1u);
    EXPECT_EQ(queries[0].find("ETHNICITY"), std::string::npos);
    // Sixteen header names, with no ethnicity name between birthplace and home language.
    const std::vector<std::string> names = {"ConStdRef",    "ConKey",          "ConRelationship", "ConLastName",
                                            "ConFirstName", "ConMidName",      "ConNickname",     "ConSex",
                                            "ConBirthDate", "ConLanguage",     "ConBirthplace",   "ConHomeLanguage",
                                            "ConLivesWith", "ConIsEmergency",  "ConType",         "ConCallOrder"};
    EXPECT_EQ(run.LastHeaderNames(), names);
    // Only Birthplace and HomeLanguage remain as custom keys for this file.
    EXPECT_EQ(run.CustomKeys(), (std::vector<std::string>{"Birthplace", "HomeLanguage"}));
    // Every exported row has exactly as many fields as there are header names.
    for (const auto& row : run.ExportRows("StudentCon.qef"))
        EXPECT_EQ(row.size(), names.size());
}

TEST(StudentContactFiles, aMissingRequiredColumn_endsTheRunAtTheContactsFile)
{
    ExtractorRun run(
        contactsSource("ContactsNoRelationshipCode", "ALTER TABLE EA7RELATIONSHIPS DROP COLUMN RELATIONSHIPCODE;"));
    // RELATIONSHIPCODE is required. Without it the extraction throws XException and no
    // StudentCon.qef is written.
    EXPECT_THROW(run.Queries(&ExpEngine::ExtractStudentContacts), XException);
    EXPECT_FALSE(run.ExportFileExists("StudentCon.qef"));
}
