/*
 * Tests Connection against ODBC data sources from the test configuration. It covers opening,
 * closing and reopening, the defaults, and which settings are frozen while open. It checks how
 * driver-manager and statement failures are raised as ComError and copied into Errors(). It also
 * checks that login values never show up in error text and never add attributes to what the driver
 * receives. allText joins every text a failure exposes, so one find can prove that a password
 * fragment appears nowhere.
 */
#include "platform/ado/Connection.h"

#include "AdoTestSupport.h"
#include "fixtures/OdbcTestConfiguration.h"
#include "platform/ado/ComError.h"
#include "platform/ado/Recordset.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace platform::ado;
using fixtures::OdbcTestConfiguration;

namespace
{

// Holds a semicolon and braces, which need quoting in an ODBC string; the tests search failure
// text for fragments of it.
constexpr const char* kPassword = "Pa;ss{wo}rd-9731";

// Everything a failure shows: the COM error's parts and each driver record.
std::string allText(const ComError& e, const Connection& connection)
{
    // The "|" between parts keeps the end of one text and the start of the next from joining into
    // a false match.
    std::string text = e.Source() + "|" + e.Description() + "|" + e.ErrorMessage() + "|" + e.what();
    for (const Error& error : connection.Errors())
        text += "|" + error.Description + "|" + error.SQLState + "|" + error.Source;
    return text;
}

} // namespace

TEST(Connection, opensTheDataSourceAndReportsItsDbms)
{
    auto connection = adotest::connect(adotest::typeCasesDsn());
    EXPECT_EQ(connection->State(), adStateOpen);
    EXPECT_EQ(connection->Mode(), adModeRead);
    EXPECT_EQ(connection->ConnectionTimeout(), 100);
    EXPECT_EQ(connection->CommandTimeout(), 100);
    EXPECT_EQ(connection->dbmsName(), "SQLite");
    EXPECT_TRUE(connection->isSqliteStandIn());
    EXPECT_TRUE(connection->Errors().empty());
    connection->Close();
    EXPECT_EQ(connection->State(), adStateClosed);
    EXPECT_FALSE(connection->isSqliteStandIn());
    try
    {
        // Closing an already closed connection raises ObjectClosed rather than doing nothing.
        connection->Close();
        FAIL() << "closing twice";
    }
    catch (const ComError& e)
    {
        EXPECT_EQ(e.Error(), hr::ObjectClosed);
    }
    // The same object opens again, as the bridge's reconnect does.
    connection->Open(OdbcTestConfiguration::adoConnectionString(adotest::typeCasesDsn()));
    EXPECT_EQ(connection->State(), adStateOpen);
}

TEST(Connection, defaultsAndSettingsWhileOpen)
{
    Connection connection;
    EXPECT_EQ(connection.State(), adStateClosed);
    EXPECT_EQ(connection.Mode(), adModeUnknown);
    EXPECT_EQ(connection.ConnectionTimeout(), 15);
    EXPECT_EQ(connection.CommandTimeout(), 30);
    connection.SetMode(adModeShareExclusive);
    connection.Open(OdbcTestConfiguration::adoConnectionString(adotest::typeCasesDsn()));
    // Mode is fixed once the connection is open, and Open on an open connection also raises, so
    // reopening needs a Close first.
    EXPECT_THROW(connection.SetMode(adModeRead), ComError);
    EXPECT_THROW(connection.Open(OdbcTestConfiguration::adoConnectionString(adotest::typeCasesDsn())), ComError);
}

// A password with ";" and braces is passed quoted; the connection opens and nothing echoes it.
TEST(Connection, passwordWithSeparatorsConnectsAndIsNeverShown)
{
    Connection connection;
    connection.Open(OdbcTestConfiguration::adoConnectionString(adotest::typeCasesDsn(), "tester", kPassword));
    EXPECT_EQ(connection.State(), adStateOpen);

    Connection missing;
    try
    {
        // A missing data source fails in the driver manager, whose records are then checked for
        // any trace of the password.
        missing.Open(OdbcTestConfiguration::adoConnectionString("NoSuchSource", "tester", kPassword));
        FAIL() << "opened a missing data source";
    }
    catch (const ComError& e)
    {
        EXPECT_EQ(allText(e, missing).find("Pa;ss"), std::string::npos);
        EXPECT_EQ(allText(e, missing).find("9731"), std::string::npos);
    }
}

// User and password reach the driver manager as arguments, never inside a string that the driver parses:
// values that would close a braced value and add an attribute (a DATABASE that makes the SQLite driver open,
// and create, another file) connect as any other login would.
TEST(Connection, userAndPasswordWithSeparatorsAddNoAttribute)
{
    OdbcTestConfiguration::instance().sourceDatabase();
    const TempFolder folder("tarvex-login");
    const std::string planted = folder / "planted.db";
    struct Case
    {
        const char* name;
        std::string user;
        std::string password;
    };
    // Each case hides a DATABASE attribute for the planted file in the user or the password. The
    // forms are those that would end a braced or bare value: closing braces, doubled braces,
    // semicolons, opening braces and equals signs.
    const Case cases[] = {
        {"password closing its braces", "tester", "a};DATABASE=" + planted + ";{"},
        {"user closing its braces", "a};DATABASE=" + planted + ";{", "pw"},
        {"doubled closing braces", "u}}", "p}}};DATABASE=" + planted + ";"},
        {"semicolons", "u;DATABASE=" + planted, "p;DATABASE=" + planted + ";"},
        {"opening braces", "{u", "{p};DATABASE=" + planted},
        {"equals signs", "=u=", "DATABASE=" + planted},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Connection connection;
        connection.SetMode(adModeRead);
        connection.Open(OdbcTestConfiguration::adoConnectionString(OdbcTestConfiguration::kSourceDsn, c.user,
                                                                   c.password));
        ASSERT_EQ(connection.State(), adStateOpen);
        EXPECT_TRUE(connection.isSqliteStandIn());
        // The data source's own database, with its extension loaded.
        auto schools = adotest::query(connection, "SELECT name FROM sqlite_master WHERE name = 'SCHOOLS'");
        ASSERT_FALSE(schools->IsEOF());
        EXPECT_EQ(schools->Fields().Item(0).Value().text(), "SCHOOLS");
        auto description = adotest::query(connection, "SELECT DBO.GetTableEntryDescription(1, 8, 1)");
        EXPECT_EQ(description->Fields().Item(0).Value().text(), "BADARGS");
        EXPECT_FALSE(std::filesystem::exists(planted));
        // An empty folder also shows that no file of any other name was made from a login value.
        EXPECT_EQ(std::filesystem::directory_iterator(folder.Path()), std::filesystem::directory_iterator());
    }
}

// The database part selects the connection's current catalog, which the driver must then report: the SQLite
// driver has none and would read its data source's own file, so the connection fails instead, and the name
// never reaches the driver as an attribute (the SQLite driver would open, and create, that file).
TEST(Connection, aDatabaseThatTheDriverDoesNotSelect_failsTheConnection)
{
    OdbcTestConfiguration::instance().sourceDatabase();
    const TempFolder folder("tarvex-login");
    const std::string planted = folder / "planted.db";
    // The Database part names a file in the temp folder, so a driver that took it as an attribute
    // would create the file the check below looks for.
    const std::string source = std::string("Provider=MSDASQL;Persist Security Info=False;Data Source=") +
                               OdbcTestConfiguration::kSourceDsn + ";Database=" + planted;
    // A user login and a trusted login must both fail the same way, so the database check does not
    // depend on the kind of login.
    for (const std::string& login :
         {std::string(";User ID=tester;Password=pw;"), std::string(";Trusted_Connection=yes;")})
    {
        SCOPED_TRACE(login);
        Connection connection;
        try
        {
            connection.Open(source + login);
            FAIL() << "opened";
        }
        catch (const ComError& e)
        {
            EXPECT_EQ(e.Error(), hr::Unspecified);
            EXPECT_EQ(e.Description(), "The data source did not open the database \"" + planted + "\".");
        }
        EXPECT_EQ(connection.State(), adStateClosed);
        EXPECT_FALSE(std::filesystem::exists(planted));
    }
}

TEST(Connection, missingDataSourceGivesTheDriverManagersRecord)
{
    Connection connection;
    try
    {
        connection.Open(OdbcTestConfiguration::adoConnectionString("NoSuchSource", "tester", kPassword));
        FAIL() << "opened a missing data source";
    }
    catch (const ComError& e)
    {
        EXPECT_EQ(e.Error(), hr::Unspecified);
        // hex gives the HRESULT as eight hex digits without a prefix.
        EXPECT_EQ(ComError::hex(e.Error()), "80004005");
        EXPECT_EQ(e.ErrorMessage(), "Unspecified error");
        EXPECT_EQ(e.Source(), "ODBC");
        EXPECT_NE(e.Description().find("Data source name not found"), std::string::npos);
        ASSERT_FALSE(connection.Errors().empty());
        // IM002 is the ODBC driver manager's state for an unknown data source name, so this record
        // comes from the manager rather than a driver.
        EXPECT_EQ(connection.Errors().front().SQLState, "IM002");
        EXPECT_EQ(connection.Errors().front().Number, hr::Unspecified);
        EXPECT_EQ(connection.Errors().front().Description, e.Description());
    }
    EXPECT_EQ(connection.State(), adStateClosed);
}

TEST(Connection, statementFailuresFillErrorsAndRaise)
{
    OdbcTestConfiguration::instance().sourceDatabase();
    auto connection = adotest::connect(OdbcTestConfiguration::kSourceDsn);
    struct Case
    {
        const char* name;
        const char* sql;
        const char* message;
    };
    // The expected texts are fragments of SQLite's messages, found with find so that any prefix
    // the driver adds does not matter.
    const Case cases[] = {
        {"bad statement", "SELEKT * FROM SCHOOLS", "syntax error"},
        {"missing table", "SELECT * FROM \"NOSUCHTABLE\" T WITH (NOLOCK)  ", "no such table: NOSUCHTABLE"},
        {"missing column", "SELECT NOSUCHCOLUMN FROM SCHOOLS", "no such column: NOSUCHCOLUMN"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Recordset rs;
        rs.SetCursorLocation(adUseClient);
        try
        {
            rs.Open(c.sql, *connection);
            FAIL() << "the statement ran";
        }
        catch (const ComError& e)
        {
            // Statement failures are checked only for a full eight-digit code, not for a
            // particular value.
            EXPECT_EQ(ComError::hex(e.Error()).size(), 8u);
            EXPECT_NE(e.Description().find(c.message), std::string::npos) << e.Description();
            ASSERT_FALSE(connection->Errors().empty());
            EXPECT_EQ(connection->Errors().front().Description, e.Description());
            EXPECT_EQ(connection->Errors().front().SQLState.size(), 5u);
            // The connection was opened with the test password from connect, and no failure text
            // may repeat it.
            EXPECT_EQ(allText(e, *connection).find("s3cret"), std::string::npos);
        }
        // rs is declared inside the loop, so each case starts from a new closed recordset, and a
        // failed Open must leave it closed.
        EXPECT_EQ(rs.State(), adStateClosed);
    }
    // A later success clears the records.
    auto rs = adotest::query(*connection, "SELECT 1");
    EXPECT_TRUE(connection->Errors().empty());
}
