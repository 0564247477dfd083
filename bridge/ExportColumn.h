#pragma once

#include "foundation/XString.h"
#include "foundation/XVector.h"

#include <functional>

// A column of a query, defined by the data-access layer; the writer only passes it on.
class DataAccessField;

// Formats the value of the column being written (QDEWriter's m_currentColumn) into value. The writer hands
// the same buffer, emptied, to every call, so a getter that assigns to it reuses its room instead of
// allocating per value.
using ColumnGetter = std::function<void(XString& value)>;
// Whether the current record goes into the table; an empty filter keeps every record.
using RowFilter = std::function<bool()>;

// What a column without a getter does for each record.
enum ColumnCommand : int
{
    ColumnNothing = 0,    // a field needed only by a filter or a callback
    ColumnWriteText = 1,  // the column's text as the value (a constant column)
    ColumnEndLine = 2,    // ends the line inside the record
    ColumnRunCommand = 4, // QDEWriter::RunColumnCommand with the field
};

// One output column of the table being written, in the writer's column list (which owns it).
struct ExportColumn
{
    // The query's field the column reads; null for a column without one. Not owned.
    DataAccessField* m_field = nullptr;
    // The field name, or the value of a constant column.
    XString m_text;
    // Empty when the column writes no formatted value.
    ColumnGetter m_getter;
    // Used only without a getter; any value but those of ColumnCommand does nothing.
    int m_command = ColumnNothing;

    // Whether the column adds a field to the line.
    bool WritesValue() const noexcept { return m_getter || m_command == ColumnWriteText; }
};

// Destroys every column of the vector and empties it; a null vector is ignored.
inline void DeleteExportColumns(XVector<ExportColumn>* columns)
{
    if (columns)
        columns->DeleteAll();
}
