// The attendance loader of QDEWriter: reads the attendance query window by window of change dates and
// update-or-inserts its rows into the attendance cache, each column mapped to a cache field by its header.
#include "bridge/QDEWriter.h"

#include "foundation/XException.h"

namespace
{
// Wider ranges are no period or time-slot numbering; they would only flood the cache.
constexpr long long maxRangeKeys = 1000;

// One cache row in the making.
struct CacheRow
{
    XString stdkey;
    XDate date;
    // key and header come from the row's period, section, time-slot or time-frame column; with a
    // range, header becomes AttPerRef or AttTimeSlot and key is set per number.
    XString key;
    XString header;
    XString newCode;
    XString reason;
    XString excused;
    XString absent;
    XString tardy;
    XString truant;
    XString discipline;
    // Text bounds of a period or time-slot range; each number from rangeStart to rangeEnd becomes
    // its own cache row.
    XString rangeStart;
    XString rangeEnd;
};

// "N" for "0", "Y" otherwise; inverted gives the other way round.
const char* ExcusedFlag(const XString& value, bool inverted)
{
    // ATTEXCABS with 1 gives Y and with 0 gives N; the UNEXC headers pass inverted, so ATTUNEXCABS
    // with 1 gives N and with 0 gives Y.
    const bool zero = value == "0";
    return zero != inverted ? "N" : "Y";
}
} // namespace

void QDEWriter::FilterAttendance(const XDate&, const XDate&) {}

void QDEWriter::ClearAttendanceFilter()
{
    m_attFilterCount = 0;
}

XString QDEWriter::GetTimeStamp()
{
    return Now().Format("dd/mm/yyyy|hh:nn:ss") + " ";
}

// Opens the cache, tries to create the table, and picks title and file by table name, both left
// empty for other names. With useOverlap a set update date moves back by the overlap days, 14 when
// none is read, and newcode is blanked from there on; an empty update date blanks every row.
void QDEWriter::StartAttTable(const char* table, bool useOverlap, bool extendWindow)
{
    const XString name = table ? table : "";
    m_attendanceTable = name;
    m_extendAttendanceWindow = extendWindow;
    PutLog(7, "Start Attendance Table at: " + GetTimeStamp(), "");
    // Passing m_qdeFolder's own path places the cache in m_qdeFolder/Attendance, the folder
    // DeleteAttendanceDatabase clears.
    SetAttendanceDatabase(m_qdeFolder.GetPath());
    CreateAttendanceTable(name.CStr());

    XString title;
    XString file;
    if (name == "DAILY_ATT")
    {
        title = "Student Daily Attendance";
        file = "StudentDailyAtt.qef";
    }
    else if (name == "PERIOD_ATT")
    {
        title = "Student Period Attendance";
        file = "StudentPeriodAtt.qef";
    }

    m_updateDate = ReadUpdateDate(m_qdeFolder);
    if (m_attendanceCacheRestarted)
    {
        // What the set-aside cache knew was sent is unknown now: everything goes again.
        m_updateDate = XDate();
        m_updateDateTime = XDateTime();
    }
    PutLog(8, "StartAttTable: After: Update Date is: " + m_updateDate.Format(m_dateFormat), "");
    if (useOverlap)
    {
        m_overlapDays = ReadOverlapInDays(m_qdeFolder);
        if (m_overlapDays.IsEmpty())
            m_overlapDays = "14";
        if (!m_updateDate.IsEmpty() && m_updateDate.Day() != 0)
            m_updateDate = m_updateDate - m_overlapDays.ToInt();
        BlankNewCodeInSQLiteDB(name.CStr(), m_updateDate);
    }
    PutLog(8, "StartAttTable: Before StartTable: Update Date is: " + m_updateDate.Format(m_dateFormat), "");
    StartTable(title, file, 0);
}

// Reads every column that has a getter for the current record; its header is the field at the same
// position among getter columns only, so a column without a getter shifts nothing. The upper-cased
// header picks the CacheRow field.
void QDEWriter::LoadAttendanceRow(bool& rangeSeen, XString& rangeHeader)
{
    CacheRow row;
    std::size_t position = 0;
    XString value;
    // Warns once: the first warning clears m_warnAttendanceHeaders, and later unsupported or
    // untested headers stay silent.
    const auto warn = [this](const XString& message) {
        if (!m_warnAttendanceHeaders)
            return;
        PutLog(4, message, "");
        m_warnAttendanceHeaders = false;
    };
    const auto untested = [&](const XString& header) {
        warn("SQLite Attendance: Untested header: " + header + ", please ensure this is tested");
    };

    for (ExportColumn* column : m_columns)
    {
        if (!column->m_getter)
            continue;
        m_currentColumn = column;
        value.Truncate(0);
        column->m_getter(value);
        const auto& fields = m_currentHeader->GetFields();
        const XString header = position < fields.Count() ? fields[position]->GetName() : XString();
        ++position;
        XString upper = header;
        upper.MakeUpper();

        if (upper == "ATTSTDREF")
            row.stdkey = value;
        else if (upper == "ATTDATE")
            row.date = XDate(m_dateFormat.CStr(), value.CStr());
        else if (upper == "ATTPERREF" || upper == "ATTSECREF" || upper == "ATTTIMESLOT")
        {
            row.key = value;
            row.header = header;
            AddName(m_periodNames, header);
        }
        else if (upper == "ATTTIMEFRAMEREF")
        {
            row.key = value;
            row.header = header;
            AddName(m_timeFrameNames, header);
        }
        else if (upper == "ATTATTCODEREF")
            row.newCode = value;
        else if (upper == "ATTATTREASONREF")
            row.reason = value;
        else if (upper == "ATTSTARTPERREF" || upper == "ATTENDPERREF" || upper == "ATTSTARTTIMESLOT" ||
                 upper == "ATTENDTIMESLOT")
        {
            // Start and end columns fill rangeStart or rangeEnd, and rangeSeen stays set for the
            // caller's later rows, which are then all read as ranges.
            const bool period = upper.Search("PERREF") != nullptr;
            (upper.Search("START") ? row.rangeStart : row.rangeEnd) = value;
            row.header = period ? "AttPerRef" : "AttTimeSlot";
            AddName(period ? m_periodNames : m_timeFrameNames, row.header);
            rangeSeen = true;
            rangeHeader = header;
        }
        else if (upper == "ATTEXCUSED")
            row.excused = value;
        else if (upper == "ATTABS")
            row.absent = value;
        else if (upper == "ATTTARDY")
            row.tardy = value;
        else if (upper == "ATTTRUANT")
            row.truant = value;
        else if (upper == "ATTEXCABS" || upper == "ATTUNEXCABS" || upper == "ATTEXCTARDY" ||
                 upper == "ATTUNEXCTARDY")
        {
            (upper.Search("ABS") ? row.absent : row.tardy) = value;
            if (!value.IsEmpty())
            {
                row.excused = ExcusedFlag(value, upper.Search("UNEXC") != nullptr);
                untested(header);
            }
        }
        else if (upper == "ATTDISCIPLINE")
        {
            row.discipline = value;
            untested(header);
        }
        else
            warn("SQLite Attendance: Unsupported header: " + header + ", skipping.");
    }

    // Every row goes in as a new code with no old code, so UpdateAttendanceRow sets or inserts
    // newcode only.
    const auto write = [&](const XString& key) {
        const int written = UpdateAttendanceRow(m_attendanceTable.CStr(), row.stdkey, row.date, key, row.header,
                                                XString(), row.newCode, row.reason, row.excused, row.absent,
                                                row.tardy, row.truant, row.discipline);
        // A row the cache did not take would never reach the host: the run must not claim it did.
        if (written < 0)
            XRaiseError(0, "Attendance: the cache could not be written (%s).", m_attendanceTable.CStr());
    };

    if (!rangeSeen)
    {
        write(row.key);
        return;
    }
    const auto fail = [&](const char* reason) {
        PutLog(3, "SQLite Attendance: Unsupported header: " + rangeHeader + ", cannot continue because " + reason,
               "");
        XRaiseError(0, "SQLite Attendance: Unsupported header: %s, cannot continue.", rangeHeader.CStr());
    };
    // At most nine digits keep ToInt64 far from overflow; start 3 and end 5 write keys 3, 4 and 5
    // as three rows, while an end below the start writes none.
    if (!row.rangeStart.IsDigits() || !row.rangeEnd.IsDigits() || row.rangeStart.Length() > 9 ||
        row.rangeEnd.Length() > 9)
        fail("Periods or Timeframes are not numeric.");
    const long long first = row.rangeStart.ToInt64();
    const long long last = row.rangeEnd.ToInt64();
    // last minus first of 1000 or more, such as 1 to 1001, stops the load; 1 to 1000 still passes.
    if (last - first >= maxRangeKeys)
        fail("the range of Periods or Timeframes is too wide.");
    for (long long number = first; number <= last; ++number)
        write(XString(number));
}

// Loads every date window from the update date through NextDateWindow, which moves cursor on and
// reports the last window, all inside one transaction; rows the filter rejects are skipped.
void QDEWriter::WriteAttendanceTable(const XDate& schoolStart, const XDate& schoolEnd, const RowFilter& filter,
                                     bool lastWindowFlag)
{
    m_attFilterCount = 0;
    XDate cursor = m_updateDate;
    XDate windowStart;
    XDate windowEnd;
    XString progress = m_tableTitle;

    m_attendanceDb.Execute("begin transaction");
    const auto logDates = [&](const char* startLabel, const char* endLabel) {
        PutLog(8, "Update Date is: " + cursor.Format(m_dateFormat), "");
        PutLog(8, "startUpdateDate is: " + windowStart.Format(m_dateFormat), "");
        PutLog(8, "endUpdateDate is: " + windowEnd.Format(m_dateFormat), "");
        PutLog(8, startLabel + schoolStart.Format(m_dateFormat), "");
        PutLog(8, endLabel + schoolEnd.Format(m_dateFormat), "");
    };
    logDates("School Start Date is: ", "School End Date is: ");

    try
    {
        // Kept across windows and rows, so once any row has range columns every later row is
        // handled as a range.
        bool rangeSeen = false;
        XString rangeHeader;
        bool last = false;
        while (!last)
        {
            last = NextDateWindow(cursor, windowStart, windowEnd, schoolStart, schoolEnd, lastWindowFlag);
            logDates("m_schoolStartDate is: ", "m_schoolEndDate is: ");
            if (!cursor.IsEmpty())
                progress = m_tableTitle + " (" + windowStart.Format(m_dateFormat) + " to " +
                           windowEnd.Format(m_dateFormat) + ")";
            PutJobText("Reading " + progress + "...");
            // An extended window reaches one day further at its end.
            if (m_extendAttendanceWindow)
                windowEnd = windowEnd + 1;
            FilterAttendance(windowStart, windowEnd);
            PutLog(9, "Write Attendance Table: Done Filtering Attendance", "");
            // Each window's rows are walked once: none is held longer than its own load.
            OpenTableToReadOnce();
            PutLog(9, "Write Attendance Table: Table Opened", "");
            for (bool more = GetFirstRecord(); more; more = GetNextRecord())
            {
                if (filter && !filter())
                    continue;
                LoadAttendanceRow(rangeSeen, rangeHeader);
            }
        }
    }
    catch (...)
    {
        PutLog(7, "Write Attendance Table: Failed with Error.  Cleaning up.", "");
        try
        {
            // On failure the rows already written are committed, not rolled back, before the error
            // is thrown on; a failed commit here is swallowed.
            m_attendanceDb.Execute("commit transaction");
        }
        catch (const XException&)
        {
            // The first failure is the one to report.
        }
        ClearAttendanceFilter();
        throw;
    }
    m_attendanceDb.Execute("commit transaction");
    ClearAttendanceFilter();
}
