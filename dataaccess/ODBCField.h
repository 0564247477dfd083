#pragma once

#include "dataaccess/DataAccessField.h"

class ODBCTable;

// One column of the query. A prefix (a function call opened in the select list) is closed by the suffix, or
// by ")" when there is none. The alias replaces the column in ORDER BY.
class ODBCField final : public DataAccessField
{
public:
    // Callers may make fields with ordinal 0 to use only as condition operands; the model's lists never hold them.
    ODBCField(ODBCTable* table, const XString& name, int ordinal) : m_table(table), m_name(name), m_ordinal(ordinal) {}
    ODBCField(ODBCTable* table, const XString& name, const XString& alias, int ordinal)
        : m_table(table), m_name(name), m_alias(alias), m_ordinal(ordinal)
    {
    }

    const XString& GetName() const override { return m_name; }
    // The table the column belongs to; not owned.
    ODBCTable* GetTable() const noexcept { return m_table; }
    const XString& GetAlias() const noexcept { return m_alias; }
    // The position in the select list, by which values are read.
    int GetOrdinal() const noexcept { return m_ordinal; }
    const XString& GetPrefix() const noexcept { return m_prefix; }
    const XString& GetSuffix() const noexcept { return m_suffix; }
    void SetPrefix(const XString& prefix) { m_prefix = prefix; }
    void SetSuffix(const XString& suffix) { m_suffix = suffix; }

private:
    ODBCTable* m_table;
    XString m_name;
    XString m_alias;
    int m_ordinal;
    XString m_prefix;
    XString m_suffix;
};
