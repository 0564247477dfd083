#pragma once

class ODBCField;

// One ORDER BY entry; the field is not owned.
class ODBCOrder
{
public:
    ODBCOrder(ODBCField* field, bool descending) : m_field(field), m_descending(descending) {}
    virtual ~ODBCOrder() = default;

    ODBCField* GetField() const noexcept { return m_field; }
    bool IsDescending() const noexcept { return m_descending; }

private:
    ODBCField* m_field;
    bool m_descending;
};
