// The run lifecycle of QDEWriter: the start of a run, of a full export, and their ends.
#include "bridge/QDEWriter.h"

#include "foundation/XException.h"

void QDEWriter::StartQDEWriter()
{
    PutLog(7, "Starting QDE Writer", "");
    try
    {
        m_globalFolder = ReadGlobalFolder(m_qdeFolder);
    }
    catch (const XException& error)
    {
        // A stored value that is no usable path ("." or "./x") must not stop every later run: the folder
        // counts as none, and the end of this run saves the state file without it.
        m_globalFolder = XFileSpec();
        PutLog(4, XString("Global Folder ignored: ") + error.what(), "");
    }
    if (ConfigurationChanged())
    {
        PutLog(7, "Bridge Configuration Changed.", "");
        DeleteUpdateFiles(m_qdeFolder);
        // The attendance update then starts at the school start. The date-time goes too, so that no later
        // step can bring the old update date back.
        m_updateDate = XDate();
        m_updateDateTime = XDateTime();
    }
    else
    {
        PutLog(7, "Bridge Configuration Did Not Change.", "");
    }
    PutLog(7, "Import Folder: " + m_qdeFolder.Path(), "");
}

void QDEWriter::StartImport()
{
    const XString method = "QDEWriter::StartImport";
    PutLog(7, "Starting Import", method);
    m_updateMode = false;
    m_startTime = Now();
    PutLog(8, "Clear Headers", method);
    ClearHeaders();
    // The custom fields stay: nothing has declared any yet at this point of a run.
    PutLog(8, "Clear Custom Field Lists", method);
    PutLog(8, "Start Import finished", method);
}

int QDEWriter::FinishImport()
{
    PutLog(8, "Begin Finish Import", "QDEWriter::FinishImport");
    WriteHeaderFile();
    return 0;
}

void QDEWriter::ExportComplete()
{
    SaveBridgeConfig();
    ClearHeaders();
    PutLog(5, "Export complete.", "");
    writeProgress(QStringLiteral("bridge_complete"), -1);
}

bool QDEWriter::OpenTable(bool)
{
    return false;
}

bool QDEWriter::GetFirstRecord()
{
    return false;
}

bool QDEWriter::GetNextRecord()
{
    return false;
}

void QDEWriter::ClearQuery() {}

XString QDEWriter::BuildQuery()
{
    return XString();
}
