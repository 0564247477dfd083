// ODBCDataAccess: running queries into the current recordset, walking and counting it, and the texts of
// COM errors.
#include "dataaccess/ODBCDataAccess.h"

#include "platform/ado/ComError.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"

using namespace platform::ado;

// Collapses ExecuteQuery's code to a flag, so a caller that must tell a lost or timed-out
// connection from a plain failure calls ExecuteQuery instead.
bool ODBCDataAccess::OpenQuery()
{
    return ExecuteQuery() == kQuerySucceeded;
}

int ODBCDataAccess::ExecuteQuery()
{
    // m_useAnsiJoins picks the SQL text: explicit INNER JOINs, or BuildQuery's comma-separated
    // FROM list with the join conditions left in WHERE.
    return RunQuery(m_useAnsiJoins ? BuildAnsiJoinQuery() : BuildQuery());
}

// Replaces the current recordset with a newly opened one. It returns kQuerySucceeded, or a code
// above kQueryFailed when ClassifyQueryError recognises the error text; any other COM failure is
// raised through XRaiseError.
int ODBCDataAccess::RunQuery(const XString& sql)
{
    PutLog(8, "Running Query", "ODBCDataAccess::RunQuery");
    // Type 2 is the kind for which BuildQuery yields a .dbf file path; no recordset is opened and
    // m_recordset keeps whatever it held.
    if (m_databaseType == 2)
        return kQuerySucceeded;
    // The assignment destroys the previous recordset before the new query is tried; if Open then
    // fails, m_recordset is left holding the new, unopened one.
    m_recordset = CreateRecordset();
    const bool readOnce = m_readOnce;
    // The raw pointer records which recordset was opened read-once; GetRecordCount compares it
    // with m_recordset, so the mark never carries over to a recordset that replaces this one.
    m_readOnceRecordset = readOnce ? m_recordset.get() : nullptr;
    PutLog(9, sql, "");
    try
    {
        // Rows read once need neither a count nor a way back: they stream from the server one by one instead
        // of all being held by the client-side static cursor.
        m_recordset->SetCursorLocation(readOnce ? adUseServer : adUseClient);
        m_recordset->SetCursorType(readOnce ? adOpenForwardOnly : adOpenStatic);
        // Open gets a forward-only cursor when reading once or when m_dataAccessOptions has
        // kForwardOnly, static otherwise; the lock is pessimistic only with kPessimisticLock and
        // read-only in every other case.
        m_recordset->Open(sql.View(), *m_connection,
                          (readOnce || (m_dataAccessOptions & kForwardOnly)) ? adOpenForwardOnly : adOpenStatic,
                          (m_dataAccessOptions & kPessimisticLock) ? adLockPessimistic : adLockReadOnly, adCmdText);
        return kQuerySucceeded;
    }
    catch (const ComError& error)
    {
        // The text lists the connection's own error entries before the COM error, so
        // ClassifyQueryError also sees codes that only appear there; formatting logs it at level 8
        // as well.
        const XString text = FormatComError(m_connection.get(), error);
        PutLog(9, "RunQuery: While executing: " + sql + ", " + text, "");
        const int code = ClassifyQueryError(text);
        // Recognised connection failures return their code instead of raising, leaving the
        // reaction to the caller.
        if (code > kQueryFailed)
            return code;
        XRaiseError(0, "While executing query: %s", FormatComError(m_connection.get(), error).CStr());
    }
}

// Wraps the allocation so that a failure raises an error whose message shows the query as
// BuildQuery produces it.
std::unique_ptr<Recordset> ODBCDataAccess::CreateRecordset()
{
    try
    {
        return std::make_unique<Recordset>();
    }
    catch (...)
    {
        XRaiseError(0, "Failed to create query object for: %s", BuildQuery().CStr());
    }
}

// Opens sql only to learn whether it runs. Any exception, including one raised by CreateRecordset,
// gives false; the probe recordset is destroyed on return and m_recordset is left untouched.
bool ODBCDataAccess::TrialQuery(const XString& sql)
{
    try
    {
        // Forward-only: a probe never loads the rows it does not read.
        std::unique_ptr<Recordset> recordset = CreateRecordset();
        recordset->Open(sql.View(), *m_connection, adOpenForwardOnly, adLockReadOnly, adCmdText);
        return true;
    }
    catch (...)
    {
        return false;
    }
}

// Installs a recordset made elsewhere as the current one; clearing m_readOnceRecordset first keeps
// GetRecordCount from ever refusing to count it.
void ODBCDataAccess::SetRecordset(std::unique_ptr<Recordset> recordset)
{
    m_readOnceRecordset = nullptr;
    m_recordset = std::move(recordset);
}

void ODBCDataAccess::CloseTable()
{
    // ClearQuery runs first, so it happens even for type 2 or when no recordset is held.
    ClearQuery();
    if (m_databaseType == 2 || !m_recordset)
        return;
    // Released even when Close fails, so that no closed query lingers as the current one.
    std::unique_ptr<Recordset> recordset = std::move(m_recordset);
    m_readOnceRecordset = nullptr;
    try
    {
        // Only an open recordset is closed. A failing Close surfaces as an XException carrying
        // FormatComError's text, after the recordset has already been detached.
        if (recordset->State() == adStateOpen)
            recordset->Close();
    }
    catch (const ComError& error)
    {
        throw MakeComException(error);
    }
}

// Returns 0 with no recordset or for type 2, -1 for a read-once recordset whose driver gives no
// count, and otherwise the number of rows.
int ODBCDataAccess::GetRecordCount()
{
    if (m_databaseType == 2 || !m_recordset)
        return 0;
    // -1 is what RecordCount reports when the provider cannot count; it also stays when
    // RecordCount throws, so both cases reach the checks below.
    long count = -1;
    try
    {
        count = m_recordset->RecordCount();
        PutLog(8, "GetRecordCount: Finishing Getting Record Count.", "");
    }
    catch (const ComError& error)
    {
        PutLog(8, "GetRecordCount: " + FormatComError(m_connection.get(), error), "");
    }
    PutLog(8, "GetRecordCount: Validating RecordCount.", "");
    if (count == -1 && m_recordset.get() == m_readOnceRecordset)
    {
        // Counting would use up the rows that are to be read.
        PutLog(8, "GetRecordCount: Rows read once, forward only: not counted in advance.", "");
        return -1;
    }
    // The walk counts rows one by one: with three rows GetFirstRecord gives true (1),
    // GetNextRecord true (2), true (3), then false, so the count is 3. The cursor ends past the
    // last row, so a reader must start again with GetFirstRecord.
    if (count == -1)
    {
        PutLog(8, "GetRecordCount: Lets determine record count manually.", "");
        count = 0;
        for (bool more = GetFirstRecord(); more; more = GetNextRecord())
            ++count;
    }
    else
    {
        PutLog(8, "GetRecordCount: Driver supports RecordCount", "");
    }
    PutLog(8, "GetRecordCount: Found Record Count of " + XString(count), "");
    return static_cast<int>(count);
}

// Moves to the first row and is true only when there is one. Every error, COM or other, is logged
// at level 8 and reported as false, the same as an empty result.
bool ODBCDataAccess::GetFirstRecord()
{
    if (m_databaseType == 2 || !m_recordset)
        return false;
    try
    {
        // EOF and BOF together mean the recordset has no rows, so MoveFirst is not attempted.
        if (m_recordset->IsEOF() && m_recordset->IsBOF())
            return false;
        m_recordset->MoveFirst();
        return !m_recordset->IsEOF();
    }
    catch (const ComError& error)
    {
        PutLog(8, "GetFirstRecord Error: " + XString(error.Description()), "");
    }
    catch (...)
    {
        PutLog(8, "GetFirstRecord Error: Unknown", "");
    }
    return false;
}

// Advances one row and is true while the cursor is still on a row; only ComError is caught here,
// so any other exception reaches the caller.
bool ODBCDataAccess::GetNextRecord()
{
    if (m_databaseType == 2 || !m_recordset)
        return false;
    try
    {
        m_recordset->MoveNext();
        return !m_recordset->IsEOF();
    }
    catch (const ComError&)
    {
        // Past the last row MoveNext fails; that is the end of the records.
        return false;
    }
}

// Builds one line "Error number: <hex>\t<description>\r\n" per entry of the connection's error
// list, then the COM code, its meaning, source and description. For example, an entry numbered 255
// prints "Error number: ff". With a null connection only the COM part remains, and every call logs
// the text at level 8.
XString ODBCDataAccess::FormatComError(const Connection* connection, const ComError& error) const
{
    XString text;
    XString piece;
    if (connection)
    {
        for (const Error& record : connection->Errors())
        {
            piece.Format(1000, "Error number: %x\t%s\r\n", static_cast<unsigned int>(record.Number),
                         record.Description.c_str());
            text += piece;
        }
    }
    piece.Format(1000, "COM Error Code = %08x, Code Meaning = %s\r\nSource = %s, Description = %s",
                 static_cast<unsigned int>(error.Error()), error.ErrorMessage().c_str(), error.Source().c_str(),
                 error.Description().c_str());
    text += piece;
    PutLog(8, text, "");
    return text;
}

XException ODBCDataAccess::MakeComException(const ComError& error) const
{
    return XException(FormatComError(m_connection.get(), error).CStr(), 0);
}

// Appends the field's status text to the COM text and uses the status as the exception code; a
// status that cannot be read gives code -1.
XException ODBCDataAccess::MakeFieldStatusException(const Field& field, const ComError& error) const
{
    long status = adFieldOK;
    try
    {
        status = field.Status();
    }
    catch (const ComError&)
    {
        // Without a status the text says so through the "Undefined" entry.
        status = -1;
    }
    const XString text = FormatComError(m_connection.get(), error) + " Field Status: " + FieldStatusText(status);
    return XException(text.CStr(), static_cast<int>(status));
}

// Finds the text by exact match in a linear search of the table. A value it lacks, such as 1, 14
// or a status combining two pending flags (0x10000 with 0x40000), gets "Undefined field status."
const char* ODBCDataAccess::FieldStatusText(long status)
{
    struct Entry
    {
        long status;
        const char* text;
    };
    static constexpr Entry kTexts[] = {
        {0, "adFieldOK - OK."},
        {2, "adFieldCantConvertValue - The field cannot be retrieved or stored without loss of data."},
        {3, "adFieldIsNull - The provider returned a VARIANT value of type VT_NULL and that the field is not empty."},
        {4, "adFieldTruncated - Variable-length data was truncated when reading from the data source."},
        {5, "adFieldSignMismatch - Data value returned by the provider was signed but the data type of the ADO "
            "field value was unsigned."},
        {6, "adFieldDataOverflow - The data returned from the provider overflowed the data type of the field."},
        {7, "adFieldCantCreate - The field could not be added because the provider exceeded a limitation (such as "
            "the number of fields allowed)."},
        {8, "adFieldUnavailable - The provider could not determine the value when reading from the data source. "
            "For example, the row was just created, the default value for the column was not available, and a new "
            "value had not yet been specified."},
        {9, "adFieldPermissionDenied - The field cannot be modified because it is defined as read-only."},
        {10, "adFieldIntegrityViolation - The field cannot be modified because it is a calculated or derived "
             "entity."},
        {11, "adFieldSchemaViolation - The value violated the data source schema constraint for the field."},
        {12, "adFieldBadStatus - An invalid status value was sent from ADO to the OLE DB provider. Possible causes "
             "include an OLE DB 1.0 or 1.1 provider, or an improper combination of Value and Status."},
        {13, "adFieldDefault - The default value for the field was used when setting data."},
        {15, "adFieldIgnore - This field was skipped when setting data values in the source. The provider set no "
             "value."},
        {16, "adFieldDoesNotExist - The field specified does not exist."},
        {17, "adFieldInvalidURL - The data source URL contains invalid characters."},
        {18, "adFieldResourceLocked - The provider was unable to perform the operation because the data source is "
             "locked by one or more other application or process."},
        {19, "adFieldResourceExists - The provider was unable to perform the operation because an object already "
             "exists at the destination URL and it is not able to overwrite the object."},
        {20, "adFieldCannotComplete - The server of the URL specified by Source could not complete the operation."},
        {21, "adFieldVolumeNotFound - The provider is unable to locate the storage volume indicated by the URL."},
        {22, "adFieldOutOfSpace - The provider is unable to obtain enough storage space to complete a move or copy "
             "operation."},
        {23, "adFieldCannotDeleteSource - During a move operation, a tree or subtree was moved to a new location, "
             "but the source could not be deleted."},
        {24, "adFieldReadOnly - The field in the data source is defined as read-only."},
        {25, "adFieldResourceOutOfScope - A source or destination URL is outside the scope of the current record."},
        {26, "adFieldAlreadyExists - The specified field already exists."},
        {0x10000, "adFieldPendingInsert - The Append operation caused the status to be set. The Field has been "
                  "marked to be added to the Fields collection after the Update method is called."},
        {0x20000, "adFieldPendingDelete - The Delete operation caused the status to be set. The field has been "
                  "marked for deletion from the Fields collection after the Update method is called."},
        {0x40000, "adFieldPendingChange - Either the field has been deleted and then re-added, perhaps with a "
                  "different data type, or that the value of the field which previously had a status of adFieldOK "
                  "has changed. The final form of the field will modify the Fields collection after the Update "
                  "method is called."},
        {0x80000, "adFieldPendingUnknown - The provider cannot determine what operation caused field status to be "
                  "set."},
        {0x100000, "adFieldPendingUnknownDelete - The provider cannot determine what operation caused field status "
                   "to be set, and that the field will be deleted from the Fields collection after the Update "
                   "method is called."},
    };
    for (const Entry& entry : kTexts)
        if (entry.status == status)
            return entry.text;
    return "Undefined field status.";
}

// The connection-lost codes are checked first, so text holding both kinds gets kConnectionLost;
// text with none of the listed codes gives kQueryFailed.
int ODBCDataAccess::ClassifyQueryError(const XString& text)
{
    if (text.Search("ORA-03135") || text.Search("ORA-03113"))
        return kConnectionLost;
    if (text.Search("ORA-12170"))
        return kConnectTimedOut;
    return kQueryFailed;
}
