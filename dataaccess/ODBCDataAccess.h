#pragma once

#include "dataaccess/DataAccessBase.h"
#include "dataaccess/ODBCCondition.h"
#include "dataaccess/ODBCField.h"
#include "dataaccess/ODBCOrder.h"
#include "dataaccess/ODBCTable.h"
#include "foundation/XDate.h"

#include <cstdint>
#include <memory>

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
    ODBCDataAccess();
    ~ODBCDataAccess() override;

    // --- connection, queries and field values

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
    // Logs the column names of the table at level 8; never throws.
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
    // The connection the catalogue queries run on; null while there is none.
    virtual platform::ado::Connection* CatalogueConnection() { return nullptr; }
    // A forward-only, read-only recordset of the query (rows fetched on demand, so probes never load a
    // table); null with the HRESULT when it does not open.
    std::unique_ptr<platform::ado::Recordset> OpenCatalogueRecordset(const XString& sql, std::uint32_t& hresult);
    bool CatalogueOpens(const XString& sql);
    static XString CatalogueErrorText(const platform::ado::ComError& error);
    // The column text in SQL: alias, "." and the (quoted) name; without the alias when qualify is false.
    XString ColumnText(const ODBCField& field, bool qualify = true) const;
    // The table text in FROM: the (quoted) SQL name, then the alias when it differs or withAlias is set.
    XString TableText(const ODBCTable& table, bool withAlias = false) const;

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
    // The number of conditions the last FilterAttendance appended.
    int m_attFilterCount = 0;

private:
    void AppendSelectList(XString& sql, const char* trace);
    void AppendConditions(XString& sql, bool literalsOnly, const char* trace);
    void AppendOrders(XString& sql, const char* trace);
    void RemoveFilterConditions();
};
