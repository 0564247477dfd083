// The attendance cache, its loading and the update file, against real SQLite files in a temporary folder.
// The console shows levels 0 to 7, so the store's own level-8 lines are not checked here.
#include "bridge/MemoryTable_support.h"

#include "support/TempFolder.h"
#include "foundation/XException.h"
#include "foundation/XTextFile.h"
#include "libraries/sqlitewrapper/cpp/Query.h"

#include <gtest/gtest.h>

#include <QDir>

#include <cstdio>
#include <functional>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
class CacheWriter : public MemoryTableWriter
{
public:
    using QDEWriter::m_attendanceDb;
    using QDEWriter::m_attendanceMarksPending;
    using QDEWriter::m_periodNames;
    using QDEWriter::m_timeFrameNames;
};

struct CacheFixture
{
    TempFolder folder;
    ParamMap params = IdentityParams();
    CacheWriter writer;

    CacheFixture()
    {
        writer.SetQDEFolder(QString::fromStdString(folder.Path()));
        writer.UseParams(params);
    }
    std::string CachePath() const { return folder / "Attendance/Attendance.db"; }
    // The cache opened in the folder with its period table.
    bool OpenPeriodTable()
    {
        return writer.SetAttendanceDatabase(folder.Path().c_str()) && writer.CreateAttendanceTable("PERIOD_ATT");
    }
    bool Logged(const std::string& text) const { return writer.Out().find(text) != std::string::npos; }
    std::size_t CountLogged(const std::string& text) const
    {
        std::size_t count = 0;
        for (std::size_t at = writer.Out().find(text); at != std::string::npos; at = writer.Out().find(text, at + 1))
            ++count;
        return count;
    }
    // The rows of a query on the cache, each as "a|b|c" with NULL for SQL NULL.
    std::vector<std::string> Rows(const char* sql)
    {
        std::vector<std::string> rows;
        sqlite::Query query(writer.m_attendanceDb, sql);
        while (query.Step())
        {
            std::string row;
            for (const char* name : {"stdkey", "attdate", "key", "header", "oldcode", "newcode", "absent", "excused"})
            {
                const int index = query.find_column(name);
                if (index < 0)
                    continue;
                const char* text = query.StringColumn(name);
                row += (row.empty() ? "" : "|") + std::string(text ? text : "NULL");
            }
            rows.push_back(row);
        }
        return rows;
    }
};

XDate Day(int year, int month, int day)
{
    XDate date;
    date.SetYMD(year, month, day);
    return date;
}

int Put(CacheWriter& w, const char* key, const XDate& date, const char* newCode, const char* student = "S1")
{
    return w.UpdateAttendanceRow("PERIOD_ATT", student, date, key, "AttPerRef", "", newCode, "", "", "", "", "", "");
}

const char* const periodRows = "SELECT stdkey, attdate, perkey AS key, header, oldcode, newcode FROM PERIOD_ATT "
                               "ORDER BY attdate, perkey";
} // namespace

TEST(AttendanceCache, rowsAreInsertedOnce_thenUpdated_keepingTheExportedCode)
{
    CacheFixture f;
    CacheWriter& w = f.writer;
    ASSERT_TRUE(f.OpenPeriodTable());

    // A key seen for the first time: no row to update, so an insert with no exported code.
    EXPECT_EQ(Put(w, "3", Day(2024, 3, 1), "A"), 1);
    EXPECT_EQ(f.Rows(periodRows), std::vector<std::string>{"S1|2024-03-01|3|AttPerRef|NULL|A"});

    // Exported, then read again with another code: the new code replaces, the exported one stays.
    w.m_attendanceDb.Execute("UPDATE PERIOD_ATT SET oldcode = newcode");
    EXPECT_EQ(Put(w, "3", Day(2024, 3, 1), "T"), 1);
    EXPECT_EQ(f.Rows(periodRows), std::vector<std::string>{"S1|2024-03-01|3|AttPerRef|A|T"});

    // Quotes are dropped on the way in, so the same key finds its row again.
    EXPECT_EQ(Put(w, "4", Day(2024, 3, 2), "A", "O'Brien"), 1);
    EXPECT_EQ(Put(w, "4", Day(2024, 3, 2), "E'", "O'Brien"), 1);
    EXPECT_EQ(f.Rows("SELECT stdkey, newcode FROM PERIOD_ATT WHERE perkey = '4'"),
              std::vector<std::string>{"OBrien|E"});

    // The header goes in as given: the statements bind their values, so a quote in it is only a character.
    EXPECT_EQ(w.UpdateAttendanceRow("PERIOD_ATT", "S9", Day(2024, 1, 5), "1", "Att'Per", "", "A", "", "", "", "",
                                    "", ""),
              1);
    EXPECT_EQ(w.UpdateAttendanceRow("PERIOD_ATT", "S9", Day(2024, 1, 5), "1", "Att'Per", "", "T", "", "", "", "",
                                    "", ""),
              1);
    EXPECT_EQ(f.Rows("SELECT header, newcode FROM PERIOD_ATT WHERE stdkey = 'S9'"),
              std::vector<std::string>{"Att'Per|T"});
    w.m_attendanceDb.Execute("DELETE FROM PERIOD_ATT WHERE stdkey = 'S9'");

    // No code at all writes nothing.
    EXPECT_EQ(Put(w, "5", Day(2024, 3, 3), ""), 0);
    EXPECT_EQ(f.Rows("SELECT count(*) AS key FROM PERIOD_ATT"), std::vector<std::string>{"2"});

    // Blanking from a date empties the new codes from that day on.
    EXPECT_EQ(Put(w, "1", Day(2024, 2, 29), "A"), 1);
    EXPECT_EQ(w.BlankNewCodeInSQLiteDB("PERIOD_ATT", Day(2024, 3, 1)), 2);
    EXPECT_EQ(f.Rows("SELECT perkey AS key, newcode FROM PERIOD_ATT ORDER BY attdate"),
              (std::vector<std::string>{"1|A", "3|", "4|"}));
}

TEST(AttendanceCache, theStoresOwnFailuresAreLoggedAndAnswered)
{
    CacheFixture f;
    CacheWriter& w = f.writer;
    // A folder that does not exist falls back to the export folder.
    ASSERT_TRUE(w.SetAttendanceDatabase((f.folder / "missing").c_str()));
    EXPECT_TRUE(RawExists(f.CachePath()));

    EXPECT_TRUE(w.CreateAttendanceTable("DAILY_ATT"));
    // A second start of the table keeps the table there.
    EXPECT_FALSE(w.CreateAttendanceTable("DAILY_ATT"));

    // No UPDATECONFIG table: the tables count as due for dropping.
    EXPECT_TRUE(w.CheckSQLiteUpdateDate("DAILY_ATT"));
    w.m_attendanceDb.Execute("CREATE TABLE UPDATECONFIG (ELEMENT TEXT, UPDATED TEXT)");
    w.now = At(2024, 3, 2, 8, 0, 0);
    w.m_attendanceDb.Execute("INSERT INTO UPDATECONFIG VALUES ('DAILY_ATT', '2024-03-01 20:00:00.000')");
    EXPECT_FALSE(w.CheckSQLiteUpdateDate("DAILY_ATT"));
    w.now = At(2024, 3, 2, 8, 0, 1);
    EXPECT_TRUE(w.CheckSQLiteUpdateDate("DAILY_ATT"));

    EXPECT_TRUE(w.SQLiteTableExists(w.m_attendanceDb, "DAILY_ATT"));
    EXPECT_FALSE(w.SQLiteTableExists(w.m_attendanceDb, "PERIOD_ATT"));

    // A closed cache: every row operation logs and answers -1.
    w.CloseAttendanceDatabase();
    EXPECT_EQ(w.UpdateAttendanceRow("DAILY_ATT", "S1", Day(2024, 3, 1), "DAY", "AttTimeFrameRef", "", "A", "", "",
                                    "", "", "", ""),
              -1);

    // No folder at all is the export folder too.
    ASSERT_TRUE(w.SetAttendanceDatabase(""));
    EXPECT_TRUE(w.SQLiteTableExists(w.m_attendanceDb, "DAILY_ATT"));
}

TEST(AttendanceCache, aFailedBlanking_isLoggedOnceUnderItsOwnName)
{
    // The store's lines are level 8: they reach the log file only. The logger outlives the writer.
    TempFolder logFolder;
    BufferChannel console;
    LogManager fileLogger(QStringLiteral("Test"), QStringLiteral("cache"), QString::fromStdString(logFolder.Path()),
                          console);
    CacheFixture f;
    CacheWriter& w = f.writer;
    w.connectLog(&fileLogger);

    // A closed cache: the statement fails.
    w.CloseAttendanceDatabase();
    EXPECT_EQ(w.BlankNewCodeInSQLiteDB("DAILY_ATT", Day(2024, 3, 1)), -1);
    const std::string log = ReadRawFile(fileLogger.logFilePath().toStdString());
    std::vector<std::string> lines;
    for (std::size_t at = log.find("Attendance"); at != std::string::npos; at = log.find("Attendance", at + 1))
    {
        const std::size_t start = log.rfind("\n", at) + 1;
        const std::size_t end = log.find("\r\n", at);
        lines.push_back(log.substr(start, end - start));
        at = end;
    }
    ASSERT_EQ(lines.size(), 1u) << log;
    // The store's own error text follows the name: "Sql Error: " and SQLite's reason.
    EXPECT_TRUE(lines[0].find("Debug         : Attendance::BlankNewCodeInSQLiteDB: Sql Error: ") != std::string::npos)
        << lines[0];
}

namespace
{
// The statements prepared on a connection, finalized or not.
int PreparedStatements(sqlite::Database& database)
{
    int count = 0;
    for (sqlite3_stmt* statement = sqlite3_next_stmt(database.Connection(), nullptr); statement;
         statement = sqlite3_next_stmt(database.Connection(), statement))
        ++count;
    return count;
}
} // namespace

// The row statements are prepared once per kind and reused with new values; they go with the connection, so
// the cache closes, and with the tables they name.
TEST(AttendanceCache, rowStatementsArePreparedOnce_andGoWithTheConnectionAndTheTable)
{
    CacheFixture f;
    CacheWriter& w = f.writer;
    ASSERT_TRUE(f.OpenPeriodTable());
    for (int key = 1; key <= 50; ++key)
        ASSERT_EQ(Put(w, std::to_string(key).c_str(), Day(2024, 3, 1), key % 2 ? "A" : "T"), 1);
    for (int key = 1; key <= 50; ++key)
        ASSERT_EQ(Put(w, std::to_string(key).c_str(), Day(2024, 3, 1), "E"), 1);
    // The update of the new code and the insert.
    EXPECT_EQ(PreparedStatements(w.m_attendanceDb), 2);
    EXPECT_EQ(f.Rows("SELECT count(*) AS key FROM PERIOD_ATT WHERE newcode = 'E'"), std::vector<std::string>{"50"});

    // Closed with its statements, opened again: the rows are there and new ones go in.
    w.CloseAttendanceDatabase();
    EXPECT_FALSE(w.m_attendanceDb.IsOpen());
    ASSERT_TRUE(w.SetAttendanceDatabase(f.folder.Path().c_str()));
    EXPECT_EQ(Put(w, "51", Day(2024, 3, 1), "A"), 1);
    EXPECT_EQ(f.Rows("SELECT count(*) AS key FROM PERIOD_ATT"), std::vector<std::string>{"51"});

    // Dropped and made again: the rows go into the new table.
    w.DropAttendanceTable("PERIOD_ATT");
    ASSERT_TRUE(w.CreateAttendanceTable("PERIOD_ATT"));
    EXPECT_EQ(Put(w, "1", Day(2024, 3, 2), "A"), 1);
    EXPECT_EQ(Put(w, "1", Day(2024, 3, 2), "T"), 1);
    EXPECT_EQ(f.Rows(periodRows), std::vector<std::string>{"S1|2024-03-02|1|AttPerRef|NULL|T"});

    // Gone behind the writer's back: the row is refused and logged, and taken again once the table is back.
    w.m_attendanceDb.Execute("DROP TABLE PERIOD_ATT");
    EXPECT_EQ(Put(w, "2", Day(2024, 3, 2), "A"), -1);
    ASSERT_TRUE(w.CreateAttendanceTable("PERIOD_ATT"));
    EXPECT_EQ(Put(w, "2", Day(2024, 3, 2), "A"), 1);

    w.DeleteAttendanceDatabase();
    EXPECT_FALSE(w.m_attendanceDb.IsOpen());
    EXPECT_FALSE(RawExists(f.CachePath()));
}

TEST(AttendanceCache, deletingTheCache_takesItsJournalFilesAlong)
{
    CacheFixture f;
    CacheWriter& w = f.writer;
    ASSERT_TRUE(w.SetAttendanceDatabase(f.folder.Path().c_str()));
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        WriteRawFile(f.CachePath() + suffix, "left over");
    w.DeleteAttendanceDatabase();
    EXPECT_FALSE(w.m_attendanceDb.IsOpen());
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        EXPECT_FALSE(RawExists(f.CachePath() + suffix)) << suffix;
}

TEST(AttendanceCache, aLinkPlantedForTheCacheOrItsFolder_isRefused)
{
    const struct
    {
        const char* name;
        bool folder; // the link takes the place of the folder "Attendance", else of the cache file
    } cases[] = {{"Attendance", true}, {"Attendance/Attendance.db", false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CacheFixture f;
        CacheWriter& w = f.writer;
        TempFolder outside;
        const std::string target = c.folder ? outside.Path() : outside / "Attendance.db";
        if (!c.folder)
        {
            ASSERT_EQ(::mkdir((f.folder / "Attendance").c_str(), 0700), 0);
        }
        ASSERT_EQ(::symlink(target.c_str(), (f.folder / c.name).c_str()), 0);

        EXPECT_FALSE(w.SetAttendanceDatabase(f.folder.Path().c_str()));
        EXPECT_FALSE(w.m_attendanceDb.IsOpen());
        EXPECT_EQ(FileNames(outside.Path()), std::vector<std::string>{});
        EXPECT_EQ(
            f.Logged("log\tError        \t12:00:00\tSetAttendanceDatabase\tRefused a symbolic link in place "
                     "of a folder: " +
                     f.folder / "Attendance/\n"),
            c.folder)
            << w.Out();
    }
}

namespace
{
// A period attendance query of the given columns loaded into the cache over one window.
void LoadPeriods(CacheFixture& f, const std::vector<std::string>& columns,
                 const std::vector<std::vector<std::string>>& rows, const RowFilter& filter = nullptr)
{
    CacheWriter& w = f.writer;
    w.sourceColumns = columns;
    w.rows = rows;
    w.StartAttTable("PERIOD_ATT", false, false);
    for (const std::string& column : columns)
        w.AddSourceColumn(column);
    w.WriteAttendanceTable(Day(2024, 3, 1), Day(2024, 3, 3), filter, false);
}
} // namespace

TEST(AttendanceLoad, eachRowBecomesCacheRowsByItsHeaderNames)
{
    CacheFixture f;
    LoadPeriods(f, {"AttStdRef", "AttDate", "AttStartPerRef", "AttEndPerRef", "AttAttCodeRef", "AttExcAbs", "Odd"},
                {{"S1", "03/01/2024", "3", "5", "A", "0", "x"}, {"S2", "03/02/2024", "", "", "T", "", "y"}});
    EXPECT_EQ(f.Rows("SELECT stdkey, attdate, perkey AS key, header, newcode, absent, excused FROM PERIOD_ATT "
                     "ORDER BY stdkey, perkey"),
              (std::vector<std::string>{"S1|2024-03-01|3|AttPerRef|A|0|N", "S1|2024-03-01|4|AttPerRef|A|0|N",
                                        "S1|2024-03-01|5|AttPerRef|A|0|N", "S2|2024-03-02|0|AttPerRef|T||"}));
    EXPECT_EQ(f.writer.m_periodNames.Count(), 1u);
    EXPECT_EQ(*f.writer.m_periodNames[0], "AttPerRef");
    // Two rows with an untested and an unsupported header: one warning in the run.
    EXPECT_EQ(f.CountLogged("SQLite Attendance: "), 1u);
    EXPECT_TRUE(f.Logged("SQLite Attendance: Untested header: AttExcAbs, please ensure this is tested"));
    EXPECT_TRUE(f.Logged("Reading Student Period Attendance (03/01/2024 to 03/03/2024)..."));
}

TEST(AttendanceLoad, aRangeThatIsNoNumber_stopsTheLoad_keepingTheRowsBeforeIt)
{
    const struct
    {
        const char* name;
        const char* start;
        const char* end;
    } cases[] = {{"letters", "3A", "5"}, {"too wide", "1", "999999"}};
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.name);
        CacheFixture f;
        EXPECT_THROW(LoadPeriods(f, {"AttStdRef", "AttDate", "AttStartPerRef", "AttEndPerRef", "AttAttCodeRef"},
                                 {{"S1", "03/01/2024", "1", "2", "A"}, {"S2", "03/01/2024", row.start, row.end, "A"}}),
                     XException);
        EXPECT_TRUE(f.Logged("SQLite Attendance: Unsupported header: AttEndPerRef, cannot continue because "));
        EXPECT_TRUE(f.Logged("Write Attendance Table: Failed with Error.  Cleaning up."));
        EXPECT_EQ(f.Rows("SELECT stdkey, perkey AS key FROM PERIOD_ATT ORDER BY perkey"),
                  (std::vector<std::string>{"S1|1", "S1|2"}));
    }
}

TEST(AttendanceLoad, rowsTheFilterRefuses_writeNothing)
{
    CacheFixture f;
    LoadPeriods(f, {"AttStdRef", "AttDate", "AttPerRef", "AttAttCodeRef"},
                {{"S1", "03/01/2024", "1", "A"}, {"S2", "03/01/2024", "1", "A"}},
                [&f] { return f.writer.Value("AttStdRef") != "S2"; });
    EXPECT_EQ(f.Rows("SELECT stdkey FROM PERIOD_ATT"), std::vector<std::string>{"S1"});
}

TEST(AttendanceLoad, aCacheThatCannotBeWritten_failsTheLoad)
{
    CacheFixture f;
    CacheWriter& w = f.writer;
    w.sourceColumns = {"AttStdRef", "AttDate", "AttPerRef", "AttAttCodeRef"};
    w.rows = {{"S1", "03/01/2024", "1", "A"}};
    w.StartAttTable("PERIOD_ATT", false, false);
    for (const std::string& column : w.sourceColumns)
        w.AddSourceColumn(column);
    // The table is gone behind the loader's back: the write fails.
    w.m_attendanceDb.Execute("DROP TABLE PERIOD_ATT");
    EXPECT_THROW(w.WriteAttendanceTable(Day(2024, 3, 1), Day(2024, 3, 3), nullptr, false), XException);
    EXPECT_TRUE(f.Logged("Write Attendance Table: Failed with Error.  Cleaning up."));
}

namespace
{
std::vector<std::string> UpdateFileNames(const TempFolder& folder)
{
    std::vector<std::string> names;
    for (const QString& name : QDir(QString::fromStdString(folder.Path())).entryList(QDir::Files | QDir::Hidden))
        names.push_back(name.toStdString());
    return names;
}
} // namespace

TEST(UpdateFile, twoUpdatesInOneSecond_keepBothFiles_eachWithItsFrame)
{
    CacheFixture f;
    CacheWriter& w = f.writer;
    for (int i = 0; i < 2; ++i)
    {
        XTextFile file('\t');
        w.StartUpdate(&file);
        EXPECT_TRUE(w.m_updateMode);
        w.FinishUpdate();
        EXPECT_EQ(w.m_updateFile, nullptr);
    }
    EXPECT_EQ(UpdateFileNames(f.folder),
              (std::vector<std::string>{"Update 20141005090503.QDW", "Update 20141005090504.QDW"}));
    const std::string content = ReadRawFile(f.folder / "Update 20141005090503.QDW");
    EXPECT_NE(content.find("#pragma update \"20141005090503\"\r\n\r\n#pragma creator"), std::string::npos);
    EXPECT_TRUE(content.ends_with("// Import Files and Headers\r\n//\r\n\r\n//  Timing \r\n//  Start: 9:05:03\r\n"
                                  "//  End: 9:05:03\r\n//  Difference: 0:00:00\r\n\r\n"))
        << content;
}

namespace
{
// An update file begun with one cached row marked as exported, the marks waiting for the file to be in place.
void StartMarkedUpdate(CacheFixture& f, XTextFile& file)
{
    CacheWriter& w = f.writer;
    ASSERT_TRUE(f.OpenPeriodTable());
    ASSERT_EQ(Put(w, "1", Day(2024, 3, 1), "A"), 1);
    w.StartUpdate(&file);
    w.m_attendanceDb.Execute("begin transaction");
    w.m_attendanceMarksPending = true;
    w.m_attendanceDb.Execute("UPDATE PERIOD_ATT SET oldcode = newcode");
}
} // namespace

TEST(UpdateFile, marksWaitForTheFile_andGoWhenItCannotBePutInPlace)
{
    const std::string updateName = "Update 20141005090503.QDW";
    const struct
    {
        const char* name;
        std::function<void(const TempFolder&, const XTextFile&)> spoil;
        std::vector<std::string> left; // the folder's files afterwards
    } cases[] = {
        {"the file vanishes before it can take its name",
         [](const TempFolder&, const XTextFile& file) { std::remove(file.Spec().GetPath()); },
         {}},
        // Another writer's file (two runs at once) is never replaced.
        {"the name is taken meanwhile",
         [&](const TempFolder& folder, const XTextFile&) { WriteRawFile(folder / updateName, "first run"); },
         {updateName}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CacheFixture f;
        CacheWriter& w = f.writer;
        XTextFile file('\t');
        StartMarkedUpdate(f, file);
        c.spoil(f.folder, file);
        EXPECT_THROW(w.FinishUpdate(), XException);
        EXPECT_FALSE(w.m_attendanceMarksPending);
        EXPECT_EQ(f.Rows(periodRows), std::vector<std::string>{"S1|2024-03-01|1|AttPerRef|NULL|A"});
        EXPECT_EQ(UpdateFileNames(f.folder), c.left);
        if (!c.left.empty())
        {
            EXPECT_EQ(ReadRawFile(f.folder / updateName), "first run");
        }
    }

    // In place, the marks hold.
    CacheFixture f;
    CacheWriter& w = f.writer;
    XTextFile file('\t');
    StartMarkedUpdate(f, file);
    w.FinishUpdate();
    EXPECT_EQ(f.Rows(periodRows), std::vector<std::string>{"S1|2024-03-01|1|AttPerRef|A|A"});
}

TEST(UpdateFile, theCleanUp_dropsTheGlobalCacheTables_andClosesItsConnection)
{
    CacheFixture f;
    CacheWriter& w = f.writer;
    TempFolder global;
    w.m_globalFolder.SetPath(global.Path().c_str());
    ASSERT_TRUE(w.SetAttendanceDatabase(global.Path().c_str()));
    ASSERT_TRUE(w.CreateAttendanceTable("DAILY_ATT"));
    w.CloseAttendanceDatabase();
    ASSERT_TRUE(w.SetAttendanceDatabase(f.folder.Path().c_str()));
    WriteRawFile(f.folder / "Update 20140101000000.QDW", "old");
    WriteRawFile(f.folder / "SchoolConfig.xml", "<SchoolConfig>\r\n</SchoolConfig>\r\n");
    WriteRawFile(f.folder / "Students.qef", "kept");

    w.QDEWriter::DeleteUpdateFiles(w.m_qdeFolder);
    EXPECT_FALSE(w.m_attendanceDb.IsOpen());
    EXPECT_EQ(UpdateFileNames(f.folder), std::vector<std::string>{"Students.qef"});
    EXPECT_FALSE(RawExists(f.CachePath()));
    ASSERT_TRUE(w.SetAttendanceDatabase(global.Path().c_str()));
    EXPECT_FALSE(w.SQLiteTableExists(w.m_attendanceDb, "DAILY_ATT"));
}
