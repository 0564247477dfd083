/*
 * Tests for the wrapper's database connection: opening with and without a pass phrase, running SQL
 * text through Execute, and how failures surface as SqlError and its subclasses. Each error holds
 * the engine's message, a short note of what failed and the qualified method name, and what()
 * joins them as "Sql Error: message (what failed) (where)". Errors the layer raises itself have an
 * empty engine message and code -1. One helper reads values through a bare engine connection
 * outside the layer and another through a wrapper Query. Each test opens its own temporary folder
 * or in-memory database.
 */
#include "libraries/sqlitewrapper/cpp/Database.h"

#include "libraries/sqlitewrapper/cpp/Query.h"
#include "libraries/sqlitewrapper/cpp/SqlError.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace
{

// Opens for reading and writing and creates the file if it is absent; without OpenCreate a missing
// file fails to open, as the failed-open test shows.
constexpr int ReadWriteCreate = sqlite::OpenReadWrite | sqlite::OpenCreate;

// Reads one value through a connection of the engine's own, outside the layer.
std::string readWithPlainEngine(const std::string& utf8Path, const char* sql)
{
    // The result starts as a marker naming the step that failed, and each step that succeeds
    // overwrites it, so the caller gets the first column of the first row or the point where
    // reading stopped.
    sqlite3* connection = nullptr;
    std::string value = "<open failed>";
    // Read-only, so the check cannot create or alter the file it inspects.
    if (sqlite3_open_v2(utf8Path.c_str(), &connection, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
    {
        sqlite3_stmt* statement = nullptr;
        value = "<prepare failed>";
        if (sqlite3_prepare_v2(connection, sql, -1, &statement, nullptr) == SQLITE_OK)
        {
            value = sqlite3_step(statement) == SQLITE_ROW
                        ? reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))
                        : "<no row>";
        }
        // Finalizing a null statement does nothing, so this runs whether or not prepare succeeded.
        sqlite3_finalize(statement);
    }
    // Closed outside the if because the engine can hand back a connection handle even when the
    // open fails, and closing a null handle does nothing.
    sqlite3_close(connection);
    return value;
}

std::string pragmaValue(sqlite::Database& database, const char* pragma, const char* column)
{
    sqlite::Query query(database, pragma);
    EXPECT_TRUE(query.Step());
    return query.StringColumn(column);
}

} // namespace

TEST(Database, opensWithoutPassPhraseAsAPlainFileAnyEngineReads)
{
    TempFolder folder;
    const std::string path = folder / "Attendance.db";
    {
        // The inner block closes the connection before the file's bytes are read below.
        sqlite::Database database;
        EXPECT_FALSE(database.IsOpen());
        // A null pass phrase gives no key, so the file is written unencrypted.
        database.Open(path.c_str(), static_cast<const char*>(nullptr), ReadWriteCreate);
        EXPECT_TRUE(database.IsOpen());
        EXPECT_STREQ(database.Path(), path.c_str());
        // 6 is the engine's SQLITE_OPEN_READWRITE (2) plus SQLITE_OPEN_CREATE (4), as passed in.
        EXPECT_EQ(database.Flags(), 6);
        EXPECT_EQ(database.GetKey().length, 0);
        database.Execute("CREATE TABLE att (code TEXT, attdate TEXT)");
        EXPECT_EQ(database.Execute("INSERT INTO att VALUES ('A', '2026-01-05'), ('B', '2026-01-06')"), 2);
    }

    // An unencrypted engine file begins with this 16-byte format header, so an encrypted or
    // garbled file would fail here.
    char header[16] = {};
    std::ifstream(path, std::ios::binary).read(header, sizeof header);
    EXPECT_EQ(std::string(header, sizeof header), std::string("SQLite format 3\0", 16));
    EXPECT_EQ(readWithPlainEngine(path, "SELECT count(*) FROM att"), "2");
}

TEST(Database, setsTheBusyTimeoutAndExtendedResultCodes)
{
    sqlite::Database database;
    // An empty pass phrase also gives no key.
    database.Open(":memory:", "", ReadWriteCreate);
    // Nothing in this test sets the timeout, so the 30000 ms comes from Open itself.
    EXPECT_EQ(pragmaValue(database, "PRAGMA busy_timeout", "timeout"), "30000");

    database.Execute("CREATE TABLE t (a INTEGER UNIQUE)");
    database.Execute("INSERT INTO t VALUES (1)");
    try
    {
        // Code() must be the extended SQLITE_CONSTRAINT_UNIQUE, not the plain SQLITE_CONSTRAINT.
        database.Execute("INSERT INTO t VALUES (1)");
        FAIL() << "nothing thrown";
    }
    catch (const sqlite::SqlError& error)
    {
        // A constraint failure is no special class; the extended code tells which constraint.
        EXPECT_EQ(typeid(error), typeid(sqlite::SqlError));
        EXPECT_EQ(error.Code(), SQLITE_CONSTRAINT_UNIQUE);
        // The engine message appears twice: once as the message and once as what failed.
        EXPECT_STREQ(error.what(), "Sql Error: UNIQUE constraint failed: t.a (UNIQUE constraint failed: t.a) "
                                   "(sqlite::Database::Execute)");
    }
}

TEST(Database, executeRunsEveryStatementAndCountsTheLastChanges)
{
    sqlite::Database database;
    database.Open(":memory:", "", ReadWriteCreate);
    // Three statements run in turn, and the result is the change count of the last one alone, the
    // two-row INSERT: 2, not 3.
    EXPECT_EQ(database.Execute("CREATE TABLE t (name TEXT); INSERT INTO t VALUES ('a'); "
                               "INSERT INTO t VALUES ('b'), ('c')"),
              2);
    // Every row is updated: a, b and c become ax, bx and cx.
    EXPECT_EQ(database.Execute("UPDATE t SET name = name || 'x'"), 3);
    EXPECT_EQ(database.Changes(), 3);

    // The engine's printf doubles the quote, so the value cannot end the literal early.
    EXPECT_EQ(database.Execute("INSERT INTO t VALUES ('%q')", "O'Brien'); DROP TABLE t; --"), 1);
    // The whole argument was stored as one value and t still exists, so the text after its quote
    // never ran as SQL.
    EXPECT_EQ(pragmaValue(database, "SELECT count(*) AS n FROM t WHERE name LIKE 'O''Brien%'", "n"), "1");
    // %Q quotes the text and %d writes the integer: 'ax' is rowid 1 and rowid 3 is 'cx', so 2 rows
    // are deleted.
    EXPECT_EQ(database.Execute("DELETE FROM t WHERE name = %Q OR rowid = %d", "ax", 3), 2);
}

TEST(Database, executeOnAClosedDatabaseThrowsDbNotOpen)
{
    sqlite::Database database;
    try
    {
        database.Execute("SELECT 1");
        FAIL() << "nothing thrown";
    }
    catch (const sqlite::SqlError& error)
    {
        // The engine message part is empty and what failed is "db not open".
        EXPECT_STREQ(error.what(), "Sql Error:  (db not open) (sqlite::Database::Execute)");
        EXPECT_EQ(error.Code(), -1);
    }
}

TEST(Database, failedOpenNamesThePathAndLeavesNoConnection)
{
    TempFolder folder;
    // The file's folder does not exist, and the open below lacks OpenCreate, so the engine answers
    // SQLITE_CANTOPEN.
    const std::string path = folder / "missing/Attendance.db";
    sqlite::Database database;
    try
    {
        database.Open(path.c_str(), "", sqlite::OpenReadWrite);
        FAIL() << "nothing thrown";
    }
    catch (const sqlite::SqlError& error)
    {
        // The attempted path is reported as what failed.
        EXPECT_EQ(std::string(error.what()), "Sql Error:  (" + path + ") (sqlite::Database::Open)");
        EXPECT_EQ(error.Code(), SQLITE_CANTOPEN);
    }
    // After a failed open there is no connection, yet Path() still returns the path that was
    // tried.
    EXPECT_FALSE(database.IsOpen());
    EXPECT_STREQ(database.Path(), path.c_str());
}

TEST(Database, secondOpenKeepsTheFirstConnection)
{
    TempFolder folder;
    const std::string first = folder / "first.db";
    const std::string second = folder / "second.db";
    sqlite::Database database;
    database.Open(first.c_str(), "", ReadWriteCreate);
    // On an open database, a second Open leaves the first connection in place while Path() takes
    // the new path.
    database.Open(second.c_str(), "", ReadWriteCreate);
    EXPECT_STREQ(database.Path(), second.c_str());
    // This table therefore lands in first.db.
    database.Execute("CREATE TABLE t (a)");
    database.Close();
    EXPECT_FALSE(database.IsOpen());
    EXPECT_TRUE(std::filesystem::exists(first));
    // second.db is never created, which shows the statement above did not go there.
    EXPECT_FALSE(std::filesystem::exists(second));
}

TEST(Database, passPhraseFailsAsAFailedKeyingAndKeepsTheConnection)
{
    TempFolder folder;
    const std::string path = folder / "secret.db";
    sqlite::Database database;
    try
    {
        // A non-empty pass phrase makes Open derive a key and apply it after connecting; in this
        // build the keying step fails.
        database.Open(path.c_str(), "abc", ReadWriteCreate);
        FAIL() << "nothing thrown";
    }
    catch (const sqlite::SqlError& error)
    {
        EXPECT_STREQ(error.what(), "Sql Error: encryption is not available in this build "
                                   "(Unable to decrypt database.) (sqlite::Database::Open)");
        EXPECT_STREQ(error.WhatFailed(), "Unable to decrypt database.");
        EXPECT_EQ(error.Code(), SQLITE_ERROR);
    }
    // The connection made before the keying failed stays open, and the 16-byte key stays recorded.
    EXPECT_TRUE(database.IsOpen());
    EXPECT_EQ(database.GetKey().length, 16);
    EXPECT_EQ(database.GetKey().bytes[0], 0x90); // MD5("abc") = 900150983cd2...
}

TEST(Database, opensInAFolderWithANonAsciiName)
{
    TempFolder folder;
    // "exporté" as the program holds it (1252) and as the file system names it (UTF-8).
    const std::string ansiFolder = folder / "export\xE9";
    const std::string utf8Folder = folder / "export\xC3\xA9";
    // Only the UTF-8 name exists on disk; the 1252 name is what the program passes to Open.
    ASSERT_TRUE(std::filesystem::create_directory(utf8Folder));

    sqlite::Database database;
    // Open gets the 1252 bytes, yet the file lands in the UTF-8 folder, so the path is converted
    // before it reaches the engine.
    database.Open((ansiFolder + "/Attendance.db").c_str(), "", ReadWriteCreate);
    database.Execute("CREATE TABLE t (a)");
    // Path() returns the path as it was given, not the converted form.
    EXPECT_STREQ(database.Path(), (ansiFolder + "/Attendance.db").c_str());
    database.Close();

    EXPECT_TRUE(std::filesystem::is_regular_file(utf8Folder + "/Attendance.db"));
    // No second folder named with the raw 1252 byte was made.
    EXPECT_FALSE(std::filesystem::exists(ansiFolder));
}

TEST(Database, lockHeldByAnotherConnectionThrowsBusyAfterTheTimeout)
{
    TempFolder folder;
    const std::string path = folder / "Attendance.db";
    sqlite::Database holder;
    holder.Open(path.c_str(), "", ReadWriteCreate);
    holder.Execute("CREATE TABLE t (a)");
    // An exclusive transaction stops other connections from reading until COMMIT.
    holder.Execute("BEGIN EXCLUSIVE");

    sqlite::Database waiter;
    waiter.Open(path.c_str(), "", ReadWriteCreate);
    waiter.Execute("PRAGMA busy_timeout = 50"); // keep the test quick; the default is checked above
    try
    {
        // The read waits up to 50 ms for the lock, then fails as BusyError with the engine's own
        // message.
        waiter.Execute("SELECT * FROM t");
        FAIL() << "nothing thrown";
    }
    catch (const sqlite::BusyError& error)
    {
        EXPECT_EQ(error.Code(), SQLITE_BUSY);
        EXPECT_STREQ(error.EngineMessage(), "database is locked");
    }
    // Once the holder commits, the same statement succeeds on the waiter.
    holder.Execute("COMMIT");
    EXPECT_NO_THROW(waiter.Execute("SELECT * FROM t"));
}

TEST(Database, closeWithAStatementStillPreparedThrowsAndKeepsTheConnection)
{
    sqlite::Database database;
    database.Open(":memory:", "", ReadWriteCreate);
    // While this statement is prepared, the engine refuses to close the connection.
    sqlite::Query query(database, "SELECT 1");
    try
    {
        database.Close();
        FAIL() << "nothing thrown";
    }
    catch (const sqlite::SqlError& error)
    {
        EXPECT_STREQ(error.Where(), "sqlite::Database::Close");
        EXPECT_STREQ(error.WhatFailed(), "failed");
        EXPECT_EQ(error.Code(), SQLITE_BUSY);
    }
    // The failed Close leaves the connection usable.
    EXPECT_TRUE(database.IsOpen());
    // Finalizing the statement is what lets the next Close succeed.
    query.Finalize();
    database.Close();
    EXPECT_FALSE(database.IsOpen());
    // Closing an already closed database is accepted silently.
    EXPECT_NO_THROW(database.Close());
}
