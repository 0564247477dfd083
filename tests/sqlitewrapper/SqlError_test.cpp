/*
 * Checks that sqlite::CheckResult and sqlite::RaiseSqlError throw an XException subclass chosen by
 * the result code, keep the full code, and build a message from the engine message, what failed
 * and where, leaving the SQL text out.
 */
#include "libraries/sqlitewrapper/cpp/SqlError.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <string>
#include <typeinfo>

// Extended codes such as SQLITE_BUSY_SNAPSHOT share the low byte of their primary code, so they
// map to the same class; codes with no class of their own, and -1, fall back to the SqlError base.
TEST(SqlError, classIsChosenByTheLowByteOfTheResult)
{
    struct Row
    {
        int result;
        const std::type_info& type;
    };
    const Row rows[] = {
        {SQLITE_PERM, typeid(sqlite::PermError)},
        {SQLITE_ABORT, typeid(sqlite::AbortError)},
        {SQLITE_ABORT_ROLLBACK, typeid(sqlite::AbortError)},
        {SQLITE_BUSY, typeid(sqlite::BusyError)},
        {SQLITE_BUSY_SNAPSHOT, typeid(sqlite::BusyError)},
        {SQLITE_IOERR, typeid(sqlite::IOError)},
        {SQLITE_IOERR_READ, typeid(sqlite::IOError)},
        {SQLITE_MISMATCH, typeid(sqlite::DataTypeMismatchError)},
        {SQLITE_CONSTRAINT, typeid(sqlite::SqlError)},
        {SQLITE_CONSTRAINT_UNIQUE, typeid(sqlite::SqlError)},
        {SQLITE_ERROR, typeid(sqlite::SqlError)},
        {SQLITE_DONE, typeid(sqlite::SqlError)},
        {-1, typeid(sqlite::SqlError)},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.result);
        try
        {
            sqlite::CheckResult(false, row.result, nullptr, "here", "that", "SELECT 1");
            ADD_FAILURE() << "nothing thrown";
        }
        catch (const XException& error)
        {
            EXPECT_EQ(typeid(error), row.type);
            // Code() keeps the full extended value, not only the low byte that chose the class.
            EXPECT_EQ(error.Code(), row.result);
        }
    }
}

TEST(SqlError, messageHoldsEngineMessageWhatAndWhereButNotTheSql)
{
    try
    {
        sqlite::RaiseSqlError(SQLITE_BUSY, "database is locked", "sqlite::Query::Step", "failed");
    }
    catch (const sqlite::BusyError& error)
    {
        EXPECT_STREQ(error.what(), "Sql Error: database is locked (failed) (sqlite::Query::Step)");
        EXPECT_STREQ(error.Detail(), "database is locked");
        EXPECT_STREQ(error.EngineMessage(), "database is locked");
        EXPECT_STREQ(error.Where(), "sqlite::Query::Step");
        EXPECT_STREQ(error.WhatFailed(), "failed");
    }

    try
    {
        // A null connection and code -1 leave no engine message, hence the empty Detail and the
        // double space before the parenthesis.
        sqlite::CheckResult(false, -1, nullptr, "sqlite::Database::Execute", "db not open", "DELETE FROM t");
    }
    catch (const sqlite::SqlError& error)
    {
        EXPECT_STREQ(error.what(), "Sql Error:  (db not open) (sqlite::Database::Execute)");
        EXPECT_STREQ(error.Detail(), "");
    }
}

TEST(SqlError, checkResultDoesNothingWhenOk)
{
    // The first argument decides: an error code alone does not raise.
    EXPECT_NO_THROW(sqlite::CheckResult(true, SQLITE_IOERR, nullptr, "here", "that"));
}
