// The SQL text of the query model, the date literals of the database kinds and the attendance change-date filter.

#include "dataaccess/ODBCDataAccess.h"

#include "foundation/XException.h"

namespace
{

// These are the database type numbers as m_databaseType holds them; SQLDate's switch uses the same
// numbers.
constexpr int kMSSQL = 5;
constexpr int kXBase = 2;
constexpr int kAccess = 9;

// Wraps the name in double quotes when asked, so Grade becomes "Grade"; the name itself is written
// as given.
void AppendName(XString& sql, const XString& name, bool quoted)
{
    if (quoted)
        sql += '"';
    sql += name;
    if (quoted)
        sql += '"';
}

} // namespace

// Gives "alias.name" when qualifying a field that has a table, else the bare name; quoting covers
// only the name, as in s."Name".
XString ODBCDataAccess::ColumnText(const ODBCField& field, bool qualify) const
{
    XString text;
    if (qualify && field.GetTable())
    {
        text += field.GetTable()->GetAlias();
        text += '.';
    }
    AppendName(text, field.GetName(), m_quoteFieldNames);
    return text;
}

// Writes the SQL name, quoted when m_quoteTableNames is set, then the alias when withAlias is
// asked or the alias differs from the name. Students with alias s gives "Students s"; with no
// alias it gives just "Students", because ODBCTable then uses the SQL name as the alias.
XString ODBCDataAccess::TableText(const ODBCTable& table, bool withAlias) const
{
    XString text;
    AppendName(text, table.GetName(), m_quoteTableNames);
    if (withAlias || !(table.GetAlias() == table.GetName()))
    {
        text += ' ';
        text += table.GetAlias();
    }
    return text;
}

// A prefix opens the term and is closed by the suffix, or by ")" when there is none: prefix
// "UPPER(" with no suffix gives "UPPER( s.Name)". The alias follows as " as alias". For the
// kAccess type only a warning is logged.
void ODBCDataAccess::AppendSelectList(XString& sql, const char* trace)
{
    if (m_databaseType == kAccess)
        PutLog(4, XString("Joins may not work for this DB Type: ") + GetDatabaseTypeName(),
               "ODBCDataAccess::BuildAnsiJoinQuery");
    sql += "SELECT ";
    if (m_distinct)
        sql += "DISTINCT ";
    bool first = true;
    for (ODBCField* field : m_selectFields)
    {
        if (!first)
            sql += ", ";
        first = false;
        const bool hasPrefix = !field->GetPrefix().IsEmpty();
        if (hasPrefix)
        {
            sql += field->GetPrefix();
            sql += ' ';
        }
        sql += ColumnText(*field, m_qualifyFields);
        if (hasPrefix)
        {
            if (field->GetSuffix().IsEmpty())
                sql += ')';
            else
            {
                sql += ' ';
                sql += field->GetSuffix();
            }
        }
        if (!field->GetAlias().IsEmpty())
        {
            sql += " as ";
            sql += field->GetAlias();
        }
    }
    PutLog(9, XString(trace) + " Fields Finished:\n" + sql, "");
}

// With literalsOnly, conditions whose right side is a column are skipped, and no WHERE is written
// when nothing is kept. A rise in level opens one parenthesis, a drop closes one, and any left
// open are closed at the end. Levels 0, 1, 0 with conjunctions AND and OR give " WHERE s.a = 1 AND
// (s.b = 2 OR s.c = 3)".
void ODBCDataAccess::AppendConditions(XString& sql, bool literalsOnly, const char* trace)
{
    // Every caller passes level 0; the level rules only open and close parentheses when levels differ.
    int open = 0;
    int previousLevel = 0;
    bool first = true;
    for (ODBCCondition* condition : m_conditions)
    {
        if (literalsOnly && condition->GetRight())
            continue;
        if (first)
            sql += " WHERE ";
        else
        {
            sql += ' ';
            sql += condition->GetConjunction();
            sql += ' ';
        }
        if (previousLevel < condition->GetLevel())
        {
            sql += '(';
            ++open;
        }
        // Only an opening parenthesis survives as the first term's conjunction.
        if (first && condition->GetConjunction().View().starts_with('('))
        {
            sql += condition->GetConjunction();
            sql += ' ';
        }
        sql += ColumnText(*condition->GetLeft());
        sql += ' ';
        sql += condition->GetOperator();
        sql += ' ';
        if (condition->GetRight())
            sql += ColumnText(*condition->GetRight());
        else
            sql += condition->GetLiteral();
        if (previousLevel > condition->GetLevel() && open > 0)
        {
            sql += ')';
            --open;
        }
        previousLevel = condition->GetLevel();
        first = false;
        PutLog(9, XString(trace) + " Conditions:\n" + sql, "");
    }
    for (; open > 0; --open)
        sql += ')';
    PutLog(9, XString(trace) + " Conditions Finished:\n" + sql, "");
}

// An ORDER BY term uses the field's alias when it has one, because the select list renamed the
// column with it; otherwise it uses the column text.
void ODBCDataAccess::AppendOrders(XString& sql, const char* trace)
{
    bool first = true;
    for (ODBCOrder* order : m_orders)
    {
        sql += first ? " ORDER BY " : ", ";
        first = false;
        const ODBCField& field = *order->GetField();
        sql += field.GetAlias().IsEmpty() ? ColumnText(field) : field.GetAlias();
        if (order->IsDescending())
            sql += " DESC";
    }
    PutLog(9, XString(trace) + " Orders Finished:\n" + sql, "");
}

// Builds the select list, then the tables comma-separated in FROM, then every condition in WHERE
// (join conditions included), then ORDER BY.
XString ODBCDataAccess::BuildQuery()
{
    if (m_databaseType == kXBase)
    {
        // A file database: the "query" is the table's file.
        if (m_tables.Count() > 1)
            PutLogAndThrow(8, "Cannot use more than 1 table in XBase query", "");
        // Gives GetDataPath() + the table's name + ".dbf", or the path + ".dbf" when there is no
        // table; more than one table was refused above through PutLogAndThrow.
        return GetDataPath() + (m_tables.IsEmpty() ? XString() : m_tables[0]->GetName()) + ".dbf";
    }

    XString sql;
    AppendSelectList(sql, "BuildQuery:");
    sql += " FROM ";
    bool first = true;
    for (ODBCTable* table : m_tables)
    {
        if (!first)
            sql += ", ";
        first = false;
        sql += TableText(*table);
        // On the kMSSQL type every table gets a NOLOCK hint.
        if (m_databaseType == kMSSQL)
            sql += " WITH (NOLOCK) ";
    }
    PutLog(9, "BuildQuery: Tables Finished:\n" + sql, "");
    // The model has no explicit joins.
    PutLog(9, "BuildQuery: Join Count: 0:\n" + sql, "");
    PutLog(9, "BuildQuery: Joins Finished:\n" + sql, "");
    sql += ' ';
    AppendConditions(sql, false, "BuildQuery:");
    AppendOrders(sql, "BuildQuery:");
    PutLog(9, "BuildQuery Finished:" + sql, "");
    return sql;
}

// Builds the same query with the tables written as INNER JOINs; a single table skips the joins,
// and the kXBase type falls back to BuildQuery.
XString ODBCDataAccess::BuildAnsiJoinQuery()
{
    if (m_databaseType == kXBase)
        return BuildQuery();

    XString sql;
    AppendSelectList(sql, "BuildAnsiJoinQuery:");
    sql += " FROM ";
    if (m_tables.Count() == 1)
    {
        sql += TableText(*m_tables[0]);
        if (m_databaseType == kMSSQL)
            sql += " WITH (NOLOCK) ";
    }
    else
    {
        // The tables come from the column-to-column conditions: each one joins its right column's table.
        int joinLevel = 0;
        bool grouped = false;
        bool started = false;
        bool paired = false;
        XString previousLeft;
        XString previousRight;
        // m_tables is used here only for its count. For example, s.Id = e.Sid and e.Cid = c.Id,
        // both at level 0, give "Students s INNER JOIN Enroll e ON s.Id =e.Sid  INNER JOIN Courses
        // c ON e.Cid =c.Id ".
        for (ODBCCondition* condition : m_conditions)
        {
            ODBCField* right = condition->GetRight();
            if (!right)
                continue;
            ODBCField* left = condition->GetLeft();
            // A condition whose level differs from the one before starts a group. Later conditions
            // at that same level are appended with their own conjunction and are always written
            // with "=".
            if (condition->GetLevel() == joinLevel && grouped)
            {
                sql += ' ';
                sql += condition->GetConjunction();
                sql += ' ';
                sql += ColumnText(*left);
                sql += "  = ";
                sql += ColumnText(*right);
                sql += ' ';
            }
            else
            {
                grouped = false;
                if (!started && left->GetTable())
                    sql += TableText(*left->GetTable(), true);
                const XString leftAlias = left->GetTable() ? left->GetTable()->GetAlias() : XString();
                const XString rightAlias = right->GetTable() ? right->GetTable()->GetAlias() : XString();
                // A further condition on the same pair of aliases extends the previous ON with AND
                // instead of joining the table again.
                if (paired && previousLeft == leftAlias && previousRight == rightAlias)
                    sql += " AND ";
                else
                {
                    sql += " INNER JOIN ";
                    if (right->GetTable())
                        sql += TableText(*right->GetTable(), true);
                    if (m_databaseType == kMSSQL)
                        sql += " (NOLOCK) ";
                    sql += " ON ";
                }
                grouped = condition->GetLevel() != joinLevel;
                sql += ColumnText(*left);
                sql += ' ';
                sql += condition->GetOperator();
                sql += ColumnText(*right);
                sql += ' ';
                paired = true;
                previousLeft = leftAlias;
                previousRight = rightAlias;
            }
            joinLevel = condition->GetLevel();
            started = true;
        }
    }
    sql += ' ';
    // Only literal conditions go here, because the column-to-column ones already went into the ON
    // clauses.
    AppendConditions(sql, true, "BuildAnsiJoinQuery:");
    AppendOrders(sql, "BuildAnsiJoinQuery:");
    PutLog(9, "BuildAnsiJoinQuery Finished:" + sql, "");
    return sql;
}

// Formats a date as a literal for a database type, where kind 0 means the current m_databaseType;
// types missing from the switch throw XException.
XString ODBCDataAccess::SQLDate(const XDate& date, int kind)
{
    if (kind == 0)
        kind = m_databaseType;
    const auto wrap = [&date](const char* open, const char* pattern, const char* close) {
        return XString(open) + date.Format(pattern) + close;
    };
    switch (kind)
    {
    case 1:
    case 9:
        return wrap("#", "DD-MMM-YYYY", "#");
    case 2:
        return date.Format(m_dateFormat);
    case 3:
    case 4:
        return wrap("{^", "YYYY/MM/DD", "}");
    case 5:
        // m_bareDates drops the quotes and dashes, giving an unquoted eight-digit YYYYMMDD value.
        return m_bareDates ? date.Format("YYYYMMDD") : wrap("'", "YYYY-MM-DD", "'");
    case 6:
    case 7:
    case 8:
    case 16:
    case 17:
        return wrap("'", "yyyy-mm-dd", "'");
    case 10:
        return date.Format("'MM/DD/YYYY'");
    case 11:
    case 12:
    case 13: {
        const XString text = date.Format("'YYYYMMDD'");
        // An empty formatted date stays empty instead of becoming a TO_DATE call; the same holds
        // for type 18.
        return text.IsEmpty() ? text : "TO_DATE( " + text + ", 'YYYYMMDD' )";
    }
    case 14:
    case 15:
    case 20:
        return wrap("'", "YYYY-MM-DD", "'");
    case 18: {
        const XString text = date.Format("MM/DD/YYYY");
        return text.IsEmpty() ? text : "TO_DATE(\"" + text + "\",\"%m/%d/%Y\")";
    }
    case 19:
        // Days since 1800-12-28.
        return XString(date.Day() - 73410);
    case 21:
        return wrap("'", "yyyymmdd", "'");
    default:
        throw XException("DB Type not defined for XODBC::SQLDate yet, feel free to do so.", 0);
    }
}

// Deletes the last m_attFilterCount conditions, the ones FilterAttendance appended, which holds
// only while nothing has been added after them. It stops early when the list empties and always
// ends with the count at 0.
void ODBCDataAccess::RemoveFilterConditions()
{
    for (; m_attFilterCount > 0 && !m_conditions.IsEmpty(); --m_attFilterCount)
    {
        const std::size_t last = m_conditions.Count() - 1;
        delete m_conditions[last];
        m_conditions.RemoveAt(last);
    }
    m_attFilterCount = 0;
}

// Replaces earlier filter conditions with new bounds; a bound that is empty or has day 0 adds
// nothing. With both columns set, each bound gives " AND ( alt >= L OR chg >= L)"; with one column
// it gives " AND col >= L". With neither column it logs and throws.
void ODBCDataAccess::FilterAttendance(const XDate& from, const XDate& to)
{
    const auto usable = [](const XDate& date) { return !date.IsEmpty() && date.Day() != 0; };
    if (m_changeDateField)
    {
        // With the alternate column each bound reads "AND ( alt op d OR chg op d)".
        const char* conjunction = m_altChangeDateField ? "OR" : "AND";
        const char* closing = m_altChangeDateField ? ")" : "";
        RemoveFilterConditions();
        const auto bound = [&](const XDate& date, const char* op) {
            if (!usable(date))
                return;
            const XString literal = SQLDate(date, 0);
            if (m_altChangeDateField)
            {
                AddCondition("AND (", m_altChangeDateField, op, literal);
                ++m_attFilterCount;
            }
            // The closing parenthesis rides on the literal so that AppendConditions writes it
            // after the second column's test.
            AddCondition(conjunction, m_changeDateField, op, literal + closing);
            ++m_attFilterCount;
        };
        bound(from, ">=");
        bound(to, "<=");
    }
    else if (m_altChangeDateField)
    {
        RemoveFilterConditions();
        for (const auto& [date, op] : {std::pair{from, ">="}, std::pair{to, "<="}})
        {
            if (!usable(date))
                continue;
            AddCondition("AND", m_altChangeDateField, op, SQLDate(date, 0));
            ++m_attFilterCount;
        }
    }
    else
        PutLogAndThrow(5, "FilterAttendance: There is no change date set! So cannot filter.", "");
}

// Forgets both change-date columns and the count only; conditions already added stay in
// m_conditions, and a later RemoveFilterConditions no longer removes them.
void ODBCDataAccess::ClearAttendanceFilter()
{
    m_changeDateField = nullptr;
    m_altChangeDateField = nullptr;
    m_attFilterCount = 0;
}
