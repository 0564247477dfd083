// The staff files: the school's staff who are still employed, their departments, addresses and phones, and
// the people related to them with their addresses and phones.
#include "engine/ExpEngine.h"

namespace
{
// Tag passed to the longer AddOutputField overload for the staff table's custom basic columns; it
// always travels with noFormat.
const char* const basicField = "#custombasicfield";
const char* const noFormat = "noformat";
} // namespace

// Keeps only faculty rows whose TERMINATED column equals 0. Every staff extract below applies it
// to its EA7FACULTY table, so a staff member who has left appears in none of the staff files.
void ExpEngine::AddActiveStaffClause(ODBCTable* faculty)
{
    AddCondition("AND", AddConditionField(faculty, "TERMINATED"), "=", "0", 0);
}

// Builds and writes one demographics row per active staff member of the export school. EA7RECORDS
// joins EA7FACULTY on EA7RECORDSID, and EA7FACULTY joins EA7FACULTYSCHOOLS on EA7FACULTYID.
// Columns are declared first and the conditions after them. WriteTable then runs the query between
// BeginTable and EndTable, the same order every extract here keeps.
void ExpEngine::ExtractStaffDemographics()
{
    BeginTable("Staff Demographics", "Staff.qef", 0);
    ODBCTable* r = AddTable("EA7RECORDS", "R", true, "");
    ODBCTable* f = AddTable("EA7FACULTY", "F", true, "");
    ODBCTable* s = AddTable("EA7FACULTYSCHOOLS", "S", true, "");

    // The key is EA7FACULTYID, not the record id, so it matches StaffKey and ConStaffRef in the
    // other staff files.
    AddOutputField(f, "EA7FACULTYID", Getter(&DataAccessBase::GetString), "StaffKey", true, 0);
    AddOutputField(r, "USERDEFINEDID", Getter(&DataAccessBase::GetString), "StaffNum", false, 0);
    AddOutputField(r, "LASTNAME", Getter(&DataAccessBase::GetString), "StaffLastName", true, 0);
    AddOutputField(r, "FIRSTNAME", Getter(&DataAccessBase::GetString), "StaffFirstName", true, 0);
    AddOutputField(r, "MIDDLENAME", Getter(&DataAccessBase::GetString), "StaffMiddleName", false, 0);
    AddOutputField(r, "NICKNAME", Getter(&DataAccessBase::GetString), "StaffNickname", false, 0);
    AddOutputField(r, "TITLE1", Callback(&ExpEngine::GetTableEntryText), "StaffSalutation", false, 0);
    AddOutputField(r, "GENDER", Callback(&ExpEngine::GetTableEntryText), "StaffSex", false, 0);
    AddOutputField(r, "BIRTHDATE", Getter(&DataAccessBase::GetDate), "StaffBirthDate", false, 0);
    AddOutputField(r, "FIRSTLANGUAGE", Callback(&ExpEngine::GetTableEntryText), "StaffLanguage", false, 0);
    // From here on, custom columns use the longer overload, which also passes a name, a label and
    // the basicField and noFormat tags.
    AddOutputField(r, "HOMELANGUAGE", Callback(&ExpEngine::GetTableEntryText), "StaffHomeLanguage", false,
                   "HomeLanguage", "Home Lang.", basicField, noFormat, 0);
    AddOutputField(r, "RELIGION", Callback(&ExpEngine::GetTableEntryText), "StaffReligion", false, "Religion",
                   "Religion", basicField, noFormat, 0);
    AddOutputField(r, "CHURCHAFFILIATION", Callback(&ExpEngine::GetTableEntryText), "StaffChurch", false, "Church",
                   "Church", basicField, noFormat, 0);
    AddOutputField(r, "BIRTHCITY", Callback(&ExpEngine::GetBirthplace), "StaffBirthplace", false, "Birthplace",
                   "Birth Place", basicField, noFormat, 0);
    // Birth state and country are fetched with no getter and no output name. They are stored under
    // BirthStateField and BirthCountryField in m_tableFields, so other members can reach these
    // columns by slot. The GetBirthplace column is declared just before them.
    m_tableFields[BirthStateField] = AddOutputField(r, "BIRTHSTATE", nullptr, nullptr, false, 0);
    m_tableFields[BirthCountryField] = AddOutputField(r, "BIRTHCOUNTRYID", nullptr, nullptr, false, 0);
    // A school of one calendar session names it on every staff member.
    if (m_calendarRefs.Count() == 1)
        AddOutputField(nullptr, m_calendarRefs[0]->m_key, nullptr, "StaffCalRef", false, 1);
    AddOutputField(r, "ETHNICITY", Callback(&ExpEngine::GetTableEntryText), "StaffEthnicity", false, "Ethnicity",
                   "Ethnicity", basicField, noFormat, 0);
    AddOutputField(r, "HEIGHT", Getter(&DataAccessBase::GetString), "StaffHeight", false, "Height", "Height",
                   basicField, noFormat, 0);
    AddOutputField(r, "WEIGHT", Getter(&DataAccessBase::GetString), "StaffWeight", false, "Weight", "Weight",
                   basicField, noFormat, 0);
    // Homeroom and the hire and leave dates live on EA7FACULTY, so they are read through f rather
    // than r.
    AddOutputField(f, "HOMEROOMID", Getter(&DataAccessBase::GetString), "StaffHRRoomNum", false, 0);
    AddOutputField(f, "DATEHIRED", Getter(&DataAccessBase::GetDate), "StaffEnterDate", false, 0);
    AddOutputField(f, "TERMINATIONDATE", Getter(&DataAccessBase::GetDate), "StaffLeaveDate", false, 0);

    // These join conditions tie the three tables together. Without either one the tables would
    // combine as a cross product, repeating each staff row once per unrelated record or school
    // row.
    AddCondition("AND", AddConditionField(r, "EA7RECORDSID"), "=", AddConditionField(f, "EA7RECORDSID"), 0);
    AddCondition("AND", AddConditionField(f, "EA7FACULTYID"), "=", AddConditionField(s, "EA7FACULTYID"), 0);
    // The school clause targets the EA7FACULTYSCHOOLS alias, so only staff linked to
    // m_schoolNumber remain.
    AddSchoolClause(s);
    AddActiveStaffClause(f);
    // Passes no row filter and an empty string, unlike the student extracts, which pass
    // IsIncludedStudent.
    WriteTable(nullptr, "");
    EndTable();
}

// Writes one row per active staff member and linked address. EA7FACULTY reaches ADDRESS through
// ADDRESSLINKS, whose PARENTRECORDID is matched to EA7RECORDSID and whose PARENTRECORDTYPE must be
// 2, the same value the student address query uses.
void ExpEngine::ExtractStaffAddresses()
{
    BeginTable("Staff Addresses", "StaffPhysAddr.qef", 0);
    ODBCTable* f = AddTable("EA7FACULTY", "F", true, "");
    ODBCTable* al = AddTable("ADDRESSLINKS", "AL", true, "");
    ODBCTable* a = AddTable("ADDRESS", "A", true, "");
    ODBCTable* fs = AddTable("EA7FACULTYSCHOOLS", "FS", true, "");

    AddOutputField(f, "EA7FACULTYID", Getter(&DataAccessBase::GetString), "StaffKey", true, 0);
    AddOutputField(a, "ADDRESSBLOCK", Getter(&DataAccessBase::GetStringOneLine), "StaffAddress1", true, 0);
    AddOutputField(a, "CITY", Getter(&DataAccessBase::GetString), "StaffCity", true, 0);
    AddOutputField(a, "STATE", Getter(&DataAccessBase::GetString), "StaffState", true, 0);
    AddOutputField(a, "POSTCODE", Getter(&DataAccessBase::GetString), "StaffZip", true, 0);
    // Country goes through GetCountryText, as in the student address file.
    AddOutputField(a, "COUNTRY", Callback(&ExpEngine::GetCountryText), "StaffCountry", true, 0);

    AddSchoolClause(fs);
    AddActiveStaffClause(f);
    AddCondition("AND", AddConditionField(al, "PARENTRECORDTYPE"), "=", "2", 0);
    AddCondition("AND", AddConditionField(f, "EA7RECORDSID"), "=", AddConditionField(al, "PARENTRECORDID"), 0);
    AddCondition("AND", AddConditionField(al, "ADDRESSID"), "=", AddConditionField(a, "ADDRESSID"), 0);
    AddCondition("AND", AddConditionField(f, "EA7FACULTYID"), "=", AddConditionField(fs, "EA7FACULTYID"), 0);
    // m_distinct is engine state: it is set only around this WriteTable and cleared straight
    // after, otherwise every later table would inherit it.
    m_distinct = true;
    WriteTable(nullptr, "");
    m_distinct = false;
    EndTable();
}

// Writes each phone of each active staff member. EA7FACULTY links to ADDRESSLINKS by record id,
// ADDRESSLINKS to PHONELINKS by ADDRESSLINKSID, and PHONELINKS to ADDRESSLINKPHONES by PHONESID. A
// phone is therefore found only through an address link of parent type 2. Unlike the address file,
// m_distinct stays off here.
void ExpEngine::ExtractStaffPhones()
{
    BeginTable("Staff Phones", "StaffPhones.qef", 0);
    ODBCTable* f = AddTable("EA7FACULTY", "F", true, "");
    ODBCTable* l = AddTable("ADDRESSLINKS", "L", true, "");
    ODBCTable* pl = AddTable("PHONELINKS", "PL", true, "");
    ODBCTable* p = AddTable("ADDRESSLINKPHONES", "P", true, "");
    ODBCTable* fs = AddTable("EA7FACULTYSCHOOLS", "FS", true, "");

    AddOutputField(f, "EA7FACULTYID", Getter(&DataAccessBase::GetString), "StaffKey", true, 0);
    AddOutputField(p, "PHONETYPE", Callback(&ExpEngine::GetTableEntryText), "StaffComKind", true, 0);
    AddOutputField(p, "NUM", Getter(&DataAccessBase::GetString), "StaffComValue", true, 0);

    AddSchoolClause(fs);
    AddActiveStaffClause(f);
    AddCondition("AND", AddConditionField(l, "PARENTRECORDTYPE"), "=", "2", 0);
    AddCondition("AND", AddConditionField(f, "EA7RECORDSID"), "=", AddConditionField(l, "PARENTRECORDID"), 0);
    AddCondition("AND", AddConditionField(l, "ADDRESSLINKSID"), "=", AddConditionField(pl, "ADDRESSLINKSID"), 0);
    AddCondition("AND", AddConditionField(pl, "PHONESID"), "=", AddConditionField(p, "PHONESID"), 0);
    AddCondition("AND", AddConditionField(f, "EA7FACULTYID"), "=", AddConditionField(fs, "EA7FACULTYID"), 0);
    WriteTable(nullptr, "");
    EndTable();
}

// Writes the department and position of each active staff member. Rows with PRIMARYDEPT equal to 0
// are dropped. A member whose department rows are all 0 gets no row, and one with two nonzero rows
// gets two.
void ExpEngine::ExtractStaffDepartments()
{
    BeginTable("Staff Departments", "StaffDept.qef", 0);
    ODBCTable* d = AddTable("EA7FACULTYDEPARTMENTS", "D", true, "");
    ODBCTable* f = AddTable("EA7FACULTY", "F", true, "");
    ODBCTable* s = AddTable("EA7FACULTYSCHOOLS", "S", true, "");

    AddOutputField(f, "EA7FACULTYID", Getter(&DataAccessBase::GetString), "StaffKey", true, 0);
    AddOutputField(d, "DEPARTMENT", Callback(&ExpEngine::GetTableEntryText), "StaffDepartment", false, 0);
    AddOutputField(d, "POSITION", Callback(&ExpEngine::GetTableEntryText), "StaffPosition", false, 0);

    AddCondition("AND", AddConditionField(d, "EA7FACULTYID"), "=", AddConditionField(f, "EA7FACULTYID"), 0);
    AddCondition("AND", AddConditionField(f, "EA7FACULTYID"), "=", AddConditionField(s, "EA7FACULTYID"), 0);
    AddSchoolClause(s);
    AddCondition("AND", AddConditionField(d, "PRIMARYDEPT"), "<>", "0", 0);
    AddActiveStaffClause(f);
    WriteTable(nullptr, "");
    EndTable();
}

// Writes the people related to each active staff member. EA7RELATIONSHIPS joins the staff record
// by PARENTID and the related person's EA7RECORDS row by RELATIONID.
void ExpEngine::ExtractStaffContacts()
{
    BeginTable("Staff Contacts", "StaffCon.qef", 0);
    ODBCTable* f = AddTable("EA7FACULTY", "F", true, "");
    ODBCTable* c = AddTable("EA7RECORDS", "C", true, "");
    ODBCTable* rel = AddTable("EA7RELATIONSHIPS", "REL", true, "");
    ODBCTable* fs = AddTable("EA7FACULTYSCHOOLS", "FS", true, "");

    AddOutputField(f, "EA7FACULTYID", Getter(&DataAccessBase::GetString), "ConStaffRef", true, 0);
    // AddContactPersonColumns receives the related person's record table c and the relationship
    // table rel.
    AddContactPersonColumns(c, rel);
    AddOutputField(rel, "EMERGENCYCONTACT", Getter(&DataAccessBase::GetString), "ConIsEmergency", false, 0);
    // EA7FACULTYID is read a second time, now through GetContactText, to fill ConType.
    AddOutputField(f, "EA7FACULTYID", Callback(&ExpEngine::GetContactText), "ConType", true, 0);
    AddOutputField(rel, "SEQUENCE", Getter(&DataAccessBase::GetString), "ConCallOrder", false, 0);

    AddSchoolClause(fs);
    AddActiveStaffClause(f);
    AddCondition("AND", AddConditionField(f, "EA7RECORDSID"), "=", AddConditionField(rel, "PARENTID"), 0);
    AddCondition("AND", AddConditionField(rel, "RELATIONID"), "=", AddConditionField(c, "EA7RECORDSID"), 0);
    AddCondition("AND", AddConditionField(f, "EA7FACULTYID"), "=", AddConditionField(fs, "EA7FACULTYID"), 0);
    WriteTable(nullptr, "");
    EndTable();
}

// Writes the addresses of staff contacts. The chain runs from the staff record to EA7RELATIONSHIPS
// with PARENTIDTYPE 1, then to ADDRESSLINKS by RELATIONID, then to ADDRESS. ConStaffRef and ConKey
// together tell which contact of which staff member each address belongs to.
void ExpEngine::ExtractStaffContactsAddresses()
{
    BeginTable("Staff Contacts Addresses", "StaffConAddr.qef", 0);
    ODBCTable* f = AddTable("EA7FACULTY", "F", true, "");
    ODBCTable* rel = AddTable("EA7RELATIONSHIPS", "REL", true, "");
    ODBCTable* al = AddTable("ADDRESSLINKS", "AL", true, "");
    ODBCTable* a = AddTable("ADDRESS", "A", true, "");
    ODBCTable* fs = AddTable("EA7FACULTYSCHOOLS", "FS", true, "");

    AddOutputField(f, "EA7FACULTYID", Getter(&DataAccessBase::GetString), "ConStaffRef", true, 0);
    AddOutputField(rel, "RELATIONID", Getter(&DataAccessBase::GetString), "ConKey", true, 0);
    AddOutputField(a, "ADDRESSBLOCK", Getter(&DataAccessBase::GetStringOneLine), "ConAddress1", true, 0);
    AddOutputField(a, "CITY", Getter(&DataAccessBase::GetString), "ConCity", true, 0);
    AddOutputField(a, "STATE", Getter(&DataAccessBase::GetString), "ConState", true, 0);
    AddOutputField(a, "POSTCODE", Getter(&DataAccessBase::GetString), "ConZip", true, 0);
    AddOutputField(a, "COUNTRY", Callback(&ExpEngine::GetTableEntryText), "ConCountry", true, 0);

    AddSchoolClause(fs);
    AddActiveStaffClause(f);
    AddCondition("AND", AddConditionField(rel, "PARENTIDTYPE"), "=", "1", 0);
    AddCondition("AND", AddConditionField(f, "EA7RECORDSID"), "=", AddConditionField(rel, "PARENTID"), 0);
    AddCondition("AND", AddConditionField(rel, "RELATIONID"), "=", AddConditionField(al, "PARENTRECORDID"), 0);
    AddCondition("AND", AddConditionField(al, "ADDRESSID"), "=", AddConditionField(a, "ADDRESSID"), 0);
    AddCondition("AND", AddConditionField(f, "EA7FACULTYID"), "=", AddConditionField(fs, "EA7FACULTYID"), 0);
    // Set only for this query and reset straight after, like the staff address file.
    m_distinct = true;
    WriteTable(nullptr, "");
    m_distinct = false;
    EndTable();
}

// Writes each phone of each staff contact. It follows the relationship, then the contact's
// ADDRESSLINKS by RELATIONID, PHONELINKS by ADDRESSLINKSID and ADDRESSLINKPHONES by PHONESID.
void ExpEngine::ExtractStaffContactsPhoneNumbers()
{
    BeginTable("Staff Contacts Phone Numbers", "StaffConPhone.qef", 0);
    ODBCTable* f = AddTable("EA7FACULTY", "F", true, "");
    ODBCTable* rel = AddTable("EA7RELATIONSHIPS", "REL", true, "");
    ODBCTable* al = AddTable("ADDRESSLINKS", "AL", true, "");
    ODBCTable* fs = AddTable("EA7FACULTYSCHOOLS", "FS", true, "");
    ODBCTable* pl = AddTable("PHONELINKS", "PL", true, "");
    ODBCTable* alp = AddTable("ADDRESSLINKPHONES", "ALP", true, "");

    AddOutputField(f, "EA7FACULTYID", Getter(&DataAccessBase::GetString), "ConStaffRef", true, 0);
    AddOutputField(rel, "RELATIONID", Getter(&DataAccessBase::GetString), "ConKey", true, 0);
    // PHONETYPE feeds two columns: ConComKind through GetTableEntryText and ConComType through
    // GetContactComType.
    AddOutputField(alp, "PHONETYPE", Callback(&ExpEngine::GetTableEntryText), "ConComKind", true, 0);
    AddOutputField(alp, "NUM", Getter(&DataAccessBase::GetString), "ConComValue", true, 0);
    AddOutputField(alp, "PHONETYPE", Callback(&ExpEngine::GetContactComType), "ConComType", true, 0);

    AddSchoolClause(fs);
    AddActiveStaffClause(f);
    AddCondition("AND", AddConditionField(f, "EA7RECORDSID"), "=", AddConditionField(rel, "PARENTID"), 0);
    AddCondition("AND", AddConditionField(f, "EA7FACULTYID"), "=", AddConditionField(fs, "EA7FACULTYID"), 0);
    AddCondition("AND", AddConditionField(rel, "RELATIONID"), "=", AddConditionField(al, "PARENTRECORDID"), 0);
    AddCondition("AND", AddConditionField(al, "ADDRESSLINKSID"), "=", AddConditionField(pl, "ADDRESSLINKSID"), 0);
    AddCondition("AND", AddConditionField(alp, "PHONESID"), "=", AddConditionField(pl, "PHONESID"), 0);
    // m_distinct is cleared right after WriteTable so the tables that follow do not inherit it.
    m_distinct = true;
    WriteTable(nullptr, "");
    m_distinct = false;
    EndTable();
}
