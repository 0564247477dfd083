#pragma once

#include "foundation/XString.h"

class ODBCField;

// One term of WHERE (or of a join): conjunction, left column, operator, then a right column or a literal.
// Conjunction, operator and literal are written verbatim: a caller that puts a value into the literal quotes
// it (ODBCDataAccess::SqlLiteral). The fields are not owned.
class ODBCCondition
{
public:
    ODBCCondition(const XString& conjunction, ODBCField* left, const XString& op, ODBCField* right, int level)
        : m_conjunction(conjunction), m_left(left), m_operator(op), m_right(right), m_level(level)
    {
    }
    ODBCCondition(const XString& conjunction, ODBCField* left, const XString& op, const XString& literal, int level)
        : m_conjunction(conjunction), m_left(left), m_operator(op), m_literal(literal), m_level(level)
    {
    }
    virtual ~ODBCCondition() = default;

    const XString& GetConjunction() const noexcept { return m_conjunction; }
    ODBCField* GetLeft() const noexcept { return m_left; }
    const XString& GetOperator() const noexcept { return m_operator; }
    // Null for a term with a literal right side.
    ODBCField* GetRight() const noexcept { return m_right; }
    const XString& GetLiteral() const noexcept { return m_literal; }
    int GetLevel() const noexcept { return m_level; }

private:
    XString m_conjunction;
    ODBCField* m_left;
    XString m_operator;
    ODBCField* m_right = nullptr;
    XString m_literal;
    int m_level;
};
