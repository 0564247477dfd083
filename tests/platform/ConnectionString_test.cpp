#include "platform/ado/ConnectionString.h"

#include "platform/ado/AdoEnums.h"
#include "platform/ado/ComError.h"

#include <gtest/gtest.h>

using namespace platform::ado;

TEST(ConnectionString, msdasqlFormBecomesOdbcAttributes)
{
    struct Case
    {
        const char* name;
        const char* ado;
        const char* odbc;
    };
    const Case cases[] = {
        {"user and password", "Provider=MSDASQL;Persist Security Info=False;Data Source=School;User ID=sa;Password=pw;",
         "DSN=School;UID=sa;PWD=pw;"},
        {"user without password", "Provider=MSDASQL;Persist Security Info=False;Data Source=School;User ID=sa;",
         "DSN=School;UID=sa;"},
        {"no user: trusted", "Provider=MSDASQL;Persist Security Info=False;Data Source=School;Trusted_Connection=yes;",
         "DSN=School;Trusted_Connection=yes;"},
        {"database part", "Provider=MSDASQL;Persist Security Info=False;Data Source=School;Database=EE7;User ID=sa;Password=pw;",
         "DSN=School;DATABASE=EE7;UID=sa;PWD=pw;"},
        {"database, trusted", "Provider=MSDASQL;Persist Security Info=False;Data Source=dsn ;Database=my db;Trusted_Connection=yes;",
         "DSN=dsn ;DATABASE=my db;Trusted_Connection=yes;"},
        {"password with semicolons and braces",
         "Provider=MSDASQL;Persist Security Info=False;Data Source=School;User ID=sa;Password=a;b{c}d;",
         "DSN=School;UID=sa;PWD={a;b{c}}d};"},
        {"password that tries to add an attribute",
         "Provider=MSDASQL;Persist Security Info=False;Data Source=School;User ID=sa;Password=x;Database=/tmp/other.db;",
         "DSN=School;UID=sa;PWD={x;Database=/tmp/other.db};"},
        {"password ending in a semicolon", "Provider=MSDASQL;Data Source=School;User ID=sa;Password=ab;;",
         "DSN=School;UID=sa;PWD={ab;};"},
        {"user name with a semicolon", "Provider=MSDASQL;Data Source=School;User ID=a;b;Password=pw;",
         "DSN=School;UID={a;b};PWD=pw;"},
        {"database with braces", "Provider=MSDASQL;Data Source=School;Database={x};User ID=sa;",
         "DSN=School;DATABASE={{x}}};UID=sa;"},
        {"keys in other letter case", "provider=msdasql;data source=School;user id=sa;password=pw;",
         "DSN=School;UID=sa;PWD=pw;"},
        {"provider with version", "Provider=MSDASQL.1;Data Source=School;", "DSN=School;"},
        {"plain ODBC string passes", "DSN=School;UID=sa;PWD=pw;", "DSN=School;UID=sa;PWD=pw;"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(toOdbcConnectionString(c.ado), c.odbc);
    }
}

TEST(ConnectionString, otherProvidersFailWithoutShowingTheString)
{
    for (const char* text : {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=C:\\db;Password=hunter22;",
                             "Provider=OraOLEDB.Oracle;Data Source=x;User ID=u;Password=hunter22;"})
    {
        SCOPED_TRACE(text);
        try
        {
            toOdbcConnectionString(text);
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
    EXPECT_EQ(quoteOdbcValue("plain value"), "plain value");
    EXPECT_EQ(quoteOdbcValue("a;b"), "{a;b}");
    EXPECT_EQ(quoteOdbcValue("}"), "{}}}");
    EXPECT_EQ(quoteOdbcValue("{"), "{{}");
}
