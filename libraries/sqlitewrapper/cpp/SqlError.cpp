/*
 * Builds the texts of the layer's exceptions and picks the exception class from a result code.
 * orEmpty turns null texts into empty ones, so every message has the same shape.
 */
#include "libraries/sqlitewrapper/cpp/SqlError.h"

#include <sqlite3.h>

namespace sqlite
{

namespace
{

const char* orEmpty(const char* text)
{
    return text ? text : "";
}

// For example, engine message "disk I/O error", where "sqlite::Query::Step" and what "failed" give
// "Sql Error: disk I/O error (failed) (sqlite::Query::Step)".
std::string composeMessage(const char* engineMessage, const char* where, const char* what)
{
    std::string message = "Sql Error: ";
    message += orEmpty(engineMessage);
    message += " (";
    message += orEmpty(what);
    message += ") (";
    message += orEmpty(where);
    message += ")";
    return message;
}

} // namespace

SqlError::SqlError(int code, const char* engineMessage, const char* where, const char* what)
    : XException(composeMessage(engineMessage, where, what), code),
      m_texts(std::make_shared<const Texts>(Texts{orEmpty(where), orEmpty(engineMessage), orEmpty(what)}))
{
    SetDetail(m_texts->engineMessage);
}

void RaiseSqlError(int result, const char* engineMessage, const char* where, const char* what)
{
    // -1 (the layer's own checks) has the low byte 0xFF, which names no class.
    switch (result & 0xFF)
    {
    case SQLITE_PERM:
        throw PermError(result, engineMessage, where, what);
    case SQLITE_ABORT:
        throw AbortError(result, engineMessage, where, what);
    case SQLITE_BUSY:
        throw BusyError(result, engineMessage, where, what);
    case SQLITE_IOERR:
        throw IOError(result, engineMessage, where, what);
    case SQLITE_MISMATCH:
        throw DataTypeMismatchError(result, engineMessage, where, what);
    default:
        throw SqlError(result, engineMessage, where, what);
    }
}

void CheckResult(bool ok, int result, sqlite3* connection, const char* where, const char* what, const char*)
{
    if (ok)
        return;
    // Without a connection, the engine message is empty.
    RaiseSqlError(result, connection ? sqlite3_errmsg(connection) : "", where, what);
}

} // namespace sqlite
