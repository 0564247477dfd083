#pragma once

#include "dataaccess/DataAccessBase.h"
#include "dataaccess/ODBCCondition.h"
#include "dataaccess/ODBCField.h"
#include "dataaccess/ODBCOrder.h"
#include "dataaccess/ODBCTable.h"
#include "foundation/XDate.h"
#include "foundation/XException.h"
#include "platform/ado/Field.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace platform::ado
{
class ComError;
class Connection;
class Recordset;
} // namespace platform::ado

// The source database over the ADO layer: the connection, the query model and its SQL text for each kind of
// database, the queries and the values of the current record.
class ODBCDataAccess : public DataAccessBase
{
public:
    // options: the DataAccessOptions bits; databaseType: the kind of source (5 for SQL Server). Throws
    // XException "Failed to initialize connection." when the connection object cannot be made.
    explicit ODBCDataAccess(int options = 0, int databaseType = 5);
    ~ODBCDataAccess() override;

    // --- connection, queries and field values

    // Option bits that the connection and the queries read.
    static constexpr int kFieldsByName = 0x04;     // read values by column name instead of ordinal
    static constexpr int kForwardOnly = 0x08;      // open queries with a forward-only cursor
    static constexpr int kPessimisticLock = 0x10;  // ask for a pessimistic lock
    static constexpr int kExclusiveMode = 0x20;    // open the connection in exclusive mode

    // The results of the query operations.
    static constexpr int kQuerySucceeded = 0;
    static constexpr int kQueryFailed = 1;
    static constexpr int kConnectionLost = 1629;
    static constexpr int kConnectTimedOut = 12170;

    bool IsConnected() const;
    // Closes an open connection first and keeps the text for Reconnect. Throws XException with the COM
    // error text; the connection string itself is never logged.
    void Connect(const XString& connectionString);
    void Disconnect();
    void Reconnect() override;
    // The configuration check, the connection and, when "logSchema" is "true", the schema log.
    void StartExtraction(const XString& connectionString, bool keepConnection);
    void ExportComplete() override;

    bool OpenQuery() override;
    int ExecuteQuery() override;
    // Runs sql into the current recordset: 0, or 1629/12170 for a lost or timed-out connection. Any other
    // failure throws XException "While executing query: " + the COM error text.
    int RunQuery(const XString& sql);
    // A new, closed recordset. Throws XException "Failed to create query object for: " + the query.
    std::unique_ptr<platform::ado::Recordset> CreateRecordset();
    // Whether sql opens, on a forward-only recordset of its own; never throws, logs nothing.
    bool TrialQuery(const XString& sql);
    void CloseTable() override;
    // The rows of the current query, counted by walking them when the provider does not know.
    int GetRecordCount() override;
    bool GetFirstRecord() override;
    bool GetNextRecord() override;

    // Now as "dd/mm/yyyy|hh:nn:ss ".
    XString GetTimeStamp() override;
    // The driver's records (when connection is given), then the COM line; logged at level 8.
    XString FormatComError(const platform::ado::Connection* connection, const platform::ado::ComError& error) const;
    XException MakeComException(const platform::ado::ComError& error) const;
    XException MakeFieldStatusException(const platform::ado::Field& field, const platform::ado::ComError& error) const;
    static const char* FieldStatusText(long status);
    // 1629 for the Oracle lost-connection texts, 12170 for its time-out, else 1.
    static int ClassifyQueryError(const XString& text);

    // Field catalogue of the current query.
    int GetFieldCount();
    XString GetFieldName(int ordinal);
    XString GetFieldTypeName(int ordinal);
    static const char* AdoTypeName(int type);

    using DataAccessBase::GetFieldString;
    using DataAccessBase::GetFieldText;
    void GetFieldString(DataAccessField* field, XString& out) override;
    void GetFieldText(DataAccessField* field, XString& out) override;
    XString GetFieldTextClean(DataAccessField* field) override;
    XDataBlock GetFieldByteArray(DataAccessField* field) override;
    XDate GetFieldDate(DataAccessField* field) override;
    XDateTime GetFieldDateTime(DataAccessField* field) override;
    XTime GetFieldTime(DataAccessField* field) override;
    int GetFieldInt(DataAccessField* field) override;
    int GetFieldInt64(DataAccessField* field) override;
    float GetFieldFloat(DataAccessField* field) override;
    double GetFieldDouble(DataAccessField* field) override;
    bool GetFieldBool(DataAccessField* field) override;
    XString GetFieldOneZero(DataAccessField* field) override;
    bool IsFieldNull(DataAccessField* field) override;
    virtual XString GetFieldTextNoZero(DataAccessField* field);
    virtual XString GetFieldTextNoNA(DataAccessField* field);
    virtual XString GetFieldTextCleanNoZero(DataAccessField* field);
    virtual XDate GetFieldDateNo1900(DataAccessField* field);

    // The VARIANT converters.
    void TranslateString(const platform::ado::Variant& value, XString& out) const;
    int TranslateInt(const platform::ado::Variant& value) const;
    int TranslateInt64(const platform::ado::Variant& value) const;
    float TranslateFloat(const platform::ado::Variant& value) const;
    double TranslateDouble(const platform::ado::Variant& value) const;
    bool TranslateBool(const platform::ado::Variant& value) const;

protected:
    platform::ado::Connection& AdoConnection() { return *m_connection; }
    // Replaces the current query's recordset (released without a Close, as RunQuery does).
    void SetRecordset(std::unique_ptr<platform::ado::Recordset> recordset);
    platform::ado::Recordset* CurrentRecordset() const { return m_recordset.get(); }

    // The recordset field of a select field; none without a field or an open query. The lookup's COM
    // error passes to the caller.
    std::optional<platform::ado::Field> GetADOField(DataAccessField* field);
    // The value of the field in the current row through convert; fallback for a null field, for the XBase
    // kind or without an ADO field. COM errors of the value read become MakeFieldStatusException.
    template <typename Result, typename Convert>
    Result ReadField(DataAccessField* field, Result fallback, Convert convert);

    XString m_connectionText;
    bool m_keepConnection = false;
    XDateTime m_timeStamp;
    std::unique_ptr<platform::ado::Connection> m_connection;
    // The current query; null when none is open.
    std::unique_ptr<platform::ado::Recordset> m_recordset;
    // The query opened to be read once (forward-only, not counted), while it is the current one; a catalogue
    // result standing in for it meanwhile is counted as any other.
    const platform::ado::Recordset* m_readOnceRecordset = nullptr;

public:

    // --- query model, SQL text and database kinds

    // Option bits of DataAccessOptions that the model reads.
    static constexpr int kCheckExistence = 0x02;   // check tables and columns before adding them
    static constexpr int kLogMissingColumns = 0x40; // on a missing column, log the table's columns
    static constexpr int kProbeExistence = 0x80;    // existence by opening "SELECT * FROM t" for every kind

    // The query model: one SELECT under construction. The lists own their records until ClearQuery.

    // Adds a table after the existence check (under name); null for a missing optional table, a level-2 log
    // and XException for a missing required one. A non-empty sqlName is written in SQL instead of name.
    ODBCTable* AddTable(const XString& name, const XString& alias, bool required, const XString& sqlName = {});
    DataAccessField* AddField(DataAccessTable* table, const XString& name, bool required) override;
    DataAccessField* AddFieldUnchecked(DataAccessTable* table, const XString& name, int unused) override;
    // A select column and its export column (see DataAccessBase::AddOutputColumn); table may be null for a
    // column without a database column.
    ODBCField* AddOutputField(DataAccessTable* table, const XString& name, ColumnGetter getter,
                              const char* headerName, bool required, int command = ColumnNothing);
    ODBCField* AddOutputField(DataAccessTable* table, const XString& name, ColumnGetter getter,
                              const char* headerName, bool required, const char* customKey, const char* customTitle,
                              const char* customType, const char* customFormat, int command = ColumnNothing);
    // A second select column on the field's table and column, with its own prefix, suffix and alias.
    ODBCField* AddExpressionField(const XString& prefix, ODBCField* field, const XString& suffix,
                                  const XString& alias);
    // A column used only in conditions: no select entry, no ordinal, no check. The model owns it until
    // ClearQuery.
    ODBCField* AddConditionField(ODBCTable* table, const XString& name);
    // Column to column. A null field logs at level 2 and throws XException.
    ODBCCondition* AddCondition(const XString& conjunction, ODBCField* left, const XString& op, ODBCField* right,
                                int level = 0);
    // Column to a literal written verbatim: values must come through SqlLiteral or SQLDate.
    ODBCCondition* AddCondition(const XString& conjunction, ODBCField* left, const XString& op,
                                const XString& literal, int level = 0);
    // Null (with a level-4 warning) for a null field.
    ODBCOrder* AddOrder(ODBCField* field, bool descending = false);
    void SetUseAnsiJoins(bool use) { m_useAnsiJoins = use; }
    // Forgets the tables, columns, conditions and orders; the flags and the change-date fields stay.
    void ClearQuery() override;

    // A value as an SQL string literal: in single quotes, each single quote doubled.
    static XString SqlLiteral(const XString& value);

    // The SQL text of the model: every table in FROM, every condition in WHERE.
    XString BuildQuery() override;
    // The same with the column-to-column conditions as INNER JOIN ... ON clauses.
    XString BuildAnsiJoinQuery();
    // The date literal of a database kind (0: the task's own). XException for a kind outside 1 to 21.
    virtual XString SQLDate(const XDate& date, int kind);
    void FilterAttendance(const XDate& from, const XDate& to) override;
    void ClearAttendanceFilter() override;

    // The database kinds.

    // The name of the task's kind; empty for an unknown kind.
    const char* GetDatabaseTypeName() const;
    static const char* DatabaseTypeName(int kind);
    // The connection string of the task's kind. XException for kind 0, 17 and unknown kinds.
    virtual XString BuildConnectionString(const XString& source, const char* user, const char* password);
    // Stars out every password value of a connection string, braced and quoted values included.
    static void MaskConnectionPassword(XString& text);

    // Catalogue queries on the open connection. They never throw: a failed query means "does not exist".
    bool DoTableExists(const XString& table);
    // table is the logical name.
    bool DoFieldExists(const XString& table, const XString& field);
    // Connects when not connected, checks, and disconnects again unless it was connected or keepConnected.
    // Connect's exceptions pass to the caller.
    bool TableExists(const XString& connectionString, const XString& table, bool keepConnected);
    // Disconnects first when connected.
    void SetDataPath(const XString& path);
    // Every table and column of the database at level 7, "table::column". Throws what RunQuery throws.
    void LogSchema();
    // Logs the column names of the table at level 8 over a connection of its own; never throws.
    void LogTableContents(ODBCTable* table);

    int DatabaseType() const noexcept { return m_databaseType; }
    int DataAccessOptions() const noexcept { return m_dataAccessOptions; }

protected:
    // How a catalogue query decides.
    enum class CatalogueRule
    {
        Probe, // exists when the query opens
        Rows,  // exists when it returns a row
        Value, // exists when its first value is above 0
    };
    struct CatalogueQuery
    {
        XString sql;
        CatalogueRule rule;
    };
    // The existence queries of the task's kind; a kind without one throws a private type that the checks
    // turn into their catch-all line.
    CatalogueQuery TableExistsQuery(const XString& table);
    CatalogueQuery FieldExistsQuery(const XString& table, const XString& field);
    // A forward-only, read-only recordset of the query (rows fetched on demand, so probes never load a
    // table); null with the HRESULT when it does not open.
    std::unique_ptr<platform::ado::Recordset> OpenCatalogueRecordset(const XString& sql, std::uint32_t& hresult);
    // Whether the opened catalogue result says "exists"; logSteps adds the field check's lines.
    bool CatalogueDecides(std::unique_ptr<platform::ado::Recordset>& recordset, CatalogueRule rule, bool logSteps);
    // The record count and the first value as an int, through the task's record operations, of a catalogue
    // result that stands in for the current query meanwhile.
    int CatalogueRecordCount(std::unique_ptr<platform::ado::Recordset>& recordset);
    int CatalogueFirstValue(std::unique_ptr<platform::ado::Recordset>& recordset);
    // The column text in SQL: alias, "." and the (quoted) name; without the alias when qualify is false.
    XString ColumnText(const ODBCField& field, bool qualify = true) const;
    // The table text in FROM: the (quoted) SQL name, then the alias when it differs or withAlias is set.
    XString TableText(const ODBCTable& table, bool withAlias = false) const;

    // The options bits and the kind of source given to the constructor.
    int m_dataAccessOptions = 0;
    int m_databaseType = 0;

    ExportRecordList<ODBCTable> m_tables{5};
    ExportRecordList<ODBCField> m_selectFields{5};
    ExportRecordList<ODBCCondition> m_conditions{5};
    ExportRecordList<ODBCOrder> m_orders{2};
    ExportRecordList<ODBCField> m_conditionFields{5};
    int m_nextOrdinal = 0;
    bool m_distinct = false;
    bool m_quoteFieldNames = false;
    bool m_quoteTableNames = false;
    bool m_useAnsiJoins = false;
    // Columns are always written with their table's alias.
    bool m_qualifyFields = true;
    // The kind-5 date literal without quotes; nothing sets it.
    bool m_bareDates = false;
    // The change-date columns of the attendance filter; not owned.
    ODBCField* m_changeDateField = nullptr;
    ODBCField* m_altChangeDateField = nullptr;

private:
    void AppendSelectList(XString& sql, const char* trace);
    void AppendConditions(XString& sql, bool literalsOnly, const char* trace);
    void AppendOrders(XString& sql, const char* trace);
    void RemoveFilterConditions();
};
