// The database kinds: names and connection strings of every kind, password masking, and the MSSQL catalogue
// queries run against the synthetic source database through the real driver manager and SQLite driver.

#include "QueryModelTask_support.h"

#include "fixtures/OdbcTestConfiguration.h"
#include "foundation/XException.h"

#include <gtest/gtest.h>

#include <algorithm>

using fixtures::OdbcTestConfiguration;

namespace
{

bool Contains(const std::vector<std::string>& lines, const std::string& line)
{
    // This is an exact, whole-line match; a line that only contains the text does not count.
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

struct KindCase
{
    int kind;
    const char* name;
    const char* withLogin;    // source "src", user "u", password "p"
    const char* withoutLogin; // user and password null
};

// Kind 17 is missing from the table because it has a name, Mimer, but no connection string; the
// next test shows the throw. Kind 1 ignores the source and the login and embeds the data path
// instead. Kinds 6, 20 and 21 still write empty user and password keys when no login is given.
// Kind 5 switches to Trusted_Connection=yes when there is no login.
const KindCase kKinds[] = {
    {1, "dBase IV (ODBC)", "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/data/;Extended Properties=dBASE IV;",
     "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/data/;Extended Properties=dBASE IV;"},
    {2, "dBase IV (XBase)", "src", "src"},
    {3, "FoxPro (ODBC)", "Persist Security Info=False;Data Source=src;Collating Sequence=machine;User ID=u;Password=p;",
     "Persist Security Info=False;Data Source=src;Collating Sequence=machine;"},
    {4, "FoxPro (DBF)", "Provider=VFPOLEDB.1;Data Source=src;Collating Sequence=MACHINE",
     "Provider=VFPOLEDB.1;Data Source=src;Collating Sequence=MACHINE"},
    {5, "MSSQL", "Provider=MSDASQL;Persist Security Info=False;Data Source=src;User ID=u;Password=p;",
     "Provider=MSDASQL;Persist Security Info=False;Data Source=src;Trusted_Connection=yes;"},
    {6, "MySQL", "Data Source=src;User Id=u;Password=p;", "Data Source=src;User Id=;Password=;"},
    {7, "SQLite", "Database=src", "Database=src"},
    {8, "DB2", "DB2OLEDB", "DB2OLEDB"},
    {9, "Access", "Persist Security Info=False;Data Source=src;User ID=u;Password=p",
     "Persist Security Info=False;Data Source=src"},
    {10, "Postgres", "DSN=src;UID=u;PWD=p", "DSN=src"},
    {11, "Oracle (ODBC)", "Data Source=src;User ID=u;Password=p;Persist Security Info=True;",
     "Data Source=src;Persist Security Info=True;"},
    {12, "Oracle (OLE)", "Provider=OraOLEDB.Oracle;Data Source=src;User ID=u;Password=p;Persist Security Info=True;",
     "Provider=OraOLEDB.Oracle;Data Source=src;Persist Security Info=True;"},
    {13, "Oracle Microsoft OLE (MSDAORA)",
     "Provider=MSDAORA;Data Source=src;User ID=u;Password=p;Persist Security Info=True;",
     "Provider=MSDAORA;Data Source=src;Persist Security Info=True;"},
    {14, "Sybase (OLE)", "Provider=Sybase ASE OLE DB Provider;Data source=src;User Id=u;Password=p;",
     "Provider=Sybase ASE OLE DB Provider;Data source=src;"},
    {15, "Sybase ODBC", "DSN=src;UID=u;PWD=p;", "DSN=src;"},
    {16, "Progress", "DSN=src;UID=u;PWD=p", "DSN=src"},
    {18, "Informix", "DSN=src;UID=u;PWD=p;ISOLATIONLEVEL=1;", "DSN=src;ISOLATIONLEVEL=1;"},
    {19, "Top Speed", "DSN=src;UID=u;PWD=p", "DSN=src"},
    {20, "Lotus Notes", "DSN=src;Uid=u;Pwd=p;", "DSN=src;Uid=;Pwd=;"},
    {21, "CA-Datacom", "DSN=src;Uid=u;Pwd=p;", "DSN=src;Uid=;Pwd=;"},
};

} // namespace

TEST(ODBCDataAccessKinds, nameAndConnectionStringOfEveryKind)
{
    // Each kind gets its own task, so log lines from one kind cannot satisfy the check for
    // another.
    for (const KindCase& row : kKinds)
    {
        SCOPED_TRACE(row.kind);
        QueryModelTask task(row.kind);
        // SetDataPath matters only to kind 1, whose connection string holds "/data/" in place of
        // the source.
        task.SetDataPath("/data/");
        EXPECT_STREQ(task.GetDatabaseTypeName(), row.name);
        EXPECT_EQ(task.BuildConnectionString("src", "u", "p"), row.withLogin);
        EXPECT_EQ(task.BuildConnectionString("src", nullptr, nullptr), row.withoutLogin);
        // LogLines(8) returns the level-8 lines as "level||message". Building a connection string
        // always logs the kind's name at that level.
        EXPECT_TRUE(Contains(task.LogLines(8), std::string("8||Build Connection String for: ") + row.name));
    }
    EXPECT_STREQ(ODBCDataAccess::DatabaseTypeName(17), "Mimer");
    // Only 1 to 21 have names; 0, 22, 23 and -1 all answer the empty string.
    for (const int kind : {0, 22, 23, -1})
        EXPECT_STREQ(ODBCDataAccess::DatabaseTypeName(kind), "");
}

TEST(ODBCDataAccessKinds, kindsWithoutConnectionStringThrow)
{
    // Kind 0 has its own message. Kind 17 (named) and kind 22 (unnamed) share the "not yet
    // defined" message.
    const std::pair<int, const char*> cases[] = {
        {0, "Can't build connection string for unknown database type."},
        {17, "Database type not yet defined for BuildConnectionString, please define."},
        {22, "Database type not yet defined for BuildConnectionString, please define."},
    };
    for (const auto& [kind, message] : cases)
    {
        SCOPED_TRACE(kind);
        QueryModelTask task(kind);
        try
        {
            task.BuildConnectionString("src", "u", "p");
            // ADD_FAILURE is used instead of FAIL, so the loop goes on to check the remaining
            // kinds.
            ADD_FAILURE() << "no connection string expected";
        }
        catch (const XException& error)
        {
            EXPECT_STREQ(error.what(), message);
        }
        // The same message also reaches the level-8 log, not only the exception.
        EXPECT_TRUE(Contains(task.LogLines(8), std::string("8||") + message));
    }
}

TEST(ODBCDataAccessKinds, mssqlSourceSelectsDatabaseAndLogin)
{
    // The default task is the MSSQL kind, as the MSDASQL provider in the results shows.
    QueryModelTask task;
    // The source is split at its first ";". The data source "dsn " keeps its trailing space, while
    // the database part is trimmed to "db". An empty user selects the trusted connection, and the
    // given password is dropped.
    EXPECT_EQ(task.BuildConnectionString("dsn ;  db ", "", "secret"),
              "Provider=MSDASQL;Persist Security Info=False;Data Source=dsn ;Database=db;Trusted_Connection=yes;");
    // A user with an empty password writes no Password key at all.
    EXPECT_EQ(task.BuildConnectionString("dsn", "u", ""),
              "Provider=MSDASQL;Persist Security Info=False;Data Source=dsn;User ID=u;");
    // A trailing ";" with nothing after it adds no Database key.
    EXPECT_EQ(task.BuildConnectionString("dsn;", "u", "p"),
              "Provider=MSDASQL;Persist Security Info=False;Data Source=dsn;User ID=u;Password=p;");
    // The dropped password must not appear in any log line either.
    for (const std::string& line : task.LogLines())
        EXPECT_EQ(line.find("secret"), std::string::npos) << line;
}

TEST(ODBCDataAccessKinds, passwordValuesAreMasked)
{
    // Each password value is replaced character for character by "*", so "secret" becomes
    // "******". The key is found in any letter case, as PASSWORD, Password, password, PWD or Pwd.
    // An empty value stays empty, and a string with no password key is left unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"Provider=MSDASQL;Data Source=d;User ID=u;Password=secret;", "Provider=MSDASQL;Data Source=d;User ID=u;Password=******;"},
        {"DSN=d;UID=u;PWD=abc", "DSN=d;UID=u;PWD=***"},
        {"DSN=d;Uid=u;Pwd=abc;", "DSN=d;Uid=u;Pwd=***;"},
        {"PASSWORD=abc;X=1", "PASSWORD=***;X=1"},
        {"password=abc;X=1", "password=***;X=1"},
        // Every occurrence, not only the first key found.
        {"Password=a;PWD=bc;", "Password=*;PWD=**;"},
        // Braced and quoted values keep nothing of the value, ";" and doubled closers included.
        {"UID=u;PWD={a;b}};c};X=1", "UID=u;PWD=*********;X=1"},
        {"Password=\"a;b\";X=1", "Password=*****;X=1"},
        {"Password='it''s';X=1", "Password=*******;X=1"},
        {"Password=;X=1", "Password=;X=1"},
        {"DSN=d;UID=u", "DSN=d;UID=u"},
    };
    for (const auto& [text, masked] : cases)
    {
        XString value = text;
        ODBCDataAccess::MaskConnectionPassword(value);
        EXPECT_EQ(value, masked) << text;
    }
}

TEST(ODBCDataAccessKinds, failedConnectNamesNoPassword)
{
    QueryModelTask task;
    // The password holds ";" and braces, so BuildConnectionString has to quote it. The distinctive
    // slice "ss{w}" is what the checks below search for.
    const char* password = "pa;ss{w}rd";
    const XString connection = task.BuildConnectionString("NoSuchSource", "tester", password);
    try
    {
        task.Connect(connection);
        ADD_FAILURE() << "an unknown data source connected";
    }
    catch (const XException& error)
    {
        // The check compares against the exception text itself, not only the log lines that
        // follow.
        EXPECT_EQ(std::string(error.what()).find("ss{w}"), std::string::npos) << error.what();
    }
    for (const std::string& line : task.LogLines())
        EXPECT_EQ(line.find("ss{w}"), std::string::npos) << line;
}

namespace
{

// The engine's task on the shared synthetic source database: MSSQL, options 3, quoted names.
class SourceDatabase : public ::testing::Test
{
protected:
    // The order of these steps matters. QuoteNames comes before ConnectTo, so every built name is
    // quoted. ClearLog comes last, so each test sees only its own lines.
    void SetUp() override
    {
        // The file path lets a test query SQLite directly and compare the result with what the
        // task logs.
        m_path = OdbcTestConfiguration::instance().sourceDatabase();
        task.QuoteNames();
        task.ConnectTo(OdbcTestConfiguration::kSourceDsn);
        task.ClearLog();
    }

    std::string m_path;
    // Kind 5 is MSSQL, which makes the catalogue checks use sysobjects and syscolumns. The options
    // value is 3.
    QueryModelTask task{5, 3};
};

} // namespace

TEST_F(SourceDatabase, tableChecksFindTablesAndViewsInAnyLetterCase)
{
    // The query applies UPPER to both sides and accepts xtype U and V, so both tables and views
    // are found in any letter case.
    EXPECT_TRUE(task.DoTableExists("SCHOOLS"));
    EXPECT_TRUE(task.DoTableExists("schools"));
    EXPECT_TRUE(task.DoTableExists("studentnames")); // a view
    EXPECT_TRUE(task.DoTableExists("STUDENTNAMES"));
    EXPECT_FALSE(task.DoTableExists("NOSUCHTABLE"));
    // A name holding a quote stays inside its literal.
    EXPECT_FALSE(task.DoTableExists("NOSUCH') OR ('1'='1"));
    EXPECT_TRUE(Contains(task.LogLines(9),
                         "9||Table Exists query:SELECT name FROM sysobjects WHERE (xtype = 'U' OR xtype = 'V') AND "
                         "UPPER(name) = UPPER('SCHOOLS')"));
}

TEST_F(SourceDatabase, fieldChecksFindColumnsInAnyLetterCase)
{
    EXPECT_TRUE(task.DoFieldExists("SCHOOLS", "DESCRIPTION"));
    EXPECT_TRUE(task.DoFieldExists("schools", "description"));
    EXPECT_TRUE(task.DoFieldExists("studentnames", "LASTNAME"));
    EXPECT_FALSE(task.DoFieldExists("SCHOOLS", "NOSUCHCOLUMN"));
    EXPECT_FALSE(task.DoFieldExists("NOSUCHTABLE", "DESCRIPTION"));
    EXPECT_FALSE(task.DoFieldExists("SCHOOLS", "X') OR ('1'='1"));
    // The level-8 lines show that a missing column is a successful query whose result count is 0,
    // not a failure.
    const auto debug = task.LogLines(8);
    EXPECT_TRUE(Contains(debug, "8||Query Succeeded."));
    EXPECT_TRUE(Contains(debug, "8||Check Result Count."));
    EXPECT_TRUE(Contains(debug, "8||Query RecordCount = 0"));
}

TEST_F(SourceDatabase, checksWithoutConnectionAnswerMissingWithoutThrowing)
{
    // With no connection, both checks return false instead of throwing. The failure goes to the
    // level-8 log with its HRESULT in decimal.
    task.Disconnect();
    EXPECT_FALSE(task.DoTableExists("SCHOOLS"));
    EXPECT_FALSE(task.DoFieldExists("SCHOOLS", "DESCRIPTION"));
    EXPECT_TRUE(Contains(task.LogLines(8), "8||Query Failed.-2146824584")); // 0x800A0E78, object closed
}

TEST_F(SourceDatabase, missingOptionalTableIsNullMissingRequiredTableStopsTheRun)
{
    // A found table is returned whether it is required or optional.
    EXPECT_NE(task.AddTable("SCHOOLS", "SCH", true), nullptr);
    // A missing optional table returns nullptr and leaves only a level-8 line.
    EXPECT_EQ(task.AddTable("NOSUCHTABLE", "N", false), nullptr);
    EXPECT_TRUE(Contains(task.LogLines(8), "8||Table does not exist : NOSUCHTABLE"));
    try
    {
        // A missing required table throws an XException. It also logs exactly one level-2 line, as
        // the check after the catch confirms.
        task.AddTable("NOSUCHTABLE", "N", true);
        FAIL() << "a missing required table";
    }
    catch (const XException& error)
    {
        EXPECT_STREQ(error.what(), "Table does not exist : NOSUCHTABLE");
    }
    EXPECT_EQ(task.LogLines(2), std::vector<std::string>{"2||Table does not exist : NOSUCHTABLE"});
    // The check reads the logical name, the SQL names the other.
    EXPECT_EQ(task.AddTable("NOSUCHTABLE", "S", false, "SCHOOLS"), nullptr);
    EXPECT_NE(task.AddTable("SCHOOLS", "S", false, "NOSUCHTABLE"), nullptr);
}

TEST_F(SourceDatabase, missingOptionalColumnDropsOutOfQueryAndFile)
{
    // StartTable opens the output file's header, so output fields with a header name add columns
    // to it.
    task.StartTable("Schools", "Schools.qef", 0);
    ODBCTable* schools = task.AddTable("SCHOOLS", "SCH", true);
    const auto getter = [](XString&) {};
    ODBCField* id = task.AddOutputField(schools, "SCHOOLSID", getter, "SchoolNumber", true);
    // A missing optional column returns nullptr and is left out of the header, the columns and the
    // SELECT list.
    ODBCField* missing = task.AddOutputField(schools, "PRINCIPAL", getter, "Principal", false);
    ODBCField* name = task.AddOutputField(schools, "description", getter, "SchoolName", false);
    ASSERT_NE(id, nullptr);
    EXPECT_EQ(missing, nullptr);
    ASSERT_NE(name, nullptr);
    // Ordinals count only the fields that were added, so "description" gets 1 rather than 2.
    EXPECT_EQ(name->GetOrdinal(), 1);
    EXPECT_EQ(HeaderNames(task), (std::vector<std::string>{"SchoolNumber", "SchoolName"}));
    EXPECT_EQ(task.m_columns.Count(), 2u);
    // The name keeps the letter case it was given and is quoted as written. The lookup ignores
    // case, which is why lower-case "description" was found.
    EXPECT_EQ(task.BuildQuery(), R"(SELECT SCH."SCHOOLSID", SCH."description" FROM "SCHOOLS" SCH WITH (NOLOCK)  )");
    EXPECT_TRUE(Contains(task.LogLines(8), "8||Field does not exist : PRINCIPAL in table SCHOOLS"));
    EXPECT_TRUE(task.LogLines(2).empty());

    // The query runs on the stand-in as written.
    ASSERT_EQ(task.RunQuery(task.BuildQuery()), 0);
    // The source holds two schools.
    EXPECT_EQ(task.GetRecordCount(), 2);
}

TEST_F(SourceDatabase, missingRequiredColumnEndsTheRunWithTwoCriticalLines)
{
    ODBCTable* schools = task.AddTable("SCHOOLS", "SCH", true);
    try
    {
        // A required missing column throws only after two level-2 lines are logged: the general
        // "does not exist" line, then the "Required" line.
        task.AddOutputField(schools, "PRINCIPAL", [](XString&) {}, "Principal", true);
        FAIL() << "a missing required column";
    }
    catch (const XException& error)
    {
        EXPECT_STREQ(error.what(), "Required Field does not exist : PRINCIPAL in table SCHOOLS");
    }
    EXPECT_EQ(task.LogLines(2), (std::vector<std::string>{"2||Field does not exist : PRINCIPAL in table SCHOOLS",
                                                          "2||Required Field does not exist : PRINCIPAL in table SCHOOLS"}));
    // The failed field leaves nothing behind in the SELECT list.
    EXPECT_TRUE(task.m_selectFields.IsEmpty());
}

TEST_F(SourceDatabase, missingColumnListsTheTableWithTheContentsOption)
{
    // kLogMissingColumns adds a dump of the table when a column is missing: a "<table> contents:"
    // heading, then one level-8 line per existing column.
    task.m_dataAccessOptions = 3 | ODBCDataAccess::kLogMissingColumns;
    ODBCTable* schools = task.AddTable("SCHOOLS", "SCH", true);
    EXPECT_EQ(task.AddField(schools, "PRINCIPAL", false), nullptr);
    const auto debug = task.LogLines(8);
    const auto contents = std::find(debug.begin(), debug.end(), "8||SCHOOLS contents:");
    ASSERT_NE(contents, debug.end());
    EXPECT_TRUE(Contains(debug, "8||SCHOOLSID"));
    EXPECT_TRUE(Contains(debug, "8||DESCRIPTION"));
}

TEST_F(SourceDatabase, quotedValuesCannotChangeTheStatement)
{
    // Each text is passed through SqlLiteral and compared with SCHOOLSID. Only "1" matches a row.
    // The others are compared as whole literals, so they match nothing and run no second
    // statement.
    const std::pair<const char*, int> cases[] = {
        {"1", 1},
        {"1' OR '1'='1", 0},
        {"0' OR SCHOOLSID > '0", 0},
        {"1'; DROP TABLE SCHOOLS; --", 0},
    };
    for (const auto& [number, rows] : cases)
    {
        SCOPED_TRACE(number);
        // ClearQuery empties the model, so each case builds exactly one table and one condition.
        task.ClearQuery();
        ODBCTable* schools = task.AddTable("SCHOOLS", "SCH", true);
        auto* id = static_cast<ODBCField*>(task.AddField(schools, "SCHOOLSID", true));
        task.AddCondition("AND", id, "=", ODBCDataAccess::SqlLiteral(number));
        ASSERT_EQ(task.RunQuery(task.BuildQuery()), 0);
        EXPECT_EQ(task.GetRecordCount(), rows);
    }
    // A value that holds a quote is found as itself.
    task.ClearQuery();
    ODBCTable* schools = task.AddTable("SCHOOLS", "SCH", true);
    auto* description = static_cast<ODBCField*>(task.AddField(schools, "DESCRIPTION", true));
    // SqlLiteral doubles the inner quote, so the stored description that contains an apostrophe is
    // matched as itself.
    task.AddCondition("AND", description, "=", ODBCDataAccess::SqlLiteral("St. Brigid's School"));
    ASSERT_EQ(task.RunQuery(task.BuildQuery()), 0);
    EXPECT_EQ(task.GetRecordCount(), 1);
    // This check confirms that SCHOOLS still exists after the DROP text ran as a literal.
    EXPECT_TRUE(task.DoTableExists("SCHOOLS"));
}

TEST_F(SourceDatabase, schemaLogListsEveryTableAndColumn)
{
    // The expected pairs come straight from the same SQLite file, so the log must list exactly the
    // catalogue's rows.
    const auto expected = fixtures::querySql(
        m_path, "SELECT sysobjects.name, syscolumns.name FROM syscolumns JOIN sysobjects ON syscolumns.id=sysobjects.id");
    // LogSchema writes at level 7: a heading, the catalogue query with its column aliases, then
    // one "table::column" line per row.
    task.LogSchema();
    const auto lines = task.LogLines(7);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "7||Logging Schema...");
    EXPECT_EQ(lines[1], "7||SELECT sysobjects.name as table_name, syscolumns.name as column_name FROM syscolumns JOIN "
                        "sysobjects ON syscolumns.id=sysobjects.id");
    std::vector<std::string> pairs;
    for (const std::string& line : lines)
    {
        // Only the table-and-column lines contain "::"; the heading and the query do not.
        if (line.find("::") != std::string::npos)
            pairs.push_back(line);
    }
    ASSERT_EQ(pairs.size(), expected.size());
    for (const auto& row : expected)
        EXPECT_TRUE(Contains(pairs, "7||" + row[0] + "::" + row[1])) << row[0] << "::" << row[1];
    EXPECT_TRUE(Contains(pairs, "7||SCHOOLS::DESCRIPTION"));
    // The view keeps its lower-case name in the listing.
    EXPECT_TRUE(Contains(pairs, "7||studentnames::LASTNAME"));
}

TEST_F(SourceDatabase, tableExistsConnectsOnlyWhenNeeded)
{
    const XString connection = OdbcTestConfiguration::adoConnectionString(OdbcTestConfiguration::kSourceDsn).c_str();
    task.Disconnect();
    // When disconnected, TableExists connects with the given string to answer. Passing false
    // closes that connection again afterwards.
    EXPECT_TRUE(task.TableExists(connection, "SCHOOLS", false));
    EXPECT_FALSE(task.IsConnected());
    // Passing true leaves the connection it opened in place.
    EXPECT_TRUE(task.TableExists(connection, "SCHOOLS", true));
    EXPECT_TRUE(task.IsConnected());
    EXPECT_FALSE(task.TableExists(connection, "NOSUCHTABLE", false));
    // A connection that existed before the call stays open whatever the flag says.
    EXPECT_TRUE(task.IsConnected()); // it was connected before the call
}
