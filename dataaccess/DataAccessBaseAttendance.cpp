// The cached attendance export: the rows of the attendance cache whose code changed since the last export go
// into the update file, one block per header name, and are marked exported once the file is in place.
#include "dataaccess/DataAccessBase.h"

#include "foundation/XException.h"
#include "foundation/XTextFile.h"
#include "libraries/sqlitewrapper/cpp/Query.h"

#include <initializer_list>
#include <optional>

namespace
{
// What differs between the daily and the period export.
struct CachedKind
{
    const char* table;
    const char* keyColumn;
    const char* title;
    const char* file;
    const char* specialHeader;
    const char* missingLine;
    const char* startLine;
    const char* errorPrefix;
    int errorLevel;
    bool reportUnmarked;
};

const CachedKind dailyKind{"DAILY_ATT",
                           "timeframe",
                           "Cached Daily Attendance",
                           "StudentDailyAtt.qef",
                           "AttTimeFrameRef",
                           "Daily Attendance Table does not exist, skipping",
                           "Exporting Daily Attendance from DB",
                           "CreateStudentDailyAttendanceFromDB Error: ",
                           8,
                           false};
const CachedKind periodKind{"PERIOD_ATT",
                            "perkey",
                            "Cached Period Attendance",
                            "StudentPeriodAtt.qef",
                            "AttPerRef",
                            "Period Attendance Table does not exist, skipping",
                            "Exporting Period Attendance from DB",
                            "CreateStudentPeriodAttendanceFromDB Warning: ",
                            4,
                            true};

// One selected cache row, as the statement gave it.
struct CachedRow
{
    XString stdkey;
    XString attdate;
    XString key;
    XString newCode;
    XString values[6]; // reason, excused, absent, tardy, truant, discipline
};

XString Column(sqlite::Query& query, const char* name)
{
    const char* text = query.StringColumn(name);
    return text ? text : "";
}

// The statement text with the bound values filled in, for the log.
XString Filled(const XString& sql, std::initializer_list<XString> values)
{
    XString text;
    auto next = values.begin();
    for (std::size_t i = 0; i < sql.Length(); ++i)
    {
        const char c = sql.CStr()[i];
        if (c == '?' && next != values.end())
            text += "'" + *next++ + "'";
        else
            text += c;
    }
    return text;
}

// The ten fields of a block in the update file; the header name of the block comes third.
const char* const blockFields[] = {"AttStdRef", nullptr,         "AttAttCodeRef", "AttAttReasonRef", "AttExcused",
                                   "AttAbs",    "AttTardy",      "AttTruant",     "AttDiscipline"};
} // namespace

void DataAccessBase::WriteCachedAttendance()
{
    ExportAttendanceFromCache(false);
}

void DataAccessBase::ExportAttendanceFromCache(bool filterRows)
{
    // Every mark of this export waits in one transaction that the update file's completion commits.
    if (m_attendanceDb.IsOpen() && !m_attendanceMarksPending)
    {
        m_attendanceDb.Execute("begin transaction");
        m_attendanceMarksPending = true;
    }
    CreateStudentDailyAttendanceFromDB(filterRows);
    CreateStudentPeriodAttendanceFromDB(filterRows);
}

namespace
{
// The export of one cache table; a class of its own so that the two kinds share every step.
class CachedExport
{
public:
    CachedExport(const CachedKind& kind) : m_kind(kind) {}

    // The statement that selects the changed rows of the header name.
    XString SelectSql(const XString& header) const
    {
        const bool special = header == m_kind.specialHeader;
        return XString("SELECT stdkey, attdate, reason, excused, absent, tardy, truant, discipline, ") +
               m_kind.keyColumn + ", oldcode, newcode FROM " + m_kind.table +
               " WHERE newcode IS NOT NULL AND (newcode <> oldcode OR oldcode IS NULL) AND " +
               (special ? "(header = ? OR header = '')" : "header = ?");
    }

    // The row the select statement stands on.
    CachedRow Row(sqlite::Query& query) const
    {
        CachedRow row;
        row.stdkey = Column(query, "stdkey");
        row.attdate = Column(query, "attdate");
        row.key = Column(query, m_kind.keyColumn);
        row.newCode = Column(query, "newcode");
        const char* names[] = {"reason", "excused", "absent", "tardy", "truant", "discipline"};
        for (int i = 0; i < 6; ++i)
            row.values[i] = Column(query, names[i]);
        return row;
    }

    XString MarkSql(const XString& header) const
    {
        const bool special = header == m_kind.specialHeader;
        return XString("UPDATE ") + m_kind.table + " SET oldcode=newcode WHERE stdkey=? AND attdate=? AND " +
               m_kind.keyColumn + "=? AND newcode=? AND " + (special ? "(header = ? OR header = '')" : "header = ?");
    }

private:
    const CachedKind& m_kind;
};
} // namespace

void DataAccessBase::CreateStudentDailyAttendanceFromDB(bool filterRows)
{
    ExportCachedKind(dailyKind.table, filterRows);
}

void DataAccessBase::CreateStudentPeriodAttendanceFromDB(bool filterRows)
{
    ExportCachedKind(periodKind.table, filterRows);
}

void DataAccessBase::ExportCachedKind(const char* table, bool filterRows)
{
    const CachedKind& kind = XString(table) == dailyKind.table ? dailyKind : periodKind;
    XVector<XString>& names = &kind == &dailyKind ? static_cast<XVector<XString>&>(m_timeFrameNames)
                                                  : static_cast<XVector<XString>&>(m_periodNames);
    if (!SQLiteTableExists(m_attendanceDb, kind.table))
    {
        PutJobText(kind.missingLine);
        return;
    }
    PutLog(7, kind.startLine, "");
    if (&kind == &periodKind && names.IsEmpty())
    {
        AddName(names, "AttPerRef");
        PutLog(8,
               "CreateStudentPeriodAttendanceFromDB: Either no data returned or No Period Timeframe header set, "
               "assuming AttPerRef",
               "");
    }

    const CachedExport cached(kind);
    for (std::size_t n = 0; n < names.Count(); ++n)
    {
        const XString header = *names[n];
        StartTable(kind.title, kind.file, 0);
        ClearColumns();
        for (const char* field : blockFields)
        {
            m_currentHeader->AddField(field ? field : "AttDate");
            if (!field)
                m_currentHeader->AddField(header);
        }
        WriteCurrentHeader(*m_updateFile);

        int count = 0;
        bool allMarked = true;
        std::optional<sqlite::Query> select;
        try
        {
            const XString sql = cached.SelectSql(header);
            select.emplace(m_attendanceDb, sql.CStr());
            select->Bind(1, header.CStr());
            PutLog(9, "Attendance Query: " + Filled(sql, {header}), "");
        }
        catch (const XException& error)
        {
            // A block that cannot be read is left empty; its rows stay unmarked for the next update.
            select.reset();
            PutLog(kind.errorLevel, kind.errorPrefix + XString(error.what()), "");
            PutLog(9, "Update Query: ", "");
        }
        if (select)
        {
            // Each row is written and marked as the statement reaches it, so memory does not grow with the
            // changed rows.
            const XString markSql = cached.MarkSql(header);
            sqlite::Query mark(m_attendanceDb, markSql.CStr());
            for (;;)
            {
                try
                {
                    if (!select->Step())
                        break;
                }
                catch (const XException& error)
                {
                    // The rows not reached stay unmarked for the next update.
                    PutLog(kind.errorLevel, kind.errorPrefix + XString(error.what()), "");
                    PutLog(9, "Update Query: ", "");
                    break;
                }
                const CachedRow row = cached.Row(*select);
                ++count;
                XDate date;
                date.ParseISO(row.attdate.CStr());
                if (filterRows && !IncludeStudent(row.stdkey))
                    continue;
                const XString line[] = {row.stdkey,    date.Format(m_dateFormat), row.key,       row.newCode,
                                        row.values[0], row.values[1],             row.values[2], row.values[3],
                                        row.values[4], row.values[5]};
                for (const XString& value : line)
                    m_updateFile->WriteCleanField(value);
                m_updateFile->EndLine();

                if (!allMarked)
                    continue;
                const XString day = date.Format("YYYY-MM-DD");
                const XString values[] = {row.stdkey, day, row.key, row.newCode, header};
                try
                {
                    for (int i = 0; i < 5; ++i)
                        mark.Bind(i + 1, values[i].CStr());
                    if (mark.Execute() == 0)
                        allMarked = false;
                }
                catch (const XException& error)
                {
                    // A mark that cannot be written would send the row again and again: the run stops.
                    PutLog(kind.errorLevel, kind.errorPrefix + XString(error.what()), "");
                    PutLog(9, "Update Query: " + Filled(markSql, {row.stdkey, day, row.key, row.newCode, header}),
                           "");
                    throw;
                }
            }
            PutLog(8, "Students: Total:" + XString(m_studentsTotal), "");
            PutLog(8, "Students: Total After Filter:" + XString(m_studentsFiltered), "");
            PutLog(8, "Attendance Query: Wrote" + XString(count) + " records.", "");
        }
        if (kind.reportUnmarked && !allMarked)
            PutLog(7, "CreateStudentPeriodAttendanceFromDB At least 1 update failed.", "");

        WriteCurrentFooter(*m_updateFile);
        m_updateDateTime = Now();
        m_updateDate = Today();
        CloseTable();
        ClearColumns();
        ClearTableFields();
        LogTableFinished();
    }
}
