#pragma once

#include "bridge/QDEWriter.h"

class DataAccessTable;
class XDate;

// The data-access layer of the task: table opening with its reconnect, the value formatters, the
// relationship categories and phone layouts, over the record operations that the database class supplies.
class DataAccessBase : public QDEWriter
{
public:
    DataAccessBase();
    ~DataAccessBase() override;

    // --- table opening, formatters, relationships and phones

    // --- query model hooks
    // The database class supplies the model; the bodies here describe one without columns.

    // Adds a select column of the table after the existence check; null (or a throw when required) when the
    // table is null or the column is missing. The model owns the field.
    virtual DataAccessField* AddField(DataAccessTable* table, const XString& name, bool required);
    // Adds a select column without any check; the last argument is ignored.
    virtual DataAccessField* AddFieldUnchecked(DataAccessTable* table, const XString& name, int unused);
    // The database column (when table is not null) and its export column; a missing optional column adds
    // neither. Returns the field, null for a column without a table.
    DataAccessField* AddColumnField(DataAccessTable* table, const XString& name, ColumnGetter getter,
                                    bool required, int command);
    // AddColumnField, then the header name (and a custom field when customKey is given) once the column was
    // added, so a missing optional column leaves no trace in the export file.
    DataAccessField* AddOutputColumn(DataAccessTable* table, const XString& name, ColumnGetter getter,
                                     const char* headerName, bool required, const char* customKey,
                                     const char* customTitle, const char* customType, const char* customFormat,
                                     int command);
    // Replaces the change-date conditions of the current query by those of the window.
    virtual void FilterAttendance(const XDate& from, const XDate& to);
    // Forgets the change-date fields of the attendance filter.
    virtual void ClearAttendanceFilter();

protected:
    XString ColumnFieldName(const ExportColumn& column) const override;
};
