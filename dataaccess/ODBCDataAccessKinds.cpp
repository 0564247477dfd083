// The database kinds: names, connection strings, password masking and the catalogue queries of the
// existence checks.

#include "dataaccess/ODBCDataAccess.h"

#include "foundation/XException.h"
#include "platform/ado/ComError.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"

#include <array>
#include <cstdint>
#include <initializer_list>

using platform::ado::ComError;
using platform::ado::Recordset;

namespace
{

// Indexed by database kind, so kind 5 gives "MSSQL" and kind 21 gives "CA-Datacom". Entry 0 is
// empty, and kinds from 22 up have no entry here.
constexpr std::array<const char*, 22> kTypeNames = {
    "",          "dBase IV (ODBC)", "dBase IV (XBase)", "FoxPro (ODBC)", "FoxPro (DBF)",
    "MSSQL",     "MySQL",           "SQLite",           "DB2",           "Access",
    "Postgres",  "Oracle (ODBC)",   "Oracle (OLE)",     "Oracle Microsoft OLE (MSDAORA)",
    "Sybase (OLE)", "Sybase ODBC",  "Progress",         "Mimer",         "Informix",
    "Top Speed", "Lotus Notes",     "CA-Datacom"};

// Only tells null from non-null, so an empty string still counts as given. The connection builders
// then write the key with an empty value, as ";UID=".
bool IsGiven(const char* text)
{
    return text != nullptr;
}

// Needs at least one character, so unlike IsGiven an empty string counts as absent.
bool HasText(const char* text)
{
    return text && *text;
}

// The template with each "%s" replaced by the next value. A value that lands inside a string literal (the
// placeholder follows a single quote) has its single quotes doubled, so a name cannot end the literal.
XString FillTemplate(const char* pattern, std::initializer_list<XString> values)
{
    // Placeholders past the last value are copied as plain "%s", and values past the last
    // placeholder are ignored. Example: "name='%s'" with O'Brien gives "name='O''Brien'", while
    // "FROM %s" with the same value copies it unchanged.
    XString sql;
    auto value = values.begin();
    for (const char* p = pattern; *p; ++p)
    {
        if (p[0] == '%' && p[1] == 's' && value != values.end())
        {
            const bool inLiteral = p > pattern && p[-1] == '\'';
            for (char c : value->View())
            {
                if (inLiteral && c == '\'')
                    sql += '\'';
                sql += c;
            }
            ++value;
            // Steps over the 's', so together with the loop's own step the whole placeholder is
            // consumed.
            ++p;
        }
        else
            sql += *p;
    }
    return sql;
}

XString Quoted(const XString& name, bool quote)
{
    // With the flag set, orders becomes "orders" in double quotes. Without it the name is used
    // bare.
    return quote ? "\"" + name + "\"" : name;
}

// Makes a catalogue result the task's current query for the lifetime of the object, so the task's own record
// operations read it, and puts the previous one back.
struct RecordsetSwap
{
    // Both members are references, so the swaps move ownership between the caller's pointers and
    // never copy a recordset.
    std::unique_ptr<Recordset>& current;
    std::unique_ptr<Recordset>& other;
    RecordsetSwap(std::unique_ptr<Recordset>& currentQuery, std::unique_ptr<Recordset>& catalogue)
        : current(currentQuery), other(catalogue)
    {
        // From here until destruction, m_recordset owns the catalogue result and the caller's
        // pointer holds the previous query.
        std::swap(current, other);
    }
    // Runs on exceptions too, so a failing record read still restores the task's own query.
    ~RecordsetSwap() { std::swap(current, other); }
    // No copies, so the swap is undone exactly once.
    RecordsetSwap(const RecordsetSwap&) = delete;
    RecordsetSwap& operator=(const RecordsetSwap&) = delete;
};

// The kinds whose existence checks have no query; the check then writes its catch-all line.
struct UndefinedKind
{
};

} // namespace

// Kind 0, negative kinds and kinds past the table all give "", so callers can log any kind without
// a range check.
const char* ODBCDataAccess::DatabaseTypeName(int kind)
{
    return kind > 0 && kind < static_cast<int>(kTypeNames.size()) ? kTypeNames[static_cast<std::size_t>(kind)] : "";
}

const char* ODBCDataAccess::GetDatabaseTypeName() const
{
    return DatabaseTypeName(m_databaseType);
}

XString ODBCDataAccess::BuildConnectionString(const XString& source, const char* user, const char* password)
{
    PutLog(8, XString("Build Connection String for: ") + GetDatabaseTypeName(), "");
    // Null user or password becomes empty text, so the kinds that always write both keys, such as
    // 6 and 20, never concatenate a null pointer.
    const XString userText = user ? user : "";
    const XString passwordText = password ? password : "";
    XString text;
    const auto addIfGiven = [&text](const char* key, const char* value) {
        if (IsGiven(value))
            text += key + XString(value);
    };
    switch (m_databaseType)
    {
    case 1:
        // Takes the folder from GetDataPath instead of the source argument, which this kind
        // ignores.
        return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + GetDataPath() + ";Extended Properties=dBASE IV;";
    case 2:
        PutLog(8, GetDatabaseTypeName(), "");
        // The source is passed through unchanged, as a complete connection string.
        return source;
    case 3:
        text = "Persist Security Info=False;Data Source=" + source + ";Collating Sequence=machine";
        addIfGiven(";User ID=", user);
        addIfGiven(";Password=", password);
        return text + ";";
    case 4:
        PutLog(8, "Build Connection String: Fox Pro DBF Driver", "");
        return "Provider=VFPOLEDB.1;Data Source=" + source + ";Collating Sequence=MACHINE";
    case 5: {
        // "dsn;database" picks a database on the data source.
        XString dataSource = source;
        XString database;
        // Example: "srv; sales " splits into data source "srv" and database "sales", the Trim
        // dropping the spaces. Without a semicolon the whole source is the data source.
        const std::size_t semicolon = source.Find(';');
        if (semicolon != XString::npos)
        {
            dataSource = source.Left(semicolon);
            database = source.Mid(semicolon + 1);
            database.Trim();
        }
        text = "Provider=MSDASQL;Persist Security Info=False;Data Source=" + dataSource;
        if (!database.IsEmpty())
            text += ";Database=" + database;
        // With no user text the connection falls back to Windows authentication. A password
        // without a user is never written.
        if (HasText(user))
        {
            text += ";User ID=" + userText;
            if (HasText(password))
                text += ";Password=" + passwordText;
            text += ";";
        }
        else
            text += ";Trusted_Connection=yes;";
        return text;
    }
    case 6:
        return "Data Source=" + source + ";User Id=" + userText + ";Password=" + passwordText + ";";
    case 7:
        return "Database=" + source;
    case 8:
        // A fixed provider name, ignoring the source and both credentials.
        return "DB2OLEDB";
    case 9:
        text = "Persist Security Info=False;Data Source=" + source;
        addIfGiven(";User ID=", user);
        addIfGiven(";Password=", password);
        return text;
    case 10:
    case 16:
    case 19:
        text = "DSN=" + source;
        addIfGiven(";UID=", user);
        addIfGiven(";PWD=", password);
        return text;
    case 11:
    case 12:
    case 13:
        text = m_databaseType == 12 ? "Provider=OraOLEDB.Oracle;Data Source="
               : m_databaseType == 13 ? "Provider=MSDAORA;Data Source="
                                      : "Data Source=";
        text += source;
        addIfGiven(";User ID=", user);
        addIfGiven(";Password=", password);
        return text + ";Persist Security Info=True;";
    case 14:
        text = "Provider=Sybase ASE OLE DB Provider;Data source=" + source;
        addIfGiven(";User Id=", user);
        addIfGiven(";Password=", password);
        return text + ";";
    case 15:
        text = "DSN=" + source;
        addIfGiven(";UID=", user);
        addIfGiven(";PWD=", password);
        return text + ";";
    case 18:
        text = "DSN=" + source;
        // Uses HasText, unlike the other DSN kinds, so an empty user or password leaves its key
        // out entirely.
        if (HasText(user))
            text += ";UID=" + userText;
        if (HasText(password))
            text += ";PWD=" + passwordText;
        return text + ";ISOLATIONLEVEL=1;";
    case 20:
    case 21:
        return "DSN=" + source + ";Uid=" + userText + ";Pwd=" + passwordText + ";";
    case 0: {
        const char* message = "Can't build connection string for unknown database type.";
        PutLog(8, message, "");
        // Kind 0 is the unset kind. Kinds 17, 22 and 23, and any other unlisted value, go to
        // default.
        throw XException(message, 0);
    }
    default: {
        const char* message = "Database type not yet defined for BuildConnectionString, please define.";
        PutLog(8, message, "");
        throw XException(message, 0);
    }
    }
}

void ODBCDataAccess::MaskConnectionPassword(XString& text)
{
    // Every password attribute, whatever its letter case, and the whole of a braced or quoted value, so
    // that no form of the string lets a password reach a message.
    char* data = text.Data();
    const std::size_t length = text.Length();
    for (std::size_t pos = 0; pos < length; ++pos)
    {
        std::size_t keyLength = 0;
        // XComparePrefixNoCase returns 0 on a match, so "pwd=" and "PASSWORD=" are both caught.
        if (XComparePrefixNoCase("Password=", data + pos) == 0)
            keyLength = 9;
        else if (XComparePrefixNoCase("PWD=", data + pos) == 0)
            keyLength = 4;
        else
            continue;
        std::size_t end = pos + keyLength;
        // A key at the very end of the text reads as no opening character, so nothing is masked
        // for it.
        const char open = end < length ? data[end] : '\0';
        if (open == '{' || open == '"' || open == '\'')
        {
            // A brace closes with '}', while a quote closes with the same quote.
            const char close = open == '{' ? '}' : open;
            ++end;
            while (end < length)
            {
                if (data[end] == close)
                {
                    // A doubled closing character stands for itself inside the value.
                    if (end + 1 < length && data[end + 1] == close)
                    {
                        end += 2;
                        continue;
                    }
                    ++end;
                    // Steps past the closing character, so the masking below also stars both
                    // delimiters.
                    break;
                }
                // An unterminated quoted value runs to the end of the text and is masked whole.
                ++end;
            }
        }
        else
        {
            // Example: "DSN=x;PWD=abc;" stops at the ';' after abc and becomes "DSN=x;PWD=***;".
            while (end < length && data[end] != ';' && data[end] != '"')
                ++end;
        }
        // Only the value is starred. The key stays readable, and the text keeps its length.
        for (std::size_t i = pos + keyLength; i < end; ++i)
            data[i] = '*';
        // Resumes scanning right after the masked value, since the loop's own increment adds one.
        pos = end > pos ? end - 1 : pos;
    }
}


std::unique_ptr<Recordset> ODBCDataAccess::OpenCatalogueRecordset(const XString& sql, std::uint32_t& hresult)
{
    // A recordset separate from m_recordset, so probing does not disturb the task's current query.
    std::unique_ptr<Recordset> recordset = CreateRecordset();
    try
    {
        // Forward-only: the rows come on demand, so a probe never loads a table.
        recordset->Open(sql.View(), *m_connection, platform::ado::adOpenForwardOnly, platform::ado::adLockReadOnly,
                        platform::ado::adCmdText);
        // Only a COM error is turned into a null result. Other exceptions reach the caller.
        return recordset;
    }
    catch (const ComError& error)
    {
        // hresult is written only on failure, so callers start it at 0.
        hresult = error.Error();
        return nullptr;
    }
}

bool ODBCDataAccess::CatalogueDecides(std::unique_ptr<Recordset>& recordset, CatalogueRule rule, bool logSteps)
{
    // Probe decides on opening alone: an error means the object is missing. Rows needs at least
    // one returned row. Value needs the first column of the first row to be positive. logSteps
    // only adds log lines.
    switch (rule)
    {
    case CatalogueRule::Probe:
        return true;
    case CatalogueRule::Rows: {
        if (logSteps)
            PutLog(8, "Check Result Count.", "");
        const int count = CatalogueRecordCount(recordset);
        if (count <= 0 && logSteps)
            PutLog(8, "Query RecordCount = " + XString(count), "");
        return count > 0;
    }
    case CatalogueRule::Value:
        if (logSteps)
            PutLog(8, "Check Result.", "");
        return CatalogueFirstValue(recordset) > 0;
    }
    // Reached only for a value outside the three rules.
    return false;
}

int ODBCDataAccess::CatalogueRecordCount(std::unique_ptr<Recordset>& recordset)
{
    const RecordsetSwap swap{m_recordset, recordset};
    // GetRecordCount reads m_recordset, which holds the catalogue result for the lifetime of swap.
    return GetRecordCount();
}

int ODBCDataAccess::CatalogueFirstValue(std::unique_ptr<Recordset>& recordset)
{
    const RecordsetSwap swap{m_recordset, recordset};
    // An empty result yields 0, so the Value rule answers false.
    if (!GetFirstRecord())
        return 0;
    return TranslateInt(m_recordset->Fields().Item(0).Value());
}

ODBCDataAccess::CatalogueQuery ODBCDataAccess::TableExistsQuery(const XString& table)
{
    // The kProbeExistence option overrides every kind with a plain select that succeeds only if
    // the table opens.
    if (m_dataAccessOptions & kProbeExistence)
        return {FillTemplate("SELECT * FROM %s", {table}), CatalogueRule::Probe};
    switch (m_databaseType)
    {
    case 1:
    case 3:
    case 22:
        return {FillTemplate("SELECT * FROM %s", {table}), CatalogueRule::Probe};
    case 4:
    case 14:
        return {FillTemplate("SELECT COUNT(*) FROM %s", {table}), CatalogueRule::Probe};
    case 5:
        return {FillTemplate("SELECT name FROM sysobjects WHERE (xtype = 'U' OR xtype = 'V') AND UPPER(name) = "
                             "UPPER('%s')",
                             {table}),
                CatalogueRule::Rows};
    case 6:
        return {FillTemplate("SELECT TABLE_NAME FROM information_schema.TABLES T WHERE (table_name = '%s')", {table}),
                CatalogueRule::Rows};
    case 7:
        return {FillTemplate("SELECT * FROM sqlite_master WHERE type='table' AND name='%s'", {table}),
                CatalogueRule::Probe};
    case 9: {
        const XString system =
            FillTemplate("SELECT Name FROM MSysObjects WHERE Type=1 AND Flags=0 AND Name='%s'", {table});
        // Tries the system table first. If it cannot be read, the check counts rows of the table
        // itself, quoted when m_quoteTableNames is set.
        if (TrialQuery(system))
            return {system, CatalogueRule::Rows};
        return {FillTemplate("Select COUNT(*) From %s", {Quoted(table, m_quoteTableNames)}), CatalogueRule::Rows};
    }
    case 10: {
        XString name = table;
        // The placeholder is not after a quote, so no doubling happens. A name given in double
        // quotes becomes a string literal this way, while an unquoted name is inserted bare.
        name.Replace('"', '\'');
        return {FillTemplate("SELECT tablename FROM pg_tables WHERE tableowner = current_user AND tablename = %s",
                             {name}),
                CatalogueRule::Rows};
    }
    case 11:
    case 12:
    case 13:
        return {FillTemplate("SELECT DISTINCT table_name FROM all_tab_columns WHERE UPPER(table_name) = UPPER('%s')",
                             {table}),
                CatalogueRule::Rows};
    case 15:
        return {FillTemplate("SELECT name FROM sysobjects WHERE (type = 'U' OR type = 'V') AND UPPER(name) = "
                             "UPPER('%s')",
                             {table}),
                CatalogueRule::Rows};
    case 16:
        return {FillTemplate("SELECT DISTINCT tbl FROM sysprogress.\"SYSTABLES\" WHERE UPPER(tbl) = UPPER('%s')",
                             {table}),
                CatalogueRule::Probe};
    case 18: {
        // The catalogue count lands in the first column, which the Value rule requires to be
        // positive.
        const XString system = FillTemplate("SELECT COUNT(*) FROM systables WHERE tabname = '%s'", {table});
        if (TrialQuery(system))
            return {system, CatalogueRule::Value};
        return {FillTemplate("Select COUNT(*) From %s", {table}), CatalogueRule::Value};
    }
    case 19:
    case 20:
        return {FillTemplate("Select COUNT(*) From %s", {table}), CatalogueRule::Probe};
    case 21:
        return {FillTemplate("Select COUNT(*) From %s", {table}), CatalogueRule::Value};
    default:
        // Caught by the catch-all of DoTableExists, which logs and returns false.
        throw UndefinedKind{};
    }
}

ODBCDataAccess::CatalogueQuery ODBCDataAccess::FieldExistsQuery(const XString& table, const XString& field)
{
    // The same override as for tables: the field is selected directly, and only the open decides.
    if (m_dataAccessOptions & kProbeExistence)
        return {FillTemplate("SELECT %s FROM %s", {field, table}), CatalogueRule::Probe};
    switch (m_databaseType)
    {
    case 1:
    case 3:
    case 14:
    case 22:
        return {FillTemplate("SELECT %s FROM %s", {field, table}), CatalogueRule::Probe};
    case 4:
        return {FillTemplate("SELECT COUNT(%s) FROM %s", {field, table}), CatalogueRule::Probe};
    case 5:
    case 15:
        return {FillTemplate("SELECT syscolumns.name FROM syscolumns JOIN sysobjects ON syscolumns.id=sysobjects.id "
                             "WHERE UPPER(sysobjects.name) = UPPER('%s') AND UPPER(syscolumns.name) = UPPER('%s')",
                             {table, field}),
                CatalogueRule::Rows};
    case 6:
        return {FillTemplate("SELECT column_name FROM information_schema.COLUMNS C WHERE (table_name = '%s' AND "
                             "column_name = '%s')",
                             {table, field}),
                CatalogueRule::Rows};
    case 7:
        // Matches the stored creation text, whose LIKE pattern gets the field name followed by a
        // space.
        return {FillTemplate("SELECT sql FROM sqlite_master WHERE name='%s' AND sql LIKE '%s '", {table, field}),
                CatalogueRule::Probe};
    case 9:
        return {FillTemplate("Select COUNT(%s) From %s",
                             {Quoted(field, m_quoteFieldNames), Quoted(table, m_quoteTableNames)}),
                CatalogueRule::Rows};
    case 10: {
        XString name = table;
        // The same quote swap as the table check. The field placeholder does follow a quote, so
        // its quotes are doubled.
        name.Replace('"', '\'');
        return {FillTemplate("SELECT attname AS testfield FROM pg_class, pg_attribute WHERE relname = %s AND "
                             "pg_class.oid = attrelid  AND attnum > 0 AND attname='%s'",
                             {name, field}),
                CatalogueRule::Rows};
    }
    case 11:
    case 12:
    case 13:
        return {FillTemplate("SELECT column_name FROM all_tab_columns WHERE UPPER(table_name) = UPPER('%s') AND "
                             "UPPER(column_name) = UPPER('%s')",
                             {table, field}),
                CatalogueRule::Rows};
    case 16:
        // The field comes first in the value list because it is the first placeholder in the text.
        return {FillTemplate("SELECT \"_Field-Name\" FROM pub.\"_field\" WHERE \"_Field-Name\" = '%s' AND "
                             "\"_file-recid\" = (SELECT ROWID FROM pub.\"_file\" WHERE \"_file-name\" = '%s')",
                             {field, table}),
                CatalogueRule::Rows};
    case 18: {
        const XString system =
            FillTemplate("select tabid from systables where tabname='%s' and colname = '%s' ", {table, field});
        if (TrialQuery(system))
            return {system, CatalogueRule::Value};
        // Level 8 says only that the fallback is used, while level 9 also carries the failed text.
        PutLog(8, "TrialQuery Failed.  Trying Count", "");
        PutLog(9, "TrialQuery Failed: " + system, "");
        return {FillTemplate("Select COUNT(%s) From %s", {field, table}), CatalogueRule::Value};
    }
    case 19:
        return {FillTemplate("Select COUNT(%s) From %s", {Quoted(field, m_quoteFieldNames), table}),
                CatalogueRule::Probe};
    case 20:
        return {FillTemplate("SELECT \"%s\" FROM \"%s\"", {field, table}), CatalogueRule::Probe};
    case 21:
        return {FillTemplate("Select COUNT(%s) From %s", {field, table}), CatalogueRule::Rows};
    default:
        // Caught by the catch-all of DoFieldExists, which logs and returns false.
        throw UndefinedKind{};
    }
}

bool ODBCDataAccess::DoTableExists(const XString& table)
{
    PutLog(9, "Table Exists query:" + table, "");
    // Kind 2 has no check here and always answers false.
    if (m_databaseType == 2)
    {
        PutLog(8, "Need to define USE_XBASE!!", "");
        return false;
    }
    try
    {
        // Kind 23 is taken to have every table, without any query.
        if (m_databaseType == 23)
            return true;
        const CatalogueQuery query = TableExistsQuery(table);
        PutLog(9, "Table Exists query:" + query.sql, "");
        std::uint32_t hresult = 0;
        std::unique_ptr<Recordset> recordset = OpenCatalogueRecordset(query.sql, hresult);
        // A failed open answers false. Unlike the field check, the error code is not logged.
        return recordset && CatalogueDecides(recordset, query.rule, false);
    }
    catch (const ComError& error)
    {
        // Errors raised while reading the catalogue result land here, and the check answers false.
        PutLog(8, FormatComError(m_connection.get(), error), "");
    }
    catch (...)
    {
        PutLog(8, "Unknown Error occured in DoTableExists", "");
    }
    return false;
}

bool ODBCDataAccess::DoFieldExists(const XString& table, const XString& field)
{
    // The same special kinds as DoTableExists: 2 answers false and 23 answers true.
    if (m_databaseType == 2)
        return false;
    try
    {
        if (m_databaseType == 23)
            return true;
        const CatalogueQuery query = FieldExistsQuery(table, field);
        PutLog(9, "Field Exists query:" + query.sql, "");
        std::uint32_t hresult = 0;
        std::unique_ptr<Recordset> recordset = OpenCatalogueRecordset(query.sql, hresult);
        if (!recordset)
        {
            // A failure HRESULT has its high bit set, so as a signed value it logs as a negative
            // number.
            PutLog(8, "Query Failed." + XString(static_cast<std::int32_t>(hresult)), "");
            return false;
        }
        PutLog(8, "Query Succeeded.", "");
        return CatalogueDecides(recordset, query.rule, true);
    }
    catch (const ComError& error)
    {
        PutLog(8, FormatComError(m_connection.get(), error), "");
    }
    catch (...)
    {
        PutLog(8, "Unknown Error in DoFieldExists", "");
    }
    return false;
}

bool ODBCDataAccess::TableExists(const XString& connectionString, const XString& table, bool keepConnected)
{
    // Connects only when needed and disconnects only a connection it opened itself, unless
    // keepConnected asks to keep it. A connection the caller already had is left alone.
    const bool wasConnected = IsConnected();
    if (!wasConnected)
        Connect(connectionString);
    // DoTableExists swallows its own errors, so the cleanup below is reached. A failing Connect
    // still throws past it.
    const bool exists = DoTableExists(table);
    if (!wasConnected && !keepConnected)
        Disconnect();
    return exists;
}

void ODBCDataAccess::SetDataPath(const XString& path)
{
    // Drops any open connection, so the next connection is built after the path changes.
    if (IsConnected())
        Disconnect();
    m_dataPath = path;
}

void ODBCDataAccess::LogSchema()
{
    PutLog(7, "Logging Schema...", "");
    XString sql;
    // Each listed kind lists every table and column as two result columns, read by index below.
    // For kind 7 the second column holds the creation text, not a column name.
    switch (m_databaseType)
    {
    case 5:
    case 15:
        sql = "SELECT sysobjects.name as table_name, syscolumns.name as column_name FROM syscolumns JOIN sysobjects "
              "ON syscolumns.id=sysobjects.id";
        break;
    case 6:
        sql = "SELECT table_name as table_name, column_name as column_name FROM information_schema.COLUMNS C";
        break;
    case 7:
        sql = "SELECT name as table_name, sql as column_name FROM sqlite_master ";
        break;
    case 10:
        sql = "SELECT relname as table_name, attname as column_name FROM pg_class, pg_attribute WHERE pg_class.oid = "
              "attrelid  AND attnum > 0";
        break;
    case 11:
    case 12:
    case 13:
        sql = "SELECT table_name as table_name, column_name as column_name FROM all_tab_columns ";
        break;
    case 23:
        // Kind 23 logs nothing beyond the heading.
        return;
    default:
        // No schema query: the empty text fails to run below.
        break;
    }
    PutLog(7, sql, "");
    // Replaces the task's current query with the schema listing.
    RunQuery(sql);
    const int columns = GetFieldCount();
    for (int i = 0; i < columns; ++i)
        PutLog(7, GetFieldName(i) + " - " + GetFieldTypeName(i), "");
    XString tableName;
    XString columnName;
    for (bool more = GetFirstRecord(); more; more = GetNextRecord())
    {
        TranslateString(m_recordset->Fields().Item(0).Value(), tableName);
        TranslateString(m_recordset->Fields().Item(1).Value(), columnName);
        PutLog(7, tableName + "::" + columnName, "");
    }
}

void ODBCDataAccess::LogTableContents(ODBCTable* table)
{
    if (!table)
        return;
    PutLog(8, table->GetName() + " contents:", "");
    try
    {
        // A connection of its own, so the task's current query stays as it is.
        ODBCDataAccess contents(9, 0);
        contents.Connect(m_connectionText);
        contents.RunQuery("SELECT * FROM " + table->GetName());
        const int columns = contents.GetFieldCount();
        for (int i = 0; i < columns; ++i)
            PutLog(8, contents.GetFieldName(i), "");
        contents.CloseTable();
        contents.Disconnect();
    }
    catch (...)
    {
        // Only a diagnostic for a missing column, which is reported already.
    }
}
