// The SQL Server text of the bridge against the SQLite stand-in, through the real driver manager and driver.

#include "AdoTestSupport.h"
#include "fixtures/OdbcTestConfiguration.h"
#include "platform/CodePage.h"
#include "platform/ado/ComError.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace platform::ado;
using fixtures::OdbcTestConfiguration;

namespace
{

// Gives each test the source database's path and a fresh connection to its DSN.
class StandInDatabase : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_path = OdbcTestConfiguration::instance().sourceDatabase();
        m_connection = adotest::connect(OdbcTestConfiguration::kSourceDsn);
    }

    // Every row of a query through the layer, each value as text (1252), NULL as "NULL".
    std::vector<std::vector<std::string>> rowsOf(const std::string& sql)
    {
        auto rs = adotest::query(*m_connection, sql);
        std::vector<std::vector<std::string>> rows;
        for (; !rs->IsEOF(); rs->MoveNext())
        {
            std::vector<std::string> row;
            for (long i = 0; i < rs->Fields().Count(); ++i)
            {
                // Only text and the signed 2-, 4- and 8-byte integer kinds are turned into
                // strings. Any other kind becomes "?", so a comparison with SQLite's text fails on
                // it.
                const Variant& v = rs->Fields().Item(static_cast<int>(i)).Value();
                if (v.isNull())
                    row.emplace_back("NULL");
                else if (v.vt() == VT_BSTR)
                    row.push_back(v.text());
                else if (v.vt() == VT_I4 || v.vt() == VT_I8 || v.vt() == VT_I2)
                    row.push_back(std::to_string(v.signedValue()));
                else
                    row.emplace_back("?");
            }
            rows.push_back(std::move(row));
        }
        return rows;
    }

    // The same query straight through SQLite, its text converted to 1252 as the layer delivers it.
    std::vector<std::vector<std::string>> expectedRows(const std::string& sql)
    {
        // querySql gives UTF-8 text, which utf8ToAnsi converts so it compares equal to the 1252
        // text from rowsOf.
        auto rows = fixtures::querySql(m_path, sql);
        for (auto& row : rows)
            for (auto& value : row)
                value = platform::utf8ToAnsi(value);
        return rows;
    }

    std::string m_path;
    std::unique_ptr<Connection> m_connection;
};

// Orders rows for comparing queries that have no ORDER BY.
std::vector<std::vector<std::string>> sorted(std::vector<std::vector<std::string>> rows)
{
    std::sort(rows.begin(), rows.end());
    return rows;
}

} // namespace

TEST_F(StandInDatabase, firstWorkedExampleRunsUnchanged)
{
    const auto rows = rowsOf(R"(SELECT SCH."SCHOOLSID", SCH."DESCRIPTION" FROM "SCHOOLS" SCH WITH (NOLOCK)   WHERE )"
                             R"(SCH."SCHOOLSID" = '1' AND SCH."DESCRIPTION" IS NOT NULL ORDER BY SCH."DESCRIPTION")");
    ASSERT_EQ(rows.size(), 1u);
    // \xE9 is é in 1252.
    EXPECT_EQ(rows[0], (std::vector<std::string>{"1", "Veldmoor Acad\xE9mie"}));
}

TEST_F(StandInDatabase, secondWorkedExampleRunsUnchanged)
{
    // Here the hint is the bare "(NOLOCK)" after the join alias.
    const auto rows =
        rowsOf(R"(SELECT med."PHYSICIANNAME" FROM "EA7RECORDMEDICAL" med INNER JOIN "EA7APPLICATIONSENROLLMENTS" enr )"
               R"((NOLOCK)  ON med."EA7RECORDSID" =enr."EA7RECORDSID"   WHERE enr."SCHOOLSID" = '1')");
    // The same question written in plain SQLite SQL, read without the layer.
    const auto expected = expectedRows(
        "SELECT med.PHYSICIANNAME FROM EA7RECORDMEDICAL med JOIN EA7APPLICATIONSENROLLMENTS enr "
        "ON med.EA7RECORDSID = enr.EA7RECORDSID WHERE enr.SCHOOLSID = 1");
    ASSERT_GT(expected.size(), 5u);
    EXPECT_EQ(sorted(rows), sorted(expected));
    // Rows without medical details are part of the answer too.
    EXPECT_NE(std::count(rows.begin(), rows.end(), std::vector<std::string>{"NULL"}), 0);
}

TEST_F(StandInDatabase, databaseFunctionWithOwnerPrefix)
{
    const auto rows = rowsOf(R"(SELECT addlinkphone."PHONESID", DBO.GetTableEntryDescription( addlinkphone."PHONETYPE" ,8,0) )"
                             R"(FROM "ADDRESSLINKPHONES" addlinkphone WITH (NOLOCK)   ORDER BY addlinkphone."PHONESID")");
    // The function's result is expected to equal the DESCRIPTION of the TABLEENTRIES row whose ID
    // is the phone type.
    const auto expected = expectedRows("SELECT P.PHONESID, T.DESCRIPTION FROM ADDRESSLINKPHONES P JOIN TABLEENTRIES T "
                                       "ON T.TABLEENTRIESID = P.PHONETYPE ORDER BY P.PHONESID");
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(rows, expected);
    // Other arguments than the bridge's 8 and 0 are caught.
    EXPECT_EQ(rowsOf("SELECT DBO.GetTableEntryDescription(701, 8, 1)")[0][0], "BADARGS");
    // A NULL entry ID gives NULL, which rowsOf shows as "NULL".
    EXPECT_EQ(rowsOf("SELECT DBO.GetTableEntryDescription(NULL, 8, 0)")[0][0], "NULL");
}

TEST_F(StandInDatabase, catalogueQueriesOfTheExistenceChecks)
{
    struct Case
    {
        const char* name;
        const char* table;
        std::size_t rows;
    };
    const Case tables[] = {
        {"table", "SCHOOLS", 1}, {"other letter case", "schools", 1}, {"view", "STUDENTNAMES", 1}, {"missing", "NOSUCH", 0}};
    for (const Case& c : tables)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rowsOf(std::string("SELECT name FROM sysobjects WHERE (xtype = 'U' OR xtype = 'V') AND "
                                     "UPPER(name) = UPPER('") + c.table + "')")
                      .size(),
                  c.rows);
    }
    // Counts the columns of the given name in the given table, in any letter case.
    const auto field = [this](const char* table, const char* column) {
        return rowsOf(std::string("SELECT syscolumns.name FROM syscolumns JOIN sysobjects ON syscolumns.id=sysobjects.id "
                                  "WHERE UPPER(sysobjects.name) = UPPER('") + table + "') AND UPPER(syscolumns.name) = UPPER('" +
                      column + "')")
            .size();
    };
    EXPECT_EQ(field("EA7RECORDS", "photo"), 1u);
    EXPECT_EQ(field("ea7records", "LASTNAME"), 1u);
    EXPECT_EQ(field("EA7RECORDS", "NOSUCHCOLUMN"), 0u);
    // LASTNAME exists, but not in SCHOOLS, so the join to the table's row is what decides the
    // answer.
    EXPECT_EQ(field("SCHOOLS", "LASTNAME"), 0u);
}

TEST_F(StandInDatabase, textComparesWithoutLetterCaseAndKeepsLineBreaks)
{
    // The lower-case 'enrolled' matches a stored description regardless of case, and only entry
    // 101 matches.
    EXPECT_EQ(rowsOf(R"(SELECT TBL."TABLEENTRIESID" FROM "TABLEENTRIES" TBL WITH (NOLOCK)   WHERE TBL."Description" = 'enrolled')"),
              (std::vector<std::vector<std::string>>{{"101"}}));
    const auto blocks = rowsOf(R"(SELECT A."ADDRESSBLOCK" FROM "ADDRESS" A WITH (NOLOCK)  )");
    // At least one address block must still hold a CR LF line break.
    EXPECT_TRUE(std::any_of(blocks.begin(), blocks.end(),
                            [](const auto& row) { return row[0].find("\r\n") != std::string::npos; }));
}

// The photo of record 1 arrives with exactly its stored size and bytes.
TEST_F(StandInDatabase, photoOfExactlyItsSize)
{
    auto rs = adotest::query(*m_connection, R"(SELECT R."PHOTO" FROM "EA7RECORDS" R WITH (NOLOCK)   WHERE R."EA7RECORDSID" = '1')");
    const Field photo = rs->Fields().Item("PHOTO");
    const auto expected = fixtures::querySql(m_path, "SELECT LENGTH(PHOTO), HEX(PHOTO) FROM EA7RECORDS WHERE EA7RECORDSID = 1");
    EXPECT_EQ(photo.ActualSize(), std::stoll(expected[0][0]));
    std::string hex;
    // Builds upper-case hex to match what SQLite's HEX() returns.
    for (std::uint8_t b : photo.Value().bytes())
    {
        static const char digits[] = "0123456789ABCDEF";
        hex += digits[b >> 4];
        hex += digits[b & 15];
    }
    EXPECT_EQ(hex, expected[0][1]);
}
