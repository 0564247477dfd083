// The classes (sections) of the school year: the sections, their teachers, the tumbles and the meeting schedule.
#include "engine/ExpEngine.h"

// Adds the seven tables that the tumble and section-schedule tables both use. It must run after
// BeginTable, and its result must be handed to AddClassMeetingConditions, which joins these same
// pointers.
ExpEngine::ClassMeetingTables ExpEngine::AddClassMeetingTables()
{
    ClassMeetingTables tables;
    tables.classTerms = AddTable("EA7CLASSTERMS", "CT", true, "");
    tables.studentCourseTerms = AddTable("EA7STUDENTCOURSETERMS", "SCT", true, "");
    tables.classes = AddTable("EA7CLASSES", "C", true, "");
    tables.studentCourses = AddTable("EA7STUDENTCOURSES", "SC", true, "");
    tables.meetings = AddTable("EA7CLASSTERMMEETINGS", "CTM", true, "");
    tables.timetable = AddTable("EA7TIMETABLEENTRIES", "TTE", true, "");
    tables.sessions = AddTable("EA7SESSIONS", "S", true, "");
    return tables;
}

// Links each class term through student course terms and student courses to the sessions, and
// through its meetings to the timetable entries. A class term is therefore matched only when some
// student course of a school-year session uses it.
void ExpEngine::AddClassMeetingConditions(const ClassMeetingTables& tables)
{
    // No school clause: a class meets wherever students of the year are enrolled in it.
    AddColumnJoin(tables.classTerms, "EA7CLASSTERMSID", tables.studentCourseTerms, "EA7CLASSTERMSID");
    AddColumnJoin(tables.classes, "EA7CLASSESID", tables.classTerms, "EA7CLASSESID");
    AddColumnJoin(tables.studentCourseTerms, "EA7STUDENTCOURSESID", tables.studentCourses, "EA7STUDENTCOURSESID");
    AddColumnJoin(tables.classTerms, "EA7CLASSTERMSID", tables.meetings, "EA7CLASSTERMSID");
    AddColumnJoin(tables.meetings, "EA7TIMETABLEENTRIESID", tables.timetable, "EA7TIMETABLEENTRIESID");
    AddColumnJoin(tables.studentCourses, "EA7SESSIONSID", tables.sessions, "EA7SESSIONSID");
    // The year limit is applied to the sessions of the student courses, since no session is joined
    // to the class term directly.
    AddSchoolYearClause(tables.sessions);
}

// Writes the distinct combinations of cycle day, period and sequence from the timetable entries of
// the year's class meetings. The period is passed through GetAttendanceCode, and the rows are
// ordered by day and then by sequence.
void ExpEngine::ExtractTumbles()
{
    BeginTable("Tumbles", "Tumbles.qef", 0);
    const ClassMeetingTables tables = AddClassMeetingTables();

    ODBCField* day =
        AddOutputField(tables.timetable, "EA7CYCLEDAYSID", Getter(&DataAccessBase::GetString), "TumKey", true, 0);
    AddOutputField(tables.timetable, "PERIOD", Callback(&ExpEngine::GetAttendanceCode), "TumPerRef", false, 0);
    ODBCField* sequence =
        AddOutputField(tables.timetable, "SEQUENCE", Getter(&DataAccessBase::GetString), "TumPerOrder", false, 0);

    AddClassMeetingConditions(tables);
    // The day goes first and the sequence second, so the periods of each cycle day appear in their
    // sequence order.
    AddOrder(day);
    AddOrder(sequence);
    m_distinct = true;
    // No row filter is given, so every row the query returns is written.
    WriteTable(nullptr, "");
    m_distinct = false;
    EndTable();
}

// Writes each class of the school's courses once, with its course id and course name. It is
// matched to the year through class terms, terms and sessions.
void ExpEngine::ExtractSections()
{
    BeginTable("Sections", "Sections.qef", 0);
    ODBCTable* s = AddTable("EA7CLASSES", "S", true, "");
    ODBCTable* c = AddTable("EA7COURSES", "C", true, "");
    ODBCTable* t = AddTable("EA7CLASSTERMS", "T", true, "");
    ODBCTable* cal = AddTable("EA7SESSIONS", "CAL", true, "");
    ODBCTable* te = AddTable("EA7TERMS", "TE", true, "");

    AddOutputField(s, "EA7CLASSESID", Getter(&DataAccessBase::GetString), "SecKey", true, 0);
    AddOutputField(s, "EA7COURSESID", Getter(&DataAccessBase::GetString), "SecCrsRef", false, 0);
    AddOutputField(c, "COURSENAME", Getter(&DataAccessBase::GetString), "SecName", false, 0);
    // With one calendar session in the year every section belongs to it; with several the host cannot tell.
    if (m_calendarRefs.Count() == 1)
        AddOutputField(nullptr, m_calendarRefs[0]->m_key, nullptr, "SecCalRef", false, 1);

    // The school clause is on the course, because a class is tied to the school only through its
    // course.
    AddSchoolClause(c);
    AddSchoolYearClause(cal);
    AddColumnJoin(c, "EA7COURSESID", s, "EA7COURSESID");
    AddColumnJoin(s, "EA7CLASSESID", t, "EA7CLASSESID");
    AddColumnJoin(te, "EA7SESSIONSID", cal, "EA7SESSIONSID");
    AddColumnJoin(te, "EA7TERMSID", t, "EA7TERMSID");
    m_distinct = true;
    WriteTable(nullptr, "");
    m_distinct = false;
    EndTable();
}

// Writes one distinct row per class, course, term, meeting day, period and room of the year's
// class meetings. The day here comes from the meeting, whereas the tumbles take it from the
// timetable entry.
void ExpEngine::ExtractSectionSchedules()
{
    BeginTable("Section Schedules", "SectionSchedule.qef", 0);
    const ClassMeetingTables tables = AddClassMeetingTables();

    AddOutputField(tables.classes, "EA7CLASSESID", Getter(&DataAccessBase::GetString), "SecKey", true, 0);
    AddOutputField(tables.classes, "EA7COURSESID", Getter(&DataAccessBase::GetString), "SecCrsRef", false, 0);
    AddOutputField(tables.classTerms, "EA7TERMSID", Getter(&DataAccessBase::GetString), "SecTermRef", false, 0);
    AddOutputField(tables.meetings, "EA7CYCLEDAYSID", Getter(&DataAccessBase::GetString), "SecDayRef", false, 0);
    // The period is converted by GetAttendanceCode here as well, so that it matches the TumPerRef
    // values of the tumbles table.
    AddOutputField(tables.timetable, "PERIOD", Callback(&ExpEngine::GetAttendanceCode), "SecPerRef", false, 0);
    AddOutputField(tables.meetings, "EA7ROOMSID", Getter(&DataAccessBase::GetString), "SecRoomRef", false, 0);

    AddClassMeetingConditions(tables);
    m_distinct = true;
    WriteTable(nullptr, "");
    m_distinct = false;
    EndTable();
}

// Writes a row for each distinct pairing of a class with a faculty member assigned to one of its
// meetings. It is limited to the school's courses and to terms in the school-year sessions.
void ExpEngine::ExtractSectionTeachers()
{
    BeginTable("Section Teachers", "SectionStaff.qef", 0);
    ODBCTable* s = AddTable("EA7CLASSES", "S", true, "");
    ODBCTable* c = AddTable("EA7COURSES", "C", true, "");
    ODBCTable* t = AddTable("EA7CLASSTERMS", "T", true, "");
    ODBCTable* m = AddTable("EA7CLASSTERMMEETINGS", "M", true, "");
    ODBCTable* ct = AddTable("EA7FACULTYCLASSTERMMEETINGS", "CT", true, "");
    ODBCTable* tte = AddTable("EA7TIMETABLEENTRIES", "TTE", true, "");
    ODBCTable* b = AddTable("EA7BLOCKMEETINGS", "B", true, "");
    ODBCTable* cal = AddTable("EA7SESSIONS", "CAL", true, "");
    ODBCTable* te = AddTable("EA7TERMS", "TE", true, "");

    AddOutputField(s, "EA7CLASSESID", Getter(&DataAccessBase::GetString), "SecKey", true, 0);
    // The teacher comes from the faculty-meeting link, so a class with no assigned meeting teacher
    // produces no row.
    AddOutputField(ct, "EA7FACULTYID", Getter(&DataAccessBase::GetString), "SecStaffRef", false, 0);

    AddSchoolClause(c);
    AddSchoolYearClause(cal);
    AddColumnJoin(c, "EA7COURSESID", s, "EA7COURSESID");
    AddColumnJoin(s, "EA7CLASSESID", t, "EA7CLASSESID");
    AddColumnJoin(t, "EA7CLASSTERMSID", m, "EA7CLASSTERMSID");
    AddColumnJoin(m, "EA7CLASSTERMMEETINGSID", ct, "EA7CLASSTERMMEETINGSID");
    AddColumnJoin(tte, "EA7TIMETABLEENTRIESID", m, "EA7TIMETABLEENTRIESID");
    AddColumnJoin(te, "EA7SESSIONSID", cal, "EA7SESSIONSID");
    AddColumnJoin(te, "EA7TERMSID", t, "EA7TERMSID");
    // Only meetings in a period that some block meeting uses; a teacher of many meetings is written once.
    AddColumnJoin(tte, "PERIOD", b, "PERIOD");
    m_distinct = true;
    WriteTable(nullptr, "");
    m_distinct = false;
    EndTable();
}
