// The query model: tables, select columns, conditions and orders of the one query under construction.

#include "dataaccess/ODBCDataAccess.h"

ODBCTable* ODBCDataAccess::AddTable(const XString& name, const XString& alias, bool required, const XString& sqlName)
{
    if ((m_dataAccessOptions & kCheckExistence) && !DoTableExists(name))
    {
        const XString message = "Table does not exist : " + name;
        if (required)
            PutLogAndThrow(2, message, "");
        PutLog(8, message, "");
        return nullptr;
    }
    ODBCTable* table = sqlName.IsEmpty() ? new ODBCTable(name, alias) : new ODBCTable(sqlName, name, alias);
    // The returned pointer is the one stored in m_tables, which ClearQuery later deletes.
    return m_tables.Append(table);
}

DataAccessField* ODBCDataAccess::AddField(DataAccessTable* table, const XString& name, bool required)
{
    if (!table)
    {
        const XString message = "Table was NULL when searching for: " + name;
        if (required)
            PutLogAndThrow(2, message, "");
        PutLog(8, message, "");
        return nullptr;
    }
    // Every table of the model is an ODBCTable.
    auto* odbcTable = static_cast<ODBCTable*>(table);
    // The check uses the logical name, while the message below shows the table's name.
    if (!(m_dataAccessOptions & kCheckExistence) || DoFieldExists(odbcTable->GetLogicalName(), name))
        return AddFieldUnchecked(table, name, 0);

    const XString message = "Field does not exist : " + name + " in table " + odbcTable->GetName();
    // Logged at level 2 for a required field and at level 8 for an optional one. A required field
    // is logged again by the throw below.
    PutLog(required ? 2 : 8, message, "");
    if (m_dataAccessOptions & kLogMissingColumns)
        LogTableContents(odbcTable);
    if (required)
        PutLogAndThrow(2, "Required " + message, "");
    return nullptr;
}

DataAccessField* ODBCDataAccess::AddFieldUnchecked(DataAccessTable* table, const XString& name, int)
{
    // Select fields are numbered 0, 1, 2 in the order added. The third parameter is unused.
    return m_selectFields.Append(new ODBCField(static_cast<ODBCTable*>(table), name, m_nextOrdinal++));
}

ODBCField* ODBCDataAccess::AddOutputField(DataAccessTable* table, const XString& name, ColumnGetter getter,
                                          const char* headerName, bool required, int command)
{
    return AddOutputField(table, name, std::move(getter), headerName, required, nullptr, nullptr, nullptr, nullptr,
                          command);
}

ODBCField* ODBCDataAccess::AddOutputField(DataAccessTable* table, const XString& name, ColumnGetter getter,
                                          const char* headerName, bool required, const char* customKey,
                                          const char* customTitle, const char* customType,
                                          const char* customFormat, int command)
{
    return static_cast<ODBCField*>(AddOutputColumn(table, name, std::move(getter), headerName, required, customKey,
                                                   customTitle, customType, customFormat, command));
}

ODBCField* ODBCDataAccess::AddExpressionField(const XString& prefix, ODBCField* field, const XString& suffix,
                                              const XString& alias)
{
    // field must be non-null, since it is dereferenced. The expression gets the next select
    // ordinal.
    auto* expression = new ODBCField(field->GetTable(), field->GetName(), alias, m_nextOrdinal++);
    expression->SetPrefix(prefix);
    expression->SetSuffix(suffix);
    return m_selectFields.Append(expression);
}

ODBCField* ODBCDataAccess::AddConditionField(ODBCTable* table, const XString& name)
{
    // Condition fields take ordinal 0 and leave m_nextOrdinal untouched, so they never shift the
    // select numbering.
    return m_conditionFields.Append(new ODBCField(table, name, 0));
}

ODBCCondition* ODBCDataAccess::AddCondition(const XString& conjunction, ODBCField* left, const XString& op,
                                            ODBCField* right, int level)
{
    if (!left)
        PutLogAndThrow(2, "Primary field NULL in XODBC::AddCondition.", "ODBCDataAccess::AddCondition");
    if (!right)
        PutLogAndThrow(2, "Second field with " + left->GetName() + "is NULL in XODBC::AddCondition.",
                       "ODBCDataAccess::AddCondition");
    return m_conditions.Append(new ODBCCondition(conjunction, left, op, right, level));
}

ODBCCondition* ODBCDataAccess::AddCondition(const XString& conjunction, ODBCField* left, const XString& op,
                                            const XString& literal, int level)
{
    if (!left)
        PutLogAndThrow(2, "Primary field NULL in XODBC::AddCondition.", "ODBCDataAccess::AddCondition");
    return m_conditions.Append(new ODBCCondition(conjunction, left, op, literal, level));
}

ODBCOrder* ODBCDataAccess::AddOrder(ODBCField* field, bool descending)
{
    if (!field)
    {
        // Unlike conditions, a missing field only logs, and no order is added.
        PutLog(4, "Field NULL in ODBC::AddOrder.", "");
        return nullptr;
    }
    return m_orders.Append(new ODBCOrder(field, descending));
}

void ODBCDataAccess::ClearQuery()
{
    // Numbering restarts, so the next query's first select field gets ordinal 0.
    m_nextOrdinal = 0;
    // Conditions and orders point at fields and fields at tables: destroy the pointing records first.
    m_orders.DeleteAll();
    m_conditions.DeleteAll();
    m_selectFields.DeleteAll();
    m_conditionFields.DeleteAll();
    m_tables.DeleteAll();
}

XString ODBCDataAccess::SqlLiteral(const XString& value)
{
    XString literal;
    literal.Allocate(value.Length() + 2);
    // The text is emptied after Allocate, so the appends below start from nothing.
    literal.Truncate(0);
    literal += '\'';
    for (char c : value.View())
    {
        // Example: O'Brien becomes 'O''Brien', with quotes added around the whole value.
        if (c == '\'')
            literal += '\'';
        literal += c;
    }
    literal += '\'';
    return literal;
}
