// The update file of QDEWriter and the export-folder clean-up after a configuration change.
#include "bridge/QDEWriter.h"

#include "foundation/XException.h"
#include "foundation/XFolderIterator.h"
#include "foundation/XTextFile.h"

#include <functional>
#include <vector>

namespace
{
// Deletes every entry of the folder (files and folders alike) whose name matches the pattern.
void DeleteMatching(const XFileSpec& folder, const char* pattern, const std::function<void(const char*)>& log,
                    const char* iteratingLine, const char* deletedLine)
{
    std::vector<XFileSpec> entries;
    XFolderIterator iterator(folder.GetPath(), pattern, XFolderIterator::IncludeFolders);
    XFileSpec entry;
    for (bool more = iterator.First(entry); more; more = iterator.Next(entry))
        entries.push_back(entry);
    for (const XFileSpec& spec : entries)
    {
        if (iteratingLine)
            log(iteratingLine);
        spec.Delete();
        if (deletedLine)
            log(deletedLine);
    }
}
} // namespace

XFileSpec QDEWriter::UpdateFileSpec() const
{
    XDateTime stamp = Now();
    XFileSpec path = m_qdeFolder;
    for (;;)
    {
        path.SetName("Update " + stamp.Format("YYYYMMDDHHNNSS") + ".QDW");
        // An update of the same second keeps its file: this one takes the next free second.
        if (!path.Exists())
            return path;
        int days = 0;
        stamp.Time() = XTime::AddWithCarry(1000, stamp.Time(), days);
        stamp.Date() = stamp.Date() + days;
    }
}

void QDEWriter::StartUpdate(XTextFile* file)
{
    m_updateMode = true;
    m_startTime = Now();
    StartUpdateFile(file);
}

void QDEWriter::FinishUpdate()
{
    WriteTiming(*m_updateFile);
    try
    {
        // Never onto another file: one that took the name meanwhile stays, and this update fails unmarked.
        m_updateFile->CommitNew();
    }
    catch (...)
    {
        AbortUpdate();
        throw;
    }
    m_updateFile = nullptr;
    // The file is in place: now the exported rows may count as exported.
    if (m_attendanceMarksPending)
    {
        m_attendanceMarksPending = false;
        m_attendanceDb.Execute("commit transaction");
    }
}

void QDEWriter::AbortUpdate() noexcept
{
    if (m_updateFile)
    {
        m_updateFile->Discard();
        m_updateFile = nullptr;
    }
    if (m_attendanceMarksPending)
    {
        m_attendanceMarksPending = false;
        try
        {
            m_attendanceDb.Execute("rollback transaction");
        }
        catch (const XException&)
        {
            // A failed rollback leaves the marks out all the same: SQLite rolls back on close.
        }
    }
}

void QDEWriter::DeleteUpdateFiles(const XFileSpec& folder)
{
    const auto log = [this](const char* text) { PutLog(8, text, ""); };
    try
    {
        XFileSpec spec = folder;
        log("DeleteUpdateFiles: Assigned import folder");
        spec.DeleteFiles(nullptr, "*.qdw");
        log("Deleted qdw files");

        spec.SetName("SchoolConfig.xml");
        log("Changed FileName to SchoolConfig");
        spec.Delete();
        log("Deleted SchoolConfig");

        spec = spec.GetParent();
        log("Got Parent Folder");
        spec.AddFolder("PAT");
        log("Appended PAT");
        if (spec.Exists())
        {
            log("Found PAT Folder");
            spec.Delete();
            log("Deleted PAT Folder");
        }

        spec = folder;
        log("Reset QDE Folder");
        spec.AddFolder("DAT");
        log("Appended DAT Folder");
        if (spec.Exists())
        {
            log("Found DAT Folder");
            spec.Delete();
            log("Deleted DAT Folder");
        }

        log("Assigned AATP Iterator");
        DeleteMatching(folder, "AATP*", log, "Iterating AATP Folder", "Deleted AATP Folder");
        log("Assigned AATD Iterator");
        DeleteMatching(folder, "AATD*", log, nullptr, nullptr);

        DeleteAttendanceDatabase();
        if (!m_globalFolder.IsEmpty() && m_globalFolder.Exists() &&
            SetAttendanceDatabase(m_globalFolder.GetPath()))
        {
            DropAttendanceTable("PERIOD_ATT");
            DropAttendanceTable("DAILY_ATT");
        }
        // The run's own cache lives in the export folder; this connection must not stand in for it.
        CloseAttendanceDatabase();
    }
    catch (const XException& error)
    {
        PutLogAndThrow(2,
                       XString("Error: Failed while trying to remove QDW Files.\n Please manually remove all .qdw "
                               "files from the Import Directory, and try extracting again.\n") +
                           error.what() + "\nExiting Extractor.",
                       "");
    }
}

void QDEWriter::DeleteQDEFiles(XFileSpec folder)
{
    try
    {
        PutLog(8, "DeleteQDEFiles: Assigned import folder", "");
        folder.DeleteFiles(nullptr, "*.qde");
    }
    catch (const XException& error)
    {
        PutLogAndThrow(2,
                       XString("Error: Failed while trying to remove QDE Files.\n Please manually remove all .qde "
                               "(except for CustomFieldConfig.qde) files from the Import Directory, and try "
                               "extracting again.\n") +
                           error.what() + "\nExiting Extractor.",
                       "");
    }
}
