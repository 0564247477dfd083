/*
 * Tests Query, the wrapper's prepared statement: preparing plain or formatted text, stepping rows,
 * reading columns by name, binding parameters, and how each failure becomes a SqlError. Most tests
 * use the QueryTest fixture, an in-memory database with a two-row table att in which only the
 * second row has a note. thrownBy runs an action and hands back the error so that its code and
 * text can be checked. The last test puts FailingReadVfs under a file database to turn a failed
 * disk read during a step into an IOError.
 */
#include "libraries/sqlitewrapper/cpp/Query.h"

#include "libraries/sqlitewrapper/cpp/Database.h"
#include "libraries/sqlitewrapper/cpp/SqlError.h"
#include "sqlitewrapper/FailingReadVfs_support.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <functional>
#include <string>

namespace
{

constexpr int ReadWriteCreate = sqlite::OpenReadWrite | sqlite::OpenCreate;

class QueryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each test gets a fresh in-memory database, so one test's changes never reach another.
        m_database.Open(":memory:", "", ReadWriteCreate);
        // Row A has UPDATED 1 and a NULL note; row B has UPDATED 0 and a note.
        m_database.Execute("CREATE TABLE att (code TEXT, attdate TEXT, UPDATED INTEGER, note TEXT);"
                           "INSERT INTO att VALUES ('A', '2026-01-05', 1, NULL);"
                           "INSERT INTO att VALUES ('B', '2026-01-06', 0, 'late')");
    }

    sqlite::Database m_database;
};

// Runs the action and returns the SqlError it throws; fails the test when nothing is thrown.
sqlite::SqlError thrownBy(const std::function<void()>& action)
{
    try
    {
        action();
    }
    catch (const sqlite::SqlError& error)
    {
        // Returned by value, so the copy outlives the catch block.
        return error;
    }
    ADD_FAILURE() << "nothing thrown";
    // Code 0 and empty texts match nothing a caller expects, so its checks fail as well.
    return sqlite::SqlError(0, "", "", "");
}

} // namespace

TEST_F(QueryTest, stepsThroughRowsAndReadsColumnsByNameIgnoringCase)
{
    sqlite::Query query(m_database, "SELECT code, UPDATED, note FROM att ORDER BY code");
    EXPECT_STREQ(query.Sql(), "SELECT code, UPDATED, note FROM att ORDER BY code");
    ASSERT_TRUE(query.Step());
    // Names match ignoring case: "updated" finds UPDATED, which is index 1 in the result.
    EXPECT_EQ(query.FindColumn("updated"), 1);
    EXPECT_STREQ(query.StringColumn("Code"), "A");
    // An integer value reads as its decimal text.
    EXPECT_STREQ(query.StringColumn("updated"), "1");
    // A NULL value reads as a null pointer, not as empty text.
    EXPECT_EQ(query.StringColumn("note"), nullptr);
    ASSERT_TRUE(query.Step());
    EXPECT_STREQ(query.StringColumn("note"), "late");
    // Step returns false once the rows run out.
    EXPECT_FALSE(query.Step());
}

TEST_F(QueryTest, absentColumnThrowsWithItsNameQuoted)
{
    sqlite::Query query(m_database, "SELECT code FROM att");
    // find_column answers -1 for an absent or null name, while FindColumn throws instead.
    EXPECT_EQ(query.find_column("missing"), -1);
    EXPECT_EQ(query.find_column(nullptr), -1);
    const sqlite::SqlError error = thrownBy([&] { query.FindColumn("missing"); });
    EXPECT_STREQ(error.what(),
                 "Sql Error:  (Request for non-existent column \"missing\") (sqlite::Query::FindColumn)");
    EXPECT_EQ(error.Code(), -1);
}

TEST_F(QueryTest, operationsWithoutAStatementThrowNoPreparedStatement)
{
    sqlite::Query query(m_database, "SELECT code FROM att");
    // After Finalize the query has no statement.
    query.Finalize();
    struct Row
    {
        const char* where;
        std::function<void()> action;
    };
    // Each operation, a second Finalize included, throws the same error, named for the method that
    // was called.
    const Row rows[] = {
        {"sqlite::Query::Step", [&] { query.Step(); }},
        {"sqlite::Query::Finalize", [&] { query.Finalize(); }},
        {"sqlite::Query::FindColumn", [&] { query.FindColumn("code"); }},
        {"sqlite::Query::find_column", [&] { query.find_column("code"); }},
        {"sqlite::Query::StringColumn", [&] { query.StringColumn("code"); }},
        {"sqlite::Query::Bind", [&] { query.Bind(1, 5); }},
        {"sqlite::Query::Execute", [&] { query.Execute(); }},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.where);
        const sqlite::SqlError error = thrownBy(row.action);
        EXPECT_EQ(error.Code(), -1);
        EXPECT_EQ(std::string(error.what()),
                  std::string("Sql Error:  (No prepared statement) (") + row.where + ")");
    }
}

TEST_F(QueryTest, textWithoutAStatementThrowsCode101)
{
    sqlite::Query query(m_database);
    // Text with no statement in it, blank or only comments, fails with code SQLITE_DONE (101).
    for (const char* sql : {"", "   ", "-- only a comment", " /* and */ "})
    {
        SCOPED_TRACE(sql);
        const sqlite::SqlError error = thrownBy([&] { query.Prepare(sql); });
        EXPECT_STREQ(error.what(), "Sql Error:  (no statement to prepare) (sqlite::Query::Prepare)");
        EXPECT_EQ(error.Code(), SQLITE_DONE);
    }
    // The constructor prepares nothing for an empty text and does not complain.
    EXPECT_NO_THROW(sqlite::Query(m_database, ""));
}

TEST_F(QueryTest, onlyTheFirstStatementOfATextIsPrepared)
{
    sqlite::Query query(m_database);
    // Only the first statement is prepared; the DELETE never runs, as the count of 2 below shows.
    query.Prepare("SELECT 1 AS n; DELETE FROM att");
    ASSERT_TRUE(query.Step());
    EXPECT_STREQ(query.StringColumn("n"), "1");
    EXPECT_FALSE(query.Step());
    // Prepare can be called again on the same query.
    query.Prepare("SELECT count(*) AS n FROM att");
    ASSERT_TRUE(query.Step());
    EXPECT_STREQ(query.StringColumn("n"), "2");
}

TEST_F(QueryTest, prepareFailuresCarryTheEngineMessage)
{
    sqlite::Query query(m_database);
    sqlite::SqlError error = thrownBy([&] { query.Prepare("SELECT x FROM nowhere"); });
    // Prepare failures name QueryImp::prepare and carry the engine's message, with "failed" as
    // what failed.
    EXPECT_STREQ(error.what(), "Sql Error: no such table: nowhere (failed) (sqlite::QueryImp::prepare)");
    EXPECT_EQ(error.Code(), SQLITE_ERROR);

    sqlite::Database closed;
    // A query on a database that was never opened fails at Prepare with code -1.
    sqlite::Query orphan(closed);
    error = thrownBy([&] { orphan.Prepare("SELECT 1"); });
    EXPECT_STREQ(error.what(), "Sql Error:  (No database) (sqlite::QueryImp::prepare)");
    EXPECT_EQ(error.Code(), -1);
}

TEST_F(QueryTest, formattedPrepareQuotesValues)
{
    sqlite::Query query(m_database);
    // %Q turns the text into a quoted literal and %d writes the integer; Sql() returns the
    // expanded text.
    query.Prepare("SELECT code FROM att WHERE attdate = %Q AND UPDATED = %d", "2026-01-06", 0);
    EXPECT_STREQ(query.Sql(), "SELECT code FROM att WHERE attdate = '2026-01-06' AND UPDATED = 0");
    ASSERT_TRUE(query.Step());
    EXPECT_STREQ(query.StringColumn("code"), "B");
}

TEST_F(QueryTest, boundValuesRoundTripByIndexAndByName)
{
    m_database.Execute("CREATE TABLE v (t TEXT, i INTEGER, r REAL, n)");
    // The engine numbers parameters by position, so ?1 is 1, :i is 2, @r is 3 and $n is 4; names
    // are looked up with their prefix.
    sqlite::Query insert(m_database, "INSERT INTO v VALUES (?1, :i, @r, $n)");
    // Text goes in as the program's bytes, quotes and 1252 letters untouched.
    insert.Bind(1, "O'Brien caf\xE9");
    // Bound as a 64-bit integer, so it comes back below digit for digit.
    insert.Bind(":i", 9007199254740993LL); // beyond a double's exact range
    insert.Bind("@r", 12.5);
    insert.BindNull("$n");
    EXPECT_EQ(insert.Execute(), 1);

    // Execute leaves the statement ready for new bindings; this second row binds by position, and
    // a null text pointer stores NULL.
    insert.Bind(1, static_cast<const char*>(nullptr));
    insert.Bind(2, -1);
    insert.BindNull(3);
    // Named and numbered binding can be mixed on one statement.
    insert.Bind("$n", "x");
    EXPECT_EQ(insert.Execute(), 1);

    sqlite::Query select(m_database, "SELECT t, i, r, n FROM v WHERE i = ?");
    select.Bind(1, 9007199254740993LL);
    ASSERT_TRUE(select.Step());
    EXPECT_STREQ(select.StringColumn("t"), "O'Brien caf\xE9");
    EXPECT_STREQ(select.StringColumn("i"), "9007199254740993");
    EXPECT_STREQ(select.StringColumn("r"), "12.5");
    EXPECT_EQ(select.StringColumn("n"), nullptr);
    EXPECT_FALSE(select.Step());

    // Reset rewinds the stepped statement so it can be bound and stepped again.
    select.Reset();
    select.Bind(1, -1);
    ASSERT_TRUE(select.Step());
    // The second row has NULL text and a NULL real, and both read as null pointers.
    EXPECT_EQ(select.StringColumn("t"), nullptr);
    EXPECT_EQ(select.StringColumn("r"), nullptr);
    EXPECT_STREQ(select.StringColumn("n"), "x");

    select.Reset();
    select.ClearBindings();
    EXPECT_FALSE(select.Step()); // i = NULL matches nothing
}

TEST_F(QueryTest, executeReusesTheStatementAndCountsChanges)
{
    sqlite::Query update(m_database, "UPDATE att SET UPDATED = :flag WHERE attdate >= :from");
    update.Bind(":flag", 2);
    update.Bind(":from", "2026-01-01");
    // Both rows match the first bound, one row the second and none the third; each Execute reuses
    // the statement without a Reset.
    EXPECT_EQ(update.Execute(), 2);
    update.Bind(":from", "2026-01-06");
    EXPECT_EQ(update.Execute(), 1);
    update.Bind(":from", "2027-01-01");
    EXPECT_EQ(update.Execute(), 0);
}

TEST_F(QueryTest, bindingFailuresThrow)
{
    sqlite::Query query(m_database, "SELECT code FROM att WHERE code = :code");
    // The statement has one parameter, so index 2 is out of range and the engine reports
    // SQLITE_RANGE.
    sqlite::SqlError error = thrownBy([&] { query.Bind(2, "A"); });
    EXPECT_EQ(error.Code(), SQLITE_RANGE);
    EXPECT_STREQ(error.what(), "Sql Error: column index out of range (failed) (sqlite::Query::Bind)");

    // The layer itself rejects an unknown name, with code -1 and the name quoted.
    error = thrownBy([&] { query.Bind(":other", "A"); });
    EXPECT_EQ(error.Code(), -1);
    EXPECT_STREQ(error.what(),
                 "Sql Error:  (Request for non-existent parameter \":other\") (sqlite::Query::Bind)");
}

TEST_F(QueryTest, failedStepIsReportedOnceAndTheQueryGoesOn)
{
    m_database.Execute("CREATE TABLE k (id INTEGER PRIMARY KEY, code TEXT NOT NULL)");
    sqlite::Query insert(m_database, "INSERT INTO k VALUES (?, ?)");
    insert.Bind(1, 1);
    insert.BindNull(2);
    // NULL into the NOT NULL column fails with the extended constraint code.
    sqlite::SqlError error = thrownBy([&] { insert.Execute(); });
    EXPECT_EQ(error.Code(), SQLITE_CONSTRAINT_NOTNULL);
    EXPECT_STREQ(error.what(),
                 "Sql Error: NOT NULL constraint failed: k.code (failed) (sqlite::Query::Execute)");

    // Binding works right after the failed Execute; text that is not a number cannot go into the
    // INTEGER PRIMARY KEY, which gives SQLITE_MISMATCH.
    insert.Bind(1, "not a number");
    insert.Bind(2, "A");
    error = thrownBy([&] { insert.Step(); });
    EXPECT_EQ(error.Code(), SQLITE_MISMATCH);
    EXPECT_STREQ(error.what(), "Sql Error: datatype mismatch (failed) (sqlite::Query::Step)");
    // The failed statement was reset: stepping again runs it again and fails the same way.
    EXPECT_THROW(insert.Step(), sqlite::DataTypeMismatchError);

    // The failure is not repeated by the next finalize or prepare.
    EXPECT_NO_THROW(insert.Prepare("SELECT count(*) AS n FROM k"));
    // Neither insert went in, so the count is 0.
    ASSERT_TRUE(insert.Step());
    EXPECT_STREQ(insert.StringColumn("n"), "0");
    EXPECT_NO_THROW(insert.Finalize());
}

TEST(QueryDiskError, readErrorDuringAStepIsAnIOErrorWithTheExtendedCode)
{
    TempFolder folder;
    const std::string path = folder / "Attendance.db";
    // Created before the database so that the connection opens through the shim, and destroyed
    // only after the inner block has closed it.
    FailingReadVfs vfs;
    {
        sqlite::Database database;
        database.Open(path.c_str(), "", ReadWriteCreate);
        database.Execute("CREATE TABLE t (a); INSERT INTO t VALUES (1)");
        database.Execute("PRAGMA cache_size = 0"); // nothing kept in memory between statements
        // Prepared while reads still pass, so only the step meets the failure; declared after the
        // database, it is finalized first, which lets the database close.
        sqlite::Query query(database, "SELECT a FROM t");
        vfs.FailReads(true);
        try
        {
            query.Step();
            FAIL() << "nothing thrown";
        }
        catch (const sqlite::IOError& error)
        {
            // The shim's extended SQLITE_IOERR_READ reaches Code(), while the engine message is
            // the generic one.
            EXPECT_EQ(error.Code(), SQLITE_IOERR_READ);
            EXPECT_STREQ(error.Where(), "sqlite::Query::Step");
            EXPECT_STREQ(error.EngineMessage(), "disk I/O error");
        }
        // Reads pass again before the query and the database close at the end of the block.
        vfs.FailReads(false);
    }
}
