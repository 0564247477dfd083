#pragma once

#include "foundation/XException.h"

#include <memory>
#include <string>

struct sqlite3;

namespace sqlite
{

// A failure of the database engine or of this layer's own checks. The message reads
// "Sql Error: <engine message> (<what>) (<where>)"; the code is the engine's result with the extended
// codes included, or -1 for the layer's own checks; the detail is the engine's message.
// The subclass tells the kind of failure (the low byte of the code).
class SqlError : public XException
{
public:
    SqlError(int code, const char* engineMessage, const char* where, const char* what);

    // The operation that failed, for example "sqlite::Database::Open".
    const char* Where() const noexcept { return m_texts->where.c_str(); }
    const char* EngineMessage() const noexcept { return m_texts->engineMessage.c_str(); }
    // What went wrong, as this layer says it ("failed", "db not open", the path of a failed open ...).
    const char* WhatFailed() const noexcept { return m_texts->what.c_str(); }

private:
    struct Texts
    {
        std::string where;
        std::string engineMessage;
        std::string what;
    };
    // Shared so that copying the exception never throws.
    std::shared_ptr<const Texts> m_texts;
};

// Result 3 (SQLITE_PERM).
class PermError : public SqlError
{
public:
    using SqlError::SqlError;
};

// Result 4 (SQLITE_ABORT).
class AbortError : public SqlError
{
public:
    using SqlError::SqlError;
};

// Result 5 (SQLITE_BUSY): another connection held a lock past the busy timeout.
class BusyError : public SqlError
{
public:
    using SqlError::SqlError;
};

// Result 10 (SQLITE_IOERR) and its extended codes (266 for a failed read ...).
class IOError : public SqlError
{
public:
    using SqlError::SqlError;
};

// Result 20 (SQLITE_MISMATCH).
class DataTypeMismatchError : public SqlError
{
public:
    using SqlError::SqlError;
};

// Throws the SqlError class that the low byte of the result picks, with an explicit engine message.
[[noreturn]] void RaiseSqlError(int result, const char* engineMessage, const char* where, const char* what);

// Does nothing when ok. Otherwise throws as RaiseSqlError, the engine message read from the connection
// when one is given (empty without one). The SQL is accepted for the callers' convenience and is not part
// of the message.
void CheckResult(bool ok, int result, sqlite3* connection, const char* where, const char* what,
                 const char* sql = nullptr);

} // namespace sqlite
