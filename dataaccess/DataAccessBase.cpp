/*
 * Adds query-backed table handling to the writer's table steps. BeginTable and BeginTableFile
 * start a table and clear the old columns. EndTable and EndTableFile close it and clear its
 * columns and fields. OpenTable runs the query, reconnecting between failed attempts. The
 * relationships vector holds key-value pairs sorted by key, and the destructor frees them.
 */
#include "dataaccess/DataAccessBase.h"

#include "foundation/XException.h"
#include "foundation/XTextFile.h"

#include <cstring>

// strcmp order: bytewise, with letter case counting.
int CompareByKey(const StringPair* a, const StringPair* b)
{
    return std::strcmp(a->m_key.CStr(), b->m_key.CStr());
}

DataAccessBase::DataAccessBase() : m_relationships(5, CompareByKey)
{
    // In a constructor only this class's version could run anyway; the qualified call says so.
    DataAccessBase::InitRelationships();
}

DataAccessBase::~DataAccessBase()
{
    PutLog(7, "Start DataAccessBase Destructor", "");
    DeleteStringPairs(&m_relationships);
    PutLog(7, "End DataAccessBase Destructor", "");
}

bool DataAccessBase::IncludeStudent(const XString&)
{
    return true;
}

void DataAccessBase::BeginTable(const XString& title, const XString& fileName, int safeInclude)
{
    StartTable(title, fileName, safeInclude);
    ClearColumns();
}

void DataAccessBase::BeginTableFile(XTextFile& file, const XString& title, const XString& fileName)
{
    StartTable(title, fileName, 0);
    ClearColumns();
    XFileSpec path = m_qdeFolder;
    path.SetName(fileName);
    // Like every table file: the older file keeps its name until this one is complete.
    file.OpenTemporary(path);
}

void DataAccessBase::EndTable()
{
    CloseTable();
    ClearColumns();
    ClearTableFields();
    LogTableFinished();
}

void DataAccessBase::EndTableFile(XTextFile& file)
{
    // If Commit throws, EndTable does not run and the columns stay.
    file.Commit();
    EndTable();
}

bool DataAccessBase::OpenTable(bool run)
{
    PutLog(8, "Opening " + GetTableTitle() + " table/query.", "DataAccessBase::OpenTable");
    try
    {
        // Starting at 1 makes a failure of run false, or of m_openAttempts of 0. With 3 attempts
        // and a query that succeeds on the third, Reconnect runs twice.
        int result = 1;
        if (run)
        {
            for (int attempt = 0; attempt < m_openAttempts; ++attempt)
            {
                result = ExecuteQuery();
                if (result == 0)
                    break;
                // So that the next attempt, or the next table, finds a live connection.
                Reconnect();
            }
        }
        if (result == 0)
        {
            PutLog(8, "Ran query", "");
            OnRecordCount(GetRecordCount());
            PutLog(8, "Opened " + GetTableTitle() + " table/query.", "");
            return true;
        }
    }
    catch (const XException& error)
    {
        PutLogAndThrow(2, "Failed with error [" + XString(error.what()) + "] while parsing query: " + BuildQuery(),
                       "");
    }
    catch (const char* text)
    {
        PutLogAndThrow(2, "Failed with error [" + XString(text) + "] while parsing query: " + BuildQuery(), "");
    }
    catch (...)
    {
        PutLogAndThrow(2, "Failed with unknown error while parsing query: " + BuildQuery(), "");
    }
    // A query that failed without a throw only skips the table.
    PutLog(7, "Open table " + GetTableTitle() + " failed, skipping.", "");
    return false;
}

XString DataAccessBase::GetFieldString(DataAccessField* field)
{
    XString text;
    GetFieldString(field, text);
    return text;
}

XString DataAccessBase::GetFieldText(DataAccessField* field)
{
    XString text;
    GetFieldText(field, text);
    return text;
}

ColumnGetter DataAccessBase::Getter(void (DataAccessBase::*formatter)(XString&))
{
    // The getter keeps this, so it must not outlive the object.
    return [this, formatter](XString& value) { (this->*formatter)(value); };
}
