#pragma once

// Connections and recordsets on the private ODBC data sources of the platform tests.

#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"

#include <memory>
#include <string>

namespace adotest
{

// The data source of one small table with a column of every declared type: row 1 holds values, row 2 NULLs,
// row 3 integers too wide for their declared types.
const std::string& typeCasesDsn();

// An open connection to a data source, in read mode, as the bridge opens it.
std::unique_ptr<platform::ado::Connection> connect(const std::string& dsn);

// A recordset with the bridge's client-side static cursor.
std::unique_ptr<platform::ado::Recordset> query(platform::ado::Connection& connection, const std::string& sql);

} // namespace adotest
