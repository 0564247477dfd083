#pragma once

// The SQLite stand-in for the source database: the SQL Server text runs there once its table hints and owner
// prefixes are gone. Nothing here applies to any other database.

#include <string>
#include <string_view>

namespace platform::ado
{

// True for the DBMS names (SQL_DBMS_NAME) that get the stand-in treatment and SET DATEFORMAT respectively.
bool isSqliteDbms(std::string_view dbmsName);
bool isSqlServerDbms(std::string_view dbmsName);

// Removes " WITH (NOLOCK) " and " (NOLOCK) " (each becomes one blank) and the owner prefix "DBO." before a
// name, outside quoted literals and quoted names, letter case ignored.
std::string removeSqlServerHints(std::string_view sql);

} // namespace platform::ado
