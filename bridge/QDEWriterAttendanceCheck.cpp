// The check of the attendance cache when it is opened: a cache that SQLite finds damaged, or whose tables
// lack what the program needs, would fail every later run. It is set aside under a dated name and a new one
// started; the update then sends all attendance again, a repeat and never a loss.
#include "bridge/QDEWriter.h"

#include "foundation/XException.h"
#include "libraries/sqlitewrapper/cpp/Query.h"
#include "libraries/sqlitewrapper/cpp/SqlError.h"

#include <vector>

namespace
{
// SQLite's primary result codes for a damaged file.
constexpr int sqliteCorrupt = 11;
constexpr int sqliteNotADatabase = 26;

// As the first open: a link planted under the new cache's name is refused, never written through.
constexpr int cacheOpenFlags = sqlite::OpenReadWrite | sqlite::OpenCreate | sqlite::OpenNoFollow;
const char* const journalSuffixes[] = {"-journal", "-wal", "-shm"};

// The columns a cache table needs besides its key column.
const char* const cacheColumns[] = {"stdkey", "attdate",    "reason", "excused", "absent", "tardy",
                                    "truant", "discipline", "header", "oldcode", "newcode"};

// The file of the same folder whose name is the file's name with the suffix.
XFileSpec WithSuffix(const XFileSpec& file, const char* suffix)
{
    XFileSpec result = file;
    result.SetName(XString(file.GetName()) + suffix);
    return result;
}

XString Upper(const char* text)
{
    XString result = text ? text : "";
    result.MakeUpper();
    return result;
}

// What the cache table lacks, or the empty text when it is not there or has every column it needs.
XString TableDamage(sqlite::Database& database, const char* table, const char* keyColumn)
{
    sqlite::Query kind(database, "SELECT type FROM sqlite_master WHERE name = ? COLLATE NOCASE");
    kind.Bind(1, table);
    if (!kind.Step())
        return XString();
    if (Upper(kind.StringColumn("type")) != "TABLE")
        return XString(table) + " is not a table";
    kind.Finalize();

    sqlite::Query info(database, "SELECT name FROM pragma_table_info(?)");
    info.Bind(1, table);
    std::vector<XString> present;
    while (info.Step())
        present.push_back(Upper(info.StringColumn("name")));
    std::vector<const char*> needed(std::begin(cacheColumns), std::end(cacheColumns));
    needed.push_back(keyColumn);
    for (const char* column : needed)
    {
        bool found = false;
        for (const XString& name : present)
            found = found || name == Upper(column);
        if (!found)
            return XString(table) + " has no column " + column;
    }
    return XString();
}
} // namespace

XString QDEWriter::AttendanceCacheDamage()
{
    try
    {
        sqlite::Query check(m_attendanceDb, "PRAGMA quick_check");
        if (check.Step())
        {
            const XString result = check.StringColumn("quick_check") ? check.StringColumn("quick_check") : "";
            if (result != "ok")
                return result;
        }
        check.Finalize();
        XString damage = TableDamage(m_attendanceDb, "DAILY_ATT", "timeframe");
        if (damage.IsEmpty())
            damage = TableDamage(m_attendanceDb, "PERIOD_ATT", "perkey");
        return damage;
    }
    catch (const sqlite::SqlError& error)
    {
        const int primary = error.Code() & 0xFF;
        if (primary == sqliteCorrupt || primary == sqliteNotADatabase)
            return *error.EngineMessage() ? error.EngineMessage() : error.what();
        // Anything else (a lock, a read error) is no damage: the statements that follow report it as usual.
    }
    return XString();
}

void QDEWriter::SetAsideDamagedAttendanceCache(const XFileSpec& cache)
{
    const XString damage = AttendanceCacheDamage();
    if (damage.IsEmpty())
        return;
    CloseAttendanceDatabase();

    // A free dated name for the cache and each of its journal files.
    XDateTime stamp = Now();
    XFileSpec aside = cache;
    const auto taken = [&aside]
    {
        bool found = aside.Exists();
        for (const char* suffix : journalSuffixes)
            found = found || WithSuffix(aside, suffix).Exists();
        return found;
    };
    for (;;)
    {
        aside.SetName("Attendance damaged " + stamp.Format("YYYYMMDDHHNNSS") + ".db");
        if (!taken())
            break;
        int days = 0;
        stamp.Time() = XTime::AddWithCarry(1000, stamp.Time(), days);
        stamp.Date() = stamp.Date() + days;
    }

    // The journal files first: one left beside the new cache would be played back into it.
    for (const char* suffix : journalSuffixes)
    {
        const XFileSpec journal = WithSuffix(cache, suffix);
        if (journal.Exists())
            journal.RenameTo(WithSuffix(aside, suffix));
    }
    cache.RenameTo(aside);
    PutLog(3,
           "Attendance: the cache " + cache.Path() + " is damaged (" + damage + "); it is set aside as " +
               aside.GetName() + ", and a new cache sends all attendance again.",
           "SetAttendanceDatabase");
    m_attendanceCacheRestarted = true;
    m_attendanceDb.Open(cache.GetPath(), static_cast<const char*>(nullptr), cacheOpenFlags);
}
