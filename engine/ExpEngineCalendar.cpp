// The school's calendar structure for the school year: calendar dates, rotation days, bell schedule, rooms and
// terms.
#include "engine/ExpEngine.h"

// The opening parenthesis in the first conjunction and the closing one in the second condition's
// value keep the OR inside one group. The group then joins the preceding AND chain as a whole.
void ExpEngine::AddSchoolYearClause(ODBCTable* table)
{
    // Sessions without a year count for every year.
    ODBCField* year = AddConditionField(table, "EA7ACADEMICYEARSID");
    // SqlLiteral turns the run's year into a quoted literal.
    AddCondition("AND (", year, "=", SqlLiteral(m_schoolYear), 0);
    AddCondition("OR ", year, "IS", "NULL )", 0);
}

// The first table of the full export. Its session field is both the output key and the left side
// of the session join.
void ExpEngine::ExtractCalendar()
{
    BeginTable("Calendar", "Calendar.qef", 0);
    ODBCTable* c = AddTable("EA7SCHEDULEDATES", "C", true, "");
    ODBCTable* s = AddTable("EA7SESSIONS", "S", true, "");

    // Slot 1 must be filled before WriteTable, because CollectCalendarRef reads each record's
    // session from it.
    ODBCField* session = AddOutputField(c, "EA7SESSIONSID", Getter(&DataAccessBase::GetString), "CalKey", true, 0);
    m_tableFields[CalendarSessionField] = session;
    AddOutputField(c, "SCHEDULEDATE", Getter(&DataAccessBase::GetDate), "CalDate", false, 0);
    AddOutputField(c, "INSESSION", Getter(&DataAccessBase::GetOneZero), "CalDateAttValue", false, 0);
    AddOutputField(c, "NOTES", Getter(&DataAccessBase::GetStringOneLine), "CalDateDesc", false, 0);
    // The day, bell and tumble references all name the cycle day.
    AddOutputField(c, "EA7CYCLEDAYSID", Getter(&DataAccessBase::GetString), "CalDateDayRef", false, 0);
    AddOutputField(c, "EA7CYCLEDAYSID", Getter(&DataAccessBase::GetString), "CalDateBellRef", false, 0);
    AddOutputField(c, "EA7CYCLEDAYSID", Getter(&DataAccessBase::GetString), "CalDateTumRef", false, 0);

    AddCondition("AND", session, "=", AddConditionField(s, "EA7SESSIONSID"), 0);
    AddSchoolYearClause(s);
    // CollectCalendarRef keeps every record. It only gathers the session ids that later tables
    // read through CalendarRefs.
    WriteTable([this] { return CollectCalendarRef(); }, "");
    EndTable();
}

// Cycle days used by a timetable entry of a timetable that belongs to a session of the run's year.
void ExpEngine::ExtractRotationDays()
{
    BeginTable("Rotation Days", "Days.qef", 0);
    ODBCTable* d = AddTable("EA7CYCLEDAYS", "D", true, "");
    ODBCTable* b = AddTable("EA7TIMETABLEENTRIES", "B", true, "");
    ODBCTable* c = AddTable("EA7SESSIONS", "C", true, "");

    AddOutputField(d, "EA7CYCLEDAYSID", Getter(&DataAccessBase::GetString), "DayKey", true, 0);
    AddOutputField(d, "DAY", Getter(&DataAccessBase::GetString), "DayCode", false, 0);
    AddOutputField(d, "DESCRIPTION", Getter(&DataAccessBase::GetString), "DayName", false, 0);
    AddOutputField(d, "SEQUENCE", Getter(&DataAccessBase::GetString), "DayOrder", false, 0);

    AddCondition("AND", AddConditionField(b, "EA7CYCLEDAYSID"), "=", AddConditionField(d, "EA7CYCLEDAYSID"), 0);
    AddCondition("AND", AddConditionField(c, "EA7TIMETABLESID"), "=", AddConditionField(b, "EA7TIMETABLESID"), 0);
    AddSchoolYearClause(c);
    // A day has many timetable entries.
    m_distinct = true;
    WriteTable(nullptr, "");
    // Reset here so that later tables do not inherit DISTINCT.
    m_distinct = false;
    EndTable();
}

// Timetable rows of class meetings that students of the year attend. DISTINCT folds the many
// meetings that share one timetable row.
void ExpEngine::ExtractBellSchedule()
{
    BeginTable("Bell Schedule", "BellSchedule.qef", 0);
    const ClassMeetingTables tables = AddClassMeetingTables();

    AddOutputField(tables.timetable, "EA7CYCLEDAYSID", Getter(&DataAccessBase::GetString), "BellKey", true, 0);
    AddOutputField(tables.timetable, "STARTTIME", Getter(&DataAccessBase::GetTime), "BellTimeStart", false, 0);
    AddOutputField(tables.timetable, "ENDTIME", Getter(&DataAccessBase::GetTime), "BellTimeEnd", false, 0);
    AddOutputField(tables.timetable, "SEQUENCE", Getter(&DataAccessBase::GetString), "BellTimeOrder", false, 0);

    AddClassMeetingConditions(tables);
    m_distinct = true;
    WriteTable(nullptr, "");
    m_distinct = false;
    EndTable();
}

// Rooms linked to the run's school through the room-school rows. Rooms carry no year, so no
// school-year clause applies.
void ExpEngine::ExtractRooms()
{
    BeginTable("Rooms", "Rooms.qef", 0);
    ODBCTable* r = AddTable("EA7ROOMS", "R", true, "");
    ODBCTable* rs = AddTable("EA7ROOMSCHOOLS", "RS", true, "");

    AddOutputField(r, "EA7ROOMSID", Getter(&DataAccessBase::GetString), "RoomKey", true, 0);
    AddOutputField(r, "ROOMID", Getter(&DataAccessBase::GetString), "RoomName", false, 0);

    AddCondition("AND", AddConditionField(r, "EA7ROOMSID"), "=", AddConditionField(rs, "EA7ROOMSID"), 0);
    AddSchoolClause(rs);
    WriteTable(nullptr, "");
    EndTable();
}

// Terms of the sessions of the run's year. TERMID goes through the Table Entries lookup, so the
// name is the code's description, or the code itself when the table has no entry.
void ExpEngine::ExtractTerms()
{
    BeginTable("Terms", "Terms.qef", 0);
    ODBCTable* t = AddTable("EA7TERMS", "T", true, "");
    ODBCTable* c = AddTable("EA7SESSIONS", "C", true, "");

    AddOutputField(t, "EA7TERMSID", Getter(&DataAccessBase::GetString), "TermKey", true, 0);
    AddOutputField(t, "TERMID", Callback(&ExpEngine::GetTableEntryText), "TermName", false, 0);
    AddOutputField(t, "STARTDATE", Getter(&DataAccessBase::GetDate), "TermStartDate", false, 0);
    AddOutputField(t, "ENDDATE", Getter(&DataAccessBase::GetDate), "TermEndDate", false, 0);

    AddCondition("AND", AddConditionField(c, "EA7SESSIONSID"), "=", AddConditionField(t, "EA7SESSIONSID"), 0);
    AddSchoolYearClause(c);
    WriteTable(nullptr, "");
    EndTable();
}
