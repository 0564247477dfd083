/*
 * Shared helpers for the ADO tests. typeCasesDsn builds one SQLite table of typed cases and
 * registers it as a data source. connect opens a read-only connection to any data source name the
 * ODBC test configuration knows. query runs SQL text into a client-side, static, read-only
 * recordset.
 */
#include "AdoTestSupport.h"

#include "fixtures/OdbcTestConfiguration.h"

namespace adotest
{

using namespace platform::ado;

const std::string& typeCasesDsn()
{
    // The lambda runs only on the first call, so the file is filled and the data source added once
    // per process; later calls return the stored name. Row 1 fills every column, row 2 only the
    // key so the rest are NULL, and row 3 holds values past the SMALLINT and 32-bit INTEGER
    // ranges.
    static const std::string dsn = [] {
        auto& odbc = fixtures::OdbcTestConfiguration::instance();
        const std::string path = odbc.folder() + "/typecases.db";
        fixtures::runSql(path,
                         "CREATE TABLE TYPECASES (ID INTEGER PRIMARY KEY, I INTEGER, SI SMALLINT, TI TINYINT, "
                         "BI BIGINT, B BIT, D DATETIME, DD DATE, T TIME, N NUMERIC(10,2), R REAL, "
                         "V VARCHAR(40) COLLATE NOCASE, TX TEXT COLLATE NOCASE, BL BLOB);"
                         "INSERT INTO TYPECASES VALUES (1, 42, -7, 100, 1234567890123, 1, '2014-10-05 08:30:15', "
                         "'1900-01-01', '08:30:00', -12.50, 3.14159, 'Zoë Dvořák', 'line1' || char(13, 10) || "
                         "'line2', x'00FF10');"
                         "INSERT INTO TYPECASES (ID) VALUES (2);"
                         "INSERT INTO TYPECASES (ID, I, SI) VALUES (3, 99999999999, 40000);");
        odbc.addDataSource("TypeCases", path);
        return std::string("TypeCases");
    }();
    return dsn;
}

std::unique_ptr<Connection> connect(const std::string& dsn)
{
    fixtures::OdbcTestConfiguration::instance();
    auto connection = std::make_unique<Connection>();
    connection->SetMode(adModeRead);
    connection->SetConnectionTimeout(100);
    connection->SetCommandTimeout(100);
    connection->Open(fixtures::OdbcTestConfiguration::adoConnectionString(dsn, "tester", "s3cret-pass"));
    return connection;
}

std::unique_ptr<Recordset> query(Connection& connection, const std::string& sql)
{
    auto recordset = std::make_unique<Recordset>();
    recordset->SetCursorLocation(adUseClient);
    recordset->SetCursorType(adOpenStatic);
    recordset->Open(sql, connection, adOpenStatic, adLockReadOnly, adCmdText);
    return recordset;
}

} // namespace adotest
