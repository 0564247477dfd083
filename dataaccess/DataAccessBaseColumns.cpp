/*
 * Registers query columns for export. AddColumnField asks the model for the database field, then
 * adds the export column, and AddOutputColumn adds the header entry only after that. Here AddField
 * and AddFieldUnchecked return null, so a column with a table adds nothing until the database
 * class supplies them.
 */
#include "dataaccess/DataAccessBase.h"

#include "dataaccess/DataAccessField.h"

DataAccessField* DataAccessBase::AddField(DataAccessTable*, const XString&, bool)
{
    return nullptr;
}

DataAccessField* DataAccessBase::AddFieldUnchecked(DataAccessTable*, const XString&, int)
{
    return nullptr;
}

DataAccessField* DataAccessBase::AddColumnField(DataAccessTable* table, const XString& name, ColumnGetter getter,
                                                bool required, int command)
{
    DataAccessField* field = nullptr;
    if (table)
    {
        field = AddField(table, name, required);
        // A column the model cannot add returns before AddColumn, so no export column exists for
        // it.
        if (!field)
            return nullptr;
    }
    AddColumn(field, name, std::move(getter), command);
    return field;
}

DataAccessField* DataAccessBase::AddOutputColumn(DataAccessTable* table, const XString& name, ColumnGetter getter,
                                                 const char* headerName, bool required, const char* customKey,
                                                 const char* customTitle, const char* customType,
                                                 const char* customFormat, int command)
{
    DataAccessField* field = AddColumnField(table, name, std::move(getter), required, command);
    // Without a table the field is null yet the column was added, so its header goes in too.
    if (!table || field)
        AddHeaderField(headerName, customKey, customTitle, customType, customFormat);
    return field;
}

XString DataAccessBase::ColumnFieldName(const ExportColumn& column) const
{
    // A column with a field takes the model's SQL name; others take the writer's name.
    return column.m_field ? column.m_field->GetName() : QDEWriter::ColumnFieldName(column);
}
