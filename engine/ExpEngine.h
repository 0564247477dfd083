#pragma once

#include "bridge/StringPair.h"
#include "engine/ODBCExpEngineBase.h"
#include "foundation/XDate.h"
#include "foundation/XString.h"
#include "foundation/XVector.h"

#include <vector>

class ODBCField;
class ODBCTable;
class OrmelSchoolYear;
class SchoolListItem;

// One term of a status-code or grade-level group: its conjunction and its quoted literal.
struct CodeTerm
{
    XString conjunction;
    XString literal;
};

// The terms of a comma-separated code list: each part trimmed and quoted, the first with firstConjunction,
// the others with nextConjunction, and ")" after the last literal. An empty list gives no term; a comma at
// the end adds nothing, a comma at the start an empty first code.
std::vector<CodeTerm> CodeGroupTerms(const XString& codes, const char* firstConjunction,
                                     const char* nextConjunction);

// The bridge's task: the run (connect, load the lookups, write the export files in their fixed order, end
// the run), the student selection, the lookups and value callbacks the extractors use, and the extractors.
// One object lives as long as the process.
class ExpEngine : public ODBCExpEngineBase
{
public:
    // Slots of m_tableFields: fields of the table being written that row filters and callbacks read.
    enum TableField : int
    {
        StudentIdField = 0,
        CalendarSessionField = 1,
        PrimaryProviderField = 2,
        PrimaryPolicyField = 3,
        PrimaryContactField = 4,
        SecondProviderField = 5,
        SecondPolicyField = 6,
        SecondContactField = 7,
        BirthStateField = 8,
        BirthCountryField = 9,
        CarMakeField = 10,
        CarModelField = 11,
        MedicalHistoryTypeField = 12,
        TreatPermissionField = 13,
        MedicationAmountField = 15,
        MedicationFrequencyField = 16,
        TableFieldCount = 18,
    };

    ExpEngine();
    ~ExpEngine() override;

    // The run: reads the parameters, connects, loads the lookups, writes the full export (mode bit 1) and
    // ends the run. Every failure leaves as an XException; returns true otherwise.
    bool Extract(ParamMap params, ExtractMode mode) override;
    // Forgets the field slots; called after every table.
    void ClearTableFields() override;

    // --- lookups (loaded once per run, in this order)
    void LoadTableEntries();
    void LoadCountryCodes();
    void LoadIncludedStudents();

    // --- row filters
    // Whether the record's student (slot 0) passed the selection of the run.
    bool IsIncludedStudent();
    // Remembers a new, non-empty calendar session (slot 1); keeps every record.
    bool CollectCalendarRef();

    // --- lookup helpers
    // The description of the field's code, or the code itself when the table has no entry for it.
    XString TableEntryText(DataAccessField* field);
    // The short description of the field's country code, or the empty text.
    XString CountryText(DataAccessField* field);

    // --- value callbacks: each writes the current column's value into the buffer
    void GetTableEntryText(XString& value);
    void GetCountryText(XString& value);
    void GetGenderLetter(XString& value);
    void GetBirthplace(XString& value);
    void GetCarInfo(XString& value);
    void GetInsuranceNote(XString& value);
    void GetTreatCode(XString& value);
    void GetTreatNote(XString& value);
    void GetMedHistKey(XString& value);
    void GetImmunKey(XString& value);
    void GetVisitKey(XString& value);
    void GetMedicationNote(XString& value);
    void GetPercentText(XString& value);
    void GetOneIfOne(XString& value);
    void GetZeroIfOne(XString& value);
    void GetZeroAsNo(XString& value);
    void GetAlertText(XString& value);
    void GetImmunText(XString& value);
    void GetTreatText(XString& value);
    void GetContactText(XString& value);
    void GetDayText(XString& value);

    // --- student selection: appends the run's selection to the query being built
    // The cut-off of finished enrolments from the "inactivedate" option: a date as the export writes dates
    // that exists in the calendar, else none (logged at level 4 when the text was not empty).
    void SetInactiveDate(const XString& text);
    void StudentFilter(ODBCTable* students, ODBCTable* enrolments);
    void AddStatusCodes(ODBCTable* statusEntries);
    void AddGradeExclusions(ODBCTable* gradeEntries);

    // --- extractors of the student core files
    void ExtractStudents();
    void ExtractStudentAddresses();
    void ExtractStudentPhones();
    void ExtractStudentCarInfo();
    void ExtractStudentLockers();
    void WriteTreatPermission();

    // --- extractors of the student medical files, their two callbacks and their shared frame
    void ExtractStudentMedicalConditions();
    void ExtractStudentMedicalHistory();
    void ExtractStudentMedicalImmunizations();
    void ExtractStudentMedications();
    void ExtractStudentMedicalTreatments();
    void ExtractStudentMedicalPermission();
    void ExtractStudentHospital();
    void ExtractStudentDoctor();
    void ExtractStudentMedicalNotes();
    void ExtractStudentPrimaryInsurance();
    void ExtractStudentSecondaryInsurance();
    void ExtractStudentDoctorPhones();
    // Category (slot 12) and description, each through the Table Entries lookup, joined by ": ".
    void GetMedicalHistoryType(XString& value);
    // "Medication: " and the medication's Table Entries description.
    void GetMedicationType(XString& value);
    // The tables of a medical file in FROM order: students, medical rows, the detail table (when one is
    // named), enrolments. Short aliases are S, M, X, E; long ones stu, med, enr.
    struct MedicalTables
    {
        ODBCTable* students = nullptr;
        ODBCTable* medical = nullptr;
        ODBCTable* detail = nullptr;
        ODBCTable* enrolments = nullptr;
    };
    MedicalTables AddMedicalTables(const char* detailTable, const char* detailAlias, bool shortAliases,
                                   bool required);
    // The school clause, students to enrolments, students to medical rows, medical rows to the detail table.
    void AddMedicalConditions(const MedicalTables& tables);
    // The student filter, the rows of the selected students, the end of the table.
    void WriteMedicalTable(const MedicalTables& tables);

    // --- extractors of the student grade and conduct files
    void ExtractStudentGradesPercentage();
    void ExtractStudentGradesLetter();
    void ExtractStudentConduct();
    void ExtractStudentConductOutcomes();
    // One grade file: the letter grades of the translation table, or the numeric ones.
    void ExtractStudentGrades(bool letters);
    // left.leftColumn = right.rightColumn, on fields made for the condition only.
    void AddColumnJoin(ODBCTable* left, const char* leftColumn, ODBCTable* right, const char* rightColumn);

    // --- contact and staff files
    // "email" when the phone type's description is exactly "Email" or "email", "phone" otherwise.
    void GetContactComType(XString& value);
    void ExtractStudentContacts();
    void ExtractStudentContactsAddresses();
    void ExtractStudentContactsPhoneNumbers();
    void ExtractStaffDemographics();
    void ExtractStaffAddresses();
    void ExtractStaffPhones();
    void ExtractStaffDepartments();
    void ExtractStaffContacts();
    void ExtractStaffContactsAddresses();
    void ExtractStaffContactsPhoneNumbers();
    // alias.TERMINATED = 0: only staff still employed.
    void AddActiveStaffClause(ODBCTable* faculty);
    // Contact record c and its relationship row rel: the columns both contact files share.
    void AddContactPersonColumns(ODBCTable* c, ODBCTable* rel);

    // --- attendance: the codes of the full export, and the daily and period attendance of an update
    void ExtractAttendanceCodes();
    void ExtractDailyAttendance(XDate schoolStart, XDate schoolEnd);
    void ExtractPeriodAttendance(XDate schoolStart, XDate schoolEnd);
    // The period number of the current column's code: its description, upper-cased, without letters and
    // symbols.
    void GetAttendanceCode(XString& value);
    // The two hidden change-date columns of an attendance table, for the window filter.
    void AddChangeDateFields(ODBCTable* attendance);

    // --- school calendar and timetable, student schedules and photos
    // AND ( alias.EA7ACADEMICYEARSID = the run's year OR alias.EA7ACADEMICYEARSID IS NULL ).
    void AddSchoolYearClause(ODBCTable* table);
    void ExtractCalendar();
    void ExtractRotationDays();
    void ExtractBellSchedule();
    void ExtractRooms();
    void ExtractTerms();
    void ExtractStudentSchedules();
    void ExtractStudentCalendar();
    void ExtractStudentPhotos();
    void ExtractStaffPhotos();
    // Runs the built photo query and saves each record's photo (Extracted Photos, kind 0 students, 1 staff),
    // named by its trimmed user id, or its key when that is empty; with includedOnly only the records that
    // IsIncludedStudent accepts (slot 0). Logs each photo that is not written at level 8 and the count of
    // such photos at level 7.
    void WritePhotos(int kind, ODBCField* key, ODBCField* userId, ODBCField* photo, bool includedOnly);

    // --- section files: sections, their teachers, tumbles and section schedules
    void ExtractTumbles();
    void ExtractSections();
    void ExtractSectionSchedules();
    void ExtractSectionTeachers();
    // The seven tables of a class meeting that students of the year attend, in FROM order (CT, SCT, C, SC, CTM,
    // TTE, S); the bell schedule, tumbles and section schedules share them.
    struct ClassMeetingTables
    {
        ODBCTable* classTerms = nullptr;
        ODBCTable* studentCourseTerms = nullptr;
        ODBCTable* classes = nullptr;
        ODBCTable* studentCourses = nullptr;
        ODBCTable* meetings = nullptr;
        ODBCTable* timetable = nullptr;
        ODBCTable* sessions = nullptr;
    };
    ClassMeetingTables AddClassMeetingTables();
    // The joins of those tables in their order, then the school-year clause on the sessions.
    void AddClassMeetingConditions(const ClassMeetingTables& tables);

    // --- end of extractor declarations

    void SetPrefixSuffix(ODBCField* field, const XString& prefix, const XString& suffix);

    // --- services of the host's "test" and "params" commands: each connects with the values given, runs one
    // query, describes its failures in the log only and answers false; none throws
    // The source answers and has a SCHOOLS table.
    bool ValidateConnection(const XString& dsn, const XString& user, const XString& password);
    // SCHOOLS holds the school number.
    bool ValidateSchoolNumber(const XString& dsn, const XString& user, const XString& password,
                              const XString& school);
    // One item per school id (the first row of a repeated id), sorted by id.
    bool LoadingSchoolList(XVector<SchoolListItem>& list, const XString& dsn, const XString& user,
                           const XString& password);
    // The school's academic years sorted by id, repeated ids kept.
    bool LoadSchoolYearList(XVector<OrmelSchoolYear>& list, const XString& school, const XString& dsn,
                            const XString& user, const XString& password);
    // The pick list of a "bridgelist" parameter: for "teacher", the school's active teachers by faculty id,
    // each with "last, first middle". False for any other key, a missing connection value (reported as a
    // "missing" line) or no teacher.
    bool LoadBridgeList(XVector<StringPair>& list, const XString& key, ParamMap params);
    // The run's school year dates on the open connection; the last matching row wins. A failure leaves the
    // dates as they were.
    void DetermineSchoolStartEndDates(XDate& start, XDate& end);

    const XVector<StringPair>& IncludedStudents() const noexcept { return m_includedStudents; }
    const XVector<StringPair>& CalendarRefs() const noexcept { return m_calendarRefs; }
    const XVector<StringPair>& CountryCodes() const noexcept { return m_countryCodes; }
    const XVector<StringPair>& TableEntries() const noexcept { return m_tableEntries; }

protected:
    // A value callback of the engine as the table writer's column getter.
    ColumnGetter Callback(void (ExpEngine::*method)(XString&))
    {
        return [this, method](XString& value) { (this->*method)(value); };
    }
    // The full export's tables in their fixed order.
    void ExtractTables();
    // The select column of the students' identifier and the two tables every student file starts with
    // (the school clause, the enrolment join); the enrolments table comes back through enrolments.
    ODBCTable* AddStudentTables(ODBCTable*& enrolments);
    // alias.SCHOOLSID = the run's school, as the first condition.
    void AddSchoolClause(ODBCTable* table);
    // The text of the field in the slot; empty when the slot holds none.
    XString SlotText(int slot);
    // Fills a lookup from the open query: key and value from the two fields, sorted once at the end.
    void FillLookup(XVector<StringPair>& lookup, DataAccessField* keyField, DataAccessField* valueField);
    // The value of the key in the lookup; null when absent.
    const StringPair* FindKey(const XVector<StringPair>& lookup, const XString& key);

    // Lookups sorted by key; each owns its pairs.
    XVector<StringPair> m_includedStudents;
    XVector<StringPair> m_calendarRefs;
    XVector<StringPair> m_countryCodes;
    XVector<StringPair> m_tableEntries;
    XString m_activeCodes;
    XString m_gradeLevels;
    XDate m_schoolStartDate;
    XDate m_schoolEndDate;
    // Not owned; null between tables.
    ODBCField* m_tableFields[TableFieldCount] = {};

private:
    // The search key of FindKey, kept so that a lookup per record allocates nothing.
    StringPair m_searchKey{XString(), XString()};
};
