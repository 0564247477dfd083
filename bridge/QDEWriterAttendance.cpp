// The attendance cache of QDEWriter: an SQLite file in the export folder that remembers, per student,
// date, time frame or period and header, the code last exported and the code read in this run.
#include "bridge/QDEWriter.h"

#include "foundation/XException.h"
#include "libraries/sqlitewrapper/cpp/Query.h"

#include <cerrno>
#include <initializer_list>
#include <vector>

namespace
{
// The cache file is Attendance.db inside an Attendance subfolder; SetAttendanceDatabase builds
// that path under the given or fallback folder, DeleteAttendanceDatabase always under m_qdeFolder.
const char* const cacheFolder = "Attendance";
const char* const cacheFile = "Attendance.db";
// A link planted in place of the cache is refused, never written through.
constexpr int cacheOpenFlags = sqlite::OpenReadWrite | sqlite::OpenCreate | sqlite::OpenNoFollow;

// The key column of a cache table; null for any other name, which no statement may name.
const char* KeyColumn(const char* table)
{
    // Table and key names are spliced into SQL text rather than bound, so callers check this
    // result before building a statement; a null table becomes empty text and so yields null, as
    // does any name but the two listed.
    const XString name = table ? table : "";
    if (name == "DAILY_ATT")
        return "timeframe";
    if (name == "PERIOD_ATT")
        return "perkey";
    return nullptr;
}

// The cache values lose their single quotes, as the host has always received them.
XString Unquoted(const XString& text)
{
    // Every single quote is removed wherever it stands, so a value written as 'A' is stored as A.
    XString result = text;
    result.RemoveChars("'");
    return result;
}

// A statement with its values bound in order, and the text with the values filled in for the log.
struct BoundStatement
{
    XString sql;
    std::vector<XString> values;

    // Each ? takes the next value in single quotes, and placeholders past the last value stay as
    // ?: SET a=? WHERE b=? with values {x} logs as SET a='x' WHERE b=?. Values are not escaped, so
    // the text serves the log only.
    XString LogText() const
    {
        XString text;
        std::size_t next = 0;
        for (std::size_t i = 0; i < sql.Length(); ++i)
        {
            if (sql.CStr()[i] == '?' && next < values.size())
                text += "'" + values[next++] + "'";
            else
                text += sql.CStr()[i];
        }
        return text;
    }

    // Binds the values to the statement prepared from sql and runs it; it is ready for the next values.
    int Run(sqlite::Query& query) const
    {
        // SQLite numbers parameters from 1; callers treat the returned count as rows changed, a 0
        // from an UPDATE sending them to an insert.
        int index = 1;
        for (const XString& value : values)
            query.Bind(index++, value.CStr());
        return query.Execute();
    }
};

// Puts separator between the names and suffix after each, so names a and b with separator ", " and
// no suffix give a, b.
XString Join(std::initializer_list<const char*> names, const char* separator, const char* suffix)
{
    XString text;
    for (const char* name : names)
    {
        if (!text.IsEmpty())
            text += separator;
        text += XString(name) + suffix;
    }
    return text;
}

XString Placeholders(int count)
{
    XString text;
    for (int i = 0; i < count; ++i)
        text += i == 0 ? "?" : ", ?";
    return text;
}
} // namespace

int QDEWriter::CompareNames(const XString* a, const XString* b)
{
    return a->Compare(*b);
}

// Adds a new heap copy of name only when Search does not find it, so each header name is listed
// once however many rows carry it.
void QDEWriter::AddName(XVector<XString>& names, const XString& name)
{
    if (!names.Search(&name))
        names.Add(new XString(name));
}

// Returns false after logging when any XException is raised on the way; an empty or missing folder
// falls back to m_qdeFolder. An already open cache is not reopened, whatever folder is given.
bool QDEWriter::SetAttendanceDatabase(const char* folder)
{
    XFileSpec spec;
    try
    {
        const XString given = folder ? folder : "";
        // An empty text names no folder (a folder spec would make it the root).
        if (!given.IsEmpty())
        {
            spec.SetPath(given);
            spec.MakeFolder();
        }
        if (given.IsEmpty() || !spec.Exists())
        {
            PutLog(8, "Folder does not exist" + given + " trying: " + m_qdeFolder.Path(), "SetAttendanceDatabase");
            spec = m_qdeFolder;
        }
        spec.AddFolder(cacheFolder);
        // SQLite creates the database file but not its folder, so the Attendance folder is made on
        // disk first.
        spec.CreateRealFolder();
        spec.SetName(cacheFile);
        if (!m_attendanceDb.IsOpen())
        {
            m_attendanceDb.Open(spec.GetPath(), static_cast<const char*>(nullptr), cacheOpenFlags);
            // The damage check runs only on a fresh open, and it may rename the file and open a
            // new cache at the same path.
            SetAsideDamagedAttendanceCache(spec);
        }
    }
    catch (const XException& error)
    {
        // A link planted in place of the cache's folder is worth an error line of its own.
        if (error.Code() == ELOOP)
            PutLog(3, error.what(), "SetAttendanceDatabase");
        PutLog(8, XString("Set Database: ") + error.what(), "SetAttendanceDatabase");
        PutLog(8, XString("Tried to set: ") + (folder ? folder : "") + " tried: " + spec.Path(),
               "SetAttendanceDatabase");
        return false;
    }
    return true;
}

// Prepared queries are cached by their SQL text, so each statement shape is prepared once and
// reused for every row; the returned reference lasts only until ForgetAttendanceStatements clears
// the map.
sqlite::Query& QDEWriter::AttendanceStatement(const XString& sql)
{
    auto found = m_attendanceStatements.find(sql.CStr());
    if (found == m_attendanceStatements.end())
        found = m_attendanceStatements.emplace(sql.CStr(), std::make_unique<sqlite::Query>(m_attendanceDb, sql.CStr()))
                    .first;
    return *found->second;
}

// Called before Close, before each CREATE or DROP, and after a failed row statement, so the next
// AttendanceStatement call prepares anew.
void QDEWriter::ForgetAttendanceStatements() noexcept
{
    m_attendanceStatements.clear();
}

void QDEWriter::CloseAttendanceDatabase() noexcept
{
    ForgetAttendanceStatements();
    try
    {
        m_attendanceDb.Close();
    }
    catch (const XException&)
    {
        // Only a statement still prepared keeps it open; the row statements are finalized above and every
        // other query here by its scope.
    }
}

// Closes first so no handle holds the files, then deletes the cache and its journal files under
// m_qdeFolder; a failure on one file skips the rest and is only logged.
void QDEWriter::DeleteAttendanceDatabase()
{
    CloseAttendanceDatabase();
    XFileSpec spec = m_qdeFolder;
    try
    {
        spec.AddFolder(cacheFolder);
        // The journal files go too: a journal left behind would be replayed into the next cache.
        for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        {
            XFileSpec file = spec;
            file.SetName(XString(cacheFile) + suffix);
            file.Delete();
        }
    }
    catch (const XException&)
    {
        PutLog(8, "Attendance: Database could not be deleted", "");
    }
}

// Returns true without doing anything for a table KeyColumn does not know. A table that already
// exists makes CREATE TABLE fail, which is logged and reported as false.
bool QDEWriter::CreateAttendanceTable(const char* table)
{
    const char* key = KeyColumn(table);
    if (!key)
        return true;
    ForgetAttendanceStatements();
    try
    {
        // The primary key allows one row per student, date, period or time frame, and header;
        // attdate holds YYYY-MM-DD text, so text comparisons on it follow date order.
        m_attendanceDb.Execute("CREATE TABLE %s (%s VARCHAR(100), %s DATETIME, %s VARCHAR(100), %s VARCHAR(100), "
                               "%s VARCHAR(100), %s VARCHAR(100), %s VARCHAR(100), %s VARCHAR(100), "
                               "%s VARCHAR(100), %s VARCHAR(10), %s VARCHAR(100), %s VARCHAR(100), "
                               "PRIMARY KEY (%s, %s, %s, %s))",
                               table, "stdkey", "attdate", key, "reason", "excused", "absent", "tardy", "truant",
                               "discipline", "header", "oldcode", "newcode", "stdkey", "attdate", key, "header");
    }
    catch (const XException& error)
    {
        PutLog(8, XString("Attendance: Create Table Failed: ") + table + ": " + error.what(), "");
        return false;
    }
    return true;
}

void QDEWriter::DropAttendanceTable(const char* table)
{
    // The table is dropped only when CheckSQLiteUpdateDate finds it due and KeyColumn knows its
    // name; a failed drop is logged, not raised.
    if (!CheckSQLiteUpdateDate(table) || !KeyColumn(table))
        return;
    ForgetAttendanceStatements();
    try
    {
        m_attendanceDb.Execute("DROP TABLE %s", table);
    }
    catch (const XException& error)
    {
        PutLog(3, XString("Failed to Drop table: ") + table + ": " + error.what(), "");
    }
}

// Reads the UPDATED value stored for element, the last row winning. True means due: no value, a
// value ParseISO rejects, any XException, or a stored time more than twelve hours back.
bool QDEWriter::CheckSQLiteUpdateDate(const char* element)
{
    try
    {
        BoundStatement statement{"SELECT UPDATED FROM UPDATECONFIG WHERE ELEMENT=?", {element ? element : ""}};
        PutLog(9, "UpdateConfig Query: " + statement.LogText(), "");
        sqlite::Query query(m_attendanceDb, statement.sql.CStr());
        query.Bind(1, statement.values[0].CStr());
        XString updated;
        while (query.Step())
        {
            const char* text = query.StringColumn("UPDATED");
            updated = text ? text : "";
        }
        XDateTime last;
        if (updated.IsEmpty() || !last.ParseISO(updated.CStr()))
            return true;
        int days = 0;
        // 12 * 60 * 60 * 1000 ms is twelve hours; AddWithCarry returns the time of day and puts
        // whole days passed into days, so 20:00 gives 08:00 with days 1, and the limit falls on
        // the next day at 08:00.
        const XTime time = XTime::AddWithCarry(12LL * 60 * 60 * 1000, last.Time(), days);
        return Now() > XDateTime(last.Date() + days, time);
    }
    catch (const XException& error)
    {
        PutLog(8, XString("Check SQLite Update Date: ") + error.what(), "");
    }
    return true;
}

bool QDEWriter::SQLiteTableExists(sqlite::Database& database, const char* name)
{
    try
    {
        // The name is bound rather than spliced; any row found means the table exists, and an
        // error logs and returns false.
        sqlite::Query query(database, "SELECT * FROM sqlite_master WHERE type='table' AND name=?");
        query.Bind(1, name ? name : "");
        return query.Step();
    }
    catch (const XException& error)
    {
        PutLog(8, XString("SQLite: Create Table Failed: ") + (name ? name : "") + ": " + error.what(), "");
    }
    return false;
}

// Empties newcode on every row, or from the given date on, so that afterwards newcode holds only
// codes read again. Returns rows changed, 0 for a table KeyColumn does not know, -1 after logging
// an error.
int QDEWriter::BlankNewCodeInSQLiteDB(const char* table, const XDate& from)
{
    if (!KeyColumn(table))
        return 0;
    BoundStatement statement;
    statement.sql = XString("UPDATE ") + table + " SET newcode=''";
    if (!from.IsEmpty())
    {
        statement.sql += " WHERE attdate >= ?";
        statement.values.push_back(from.Format("YYYY-MM-DD"));
    }
    try
    {
        sqlite::Query query(m_attendanceDb, statement.sql.CStr());
        return statement.Run(query);
    }
    catch (const XException& error)
    {
        PutLog(8, XString("Attendance::BlankNewCodeInSQLiteDB: ") + error.what(), "");
    }
    return -1;
}

// Writes nothing and returns 0 when both codes are empty once unquoted; otherwise returns the
// insert's count, or -1 after logging when the table is unknown or SQLite refuses the row, for
// instance one whose primary key is taken.
int QDEWriter::InsertAttendanceRow(const char* table, const XString& stdkey, const XDate& date, const XString& key,
                                   const XString& header, const XString& oldCode, const XString& newCode,
                                   const XString& reason, const XString& excused, const XString& absent,
                                   const XString& tardy, const XString& truant, const XString& discipline)
{
    const XString oldValue = Unquoted(oldCode);
    const XString newValue = Unquoted(newCode);
    if (oldValue.IsEmpty() && newValue.IsEmpty())
        return 0;
    const char* keyColumn = KeyColumn(table);
    BoundStatement statement;
    // The values follow the column order built below, the key value in ninth place to match the
    // key column; header alone is stored as given, quotes included.
    statement.values = {Unquoted(stdkey), date.Format("YYYY-MM-DD"), Unquoted(reason),    Unquoted(excused),
                        Unquoted(absent), Unquoted(tardy),           Unquoted(truant),    Unquoted(discipline),
                        Unquoted(key),    header};
    XString columns = Join({"stdkey", "attdate", "reason", "excused", "absent", "tardy", "truant", "discipline",
                            keyColumn ? keyColumn : "", "header"},
                           ", ", "");
    // Only the codes given get a column, so up to three statement shapes exist and each is
    // prepared once; with both codes there are 12 values and 12 placeholders.
    if (!oldValue.IsEmpty())
    {
        columns += ", oldcode";
        statement.values.push_back(oldValue);
    }
    if (!newValue.IsEmpty())
    {
        columns += ", newcode";
        statement.values.push_back(newValue);
    }
    statement.sql = XString("INSERT INTO ") + (table ? table : "") + " (" + columns + ") VALUES (" +
                    Placeholders(static_cast<int>(statement.values.size())) + ")";
    try
    {
        if (!keyColumn)
            XRaiseError(0, "Not an attendance table: %s", table ? table : "");
        return statement.Run(AttendanceStatement(statement.sql));
    }
    catch (const XException& error)
    {
        // The failed statement is dropped from the cache with all others, so the next row prepares
        // anew.
        ForgetAttendanceStatements();
        PutLog(8, "Attendance: Insert Row: " + statement.LogText(), "");
        PutLog(8, XString("Attendance: Insert Row: ") + error.what(), "");
    }
    return -1;
}

// Updates the matching row and inserts one when no row changed. With no old code only newcode is
// set, with no new code only oldcode; with both, both are set on rows of the student, date and key
// whatever their header. Flags are updated too, reason only by an insert.
int QDEWriter::UpdateAttendanceRow(const char* table, const XString& stdkey, const XDate& date, const XString& key,
                                   const XString& header, const XString& oldCode, const XString& newCode,
                                   const XString& reason, const XString& excused, const XString& absent,
                                   const XString& tardy, const XString& truant, const XString& discipline)
{
    const char* keyColumn = KeyColumn(table);
    const XString tableName = table ? table : "";
    const XString student = Unquoted(stdkey);
    const XString day = date.Format("YYYY-MM-DD");
    const XString keyValue = Unquoted(key);
    const XString oldValue = Unquoted(oldCode);
    const XString newValue = Unquoted(newCode);
    const XString flags[] = {Unquoted(excused), Unquoted(absent), Unquoted(tardy), Unquoted(truant),
                             Unquoted(discipline)};

    const auto insert = [&](const XString& oldText, const XString& newText) {
        // The raw texts are passed on, since InsertAttendanceRow unquotes them itself.
        return InsertAttendanceRow(table, stdkey, date, key, header, oldText, newText, reason, excused, absent,
                                   tardy, truant, discipline);
    };
    // One code column set with the flags, where the row of the key and header is.
    const auto setOneCode = [&](const char* codeColumn, const XString& code) {
        BoundStatement statement;
        statement.sql = "UPDATE " + tableName + " SET " + codeColumn +
                        "=?, excused=?, absent=?, tardy=?, truant=?, discipline=? WHERE stdkey=? AND attdate=? AND " +
                        (keyColumn ? keyColumn : "") + "=? AND header=?";
        statement.values = {code, flags[0], flags[1], flags[2], flags[3], flags[4], student, day, keyValue, header};
        return statement;
    };

    // Set by run to the count of rows changed, or -1; a failing run makes the whole call return -1
    // at once.
    int result = 0;
    const auto run = [&](const BoundStatement& statement) {
        try
        {
            if (!keyColumn)
                XRaiseError(0, "Not an attendance table: %s", tableName.CStr());
            result = statement.Run(AttendanceStatement(statement.sql));
            return true;
        }
        catch (const XException& error)
        {
            ForgetAttendanceStatements();
            PutLog(8, "Attendance: Update Row: " + statement.LogText(), "");
            PutLog(8, XString("Attendance: Update Row: ") + error.what(), "");
            result = -1;
            return false;
        }
    };

    if (oldValue.IsEmpty())
    {
        // For instance, new code A and no old code: the UPDATE sets newcode A where the row
        // exists, and a count of 0 means no row, so one is inserted with newcode only.
        if (!run(setOneCode("newcode", newValue)))
            return -1;
        if (result == 0)
            result = insert(XString(), newCode);
    }
    // When both codes are empty both single-code branches run, and the inserts they fall back on
    // write nothing.
    if (newValue.IsEmpty())
    {
        if (!run(setOneCode("oldcode", oldValue)))
            return -1;
        if (result == 0)
            result = insert(oldCode, XString());
    }
    if (!oldValue.IsEmpty() && !newValue.IsEmpty())
    {
        BoundStatement statement;
        statement.sql = "UPDATE " + tableName +
                        " SET newcode=?, oldcode=?, excused=?, absent=?, tardy=?, discipline=?, truant=? "
                        "WHERE stdkey=? AND attdate=? AND " +
                        (keyColumn ? keyColumn : "") + "=?";
        // The values follow this statement's own column order, in which discipline comes before
        // truant.
        statement.values = {newValue, oldValue, flags[0], flags[1], flags[2], flags[4], flags[3],
                            student,  day,      keyValue};
        if (!run(statement))
            return -1;
        if (result == 0)
            result = insert(oldCode, newCode);
    }
    return result;
}
