// The student contact files: the people related to the selected students, their addresses and their phone
// numbers and e-mail addresses.
#include "engine/ExpEngine.h"

namespace
{
const char* const basicField = "#custombasicfield";
const char* const noFormat = "noformat";
} // namespace

// The columns of a contact person, the same for the contacts of students and of staff: key, relationship,
// name, demographics and whether the person lives with the student or staff member.
void ExpEngine::AddContactPersonColumns(ODBCTable* c, ODBCTable* rel)
{
    // ConKey is the contact's own record id. The address and phone files write REL.RELATIONID as
    // ConKey, and the join REL.RELATIONID = C.EA7RECORDSID makes that the same value, so their
    // rows match the rows here by key.
    AddOutputField(c, "EA7RECORDSID", Getter(&DataAccessBase::GetString), "ConKey", true, 0);
    // The relationship and lives-with columns come from the REL row that links this person to the
    // student, not from the person's record.
    AddOutputField(rel, "RELATIONSHIPCODE", Callback(&ExpEngine::GetTableEntryText), "ConRelationship", true, 0);
    AddOutputField(c, "LASTNAME", Getter(&DataAccessBase::GetString), "ConLastName", true, 0);
    AddOutputField(c, "FIRSTNAME", Getter(&DataAccessBase::GetString), "ConFirstName", false, 0);
    AddOutputField(c, "MIDDLENAME", Getter(&DataAccessBase::GetString), "ConMidName", false, 0);
    AddOutputField(c, "NICKNAME", Getter(&DataAccessBase::GetString), "ConNickname", false, 0);
    AddOutputField(c, "GENDER", Callback(&ExpEngine::GetTableEntryText), "ConSex", false, 0);
    AddOutputField(c, "BIRTHDATE", Getter(&DataAccessBase::GetDate), "ConBirthDate", false, 0);
    AddOutputField(c, "FIRSTLANGUAGE", Callback(&ExpEngine::GetTableEntryText), "ConLanguage", false, 0);
    // GetBirthplace joins city, state and country into one value. It reads state and country
    // through the BirthStateField and BirthCountryField slots set on the next two lines, so those
    // slots must be filled before the table is written.
    AddOutputField(c, "BIRTHCITY", Callback(&ExpEngine::GetBirthplace), "ConBirthplace", false, "Birthplace",
                   "Birth Place", basicField, noFormat, 0);
    // This field has no getter and no output name; the slot is the only way GetBirthplace reaches
    // it.
    m_tableFields[BirthStateField] = AddOutputField(c, "BIRTHSTATE", nullptr, nullptr, false, 0);
    m_tableFields[BirthCountryField] = AddOutputField(c, "BIRTHCOUNTRYID", nullptr, nullptr, false, 0);
    AddOutputField(c, "ETHNICITY", Callback(&ExpEngine::GetTableEntryText), "ConEthnicity", false, "Ethnicity",
                   "Ethnicity", basicField, noFormat, 0);
    AddOutputField(c, "HOMELANGUAGE", Callback(&ExpEngine::GetTableEntryText), "ConHomeLanguage", false,
                   "HomeLanguage", "Home Lang.", basicField, noFormat, 0);
    AddOutputField(rel, "LIVESWITHSTUDENT", Getter(&DataAccessBase::GetYesNo), "ConLivesWith", false, 0);
}

// TableEntryText falls back to the raw code when no entry matches, so an unknown phone type always
// gives "phone".
void ExpEngine::GetContactComType(XString& value)
{
    // Exact words only: "EMAIL" or "E-mail" stay phones, as the importer expects.
    const XString text = TableEntryText(CurrentField());
    value = text == "Email" || text == "email" ? "email" : "phone";
}

// Writes one row per relationship link of each selected student. The joins run from the student's
// record to REL.PARENTID, then from REL.RELATIONID to the contact's record.
void ExpEngine::ExtractStudentContacts()
{
    BeginTable("Student Contacts", "StudentCon.qef", 0);
    ODBCTable* s = AddTable("EA7STUDENTS", "S", true, "");
    ODBCTable* c = AddTable("EA7RECORDS", "C", true, "");
    ODBCTable* rel = AddTable("EA7RELATIONSHIPS", "REL", true, "");
    ODBCTable* e = AddTable("EA7APPLICATIONSENROLLMENTS", "E", true, "");

    // The student id goes in the StudentIdField slot because IsIncludedStudent reads that slot for
    // every row WriteTable offers it.
    m_tableFields[StudentIdField] = AddOutputField(s, "EA7STUDENTSID", Getter(&DataAccessBase::GetString), "ConStdRef", true, 0);
    AddContactPersonColumns(c, rel);
    // GetZeroAsNo writes "No" only for a stored "0". Any other value, an empty one included,
    // becomes "Yes".
    AddOutputField(rel, "EMERGENCYCONTACT", Callback(&ExpEngine::GetZeroAsNo), "ConIsEmergency", false, 0);
    // The student id column only carries the callback: GetContactText ignores it and writes the
    // constant "Contact".
    AddOutputField(s, "EA7STUDENTSID", Callback(&ExpEngine::GetContactText), "ConType", true, 0);
    AddOutputField(rel, "SEQUENCE", Getter(&DataAccessBase::GetString), "ConCallOrder", false, 0);

    AddSchoolClause(s);
    AddCondition("AND", AddConditionField(s, "EA7RECORDSID"), "=", AddConditionField(rel, "PARENTID"), 0);
    AddCondition("AND", AddConditionField(rel, "RELATIONID"), "=", AddConditionField(c, "EA7RECORDSID"), 0);
    AddCondition("AND", AddConditionField(s, "EA7RECORDSID"), "=", AddConditionField(e, "EA7RECORDSID"), 0);
    StudentFilter(s, e);
    // Each row is kept only if its student id is in m_includedStudents, so LoadIncludedStudents
    // must have run before any extractor.
    WriteTable([this] { return IsIncludedStudent(); }, "");
    EndTable();
}

// There is no person table here. Each address is reached from REL.RELATIONID through
// ADDRESSLINKS.PARENTRECORDID, then from ADDRESSID to ADDRESS.
void ExpEngine::ExtractStudentContactsAddresses()
{
    BeginTable("Student Contacts Addresses", "ConPhysAddr.qef", 0);
    ODBCTable* s = AddTable("EA7STUDENTS", "S", true, "");
    ODBCTable* rel = AddTable("EA7RELATIONSHIPS", "REL", true, "");
    ODBCTable* e = AddTable("EA7APPLICATIONSENROLLMENTS", "E", true, "");
    ODBCTable* al = AddTable("ADDRESSLINKS", "AL", true, "");
    ODBCTable* a = AddTable("ADDRESS", "A", true, "");

    m_tableFields[StudentIdField] = AddOutputField(s, "EA7STUDENTSID", Getter(&DataAccessBase::GetString), "ConStdRef", true, 0);
    AddOutputField(rel, "RELATIONID", Getter(&DataAccessBase::GetString), "ConKey", true, 0);
    AddOutputField(a, "ADDRESSBLOCK", Getter(&DataAccessBase::GetStringOneLine), "ConAddress1", true, 0);
    AddOutputField(a, "CITY", Getter(&DataAccessBase::GetString), "ConCity", true, 0);
    AddOutputField(a, "STATE", Getter(&DataAccessBase::GetString), "ConState", true, 0);
    AddOutputField(a, "POSTCODE", Getter(&DataAccessBase::GetString), "ConZip", true, 0);
    AddOutputField(a, "COUNTRY", Callback(&ExpEngine::GetTableEntryText), "ConCountry", true, 0);

    AddSchoolClause(s);
    AddCondition("AND", AddConditionField(s, "EA7RECORDSID"), "=", AddConditionField(rel, "PARENTID"), 0);
    AddCondition("AND", AddConditionField(rel, "RELATIONID"), "=", AddConditionField(al, "PARENTRECORDID"), 0);
    AddCondition("AND", AddConditionField(s, "EA7RECORDSID"), "=", AddConditionField(e, "EA7RECORDSID"), 0);
    AddCondition("AND", AddConditionField(al, "ADDRESSID"), "=", AddConditionField(a, "ADDRESSID"), 0);
    StudentFilter(s, e);
    // m_distinct is set only around WriteTable and cleared straight after, so extractors that
    // never set it, ExtractStudentContacts among them, write with it off.
    m_distinct = true;
    WriteTable([this] { return IsIncludedStudent(); }, "");
    m_distinct = false;
    EndTable();
}

// Each phone is reached from REL to ADDRESSLINKS, then to PHONELINKS by ADDRESSLINKSID, then to
// ADDRESSLINKPHONES by PHONESID.
void ExpEngine::ExtractStudentContactsPhoneNumbers()
{
    BeginTable("Student Contacts Phone Numbers", "StudentConPhone.qef", 0);
    ODBCTable* s = AddTable("EA7STUDENTS", "S", true, "");
    ODBCTable* rel = AddTable("EA7RELATIONSHIPS", "REL", true, "");
    ODBCTable* e = AddTable("EA7APPLICATIONSENROLLMENTS", "E", true, "");
    ODBCTable* al = AddTable("ADDRESSLINKS", "AL", true, "");
    ODBCTable* pl = AddTable("PHONELINKS", "PL", true, "");
    ODBCTable* alp = AddTable("ADDRESSLINKPHONES", "ALP", true, "");

    m_tableFields[StudentIdField] = AddOutputField(s, "EA7STUDENTSID", Getter(&DataAccessBase::GetString), "ConStdRef", true, 0);
    AddOutputField(rel, "RELATIONID", Getter(&DataAccessBase::GetString), "ConKey", true, 0);
    // PHONETYPE feeds two columns: ConComKind gets its Table Entries description, and ConComType
    // reduces that same description to "email" or "phone".
    AddOutputField(alp, "PHONETYPE", Callback(&ExpEngine::GetTableEntryText), "ConComKind", true, 0);
    AddOutputField(alp, "NUM", Getter(&DataAccessBase::GetString), "ConComValue", true, 0);
    AddOutputField(alp, "PHONETYPE", Callback(&ExpEngine::GetContactComType), "ConComType", true, 0);

    AddSchoolClause(s);
    AddCondition("AND", AddConditionField(s, "EA7RECORDSID"), "=", AddConditionField(rel, "PARENTID"), 0);
    AddCondition("AND", AddConditionField(rel, "RELATIONID"), "=", AddConditionField(al, "PARENTRECORDID"), 0);
    AddCondition("AND", AddConditionField(s, "EA7RECORDSID"), "=", AddConditionField(e, "EA7RECORDSID"), 0);
    AddCondition("AND", AddConditionField(al, "ADDRESSLINKSID"), "=", AddConditionField(pl, "ADDRESSLINKSID"), 0);
    AddCondition("AND", AddConditionField(alp, "PHONESID"), "=", AddConditionField(pl, "PHONESID"), 0);
    StudentFilter(s, e);
    m_distinct = true;
    WriteTable([this] { return IsIncludedStudent(); }, "");
    m_distinct = false;
    EndTable();
}
