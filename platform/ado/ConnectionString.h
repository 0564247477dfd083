#pragma once

// Translation of the ADO connection string to the ODBC one that the driver manager takes.

#include <string>
#include <string_view>

namespace platform::ado
{

// "Provider=MSDASQL;Persist Security Info=...;Data Source=d[;Database=b][;User ID=u[;Password=p]|;
// Trusted_Connection=yes];" becomes "DSN=d;[DATABASE=b;][UID=u;[PWD=p;]|Trusted_Connection=yes;]". A value
// holding ";", "{" or "}" is written in braces with "}" doubled, so it cannot add attributes. The values are
// taken in that key order, so a ";" inside a user name or password stays part of it. A text without a
// Provider key is already an ODBC string and passes unchanged. Throws ComError for any other provider; the
// message never carries the connection string.
std::string toOdbcConnectionString(std::string_view adoConnectionString);

// One ODBC attribute value, quoted when it needs to be.
std::string quoteOdbcValue(std::string_view value);

} // namespace platform::ado
