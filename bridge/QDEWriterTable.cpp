// The table writer of QDEWriter: columns, header fields and the table files.
#include "bridge/QDEWriter.h"

#include "foundation/XException.h"
#include "foundation/XTextFile.h"

#include <memory>

// Writes one exported table at a time: StartTable creates a header and makes it current, AddColumn
// and AddHeaderField fill it, and WriteTable opens the query and writes one tab-separated line per
// record that passes the filter. Outside update mode the rows go to a temporary .qde file that
// replaces the old one only on Commit. In update mode they go into m_updateFile between the header
// line and the footer. m_headers and m_columns own their entries, while m_currentHeader and
// m_currentColumn only point into them.
void QDEWriter::StartTable(const XString& title, const XString& fileName, int safeInclude)
{
    m_tableFile = fileName;
    m_tableTitle = title;
    PutJobText("Reading " + title + "...");
    // The unique_ptr holds the header until the list has it, so a throwing Append frees it; from
    // then on m_headers owns it and ClearHeaders frees it.
    auto header = std::make_unique<OrmelExpHeader>(title, fileName, safeInclude);
    m_headers.Append(header.get());
    m_currentHeader = header.release();
}

void QDEWriter::LogTableFinished()
{
    PutLog(8, "Finished " + m_tableTitle + " table/query.", "");
}

void QDEWriter::ClearHeaders()
{
    DeleteExportRecords(&m_headers);
}

void QDEWriter::WriteCurrentHeader(XFile& file)
{
    m_currentHeader->WriteHeaderLine(file);
}

void QDEWriter::WriteCurrentFooter(XFile& file)
{
    m_currentHeader->WriteFooter(file);
}

ExportColumn* QDEWriter::AddColumn(DataAccessField* field, const XString& text, ColumnGetter getter,
                                   int command)
{
    // Same hand-over as in StartTable: m_columns owns the column, and the returned pointer is for
    // looking at, not for freeing.
    auto column = std::make_unique<ExportColumn>();
    column->m_field = field;
    column->m_text = text;
    column->m_getter = std::move(getter);
    column->m_command = command;
    m_columns.Append(column.get());
    return column.release();
}

void QDEWriter::AddHeaderField(const char* headerName, const char* customKey, const char* customTitle,
                               const char* customType, const char* customFormat)
{
    // Either part may be null and is then skipped, so one call adds a header field, a custom
    // field, both or neither.
    if (headerName)
        m_currentHeader->AddField(headerName);
    if (customKey)
        m_customFields.Add(customKey, customTitle, customType, customFormat, 1);
}

void QDEWriter::ClearColumns()
{
    DeleteExportColumns(&m_columns);
    ClearQuery();
}

void QDEWriter::RunColumnCommand(DataAccessField*) {}

XString QDEWriter::ColumnFieldName(const ExportColumn& column) const
{
    // A column without a field shows as the placeholder in the log, whatever its text.
    return column.m_field ? column.m_text : XString("**Blank FieldName**");
}

bool QDEWriter::OpenTableToReadOnce()
{
    struct Reset
    {
        bool& flag;
        // Runs on every exit, including a throw from OpenTable, so m_readOnce is true only while
        // that one call runs.
        ~Reset() { flag = false; }
    } reset{m_readOnce};
    m_readOnce = true;
    return OpenTable(true);
}

int QDEWriter::WriteTable(const RowFilter& filter, XString firstLine)
{
    PutLog(8, "Opening Table", "");
    OpenTableToReadOnce(); // a query that did not open simply has no records
    XTextFile tableFile('\t');
    const XString& fileName = m_currentHeader->GetFileName();
    PutLog(8, "Writing " + fileName, "");

    XTextFile* output = &tableFile;
    int count = 0;
    auto fail = [&](const XString& reason)
    {
        // A table file goes away with its temporary name; the old file of that name stays as it was.
        output->Discard();
        if (output->IsOpen())
        {
            try
            {
                output->Close();
            }
            catch (const XException&)
            {
                // The run ends with the error below; a second one about the same file adds nothing.
            }
        }
        // count already includes the record being written: a failure in the third written record
        // logs 3, and one while opening the file logs 0.
        PutLog(8, "Error writing line= " + XString(count), "");
        PutLogAndThrow(2, reason + " while writing file [" + fileName + "] with query: " + BuildQuery(), "");
    };
    try
    {
        if (m_updateMode)
        {
            PutLog(8, "Writing QDW File", "");
            // The table goes into the update file after its own header line, so several tables can
            // follow one another there; nothing is committed in this method.
            output = m_updateFile;
            m_currentHeader->WriteHeaderLine(*output);
            PutLog(8, "Wrote Current Header", "");
        }
        else
        {
            PutLog(8, "Writing QDE File", "");
            XFileSpec path = m_qdeFolder;
            path.SetName(fileName);
            // The old file of this name stays in place until the Commit below.
            tableFile.OpenTemporary(path);
            PutLog(8, "Opened QDE FIle", "");
        }
        if (!firstLine.IsEmpty())
        {
            output->Write(firstLine);
            output->EndLine();
        }
        PutLog(8, "Generating QDE Entries", "");

        // One buffer for every value, so a value that fits its room costs no allocation.
        XString value;
        for (bool more = GetFirstRecord(); more; more = GetNextRecord())
        {
            // An empty filter lets every record through; a rejected record is neither counted nor
            // written.
            if (filter && !filter())
                continue;
            // Only the first record that passes the filter gets the step-by-step trace, since
            // count is still 0 for it.
            const bool trace = count == 0;
            if (trace)
                PutLog(8, "Generating First QDE Entry", "");
            ++count;
            if (trace)
                PutLog(8, "Line Passed Filter", "");
            for (ExportColumn* column : m_columns)
            {
                m_currentColumn = column;
                if (trace)
                {
                    PutLog(8, "Getting curColumns field...", "");
                    PutLog(9, "Processing Field = " + ColumnFieldName(*column), "");
                }
                if (column->m_getter)
                {
                    if (trace)
                        PutLog(8, "Getting valueStr", "");
                    // Each getter starts from an empty buffer, so no text of the previous column
                    // can carry over.
                    value.Truncate(0);
                    column->m_getter(value);
                    if (trace)
                        PutLog(8, "Got valueStr", "");
                    output->WriteCleanField(value);
                    if (trace)
                        PutLog(9, "Wrote = " + ColumnFieldName(*column), "");
                    // A column with a getter writes its value only; its command never runs.
                    continue;
                }
                if (trace)
                {
                    PutLog(8, "Getting command", "");
                    PutLog(8, "Got command", "");
                }
                // Without a getter the command decides: the column's own text as a field, a line
                // break inside the record, or RunColumnCommand with the field; any other value
                // writes nothing.
                switch (column->m_command)
                {
                case ColumnWriteText:
                    output->WriteCleanField(column->m_text);
                    break;
                case ColumnEndLine:
                    output->EndLine();
                    break;
                case ColumnRunCommand:
                    RunColumnCommand(column->m_field);
                    break;
                default:
                    break;
                }
                if (trace)
                {
                    PutLog(8,
                           "Wrote Default Value Command " + XString(column->m_command) + " for " +
                               ColumnFieldName(*column),
                           "");
                    PutLog(8, "Wrote the value = " + column->m_text, "");
                }
            }
            // Every record ends with a line break after its last column, so a ColumnEndLine column
            // splits one record over several lines.
            output->EndLine();
        }

        if (m_updateMode)
        {
            PutLog(8, "Writing qdw footer", "");
            m_currentHeader->WriteFooter(*output);
            PutLog(8, "Finished QDW File. Lines= " + XString(count), "");
        }
        else
        {
            PutLog(8, "Closing Table file", "");
            tableFile.Commit();
            PutLog(8, "Closed Table File. Lines= " + XString(count), "");
        }
    }
    catch (const XException& error)
    {
        // Every kind of exception takes the same path through fail, which discards the output and
        // reports the error with the query.
        fail("Failed with error [" + XString(error.what()) + "]");
    }
    catch (const char* text)
    {
        fail("Failed with error [" + XString(text) + "]");
    }
    catch (...)
    {
        fail("Failed with unknown error");
    }
    PutLog(8, "Wrote " + fileName, "");
    // Only records that passed the filter count; firstLine and the footer do not.
    return count;
}
