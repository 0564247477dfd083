// The students' class terms and calendar sessions of the school year.
#include "engine/ExpEngine.h"

// Writes one row per student per class term in the year's sessions, found through the student's
// course terms. The withdrawn date is exported as the section end date, and rows are ordered by
// student key.
void ExpEngine::ExtractStudentSchedules()
{
    BeginTable("Student Schedules", "StudentSched.qef", 0);
    ODBCTable* s = AddTable("EA7STUDENTS", "S", true, "");
    ODBCTable* e = AddTable("EA7APPLICATIONSENROLLMENTS", "E", true, "");
    ODBCTable* sc = AddTable("EA7STUDENTCOURSES", "SC", true, "");
    ODBCTable* sct = AddTable("EA7STUDENTCOURSETERMS", "SCT", true, "");
    ODBCTable* t = AddTable("EA7CLASSTERMS", "T", true, "");
    ODBCTable* sec = AddTable("EA7CLASSES", "SEC", true, "");
    ODBCTable* c = AddTable("EA7COURSES", "C", true, "");
    ODBCTable* cal = AddTable("EA7SESSIONS", "CAL", true, "");

    // The key is stored in m_tableFields[StudentIdField], so it can be reused for the sort order
    // below.
    m_tableFields[StudentIdField] = AddOutputField(s, "EA7STUDENTSID", Getter(&DataAccessBase::GetString), "StdKey", true, 0);
    AddOutputField(t, "EA7CLASSESID", Getter(&DataAccessBase::GetString), "StdSecRef", true, 0);
    AddOutputField(sct, "WITHDRAWNDATE", Getter(&DataAccessBase::GetDate), "StdSecEndDate", true, 0);

    AddSchoolClause(s);
    AddSchoolYearClause(cal);
    AddCondition("AND", AddConditionField(s, "EA7RECORDSID"), "=", AddConditionField(e, "EA7RECORDSID"), 0);
    AddCondition("AND", AddConditionField(s, "EA7STUDENTSID"), "=", AddConditionField(sc, "EA7STUDENTSID"), 0);
    AddCondition("AND", AddConditionField(sc, "EA7STUDENTCOURSESID"), "=", AddConditionField(sct, "EA7STUDENTCOURSESID"),
                 0);
    AddCondition("AND", AddConditionField(sct, "EA7CLASSTERMSID"), "=", AddConditionField(t, "EA7CLASSTERMSID"), 0);
    // The session check runs through the student course, so the school year clause limits the
    // course enrolment and not the class term.
    AddCondition("AND", AddConditionField(sc, "EA7SESSIONSID"), "=", AddConditionField(cal, "EA7SESSIONSID"), 0);
    // Only class terms whose class has a course.
    AddCondition("AND", AddConditionField(c, "EA7COURSESID"), "=", AddConditionField(sec, "EA7COURSESID"), 0);
    AddCondition("AND", AddConditionField(sec, "EA7CLASSESID"), "=", AddConditionField(t, "EA7CLASSESID"), 0);
    StudentFilter(s, e);
    AddOrder(m_tableFields[StudentIdField], true);
    // m_distinct is turned on only around WriteTable and then cleared, so a later table that does
    // not set it, such as the photo tables, runs with it false.
    m_distinct = true;
    // The filter leaves out rows of students that IsIncludedStudent rejects, on top of the
    // StudentFilter conditions in the query.
    WriteTable([this] { return IsIncludedStudent(); }, "");
    m_distinct = false;
    EndTable();
}

// Writes one row per student session in the school year. The session id becomes the calendar
// reference, and the rows are not sorted.
void ExpEngine::ExtractStudentCalendar()
{
    BeginTable("Student Calendar", "StudentTrack.qef", 0);
    ODBCTable* s = AddTable("EA7STUDENTS", "S", true, "");
    ODBCTable* e = AddTable("EA7APPLICATIONSENROLLMENTS", "E", true, "");
    ODBCTable* sc = AddTable("EA7STUDENTSESSIONS", "SC", true, "");
    ODBCTable* c = AddTable("EA7SESSIONS", "C", true, "");

    m_tableFields[StudentIdField] = AddOutputField(s, "EA7STUDENTSID", Getter(&DataAccessBase::GetString), "StdKey", true, 0);
    ODBCField* session = AddOutputField(sc, "EA7SESSIONSID", Getter(&DataAccessBase::GetString), "StdCalRef", true, 0);

    AddSchoolClause(s);
    AddSchoolYearClause(c);
    AddCondition("AND", AddConditionField(s, "EA7RECORDSID"), "=", AddConditionField(e, "EA7RECORDSID"), 0);
    AddCondition("AND", AddConditionField(s, "EA7STUDENTSID"), "=", AddConditionField(sc, "EA7STUDENTSID"), 0);
    // The output field itself serves as the left side of the join to the session table.
    AddCondition("AND", session, "=", AddConditionField(c, "EA7SESSIONSID"), 0);
    StudentFilter(s, e);
    m_distinct = true;
    WriteTable([this] { return IsIncludedStudent(); }, "");
    m_distinct = false;
    EndTable();
}
