#pragma once

#include "dataaccess/DataAccessBase.h"
#include "foundation/XException.h"

#include <memory>

#include "platform/ado/Field.h"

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
    XString GetTimeStamp();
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
    int m_dataAccessOptions = 0; // TEMP until the query model arrives
    int m_databaseType = 0;      // TEMP until the query model arrives

public:

    // --- query model, SQL text and database kinds
};
