/*
 * Tests toOdbcLogin, which splits an ADO connection string for the MSDASQL provider into data
 * source, user, password, database and trusted-connection parts, or passes a plain ODBC string
 * through whole in odbcString. It also tests quoteOdbcValue, which braces a value for use inside
 * an ODBC string. Other providers raise a ComError with ProviderNotFound, whose description names
 * MSDASQL but never copies the input.
 */
#include "platform/ado/ConnectionString.h"

#include "platform/ado/AdoEnums.h"
#include "platform/ado/ComError.h"

#include <gtest/gtest.h>

using namespace platform::ado;

// The parts of the MSDASQL form; user and password are whole values, whatever they hold.
TEST(ConnectionString, msdasqlFormGivesItsParts)
{
    struct Case
    {
        const char* name;
        const char* ado;
        // As the cases show, the aggregate is given in the order odbcString, dataSource, user,
        // password, database, trustedConnection. The last two are optional, and none means the key
        // was absent.
        OdbcLogin login;
    };
    const std::nullopt_t none = std::nullopt;
    // User and password values run to the next known key or to the end, not to the next semicolon.
    // So "User ID=a;b;Password" yields "a;b", and "Password=ab;;" yields "ab;" because only the
    // final separator is dropped. Braces are kept as text, and values are not trimmed: "dsn "
    // keeps its space.
    const Case cases[] = {
        {"user and password",
         "Provider=MSDASQL;Persist Security Info=False;Data Source=School;User ID=sa;Password=pw;",
         {"", "School", "sa", "pw", none, none}},
        {"user without password",
         "Provider=MSDASQL;Persist Security Info=False;Data Source=School;User ID=sa;",
         {"", "School", "sa", "", none, none}},
        {"no user: trusted",
         "Provider=MSDASQL;Persist Security Info=False;Data Source=School;Trusted_Connection=yes;",
         {"", "School", "", "", none, "yes"}},
        {"database part",
         "Provider=MSDASQL;Persist Security Info=False;Data Source=School;Database=EE7;User "
         "ID=sa;Password=pw;",
         {"", "School", "sa", "pw", "EE7", none}},
        {"database, trusted",
         "Provider=MSDASQL;Persist Security Info=False;Data Source=dsn ;Database=my "
         "db;Trusted_Connection=yes;",
         {"", "dsn ", "", "", "my db", "yes"}},
        {"password with semicolons and braces",
         "Provider=MSDASQL;Persist Security Info=False;Data Source=School;User ID=sa;Password=a;b{c}d;",
         {"", "School", "sa", "a;b{c}d", none, none}},
        {"password that tries to add an attribute",
         "Provider=MSDASQL;Persist Security Info=False;Data Source=School;User "
         "ID=sa;Password=x};Database=/tmp/o.db;{;",
         {"", "School", "sa", "x};Database=/tmp/o.db;{", none, none}},
        {"password ending in a semicolon",
         "Provider=MSDASQL;Data Source=School;User ID=sa;Password=ab;;",
         {"", "School", "sa", "ab;", none, none}},
        {"user name with a semicolon",
         "Provider=MSDASQL;Data Source=School;User ID=a;b;Password=pw;",
         {"", "School", "a;b", "pw", none, none}},
        {"keys in other letter case",
         "provider=msdasql;data source=School;user id=sa;password=pw;",
         {"", "School", "sa", "pw", none, none}},
        {"provider with version",
         "Provider=MSDASQL.1;Data Source=School;",
         {"", "School", "", "", none, none}},
        {"plain ODBC string passes",
         "DSN=School;UID=sa;PWD=pw;",
         {"DSN=School;UID=sa;PWD=pw;", "", "", "", none, none}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const OdbcLogin login = toOdbcLogin(c.ado);
        EXPECT_EQ(login.odbcString, c.login.odbcString);
        EXPECT_EQ(login.dataSource, c.login.dataSource);
        EXPECT_EQ(login.user, c.login.user);
        EXPECT_EQ(login.password, c.login.password);
        EXPECT_EQ(login.database, c.login.database);
        EXPECT_EQ(login.trustedConnection, c.login.trustedConnection);
    }
}

TEST(ConnectionString, otherProvidersFailWithoutShowingTheString)
{
    // Each string carries a password, so the test can check that the error text never repeats the
    // input.
    for (const char* text : {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=C:\\db;Password=hunter22;",
                             "Provider=OraOLEDB.Oracle;Data Source=x;User ID=u;Password=hunter22;"})
    {
        SCOPED_TRACE(text);
        try
        {
            toOdbcLogin(text);
            FAIL() << "no error";
        }
        catch (const ComError& e)
        {
            EXPECT_EQ(e.Error(), hr::ProviderNotFound);
            EXPECT_NE(e.Description().find("MSDASQL"), std::string::npos);
            EXPECT_EQ(e.Description().find("hunter22"), std::string::npos);
        }
    }
}

TEST(ConnectionString, quotesOnlyValuesThatNeedIt)
{
    // Only values that need it get braces. Inside braces a closing brace is doubled, so "}"
    // becomes "{}}}", while an opening brace stays single.
    EXPECT_EQ(quoteOdbcValue("plain value"), "plain value");
    EXPECT_EQ(quoteOdbcValue("a;b"), "{a;b}");
    EXPECT_EQ(quoteOdbcValue("}"), "{}}}");
    EXPECT_EQ(quoteOdbcValue("{"), "{{}");
}
