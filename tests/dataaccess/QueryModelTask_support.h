#pragma once

#include "DataAccessTask_support.h"

#include <ostream>
#include <string>
#include <vector>

// The database class as the query-model tests drive it: a chosen kind and options (no checks by default),
// its log lines as "<level>|<method>|<message>", and the model's members in reach.
class QueryModelTask : public DataAccessTask
{
public:
    explicit QueryModelTask(int kind = 5, int options = 0) : DataAccessTask(options, kind) {}

    // Connects to a data source of the private ODBC configuration.
    void ConnectTo(const std::string& dsn);

    // Every log line since the last ClearLog, or those at one level.
    std::vector<std::string> LogLines(int level = -1) const;
    void ClearLog() { ClearOutput(); }

    // The engine's settings: quoted names.
    void QuoteNames()
    {
        m_quoteFieldNames = true;
        m_quoteTableNames = true;
    }

    using ODBCDataAccess::ColumnFieldName;
    using ODBCDataAccess::m_altChangeDateField;
    using ODBCDataAccess::m_attFilterCount;
    using ODBCDataAccess::m_bareDates;
    using ODBCDataAccess::m_changeDateField;
    using ODBCDataAccess::m_columns;
    using ODBCDataAccess::m_conditions;
    using ODBCDataAccess::m_currentHeader;
    using ODBCDataAccess::m_dataAccessOptions;
    using ODBCDataAccess::m_databaseType;
    using ODBCDataAccess::m_distinct;
    using ODBCDataAccess::m_nextOrdinal;
    using ODBCDataAccess::m_orders;
    using ODBCDataAccess::m_quoteFieldNames;
    using ODBCDataAccess::m_quoteTableNames;
    using ODBCDataAccess::m_selectFields;
    using ODBCDataAccess::m_tables;
    using ODBCDataAccess::m_useAnsiJoins;
};

// Readable XString values in test failures.
inline void PrintTo(const XString& text, std::ostream* out)
{
    *out << '"' << text.CStr() << '"';
}

// The header names of the current table, in order.
std::vector<std::string> HeaderNames(const QueryModelTask& task);
