#pragma once

#include "dataaccess/DataAccessTable.h"

// One table of the query: the SQL name written in FROM and joins, the logical name the existence checks use,
// and the correlation name every column of the table is qualified with (the SQL name when none is given).
class ODBCTable : public DataAccessTable
{
public:
    ODBCTable(const XString& name, const XString& alias) : ODBCTable(name, name, alias) {}
    ODBCTable(const XString& sqlName, const XString& name, const XString& alias)
        : m_sqlName(sqlName), m_name(name), m_alias(alias.IsEmpty() ? sqlName : alias)
    {
    }

    const XString& GetName() const override { return m_sqlName; }
    const XString& GetLogicalName() const noexcept { return m_name; }
    const XString& GetAlias() const noexcept { return m_alias; }

private:
    XString m_sqlName;
    XString m_name;
    XString m_alias;
};
