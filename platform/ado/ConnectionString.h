#pragma once

// Translation of the ADO connection string to what the ODBC driver manager takes.

#include <optional>
#include <string>
#include <string_view>

namespace platform::ado
{

// How a connection reaches its data source. User and password travel as SQLConnect's arguments, never in a
// string that a driver parses: drivers differ in how they read braces, and a value that closed its braces
// early could add attributes (with the SQLite driver, a DATABASE that opens or creates another file).
struct OdbcLogin
{
    // A plain ODBC string, given as it stands, for SQLDriverConnect; the other members are then empty.
    std::string odbcString;
    std::string dataSource;
    std::string user;
    std::string password;
    // The database selected on the data source (the connection's current catalog).
    std::optional<std::string> database;
    // The Trusted_Connection value (Windows authentication), which only a connection string can carry.
    std::optional<std::string> trustedConnection;
};

// "Provider=MSDASQL;Persist Security Info=...;Data Source=d[;Database=b][;User ID=u[;Password=p]|;
// Trusted_Connection=yes];" gives its parts. The values are taken in that key order, so a ";" inside a user
// name or password stays part of it. A text without a Provider key is already an ODBC string and passes
// unchanged. Throws ComError for any other provider; the message never carries the connection string.
OdbcLogin toOdbcLogin(std::string_view adoConnectionString);

// One ODBC attribute value, quoted when it needs to be: in braces with "}" doubled when it holds ";", "{" or
// "}".
std::string quoteOdbcValue(std::string_view value);

} // namespace platform::ado
