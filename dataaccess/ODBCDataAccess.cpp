// ODBCDataAccess: the connection object, connecting and the start and end of an extraction.
#include "dataaccess/ODBCDataAccess.h"

#include "platform/ado/ComError.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"

#include <new>

using namespace platform::ado;

ODBCDataAccess::ODBCDataAccess(int options, int databaseType)
{
    m_dataAccessOptions = options;
    m_databaseType = databaseType;
    try
    {
        m_connection = std::make_unique<Connection>();
    }
    catch (const ComError& error)
    {
        throw XException("Failed to initialize connection.", static_cast<int>(error.Error()));
    }
    catch (const std::bad_alloc&)
    {
        throw XException("Failed to initialize connection.", static_cast<int>(hr::OutOfMemory));
    }
}

ODBCDataAccess::~ODBCDataAccess()
{
    PutLog(8, GetTimeStamp() + "Start ODBCDataAccess Destructor", "");
    m_recordset.reset();
    m_connection.reset();
    PutLog(8, GetTimeStamp() + "End ODBCDataAccess Destructor", "");
}

bool ODBCDataAccess::IsConnected() const
{
    return m_connection && m_connection->State() == adStateOpen;
}

// An open connection is closed first, so the same call serves Reconnect and a repeated
// StartExtraction without keeping the earlier session open.
void ODBCDataAccess::Connect(const XString& connectionString)
{
    if (IsConnected())
        Disconnect();
    // Kind 2 (kXBase in the field reader) gets no ADO connection: it only logs and returns, and
    // m_connectionText keeps its earlier value.
    if (m_databaseType == 2)
    {
        PutLog(7, "Connect - Could not connect need to define USE_XBASE", "");
        return;
    }
    m_connectionText = connectionString;
    try
    {
        // kExclusiveMode asks for exclusive sharing; without it the connection is opened
        // read-only. The mode and both time-outs are set while the connection is still closed,
        // before Open.
        if (m_dataAccessOptions & kExclusiveMode)
        {
            m_connection->SetMode(adModeShareExclusive);
            PutLog(8, "Open in Exclusive Access Mode.", "");
        }
        else
        {
            m_connection->SetMode(adModeRead);
            PutLog(8, "Open in Read Only Access Mode.", "");
        }
        m_connection->SetConnectionTimeout(m_connectionTimeout);
        m_connection->SetCommandTimeout(m_commandTimeout);
        // User and password are passed empty, so credentials can only come from the connection
        // string.
        m_connection->Open(connectionString.View(), "", "", 0);
        PutLog(8, "Connected to data source.", "");
    }
    catch (const ComError& error)
    {
        throw MakeComException(error);
    }
}

void ODBCDataAccess::Disconnect()
{
    if (m_databaseType == 2)
    {
        PutLog(7, "Disconnect: Xbase not defined!", "");
        return;
    }
    try
    {
        // Only an open connection is closed, so Disconnect may be called again after a failed or
        // finished session.
        if (m_connection->State() == adStateOpen)
            m_connection->Close();
    }
    catch (const ComError& error)
    {
        throw MakeComException(error);
    }
}

void ODBCDataAccess::Reconnect()
{
    // Reuses the text of the last Connect that got past the XBase check; before any such Connect
    // it is empty.
    Connect(m_connectionText);
}

void ODBCDataAccess::StartExtraction(const XString& connectionString, bool keepConnection)
{
    StartQDEWriter();
    // Read by ExportComplete, which disconnects only when this is false.
    m_keepConnection = keepConnection;
    Connect(connectionString);
    if (ParamValue(QStringLiteral("logSchema")) == "true")
    {
        try
        {
            LogSchema();
        }
        catch (...)
        {
            // The schema listing is a diagnostic; the extraction goes on without it.
        }
    }
}

void ODBCDataAccess::ExportComplete()
{
    PutLog(7, "Finished Extraction", "");
    PutLog(8, "Finishing Import", "");
    // The connection is released before the config is saved and the progress markers are written;
    // "bridge_complete" is the last line the run writes.
    if (!m_keepConnection)
    {
        PutLog(8, "Disconnecting", "");
        Disconnect();
    }
    PutLog(8, "Saving Bridge Config", "");
    SaveBridgeConfig();
    PutLog(8, "Clearing Run Data", "");
    ClearHeaders();
    PutLog(5, "Export complete.", "");
    writeProgress(QStringLiteral("end_progress"), -1);
    PutLog(8, "End Extract Log", "");
    PutLog(8, "Extract Log Ended", "");
    writeProgress(QStringLiteral("bridge_complete"), -1);
}

XString ODBCDataAccess::GetTimeStamp()
{
    // The moment is kept in m_timeStamp as well; the trailing space separates the stamp from the
    // message it prefixes, as in the destructor's log lines.
    m_timeStamp = Now();
    return m_timeStamp.Format("dd/mm/yyyy|hh:nn:ss") + " ";
}
