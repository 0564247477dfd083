#pragma once

#include "dataaccess/ODBCDataAccess.h"
#include "framework/LogManager.h"
#include "framework/OrmelMessageWriter.h"
#include "support/TempFolder.h"

#include <string>
#include <vector>

// One line of the task's log file.
struct LogEntry
{
    int level;
    std::string method;
    std::string message;
};

// The database class as the engine uses it, over the real ADO layer, with its log captured: console and
// host lines (levels up to 7, clock fixed at 12:00:00) in Out(), every level in the log file that Log() reads.
class DataAccessTask : public ODBCDataAccess
{
public:
    explicit DataAccessTask(int options = 3, int databaseType = 5);
    ~DataAccessTask() override;

    // The log file's lines since the last ClearOutput, levels 0 to 9, level-9 texts decoded.
    std::vector<LogEntry> Log() const;
    // The messages of Log() at one level, or at every level for -1.
    std::vector<std::string> Messages(int level = -1) const;
    const std::string& Out() const { return m_out.data(); }
    void ClearOutput();

    // Points the run's parameter values at params.
    void UseParams(const ParamMap& params) { m_params = &params; }

    XDateTime now;

    using ODBCDataAccess::AdoConnection;
    using ODBCDataAccess::CurrentRecordset;
    using ODBCDataAccess::SetRecordset;
    using ODBCDataAccess::m_commandTimeout;
    using ODBCDataAccess::m_connectionText;
    using ODBCDataAccess::m_connectionTimeout;
    using ODBCDataAccess::m_currentColumn;
    using ODBCDataAccess::m_dateFormat;
    using ODBCDataAccess::m_openAttempts;
    using ODBCDataAccess::m_quoteFieldNames;
    using ODBCDataAccess::m_quoteTableNames;
    using ODBCDataAccess::m_timeFormat;

protected:
    XDateTime Now() const override { return now; }

private:
    TempFolder m_logFolder{"tarvex-dataaccess-log"};
    BufferChannel m_out;
    BufferChannel m_err;
    OrmelMessageWriter m_writer;
    LogManager m_logger;
    std::size_t m_logStart = 0;
};

// The connection string of the shared synthetic source database.
XString SourceConnectionString();

// A console line of the captured output: level name padded to 13, the fixed clock, method, message.
std::string ConsoleLine(const std::string& levelName, const std::string& method, const std::string& message);

// A source database of 8 students of its own whose records 1 to 3 hold the edge values that the value tests
// read (HEIGHT 3.14159 / NULL / -12.50, WEIGHT 100.0, a TAB and a CR LF text, 1900-01-01 and 1899-12-30,
// photos), and a table FORMATCASES (ID, TEXTVALUE, NUMBERVALUE FLOAT, DATEVALUE DATETIME, FLAG BIT) for the
// formatter cases. Made once per process; returns its connection string.
XString ValuesConnectionString();
// The path of that database.
const std::string& ValuesDatabase();
