// Rows into the attendance cache alone, without the source: the loader's update-or-insert of each row
// (QDEWriter::UpdateAttendanceRow) into a new PERIOD_ATT table in one transaction, first for new keys (an
// update that finds nothing, then the insert) and again for the same keys with another code (the update
// alone); or, as the ceiling, the same rows through one prepared INSERT straight into SQLite.
// Usage: attendance_cache_bench [store|plain] [rows] [folder]

#include "bridge/QDEWriter.h"

#include <sqlite3.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
// The keys of row n: fifty rows per student, five periods on each of ten days.
struct Keys
{
    char student[24];
    XDate date;
    char period[24];
};

Keys KeysOf(long row, const XDate& first)
{
    Keys keys;
    std::snprintf(keys.student, sizeof keys.student, "S%06ld", row / 50);
    keys.date = first + static_cast<int>(row / 5 % 10);
    std::snprintf(keys.period, sizeof keys.period, "%ld", row % 5 + 1);
    return keys;
}

class CacheWriter : public QDEWriter
{
public:
    XString GetDataPath() override { return "generated"; }
    bool OpenTable(bool) override { return true; }
    bool GetFirstRecord() override { return false; }
    bool GetNextRecord() override { return false; }
    XString BuildQuery() override { return "SELECT generated"; }

    bool Open(const char* folder)
    {
        m_qdeFolder = XFileSpec(folder);
        if (!SetAttendanceDatabase(folder))
            return false;
        DropAttendanceTable("PERIOD_ATT");
        return CreateAttendanceTable("PERIOD_ATT");
    }

    // Every row once with the code; returns the rows the cache took.
    long Pass(long rows, const XDate& first, const char* code)
    {
        long written = 0;
        m_attendanceDb.Execute("begin transaction");
        for (long row = 0; row < rows; ++row)
        {
            const Keys keys = KeysOf(row, first);
            written += UpdateAttendanceRow("PERIOD_ATT", keys.student, keys.date, keys.period, "AttPerRef", "",
                                           code, "", "N", "1", "0", "0", "") == 1;
        }
        m_attendanceDb.Execute("commit transaction");
        return written;
    }
};

// The same rows through one prepared INSERT with bound values, in one transaction.
long Plain(const std::string& path, long rows, const XDate& first)
{
    std::remove(path.c_str());
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK)
        return -1;
    sqlite3_exec(db,
                 "CREATE TABLE PERIOD_ATT (stdkey VARCHAR(100), attdate DATETIME, perkey VARCHAR(100), "
                 "reason VARCHAR(100), excused VARCHAR(100), absent VARCHAR(100), tardy VARCHAR(100), "
                 "truant VARCHAR(100), discipline VARCHAR(100), header VARCHAR(10), oldcode VARCHAR(100), "
                 "newcode VARCHAR(100), PRIMARY KEY (stdkey, attdate, perkey, header))",
                 nullptr, nullptr, nullptr);
    sqlite3_exec(db, "begin transaction", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO PERIOD_ATT (stdkey, attdate, reason, excused, absent, tardy, truant, "
                       "discipline, perkey, header, newcode) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                       -1, &insert, nullptr);
    long written = 0;
    for (long row = 0; row < rows; ++row)
    {
        const Keys keys = KeysOf(row, first);
        const XString day = keys.date.Format("YYYY-MM-DD");
        const char* values[] = {keys.student, day.CStr(), "", "N", "1", "0", "0", "", keys.period, "AttPerRef", "A"};
        for (int i = 0; i < 11; ++i)
            sqlite3_bind_text(insert, i + 1, values[i], -1, SQLITE_TRANSIENT);
        written += sqlite3_step(insert) == SQLITE_DONE;
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "commit transaction", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return written;
}

long PeakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

template <typename Work> double Timed(Work work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "store";
    const long rows = argc > 2 ? std::atol(argv[2]) : 500000;
    std::string folder = argc > 3 ? argv[3] : "/tmp";
    if (folder.back() != '/')
        folder += '/';
    if ((mode != "store" && mode != "plain") || rows <= 0)
    {
        std::fprintf(stderr, "usage: attendance_cache_bench [store|plain] [rows] [folder]\n");
        return 2;
    }
    XDate first;
    first.SetYMD(2014, 9, 1);

    if (mode == "plain")
    {
        const std::string path = folder + "plain-attendance.db";
        long written = 0;
        const double seconds = Timed([&] { written = Plain(path, rows, first); });
        std::printf("plain: %ld rows inserted: %.2f s, %.0f rows/s, peak RSS %.1f MB\n", written, seconds,
                    written / seconds, PeakKilobytes() / 1024.0);
        std::remove(path.c_str());
        return written == rows ? 0 : 1;
    }

    CacheWriter writer;
    if (!writer.Open(folder.c_str()))
    {
        std::fprintf(stderr, "attendance_cache_bench: cannot open the cache in %s\n", folder.c_str());
        return 1;
    }
    long inserted = 0;
    long updated = 0;
    const double insertSeconds = Timed([&] { inserted = writer.Pass(rows, first, "A"); });
    const double updateSeconds = Timed([&] { updated = writer.Pass(rows, first, "T"); });
    std::printf("store: %ld new rows: %.2f s, %.0f rows/s; %ld rows again: %.2f s, %.0f rows/s; peak RSS %.1f MB\n",
                inserted, insertSeconds, inserted / insertSeconds, updated, updateSeconds, updated / updateSeconds,
                PeakKilobytes() / 1024.0);
    writer.DeleteAttendanceDatabase();
    return inserted == rows && updated == rows ? 0 : 1;
}
