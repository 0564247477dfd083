#include "platform/ado/Connection.h"

#include "platform/CodePage.h"
#include "platform/ado/ConnectionString.h"
#include "platform/ado/StandInSql.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>

namespace platform::ado
{
namespace
{

std::vector<SQLWCHAR> wideOf(std::string_view ansi)
{
    const std::u16string wide = ansiToUtf16(ansi);
    std::vector<SQLWCHAR> out(wide.begin(), wide.end());
    out.push_back(0);
    return out;
}

char lowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether the connection's current database is the one asked for (letter case ignored, as servers compare
// database names).
bool selectsDatabase(const OdbcHandle& dbc, const std::string& database)
{
    SQLWCHAR name[256] = {};
    SQLINTEGER length = 0;
    if (!SQL_SUCCEEDED(SQLGetConnectAttrW(dbc.get(), SQL_ATTR_CURRENT_CATALOG, name,
                                          sizeof name - sizeof name[0], &length)))
        return false;
    const std::size_t count = std::min<std::size_t>(length > 0 ? length / sizeof(SQLWCHAR) : 0, 255);
    const std::string current = utf16ToAnsi(std::u16string(name, name + count));
    return std::equal(current.begin(), current.end(), database.begin(), database.end(),
                      [](char a, char b) { return lowerAscii(a) == lowerAscii(b); });
}

ComError closedError()
{
    return ComError(hr::ObjectClosed, "ADODB.Connection", "Operation is not allowed when the object is closed.");
}

ComError openError()
{
    return ComError(hr::ObjectOpen, "ADODB.Connection", "Operation is not allowed when the object is open.");
}

} // namespace

Connection::Connection()
    : m_env(sharedEnvironment()), m_dbc(OdbcHandle::allocate(OdbcHandle::Connection, m_env.get()))
{
}

Connection::~Connection()
{
    freeStatements();
    if (m_connected)
        SQLDisconnect(m_dbc.get()); // nothing to report to from a destructor; the handle is freed regardless
}

void Connection::SetMode(long mode)
{
    if (m_connected)
        throw openError();
    m_mode = mode;
}

void Connection::SetConnectionTimeout(long seconds)
{
    if (m_connected)
        throw openError();
    m_connectionTimeout = seconds;
}

void Connection::SetCommandTimeout(long seconds)
{
    m_commandTimeout = seconds;
}

void Connection::Open(std::string_view connectionString, std::string_view user, std::string_view password, long)
{
    if (m_connected)
        throw openError();
    m_errors.clear();
    OdbcLogin login = toOdbcLogin(connectionString);
    if (!user.empty() || !password.empty())
    {
        if (!login.odbcString.empty())
            throw ComError(hr::InvalidArgument, "ADODB.Connection",
                           "A user and a password are taken only with the MSDASQL provider.");
        login.user = user;
        login.password = password;
    }

    // Both attributes are hints: a driver that does not support them still connects, as ADO's would.
    SQLSetConnectAttrW(m_dbc.get(), SQL_ATTR_LOGIN_TIMEOUT,
                       reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(m_connectionTimeout)), 0);
    if (m_mode == adModeRead)
        SQLSetConnectAttrW(m_dbc.get(), SQL_ATTR_ACCESS_MODE, reinterpret_cast<SQLPOINTER>(SQL_MODE_READ_ONLY), 0);
    if (login.database)
    {
        std::vector<SQLWCHAR> catalog = wideOf(*login.database);
        if (!SQL_SUCCEEDED(
                SQLSetConnectAttrW(m_dbc.get(), SQL_ATTR_CURRENT_CATALOG, catalog.data(), SQL_NTS)))
            throw odbcError(m_dbc, "select the database", &m_errors);
    }

    // User and password go only as SQLConnect's arguments. A driver reads a connection string by its own
    // rules of quoting, so a value in one could close its quotes and add attributes.
    SQLRETURN rc = SQL_ERROR;
    const bool trusted = login.trustedConnection && login.user.empty() && login.password.empty();
    if (!login.odbcString.empty() || trusted)
    {
        const std::string text =
            trusted ? "DSN=" + quoteOdbcValue(login.dataSource) +
                          ";Trusted_Connection=" + quoteOdbcValue(*login.trustedConnection) + ";"
                    : login.odbcString;
        std::vector<SQLWCHAR> wide = wideOf(text);
        // The completed string is not asked for: it may echo what the data source holds.
        rc = SQLDriverConnectW(m_dbc.get(), nullptr, wide.data(), SQL_NTS, nullptr, 0, nullptr,
                               SQL_DRIVER_NOPROMPT);
    }
    else
    {
        std::vector<SQLWCHAR> source = wideOf(login.dataSource);
        std::vector<SQLWCHAR> userName = wideOf(login.user);
        std::vector<SQLWCHAR> secret = wideOf(login.password);
        // Lengths given: the driver manager's conversion of a NUL-terminated argument reads past its end.
        const auto length = [](const std::vector<SQLWCHAR>& text)
        { return static_cast<SQLSMALLINT>(text.size() - 1); };
        rc = SQLConnectW(m_dbc.get(), source.data(), length(source), userName.data(), length(userName),
                         secret.data(), length(secret));
        std::fill(secret.begin(), secret.end(), 0);
    }
    std::fill(login.password.begin(), login.password.end(), '\0');
    if (!SQL_SUCCEEDED(rc))
        throw odbcError(m_dbc, "connect", &m_errors);
    m_connected = true;

    SQLWCHAR name[256] = {};
    SQLSMALLINT length = 0;
    m_dbmsName.clear();
    if (SQL_SUCCEEDED(SQLGetInfoW(m_dbc.get(), SQL_DBMS_NAME, name, sizeof name, &length)))
        m_dbmsName = utf16ToAnsi(std::u16string(name, name + std::min<std::size_t>(length / sizeof(SQLWCHAR), 255)));
    m_sqliteStandIn = isSqliteDbms(m_dbmsName);

    if (login.database && !selectsDatabase(m_dbc, *login.database))
    {
        // A driver without databases (the SQLite driver among them) ignores the choice: the data source's
        // own database must not be read in its place.
        SQLDisconnect(m_dbc.get());
        m_connected = false;
        throw ComError(hr::Unspecified, "ODBC",
                       "The data source did not open the database \"" + *login.database + "\".");
    }

    if (isSqlServerDbms(m_dbmsName))
    {
        // The queries' 'YYYY-MM-DD' literals must mean the same under every login language.
        try
        {
            runStatement("SET DATEFORMAT ymd");
        }
        catch (...)
        {
            SQLDisconnect(m_dbc.get());
            m_connected = false;
            throw;
        }
    }
}

void Connection::Close()
{
    if (!m_connected)
        throw closedError();
    m_errors.clear();
    freeStatements();
    const SQLRETURN rc = SQLDisconnect(m_dbc.get());
    if (!SQL_SUCCEEDED(rc))
        throw odbcError(m_dbc, "disconnect", &m_errors);
    m_connected = false;
    m_dbmsName.clear();
    m_sqliteStandIn = false;
}

void Connection::adoptStatement(const std::shared_ptr<OdbcHandle>& statement)
{
    std::erase_if(m_statements, [](const std::weak_ptr<OdbcHandle>& s) { return s.expired(); });
    m_statements.push_back(statement);
}

void Connection::freeStatements() noexcept
{
    for (const auto& weak : m_statements)
        if (auto statement = weak.lock())
            statement->reset();
    m_statements.clear();
}

std::string Connection::sqlForDriver(std::string_view sql) const
{
    if (m_sqliteStandIn)
        return removeSqlServerHints(sql);
    return std::string(sql);
}

void Connection::runStatement(std::string_view sql)
{
    OdbcHandle stmt = OdbcHandle::allocate(OdbcHandle::Statement, &m_dbc);
    std::vector<SQLWCHAR> wide = wideOf(sql);
    const SQLRETURN rc = SQLExecDirectW(stmt.get(), wide.data(), SQL_NTS);
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA)
        throw odbcError(stmt, "run a statement", &m_errors);
}

} // namespace platform::ado
