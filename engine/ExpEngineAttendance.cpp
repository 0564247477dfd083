// The attendance files: the attendance codes of the full export, and the daily and period attendance that an
// update loads into the attendance cache.
#include "engine/ExpEngine.h"

// A full-export file with no student filter and no row filter.
void ExpEngine::ExtractAttendanceCodes()
{
    BeginTable("Attendance Codes", "AttCodes.qef", 0);
    ODBCTable* a = AddTable("EA7ATTENDANCECODES", "A", true, "");
    AddOutputField(a, "EA7ATTENDANCECODESID", Getter(&DataAccessBase::GetString), "AttCodeKey", true, 0);
    AddOutputField(a, "ATTENDANCECODE", Getter(&DataAccessBase::GetString), "AttCodeCode", false, 0);
    AddOutputField(a, "DESCRIPTION", Getter(&DataAccessBase::GetString), "AttCodeDesc", false, 0);
    // The same CODETYPE column feeds two output columns. GetOneIfOne and GetZeroIfOne each derive
    // their own flag from the one code type.
    AddOutputField(a, "CODETYPE", Callback(&ExpEngine::GetOneIfOne), "AttCodeAbs", false, 0);
    AddOutputField(a, "CODETYPE", Callback(&ExpEngine::GetZeroIfOne), "AttCodeTardy", false, 0);
    WriteTable(nullptr, "");
    EndTable();
}

// These fields have no getter and no output name, so they only join the query. The attendance
// writer reads them through m_changeDateField and m_altChangeDateField for its change-date window.
void ExpEngine::AddChangeDateFields(ODBCTable* attendance)
{
    m_changeDateField = AddOutputField(attendance, "DATEADDED", nullptr, nullptr, true, 0);
    m_altChangeDateField = AddOutputField(attendance, "DATECHANGED", nullptr, nullptr, true, 0);
}

// Students join enrolments by record id and daily attendance by student id. The code id is written
// twice: once as the code reference, once through GetDayText as the time frame.
void ExpEngine::ExtractDailyAttendance(XDate schoolStart, XDate schoolEnd)
{
    StartAttTable("DAILY_ATT", false, false);
    ODBCTable* s = AddTable("EA7STUDENTS", "S", true, "");
    ODBCTable* e = AddTable("EA7APPLICATIONSENROLLMENTS", "E", true, "");
    ODBCTable* a = AddTable("EA7ATTENDANCEBYDAY", "A", true, "");
    // Slot 0 must hold the student id field before WriteAttendanceTable runs, because the
    // IsIncludedStudent filter reads each record's student from it.
    m_tableFields[StudentIdField] =
        AddOutputField(s, "EA7STUDENTSID", Getter(&DataAccessBase::GetString), "AttStdRef", true, 0);
    AddOutputField(a, "ATTENDANCEDATE", Getter(&DataAccessBase::GetDate), "AttDate", true, 0);
    AddOutputField(a, "EA7ATTENDANCECODESID", Getter(&DataAccessBase::GetString), "AttAttCodeRef", true, 0);
    AddOutputField(a, "EA7ATTENDANCECODESID", Callback(&ExpEngine::GetDayText), "AttTimeFrameRef", true, 0);
    AddChangeDateFields(a);
    AddSchoolClause(s);
    AddCondition("AND", AddConditionField(s, "EA7RECORDSID"), "=", AddConditionField(e, "EA7RECORDSID"), 0);
    AddCondition("AND", AddConditionField(s, "EA7STUDENTSID"), "=", AddConditionField(a, "EA7STUDENTSID"), 0);
    // The run's selection is appended after the joins. The writer then uses the school start and
    // end dates as its window and drops the records of students the filter rejects.
    StudentFilter(s, e);
    WriteAttendanceTable(schoolStart, schoolEnd, [this] { return IsIncludedStudent(); }, false);
    EndTable();
}

// The same frame as the daily file. Each class attendance row also joins its class term meeting
// and that meeting's timetable entry, whose PERIOD gives the period reference.
void ExpEngine::ExtractPeriodAttendance(XDate schoolStart, XDate schoolEnd)
{
    StartAttTable("PERIOD_ATT", false, false);
    ODBCTable* s = AddTable("EA7STUDENTS", "S", true, "");
    ODBCTable* e = AddTable("EA7APPLICATIONSENROLLMENTS", "E", true, "");
    ODBCTable* a = AddTable("EA7ATTENDANCEBYCLASS", "A", true, "");
    ODBCTable* m = AddTable("EA7CLASSTERMMEETINGS", "M", true, "");
    ODBCTable* t = AddTable("EA7TIMETABLEENTRIES", "T", true, "");
    m_tableFields[StudentIdField] =
        AddOutputField(s, "EA7STUDENTSID", Getter(&DataAccessBase::GetString), "AttStdRef", true, 0);
    AddOutputField(a, "ATTENDANCEDATE", Getter(&DataAccessBase::GetDate), "AttDate", false, 0);
    AddOutputField(t, "PERIOD", Callback(&ExpEngine::GetAttendanceCode), "AttPerRef", false, 0);
    AddOutputField(a, "EA7ATTENDANCECODESID", Getter(&DataAccessBase::GetString), "AttAttCodeRef", false, 0);
    AddChangeDateFields(a);
    AddSchoolClause(s);
    AddCondition("AND", AddConditionField(s, "EA7RECORDSID"), "=", AddConditionField(e, "EA7RECORDSID"), 0);
    AddCondition("AND", AddConditionField(s, "EA7STUDENTSID"), "=", AddConditionField(a, "EA7STUDENTSID"), 0);
    AddCondition("AND", AddConditionField(a, "EA7CLASSTERMMEETINGSID"), "=",
                 AddConditionField(m, "EA7CLASSTERMMEETINGSID"), 0);
    AddCondition("AND", AddConditionField(m, "EA7TIMETABLEENTRIESID"), "=",
                 AddConditionField(t, "EA7TIMETABLEENTRIESID"), 0);
    StudentFilter(s, e);
    WriteAttendanceTable(schoolStart, schoolEnd, [this] { return IsIncludedStudent(); }, false);
    EndTable();
}

// The code's Table Entries description, or the code itself when the table has no entry, is
// upper-cased. Then the letters and symbols are removed, so only the period number is written.
void ExpEngine::GetAttendanceCode(XString& value)
{
    XString text = TableEntryText(CurrentField());
    text.MakeUpper();
    value = RemoveLettersAndSymbols(text);
}
