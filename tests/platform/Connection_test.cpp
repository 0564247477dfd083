#include "platform/ado/Connection.h"

#include "AdoTestSupport.h"
#include "fixtures/OdbcTestConfiguration.h"
#include "platform/ado/ComError.h"
#include "platform/ado/Recordset.h"

#include <gtest/gtest.h>

using namespace platform::ado;
using fixtures::OdbcTestConfiguration;

namespace
{

constexpr const char* kPassword = "Pa;ss{wo}rd-9731";

// Everything a failure shows: the COM error's parts and each driver record.
std::string allText(const ComError& e, const Connection& connection)
{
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
        missing.Open(OdbcTestConfiguration::adoConnectionString("NoSuchSource", "tester", kPassword));
        FAIL() << "opened a missing data source";
    }
    catch (const ComError& e)
    {
        EXPECT_EQ(allText(e, missing).find("Pa;ss"), std::string::npos);
        EXPECT_EQ(allText(e, missing).find("9731"), std::string::npos);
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
        EXPECT_EQ(ComError::hex(e.Error()), "80004005");
        EXPECT_EQ(e.ErrorMessage(), "Unspecified error");
        EXPECT_EQ(e.Source(), "ODBC");
        EXPECT_NE(e.Description().find("Data source name not found"), std::string::npos);
        ASSERT_FALSE(connection.Errors().empty());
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
            EXPECT_EQ(ComError::hex(e.Error()).size(), 8u);
            EXPECT_NE(e.Description().find(c.message), std::string::npos) << e.Description();
            ASSERT_FALSE(connection->Errors().empty());
            EXPECT_EQ(connection->Errors().front().Description, e.Description());
            EXPECT_EQ(connection->Errors().front().SQLState.size(), 5u);
            EXPECT_EQ(allText(e, *connection).find("s3cret"), std::string::npos);
        }
        EXPECT_EQ(rs.State(), adStateClosed);
    }
    // A later success clears the records.
    auto rs = adotest::query(*connection, "SELECT 1");
    EXPECT_TRUE(connection->Errors().empty());
}
