#pragma once

#include "dataaccess/ODBCDataAccess.h"
#include "framework/LogManager.h"
#include "support/TempFolder.h"

#include <memory>
#include <ostream>
#include <string>
#include <vector>

// The database class as the query-model tests drive it: a chosen kind and options, and every log line (all
// levels, from the run's log file) as "<level>|<method>|<message>", level-9 lines decoded.
class QueryModelTask : public ODBCDataAccess
{
public:
    explicit QueryModelTask(int kind = 5, int options = 0);
    ~QueryModelTask() override;

    // Connects to a data source of the private ODBC configuration.
    void ConnectTo(const std::string& dsn);

    std::vector<std::string> LogLines() const;
    // The log lines at one level.
    std::vector<std::string> LogLines(int level) const;
    void ClearLog();

    // The engine's settings: quoted names.
    void QuoteNames()
    {
        m_quoteFieldNames = true;
        m_quoteTableNames = true;
    }

    using ODBCDataAccess::m_altChangeDateField;
    using ODBCDataAccess::m_bareDates;
    using ODBCDataAccess::m_changeDateField;
    using ODBCDataAccess::m_conditions;
    using ODBCDataAccess::m_currentHeader;
    using ODBCDataAccess::m_dataAccessOptions;
    using ODBCDataAccess::m_databaseType;
    using ODBCDataAccess::m_distinct;
    using ODBCDataAccess::m_nextOrdinal;
    using ODBCDataAccess::m_quoteFieldNames;
    using ODBCDataAccess::m_quoteTableNames;
    using ODBCDataAccess::m_selectFields;
    using ODBCDataAccess::m_tables;
    using ODBCDataAccess::m_orders;
    using ODBCDataAccess::m_columns;
    using ODBCDataAccess::m_useAnsiJoins;
    using ODBCDataAccess::m_attFilterCount;
    using ODBCDataAccess::ColumnFieldName;
    using ODBCDataAccess::m_connectionText;

private:
    TempFolder m_folder{"tarvex-querymodel"};
    BufferChannel m_console;
    LogManager m_logger;
    std::size_t m_skippedLines = 0;
};

// Readable XString values in test failures.
inline void PrintTo(const XString& text, std::ostream* out)
{
    *out << '"' << text.CStr() << '"';
}

// The header names of the current table, in order.
std::vector<std::string> HeaderNames(const QueryModelTask& task);
