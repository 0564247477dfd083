// The staff files: their queries, the calendar column and the columns a database may lack.
#include "engine/ExtractorRun_support.h"

#include "OdbcTestConfiguration.h"

#include <gtest/gtest.h>


namespace
{
// Generates the named data source on the first call for that name and runs extraSql on it once.
// The static map remembers each generated name, so a later call with the same name returns at once
// and ignores any extraSql it is given. A database changed by extraSql therefore needs a name of
// its own, as the last two tests use. The returned name is what ExtractorRun opens.
std::string staffSource(const std::string& name, const std::string& extraSql = "")
{
    static std::map<std::string, bool> made;
    // operator[] inserts false for a name not seen before, so the first call for a name always
    // generates.
    if (!made[name])
    {
        const std::string path = fixtures::OdbcTestConfiguration::instance().generateDataSource(name, {16, 1});
        // The extra statements run on the freshly generated source, before any ExtractorRun has
        // read it.
        if (!extraSql.empty())
            fixtures::runSql(path, extraSql);
        made[name] = true;
    }
    return name;
}

// The golden Staff.qef query, shared by the first two tests. It selects 22 columns against the 20
// names of staffHeader. It is compared as exact text, so even the spacing before WHERE counts.
const std::string staffDemographicsSql =
    "SELECT F.\"EA7FACULTYID\", R.\"USERDEFINEDID\", R.\"LASTNAME\", R.\"FIRSTNAME\", R.\"MIDDLENAME\", "
    "R.\"NICKNAME\", R.\"TITLE1\", R.\"GENDER\", R.\"BIRTHDATE\", R.\"FIRSTLANGUAGE\", R.\"HOMELANGUAGE\", "
    "R.\"RELIGION\", R.\"CHURCHAFFILIATION\", R.\"BIRTHCITY\", R.\"BIRTHSTATE\", R.\"BIRTHCOUNTRYID\", "
    "R.\"ETHNICITY\", R.\"HEIGHT\", R.\"WEIGHT\", F.\"HOMEROOMID\", F.\"DATEHIRED\", F.\"TERMINATIONDATE\" FROM "
    "\"EA7RECORDS\" R WITH (NOLOCK) , \"EA7FACULTY\" F WITH (NOLOCK) , \"EA7FACULTYSCHOOLS\" S WITH (NOLOCK)   "
    "WHERE R.\"EA7RECORDSID\" = F.\"EA7RECORDSID\" AND F.\"EA7FACULTYID\" = S.\"EA7FACULTYID\" AND "
    "S.\"SCHOOLSID\" = '1' AND F.\"TERMINATED\" = 0";

// Header names when no calendar session is set. Index 14 is StaffEthnicity, the slot StaffCalRef
// takes when exactly one session is set.
const std::vector<std::string> staffHeader = {
    "StaffKey",        "StaffNum",         "StaffLastName",  "StaffFirstName", "StaffMiddleName", "StaffNickname",
    "StaffSalutation", "StaffSex",         "StaffBirthDate", "StaffLanguage",  "StaffHomeLanguage",
    "StaffReligion",   "StaffChurch",      "StaffBirthplace", "StaffEthnicity", "StaffHeight",     "StaffWeight",
    "StaffHRRoomNum",  "StaffEnterDate",   "StaffLeaveDate"};
} // namespace

// Each extractor, named by a member pointer, runs on one shared ExtractorRun and must issue
// exactly one query equal to its golden text. The filters on SCHOOLSID and TERMINATED appear in
// every string.
TEST(StaffFiles, eachQuery_isTheGoldenSql)
{
    struct Case
    {
        const char* name;
        // A pointer to an argument-free ExpEngine member, so the table can name which extraction
        // Queries runs.
        void (ExpEngine::*extractor)();
        std::string sql;
    };
    const Case cases[] = {
        {"Staff.qef", &ExpEngine::ExtractStaffDemographics, staffDemographicsSql},
        {"StaffPhysAddr.qef", &ExpEngine::ExtractStaffAddresses,
         "SELECT DISTINCT F.\"EA7FACULTYID\", A.\"ADDRESSBLOCK\", A.\"CITY\", A.\"STATE\", A.\"POSTCODE\", "
         "A.\"COUNTRY\" FROM \"EA7FACULTY\" F WITH (NOLOCK) , \"ADDRESSLINKS\" AL WITH (NOLOCK) , \"ADDRESS\" A "
         "WITH (NOLOCK) , \"EA7FACULTYSCHOOLS\" FS WITH (NOLOCK)   WHERE FS.\"SCHOOLSID\" = '1' AND "
         "F.\"TERMINATED\" = 0 AND AL.\"PARENTRECORDTYPE\" = 2 AND F.\"EA7RECORDSID\" = AL.\"PARENTRECORDID\" AND "
         "AL.\"ADDRESSID\" = A.\"ADDRESSID\" AND F.\"EA7FACULTYID\" = FS.\"EA7FACULTYID\""},
        {"StaffPhones.qef", &ExpEngine::ExtractStaffPhones,
         "SELECT F.\"EA7FACULTYID\", P.\"PHONETYPE\", P.\"NUM\" FROM \"EA7FACULTY\" F WITH (NOLOCK) , "
         "\"ADDRESSLINKS\" L WITH (NOLOCK) , \"PHONELINKS\" PL WITH (NOLOCK) , \"ADDRESSLINKPHONES\" P WITH "
         "(NOLOCK) , \"EA7FACULTYSCHOOLS\" FS WITH (NOLOCK)   WHERE FS.\"SCHOOLSID\" = '1' AND F.\"TERMINATED\" = "
         "0 AND L.\"PARENTRECORDTYPE\" = 2 AND F.\"EA7RECORDSID\" = L.\"PARENTRECORDID\" AND L.\"ADDRESSLINKSID\" "
         "= PL.\"ADDRESSLINKSID\" AND PL.\"PHONESID\" = P.\"PHONESID\" AND F.\"EA7FACULTYID\" = "
         "FS.\"EA7FACULTYID\""},
        {"StaffDept.qef", &ExpEngine::ExtractStaffDepartments,
         "SELECT F.\"EA7FACULTYID\", D.\"DEPARTMENT\", D.\"POSITION\" FROM \"EA7FACULTYDEPARTMENTS\" D WITH "
         "(NOLOCK) , \"EA7FACULTY\" F WITH (NOLOCK) , \"EA7FACULTYSCHOOLS\" S WITH (NOLOCK)   WHERE "
         "D.\"EA7FACULTYID\" = F.\"EA7FACULTYID\" AND F.\"EA7FACULTYID\" = S.\"EA7FACULTYID\" AND S.\"SCHOOLSID\" "
         "= '1' AND D.\"PRIMARYDEPT\" <> 0 AND F.\"TERMINATED\" = 0"},
        {"StaffCon.qef", &ExpEngine::ExtractStaffContacts,
         "SELECT F.\"EA7FACULTYID\", C.\"EA7RECORDSID\", REL.\"RELATIONSHIPCODE\", C.\"LASTNAME\", "
         "C.\"FIRSTNAME\", C.\"MIDDLENAME\", C.\"NICKNAME\", C.\"GENDER\", C.\"BIRTHDATE\", C.\"FIRSTLANGUAGE\", "
         "C.\"BIRTHCITY\", C.\"BIRTHSTATE\", C.\"BIRTHCOUNTRYID\", C.\"ETHNICITY\", C.\"HOMELANGUAGE\", "
         "REL.\"LIVESWITHSTUDENT\", REL.\"EMERGENCYCONTACT\", F.\"EA7FACULTYID\", REL.\"SEQUENCE\" FROM "
         "\"EA7FACULTY\" F WITH (NOLOCK) , \"EA7RECORDS\" C WITH (NOLOCK) , \"EA7RELATIONSHIPS\" REL WITH "
         "(NOLOCK) , \"EA7FACULTYSCHOOLS\" FS WITH (NOLOCK)   WHERE FS.\"SCHOOLSID\" = '1' AND F.\"TERMINATED\" = "
         "0 AND F.\"EA7RECORDSID\" = REL.\"PARENTID\" AND REL.\"RELATIONID\" = C.\"EA7RECORDSID\" AND "
         "F.\"EA7FACULTYID\" = FS.\"EA7FACULTYID\""},
        {"StaffConAddr.qef", &ExpEngine::ExtractStaffContactsAddresses,
         "SELECT DISTINCT F.\"EA7FACULTYID\", REL.\"RELATIONID\", A.\"ADDRESSBLOCK\", A.\"CITY\", A.\"STATE\", "
         "A.\"POSTCODE\", A.\"COUNTRY\" FROM \"EA7FACULTY\" F WITH (NOLOCK) , \"EA7RELATIONSHIPS\" REL WITH "
         "(NOLOCK) , \"ADDRESSLINKS\" AL WITH (NOLOCK) , \"ADDRESS\" A WITH (NOLOCK) , \"EA7FACULTYSCHOOLS\" FS "
         "WITH (NOLOCK)   WHERE FS.\"SCHOOLSID\" = '1' AND F.\"TERMINATED\" = 0 AND REL.\"PARENTIDTYPE\" = 1 AND "
         "F.\"EA7RECORDSID\" = REL.\"PARENTID\" AND REL.\"RELATIONID\" = AL.\"PARENTRECORDID\" AND "
         "AL.\"ADDRESSID\" = A.\"ADDRESSID\" AND F.\"EA7FACULTYID\" = FS.\"EA7FACULTYID\""},
        {"StaffConPhone.qef", &ExpEngine::ExtractStaffContactsPhoneNumbers,
         "SELECT DISTINCT F.\"EA7FACULTYID\", REL.\"RELATIONID\", ALP.\"PHONETYPE\", ALP.\"NUM\", "
         "ALP.\"PHONETYPE\" FROM \"EA7FACULTY\" F WITH (NOLOCK) , \"EA7RELATIONSHIPS\" REL WITH (NOLOCK) , "
         "\"ADDRESSLINKS\" AL WITH (NOLOCK) , \"EA7FACULTYSCHOOLS\" FS WITH (NOLOCK) , \"PHONELINKS\" PL WITH "
         "(NOLOCK) , \"ADDRESSLINKPHONES\" ALP WITH (NOLOCK)   WHERE FS.\"SCHOOLSID\" = '1' AND F.\"TERMINATED\" "
         "= 0 AND F.\"EA7RECORDSID\" = REL.\"PARENTID\" AND F.\"EA7FACULTYID\" = FS.\"EA7FACULTYID\" AND "
         "REL.\"RELATIONID\" = AL.\"PARENTRECORDID\" AND AL.\"ADDRESSLINKSID\" = PL.\"ADDRESSLINKSID\" AND "
         "ALP.\"PHONESID\" = PL.\"PHONESID\""},
    };
    // One run serves all seven cases; StaffSql is generated by whichever test first asks for it
    // and reused after that.
    ExtractorRun run(staffSource("StaffSql"));
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.name);
        // A one-element vector, so the case fails on a second query or on no query at all, as well
        // as on a different text.
        EXPECT_EQ(run.Queries(row.extractor), std::vector<std::string>{row.sql});
    }
}

// Without a session the header has no calendar column. With one session it gains StaffCalRef at
// index 14, and every exported row carries the session's value there.
TEST(StaffFiles, theCalendarColumn_isTheFifteenthOnlyWithExactlyOneSession)
{
    {
        ExtractorRun run(staffSource("StaffSql"));
        run.Queries(&ExpEngine::ExtractStaffDemographics);
        EXPECT_EQ(run.LastHeaderNames(), staffHeader);
        // The seven custom keys are the header names StaffHomeLanguage through StaffWeight,
        // indices 10 to 16, without their Staff prefix.
        EXPECT_EQ(run.CustomKeys(), (std::vector<std::string>{"HomeLanguage", "Religion", "Church", "Birthplace",
                                                              "Ethnicity", "Height", "Weight"}));
    }
    ExtractorRun run(staffSource("StaffSql"));
    run.SetOneCalendarSession("S-7");
    // The SQL text is unchanged by the session, so the calendar value is not selected from the
    // database.
    EXPECT_EQ(run.Queries(&ExpEngine::ExtractStaffDemographics), std::vector<std::string>{staffDemographicsSql});
    std::vector<std::string> names = staffHeader;
    // Inserting at begin() + 14 puts StaffCalRef between StaffBirthplace and StaffEthnicity,
    // making it the fifteenth name.
    names.insert(names.begin() + 14, "StaffCalRef");
    EXPECT_EQ(run.LastHeaderNames(), names);
    const auto rows = run.ExportRows("Staff.qef");
    // Stops here on an empty export, where the loop below would check nothing.
    ASSERT_FALSE(rows.empty());
    for (const auto& row : rows)
    {
        // ASSERT rather than EXPECT, so row[14] is never read from a row that is too short.
        ASSERT_EQ(row.size(), names.size());
        EXPECT_EQ(row[14], "S-7");
    }
}

// Dropping HEIGHT and HOMEROOMID from the database removes StaffHeight and StaffHRRoomNum from the
// header and Height from the custom keys. Every exported row narrows to match.
TEST(StaffFiles, aMissingOptionalColumn_dropsOutWithItsHeaderNameAndCustomField)
{
    // A name of its own, because staffSource runs the ALTER statements only when it first
    // generates a name, and the StaffSql source must keep both columns.
    ExtractorRun run(staffSource("StaffNoHeight", "ALTER TABLE EA7RECORDS DROP COLUMN HEIGHT;"
                                                  "ALTER TABLE EA7FACULTY DROP COLUMN HOMEROOMID;"));
    run.Queries(&ExpEngine::ExtractStaffDemographics);
    std::vector<std::string> names = staffHeader;
    std::erase(names, "StaffHeight");
    std::erase(names, "StaffHRRoomNum");
    EXPECT_EQ(run.LastHeaderNames(), names);
    // StaffHRRoomNum was never among the custom keys, so only Height leaves this list.
    EXPECT_EQ(run.CustomKeys(), (std::vector<std::string>{"HomeLanguage", "Religion", "Church", "Birthplace",
                                                          "Ethnicity", "Weight"}));
    for (const auto& row : run.ExportRows("Staff.qef"))
        EXPECT_EQ(row.size(), names.size());
}

// COUNTRY is set to 77 on staff member 1's own address and on every address linked to that
// member's relations. The staff row's country must then come out empty, while the contact rows
// keep 77.
TEST(StaffFiles, anUnknownCountry_isEmptyForTheStaffButKeptForTheirContacts)
{
    // Staff member 1's record is 17 (after sixteen students); its address has the record's identifier.
    ExtractorRun run(staffSource("StaffUnknownCountry",
                                 "UPDATE ADDRESS SET COUNTRY = 77 WHERE ADDRESSID = 17;"
                                 "UPDATE ADDRESS SET COUNTRY = 77 WHERE ADDRESSID IN (SELECT AL.ADDRESSID FROM "
                                 "ADDRESSLINKS AL JOIN EA7RELATIONSHIPS REL ON REL.RELATIONID = AL.PARENTRECORDID "
                                 "WHERE REL.PARENTID = 17);"));
    // Both extractions run before the two files are read back.
    run.Queries(&ExpEngine::ExtractStaffAddresses);
    run.Queries(&ExpEngine::ExtractStaffContactsAddresses);
    const auto staff = run.ExportRows("StaffPhysAddr.qef");
    const auto contacts = run.ExportRows("StaffConAddr.qef");
    ASSERT_FALSE(staff.empty());
    ASSERT_FALSE(contacts.empty());
    // Index 5 is the position of A.COUNTRY in the StaffPhysAddr query. The field must be empty for
    // member 1 and non-empty for every other member.
    for (const auto& row : staff)
        EXPECT_EQ(row[5].empty(), row[0] == "1") << "staff member " << row[0];
    for (const auto& row : contacts)
    {
        // Only member 1's contacts are checked; index 6 is the position of A.COUNTRY in the
        // StaffConAddr query, after RELATIONID.
        if (row[0] == "1")
        {
            EXPECT_EQ(row[6], "77");
        }
    }
}
