#include "platform/ado/StandInSql.h"

#include <gtest/gtest.h>

using namespace platform::ado;

TEST(StandInSql, removesHintsAndOwnerPrefixOutsideQuotes)
{
    struct Case
    {
        const char* name;
        const char* sql;
        const char* expected;
    };
    // Only the hint's own text goes; the spaces around it stay. "SCH WITH (NOLOCK)   WHERE"
    // becomes "SCH" followed by four spaces and "WHERE": one space before the hint and three after
    // it.
    const Case cases[] = {
        {"table hint before WHERE",
         R"(SELECT SCH."SCHOOLSID" FROM "SCHOOLS" SCH WITH (NOLOCK)   WHERE SCH."SCHOOLSID" = '1')",
         R"(SELECT SCH."SCHOOLSID" FROM "SCHOOLS" SCH    WHERE SCH."SCHOOLSID" = '1')"},
        {"hint at the end", R"(SELECT X FROM "SCHOOLS" SCH WITH (NOLOCK)  )", R"(SELECT X FROM "SCHOOLS" SCH   )"},
        {"two tables", R"(FROM "A" a WITH (NOLOCK) , "B" b WITH (NOLOCK)  )", R"(FROM "A" a  , "B" b   )"},
        {"join hint", R"(INNER JOIN "E" enr (NOLOCK)  ON a = b)", R"(INNER JOIN "E" enr   ON a = b)"},
        {"owner prefix", R"(SELECT DBO.GetTableEntryDescription( x."PHONETYPE" ,8,0) FROM T)",
         R"(SELECT GetTableEntryDescription( x."PHONETYPE" ,8,0) FROM T)"},
        {"owner prefix in lower case", "SELECT dbo.F(1)", "SELECT F(1)"},
        {"literal keeps its text", R"(WHERE A = ' WITH (NOLOCK) DBO.x' AND B = 'it''s DBO.y')",
         R"(WHERE A = ' WITH (NOLOCK) DBO.x' AND B = 'it''s DBO.y')"},
        {"quoted name keeps its text", R"(SELECT "DBO.COL" FROM T)", R"(SELECT "DBO.COL" FROM T)"},
        {"prefix inside a longer name stays", "SELECT XDBO.Y, MYDBO.Z FROM T", "SELECT XDBO.Y, MYDBO.Z FROM T"},
        {"nothing to do", "SELECT 1", "SELECT 1"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(removeSqlServerHints(c.sql), c.expected);
    }
}

TEST(StandInSql, onlyTheSqliteStandInIsRewrittenAndOnlySqlServerGetsTheDateFormat)
{
    // Any other DBMS name, such as PostgreSQL or Oracle, counts as neither SQLite nor SQL Server.
    EXPECT_TRUE(isSqliteDbms("SQLite"));
    EXPECT_FALSE(isSqliteDbms("Microsoft SQL Server"));
    EXPECT_FALSE(isSqliteDbms("PostgreSQL"));
    EXPECT_TRUE(isSqlServerDbms("Microsoft SQL Server"));
    EXPECT_FALSE(isSqlServerDbms("SQLite"));
    EXPECT_FALSE(isSqlServerDbms("Oracle"));
}
