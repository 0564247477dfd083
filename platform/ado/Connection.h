#pragma once

// The ADO Connection of the database layer, over the unixODBC driver manager's wide API. Created closed;
// Open connects synchronously with the translated connection string. Every failure is a ComError, whose
// driver records are kept in Errors() until the next call that clears them.

#include "platform/ado/AdoEnums.h"
#include "platform/ado/ComError.h"
#include "platform/ado/OdbcHandle.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform::ado
{

class Connection
{
public:
    // Throws ComError when the ODBC environment or connection handle cannot be had.
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    long State() const { return m_connected ? adStateOpen : adStateClosed; }

    // Set while closed (ComError adErrObjectOpen otherwise). adModeRead asks the driver for a read-only
    // connection (a hint the driver may ignore); adModeShareExclusive has no ODBC counterpart and is kept only.
    long Mode() const { return m_mode; }
    void SetMode(long mode);
    // Seconds; the login time-out applies to Open, the command time-out to every statement run on it.
    long ConnectionTimeout() const { return m_connectionTimeout; }
    void SetConnectionTimeout(long seconds);
    long CommandTimeout() const { return m_commandTimeout; }
    void SetCommandTimeout(long seconds);

    // Connects with an ADO connection string (see toOdbcLogin); a non-empty user or password takes the place
    // of the string's. User and password reach the driver manager as SQLConnect's arguments, the database as
    // the current catalog, which the driver must then report. After connecting to SQL Server it sends SET
    // DATEFORMAT ymd. Throws ComError; the connection string is never part of the error.
    void Open(std::string_view connectionString, std::string_view user = {}, std::string_view password = {},
              long options = 0);
    // ComError adErrObjectClosed when not open.
    void Close();

    // The driver records of the last failed call.
    const std::vector<Error>& Errors() const { return m_errors; }

    // What SQL_DBMS_NAME reported on Open ("SQLite", "Microsoft SQL Server", ...).
    const std::string& dbmsName() const { return m_dbmsName; }
    // True when the source is the SQLite stand-in, whose statements lose the SQL Server hints before they run.
    bool isSqliteStandIn() const { return m_sqliteStandIn; }

    // For the recordset: the statement text as it is sent to this database, and the handles it needs.
    std::string sqlForDriver(std::string_view sql) const;
    const OdbcHandle& handle() const { return m_dbc; }
    std::vector<Error>& errorsForUpdate() { return m_errors; }
    // A statement that a recordset keeps open on this connection; Close frees it first, as ADO's Close
    // closes the connection's recordsets (drivers refuse to disconnect with unfinished statements).
    void adoptStatement(const std::shared_ptr<OdbcHandle>& statement);

private:
    void runStatement(std::string_view sql);
    void freeStatements() noexcept;

    std::shared_ptr<OdbcHandle> m_env;
    OdbcHandle m_dbc;
    bool m_connected = false;
    long m_mode = adModeUnknown;
    long m_connectionTimeout = 15;
    long m_commandTimeout = 30;
    std::vector<Error> m_errors;
    std::string m_dbmsName;
    bool m_sqliteStandIn = false;
    std::vector<std::weak_ptr<OdbcHandle>> m_statements;
};

} // namespace platform::ado
