// The student grade and conduct files: grades stored as percentages and as letters, conduct incidents and
// their outcomes.
#include "engine/ExpEngine.h"

namespace
{
const char* const conductField = "#customcndinfield";
const char* const noFormat = "noformat";
} // namespace

// Adds one column-equals-column condition joined with AND. Every join in the grade and conduct
// extractors is built with it.
void ExpEngine::AddColumnJoin(ODBCTable* left, const char* leftColumn, ODBCTable* right, const char* rightColumn)
{
    AddCondition("AND", AddConditionField(left, leftColumn), "=", AddConditionField(right, rightColumn), 0);
}

// Builds either grade file from the same joins. When letters is true, it picks the letter file,
// adds the translation entries table and takes the grade from its GRADE. Otherwise the grade is
// the stored GRADEVALUE.
void ExpEngine::ExtractStudentGrades(bool letters)
{
    if (letters)
        BeginTable("Student Grades (Letter)", "StudentGrades2.qef", 0);
    else
        BeginTable("Student Grades (Percentage)", "StudentGrades.qef", 0);
    ODBCTable* s = AddTable("EA7STUDENTS", "S", true, "");
    ODBCTable* e = AddTable("EA7APPLICATIONSENROLLMENTS", "E", true, "");
    ODBCTable* c = AddTable("EA7SESSIONS", "C", true, "");
    ODBCTable* ct = AddTable("EA7CLASSTERMS", "CT", true, "");
    ODBCTable* st = AddTable("EA7STUDENTCOURSETERMS", "ST", true, "");
    ODBCTable* sc = AddTable("EA7STUDENTCOURSES", "SC", true, "");
    ODBCTable* g = AddTable("EA7STUDENTGRADES", "G", true, "");
    ODBCTable* col = AddTable("EA7MARKINGCOLUMNS", "COL", true, "");
    // t is null in the percentage file; every later use of t is guarded by letters.
    ODBCTable* t = letters ? AddTable("EA7TRANSLATIONENTRIES", "T", true, "") : nullptr;

    m_tableFields[StudentIdField] = AddOutputField(s, "EA7STUDENTSID", Getter(&DataAccessBase::GetString), "GrdStdRef", true, 0);
    AddOutputField(ct, "EA7CLASSESID", Getter(&DataAccessBase::GetString), "GrdSecRef", true, 0);
    AddOutputField(ct, "EA7TERMSID", Getter(&DataAccessBase::GetString), "GrdBinRef", true, 0);
    // One marking column is a different kind in each file: the percentage kind carries a "%".
    AddOutputField(col, "COLUMNID", letters ? Getter(&DataAccessBase::GetString) : Callback(&ExpEngine::GetPercentText),
                   "GrdKind", true, 0);
    // value is kept so the percentage branch below can require it to be non-null.
    ODBCField* value = letters ? AddOutputField(t, "GRADE", Getter(&DataAccessBase::GetString), "GrdValue", true, 0)
                               : AddOutputField(g, "GRADEVALUE", Getter(&DataAccessBase::GetString), "GrdValue", true, 0);

    AddSchoolClause(s);
    // The percentage query has no translation join, so without this check a grade holding only a
    // translation entry would be written with an empty value.
    if (!letters)
        AddCondition("AND", value, "IS NOT", "NULL", 0);
    // The school-year clause goes on the sessions table, which SC.EA7SESSIONSID ties to each
    // student course.
    AddSchoolYearClause(c);
    AddColumnJoin(s, "EA7RECORDSID", e, "EA7RECORDSID");
    AddColumnJoin(s, "EA7STUDENTSID", sc, "EA7STUDENTSID");
    AddColumnJoin(sc, "EA7STUDENTCOURSESID", st, "EA7STUDENTCOURSESID");
    AddColumnJoin(st, "EA7CLASSTERMSID", ct, "EA7CLASSTERMSID");
    AddColumnJoin(sc, "EA7STUDENTCOURSESID", g, "EA7STUDENTCOURSESID");
    AddColumnJoin(sc, "EA7SESSIONSID", c, "EA7SESSIONSID");
    AddColumnJoin(g, "EA7MARKINGCOLUMNSID", col, "EA7MARKINGCOLUMNSID");
    // The translation entry alone marks a letter grade; a grade with a value and an entry is in both files.
    if (letters)
        AddColumnJoin(g, "EA7TRANSLATIONENTRIESID", t, "EA7TRANSLATIONENTRIESID");
    StudentFilter(s, e);
    // The enrolment join adds no column, so a student with several matching enrolment rows repeats
    // each grade row in the query result. m_distinct is on for this write only.
    m_distinct = true;
    WriteTable([this] { return IsIncludedStudent(); }, "");
    m_distinct = false;
    EndTable();
}

// The percentage and letter entry points differ only in the flag they pass to
// ExtractStudentGrades.
void ExpEngine::ExtractStudentGradesPercentage()
{
    ExtractStudentGrades(false);
}

void ExpEngine::ExtractStudentGradesLetter()
{
    ExtractStudentGrades(true);
}

// Conduct records carry their own dates and are tied to no session, so the sessions table stays out of both
// queries: naming it unjoined would repeat every row once per session of the year.
void ExpEngine::ExtractStudentConduct()
{
    BeginTable("Student Conduct", "StudentCndIncident.qef", 0);
    ODBCTable* s = AddTable("EA7STUDENTS", "S", true, "");
    ODBCTable* e = AddTable("EA7APPLICATIONSENROLLMENTS", "E", true, "");
    ODBCTable* cond = AddTable("EA7CONDUCTS", "COND", true, "");
    // The school name comes through COND.SCHOOLSID, so an incident whose school id matches no
    // SCHOOLS row gives no row.
    ODBCTable* sch = AddTable("SCHOOLS", "SCH", true, "");

    m_tableFields[StudentIdField] =
        AddOutputField(s, "EA7STUDENTSID", Getter(&DataAccessBase::GetString), "CndInPerpStdRef", true, 0);
    // CndInKey is the conduct id. The outcomes file writes the same id as CndOutInRef, which ties
    // each outcome to its incident here.
    AddOutputField(cond, "EA7CONDUCTSID", Getter(&DataAccessBase::GetString), "CndInKey", true, 0);
    AddOutputField(cond, "INFRACTION", Callback(&ExpEngine::GetTableEntryText), "CndInTypeRef", true, 0);
    AddOutputField(cond, "INFRACTIONDATE", Getter(&DataAccessBase::GetDate), "CndInDate", true, 0);
    AddOutputField(cond, "EA7ROOMSID", Getter(&DataAccessBase::GetString), "CndInRoomRef", true, 0);
    AddOutputField(cond, "EA7FACULTYID", Getter(&DataAccessBase::GetString), "CndInReferrerStaffRef", true, 0);
    AddOutputField(cond, "NOTES", Getter(&DataAccessBase::GetStringOneLine), "CndInNote", true, 0);
    // The letter-sent flag and the school name are the only columns given the conduct custom-field
    // and noformat arguments. GetYesBlank reads the flag.
    AddOutputField(cond, "LETTERSENT", Getter(&DataAccessBase::GetYesBlank), "CndInLetterSent", true, "LetterSent",
                   "Letter Sent", conductField, noFormat, 0);
    AddOutputField(sch, "DESCRIPTION", Getter(&DataAccessBase::GetString), "CndInSchool", true, "School", "School",
                   conductField, noFormat, 0);

    AddSchoolClause(s);
    AddColumnJoin(s, "EA7RECORDSID", e, "EA7RECORDSID");
    AddColumnJoin(s, "EA7STUDENTSID", cond, "EA7STUDENTSID");
    AddColumnJoin(cond, "SCHOOLSID", sch, "SCHOOLSID");
    StudentFilter(s, e);
    WriteTable([this] { return IsIncludedStudent(); }, "");
    EndTable();
}

void ExpEngine::ExtractStudentConductOutcomes()
{
    // Writes one row per consequence of an incident of a selected student. The conduct table only
    // bridges student to consequence and supplies no column.
    BeginTable("Student Conduct Outcomes", "StudentCndOutcome.qef", 0);
    ODBCTable* s = AddTable("EA7STUDENTS", "S", true, "");
    ODBCTable* e = AddTable("EA7APPLICATIONSENROLLMENTS", "E", true, "");
    ODBCTable* cond = AddTable("EA7CONDUCTS", "COND", true, "");
    ODBCTable* o = AddTable("EA7CONDUCTCONSEQUENCES", "O", true, "");

    m_tableFields[StudentIdField] =
        AddOutputField(s, "EA7STUDENTSID", Getter(&DataAccessBase::GetString), "CndOutTargetStdRef", true, 0);
    AddOutputField(o, "EA7CONDUCTSID", Getter(&DataAccessBase::GetString), "CndOutInRef", true, 0);
    AddOutputField(o, "EA7CONDUCTCONSEQUENCESID", Getter(&DataAccessBase::GetString), "CndOutKey", true, 0);
    AddOutputField(o, "CONDUCTACTION", Callback(&ExpEngine::GetTableEntryText), "CndOutTypeRef", true, 0);
    AddOutputField(o, "CONDUCTSTATUS", Callback(&ExpEngine::GetTableEntryText), "CndOutStatusRef", true, 0);
    AddOutputField(o, "DATE", Getter(&DataAccessBase::GetDate), "CndOutDate", true, 0);
    AddOutputField(o, "TIMEFROM", Getter(&DataAccessBase::GetTime), "CndOutStartTime", true, 0);
    AddOutputField(o, "TIMETO", Getter(&DataAccessBase::GetTime), "CndOutEndTime", true, 0);
    AddOutputField(o, "EA7ROOMSID", Getter(&DataAccessBase::GetString), "CndOutRoomRef", true, 0);
    AddOutputField(o, "EA7FACULTYID", Getter(&DataAccessBase::GetString), "CndOutRefereeStaffRef", true, 0);

    AddSchoolClause(s);
    AddColumnJoin(s, "EA7RECORDSID", e, "EA7RECORDSID");
    AddColumnJoin(s, "EA7STUDENTSID", cond, "EA7STUDENTSID");
    AddColumnJoin(cond, "EA7CONDUCTSID", o, "EA7CONDUCTSID");
    // As in the other extractors, StudentFilter gets the students and enrolments, then
    // IsIncludedStudent checks each row against m_includedStudents.
    StudentFilter(s, e);
    WriteTable([this] { return IsIncludedStudent(); }, "");
    EndTable();
}
