// The student core files: demographics, addresses, phones, cars, lockers, and the fixed treat-permission
// table.
#include "engine/ExpEngine.h"

#include "foundation/XTextFile.h"

namespace
{
// Tags for the longer AddOutputField overload. basicField goes on record columns, and schoolField
// and comField go on EA7STUDENTS columns. Each is paired with noFormat, except on the roommate
// column.
const char* const basicField = "#custombasicfield";
const char* const schoolField = "#customschoolfield";
const char* const comField = "#customcomfield";
const char* const noFormat = "noformat";
} // namespace

// Adds EA7STUDENTS and EA7APPLICATIONSENROLLMENTS to the current query, joined on EA7RECORDSID and
// limited to the export school. It returns the student table and hands the enrolment table back
// through the reference. The student id is fetched unnamed into the StudentIdField slot.
// StudentFilter is not applied here.
ODBCTable* ExpEngine::AddStudentTables(ODBCTable*& enrolments)
{
    ODBCTable* students = AddTable("EA7STUDENTS", "S", true, "");
    enrolments = AddTable("EA7APPLICATIONSENROLLMENTS", "E", true, "");
    m_tableFields[StudentIdField] = AddOutputField(students, "EA7STUDENTSID", nullptr, nullptr, true, 0);
    AddSchoolClause(students);
    AddCondition("AND", AddConditionField(students, "EA7RECORDSID"), "=", AddConditionField(enrolments, "EA7RECORDSID"),
                 0);
    return students;
}

// Limits a table's SCHOOLSID to m_schoolNumber as an SQL literal. The student extracts call it on
// EA7STUDENTS, and the staff extracts on EA7FACULTYSCHOOLS.
void ExpEngine::AddSchoolClause(ODBCTable* table)
{
    AddCondition("AND", AddConditionField(table, "SCHOOLSID"), "=", SqlLiteral(m_schoolNumber), 0);
}

// Writes one demographics row per student who passes StudentFilter and then the IsIncludedStudent
// row test. It joins the student to the record and the student to the enrolment, both on
// EA7RECORDSID.
void ExpEngine::ExtractStudents()
{
    BeginTable("Student Demographics", "Students.qef", 0);
    ODBCTable* s = AddTable("EA7STUDENTS", "S", true, "");
    ODBCTable* r = AddTable("EA7RECORDS", "R", true, "");
    ODBCTable* e = AddTable("EA7APPLICATIONSENROLLMENTS", "E", true, "");

    // StdKey is also stored in the StudentIdField slot; each student extract in this file sets
    // this slot before calling WriteTable with IsIncludedStudent.
    m_tableFields[StudentIdField] = AddOutputField(s, "EA7STUDENTSID", Getter(&DataAccessBase::GetString), "StdKey", true, 0);
    AddOutputField(r, "USERDEFINEDID", Getter(&DataAccessBase::GetString), "StdNum", false, 0);
    AddOutputField(r, "LASTNAME", Getter(&DataAccessBase::GetString), "StdLastName", true, 0);
    AddOutputField(r, "FIRSTNAME", Getter(&DataAccessBase::GetString), "StdFirstName", false, 0);
    AddOutputField(r, "MIDDLENAME", Getter(&DataAccessBase::GetString), "StdMidName", false, 0);
    AddOutputField(r, "NICKNAME", Getter(&DataAccessBase::GetString), "StdNickname", false, 0);
    // Sex uses GetGenderLetter here, where the staff file uses GetTableEntryText.
    AddOutputField(r, "GENDER", Callback(&ExpEngine::GetGenderLetter), "StdSex", false, 0);
    AddOutputField(r, "BIRTHDATE", Getter(&DataAccessBase::GetDate), "StdBirthDate", false, 0);
    AddOutputField(r, "GRADELEVEL", Callback(&ExpEngine::GetTableEntryText), "StdGradeLevel", false, 0);
    AddOutputField(r, "BUSROUTE", Callback(&ExpEngine::GetTableEntryText), "StdBusIn", false, 0);
    AddOutputField(r, "FIRSTLANGUAGE", Callback(&ExpEngine::GetTableEntryText), "StdLanguage", false, 0);
    AddOutputField(s, "SBHOMEROOM", Getter(&DataAccessBase::GetString), "StdHRRoomNum", false, 0);
    AddOutputField(s, "SBHOMEROOMTEACHERID", Getter(&DataAccessBase::GetString), "StdHRTchRef", false, 0);
    AddOutputField(s, "SBADVISORID", Getter(&DataAccessBase::GetString), "StdCounsellorRef", false, 0);
    AddOutputField(r, "RELIGION", Callback(&ExpEngine::GetTableEntryText), "StdReligion", false, "Religion",
                   "Religion", basicField, noFormat, 0);
    AddOutputField(r, "CHURCHAFFILIATION", Callback(&ExpEngine::GetTableEntryText), "StdChurch", false, "Church",
                   "Church", basicField, noFormat, 0);
    AddOutputField(r, "BIRTHCITY", Callback(&ExpEngine::GetBirthplace), "StdBirthplace", false, "Birthplace",
                   "Birth Place", basicField, noFormat, 0);
    // Birth state and country are fetched without a getter or output name and kept by slot, as in
    // the staff demographics.
    m_tableFields[BirthStateField] = AddOutputField(r, "BIRTHSTATE", nullptr, nullptr, false, 0);
    m_tableFields[BirthCountryField] = AddOutputField(r, "BIRTHCOUNTRYID", nullptr, nullptr, false, 0);
    // A school of one calendar session names it on every student.
    if (m_calendarRefs.Count() == 1)
        AddOutputField(nullptr, m_calendarRefs[0]->m_key, nullptr, "StdCalRef", false, 1);
    AddOutputField(r, "ETHNICITY", Callback(&ExpEngine::GetTableEntryText), "StdEthnicity", false, 0);
    AddOutputField(r, "HEIGHT", Getter(&DataAccessBase::GetString), "StdHeight", false, "Height", "Height", basicField,
                   noFormat, 0);
    AddOutputField(r, "WEIGHT", Getter(&DataAccessBase::GetString), "StdWeight", false, "Weight", "Weight", basicField,
                   noFormat, 0);
    AddOutputField(r, "HOMELANGUAGE", Callback(&ExpEngine::GetTableEntryText), "StdHomeLanguage", false,
                   "HomeLanguage", "Home Lang.", basicField, noFormat, 0);
    // School-level custom columns from EA7STUDENTS take schoolField; car permission is read with
    // the yes/no getter.
    AddOutputField(s, "CARPERMISSION", Getter(&DataAccessBase::GetYesNo), "StdCarPermission", false, "CarPermission",
                   "Car Permission", schoolField, noFormat, 0);
    AddOutputField(s, "DORMITORY", Getter(&DataAccessBase::GetString), "StdDormitory", false, "Dormitory", "Dormitory",
                   schoolField, noFormat, 0);
    AddOutputField(s, "ROOM", Getter(&DataAccessBase::GetString), "StdDormRoom", false, "DormRoom", "Dorm Room",
                   schoolField, noFormat, 0);
    // The dorm room phone is the one column tagged comField.
    AddOutputField(s, "ROOMPHONENUMBER", Getter(&DataAccessBase::GetString), "StdDormRoomPhone", false,
                   "DormRoomPhone", "Dorm Phone", comField, noFormat, 0);
    // Roommate passes "student" where the other custom columns pass noFormat.
    AddOutputField(s, "ROOMMATEID", Getter(&DataAccessBase::GetString), "StdRoommate", false, "Roommate", "Roommate",
                   schoolField, "student", 0);

    AddSchoolClause(s);
    AddCondition("AND", AddConditionField(s, "EA7RECORDSID"), "=", AddConditionField(r, "EA7RECORDSID"), 0);
    AddCondition("AND", AddConditionField(s, "EA7RECORDSID"), "=", AddConditionField(e, "EA7RECORDSID"), 0);
    // StudentFilter runs after the joins above and may add tables and conditions of its own,
    // TABLEENTRIES for status or for grades.
    StudentFilter(s, e);
    // The lambda hands IsIncludedStudent to WriteTable as the row test.
    WriteTable([this] { return IsIncludedStudent(); }, "");
    EndTable();
}

// Writes each address linked to an exported student. The chain runs from the student record to
// ADDRESSLINKS with PARENTRECORDTYPE 2, then to ADDRESS, plus the enrolment join that
// StudentFilter needs.
void ExpEngine::ExtractStudentAddresses()
{
    BeginTable("Student Addresses", "StudentPhysAddr.qef", 0);
    ODBCTable* s = AddTable("EA7STUDENTS", "S", true, "");
    ODBCTable* e = AddTable("EA7APPLICATIONSENROLLMENTS", "E", true, "");
    ODBCTable* al = AddTable("ADDRESSLINKS", "AL", true, "");
    ODBCTable* a = AddTable("ADDRESS", "A", true, "");

    m_tableFields[StudentIdField] = AddOutputField(s, "EA7STUDENTSID", Getter(&DataAccessBase::GetString), "StdKey", true, 0);
    AddOutputField(a, "ADDRESSBLOCK", Getter(&DataAccessBase::GetStringOneLine), "StdAddress1", false, 0);
    AddOutputField(a, "CITY", Getter(&DataAccessBase::GetString), "StdCity", false, 0);
    AddOutputField(a, "STATE", Getter(&DataAccessBase::GetString), "StdState", false, 0);
    AddOutputField(a, "POSTCODE", Getter(&DataAccessBase::GetString), "StdZip", false, 0);
    AddOutputField(a, "COUNTRY", Callback(&ExpEngine::GetCountryText), "StdCountry", false, 0);

    AddSchoolClause(s);
    AddCondition("AND", AddConditionField(al, "PARENTRECORDTYPE"), "=", "2", 0);
    AddCondition("AND", AddConditionField(s, "EA7RECORDSID"), "=", AddConditionField(e, "EA7RECORDSID"), 0);
    AddCondition("AND", AddConditionField(s, "EA7RECORDSID"), "=", AddConditionField(al, "PARENTRECORDID"), 0);
    AddCondition("AND", AddConditionField(al, "ADDRESSID"), "=", AddConditionField(a, "ADDRESSID"), 0);
    StudentFilter(s, e);
    // m_distinct wraps only this WriteTable and is cleared after it, so the phone and later
    // extracts run without it.
    m_distinct = true;
    WriteTable([this] { return IsIncludedStudent(); }, "");
    m_distinct = false;
    EndTable();
}

// Phones come through the student's address links, with ADDRESSLINKS, PHONELINKS and
// ADDRESSLINKPHONES joined in turn. m_distinct stays off here, as in the staff phone file.
void ExpEngine::ExtractStudentPhones()
{
    BeginTable("Student Phones", "StudentPhones.qef", 0);
    ODBCTable* s = AddTable("EA7STUDENTS", "S", true, "");
    ODBCTable* e = AddTable("EA7APPLICATIONSENROLLMENTS", "E", true, "");
    ODBCTable* l = AddTable("ADDRESSLINKS", "L", true, "");
    ODBCTable* pl = AddTable("PHONELINKS", "PL", true, "");
    ODBCTable* p = AddTable("ADDRESSLINKPHONES", "P", true, "");

    m_tableFields[StudentIdField] = AddOutputField(s, "EA7STUDENTSID", Getter(&DataAccessBase::GetString), "StdKey", true, 0);
    AddOutputField(p, "PHONETYPE", Callback(&ExpEngine::GetTableEntryText), "StdComKind", true, 0);
    AddOutputField(p, "NUM", Getter(&DataAccessBase::GetString), "StdComValue", true, 0);

    AddSchoolClause(s);
    AddCondition("AND", AddConditionField(l, "PARENTRECORDTYPE"), "=", "2", 0);
    AddCondition("AND", AddConditionField(s, "EA7RECORDSID"), "=", AddConditionField(e, "EA7RECORDSID"), 0);
    AddCondition("AND", AddConditionField(s, "EA7RECORDSID"), "=", AddConditionField(l, "PARENTRECORDID"), 0);
    AddCondition("AND", AddConditionField(l, "ADDRESSLINKSID"), "=", AddConditionField(pl, "ADDRESSLINKSID"), 0);
    AddCondition("AND", AddConditionField(pl, "PHONESID"), "=", AddConditionField(p, "PHONESID"), 0);
    StudentFilter(s, e);
    WriteTable([this] { return IsIncludedStudent(); }, "");
    EndTable();
}

// Writes one row per car row of an exported student. A student with no EA7STUDENTCARINFO row gives
// no row, since the join is an equality condition.
void ExpEngine::ExtractStudentCarInfo()
{
    BeginTable("Student Car Info", "StudentTransport.qef", 0);
    ODBCTable* s = AddTable("EA7STUDENTS", "S", true, "");
    ODBCTable* c = AddTable("EA7STUDENTCARINFO", "C", true, "");
    ODBCTable* e = AddTable("EA7APPLICATIONSENROLLMENTS", "E", true, "");

    // The key is read from the car table; the join makes it equal to the student's own
    // EA7STUDENTSID.
    m_tableFields[StudentIdField] = AddOutputField(c, "EA7STUDENTSID", Getter(&DataAccessBase::GetString), "StdKey", true, 0);
    AddOutputField(c, "LICENSEPLATENUMBER", Getter(&DataAccessBase::GetString), "StdLicPlate", false, 0);
    // StdCarInfo comes from YEAR through GetCarInfo. Make and model are fetched unnamed into the
    // CarMakeField and CarModelField slots, where other members can reach them.
    AddOutputField(c, "YEAR", Callback(&ExpEngine::GetCarInfo), "StdCarInfo", false, "CarInfo", "Car", schoolField,
                   noFormat, 0);
    m_tableFields[CarMakeField] = AddOutputField(c, "MAKE", nullptr, nullptr, false, 0);
    m_tableFields[CarModelField] = AddOutputField(c, "MODEL", nullptr, nullptr, false, 0);
    AddOutputField(c, "COMMENT", Getter(&DataAccessBase::GetStringOneLine), "StdCarComment", false, "CarComment",
                   "Car Comment", schoolField, noFormat, 0);

    AddSchoolClause(s);
    AddCondition("AND", AddConditionField(s, "EA7STUDENTSID"), "=", AddConditionField(c, "EA7STUDENTSID"), 0);
    AddCondition("AND", AddConditionField(s, "EA7RECORDSID"), "=", AddConditionField(e, "EA7RECORDSID"), 0);
    StudentFilter(s, e);
    WriteTable([this] { return IsIncludedStudent(); }, "");
    EndTable();
}

// Writes each locker number and combination held by an exported student, joining EA7STUDENTLOCKERS
// on EA7STUDENTSID. The key again comes from the joined table.
void ExpEngine::ExtractStudentLockers()
{
    BeginTable("Student Lockers", "StudentLockers.qef", 0);
    ODBCTable* s = AddTable("EA7STUDENTS", "S", true, "");
    ODBCTable* l = AddTable("EA7STUDENTLOCKERS", "L", true, "");
    ODBCTable* e = AddTable("EA7APPLICATIONSENROLLMENTS", "E", true, "");

    m_tableFields[StudentIdField] = AddOutputField(l, "EA7STUDENTSID", Getter(&DataAccessBase::GetString), "StdKey", true, 0);
    AddOutputField(l, "LOCKERNUMBER", Getter(&DataAccessBase::GetString), "StdLocker", false, 0);
    AddOutputField(l, "COMBINATION", Getter(&DataAccessBase::GetString), "StdCombo", false, 0);

    AddSchoolClause(s);
    AddCondition("AND", AddConditionField(s, "EA7STUDENTSID"), "=", AddConditionField(l, "EA7STUDENTSID"), 0);
    AddCondition("AND", AddConditionField(s, "EA7RECORDSID"), "=", AddConditionField(e, "EA7RECORDSID"), 0);
    StudentFilter(s, e);
    WriteTable([this] { return IsIncludedStudent(); }, "");
    EndTable();
}

// Writes a fixed two-row file straight through XTextFile, with no database query. Each entry of
// rows gives one tab-separated line whose four fields match the four header fields added below, so
// adding a column means changing both sides.
void ExpEngine::WriteTreatPermission()
{
    static const char* const rows[2][4] = {
        {"TREATYES", "Can Treat", "NORMAL", "Nurse is allowed to treat this person."},
        {"TREATNO", "Cannot Treat", "ALERT", "Nurse is not allowed to treat this person."},
    };
    XTextFile file('\t');
    // The order kept is BeginTableFile, the header fields, the rows with EndLine after each, then
    // EndTableFile.
    BeginTableFile(file, "Permission to Treat", "TreatPermission.qef");
    AddHeaderField("MedConditTypeKey", nullptr, nullptr, nullptr, nullptr);
    AddHeaderField("MedConditTypeName", nullptr, nullptr, nullptr, nullptr);
    AddHeaderField("MedConditTypeSeverity", nullptr, nullptr, nullptr, nullptr);
    AddHeaderField("MedConditTypeNote", nullptr, nullptr, nullptr, nullptr);
    for (const auto& row : rows)
    {
        for (const char* field : row)
            file.WriteField(XString(field));
        file.EndLine();
    }
    EndTableFile(file);
}
