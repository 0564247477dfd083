// Which students a run exports: the conditions every student query carries.
#include "engine/ExpEngine.h"

// Splits a comma-separated code list into condition terms. Each piece is trimmed and made an SQL
// literal. The first term takes firstConjunction and the rest take nextConjunction. The last
// literal gets a closing ')' to match the '(' the callers put in firstConjunction. For example,
// "A, B" with "AND (" and "OR" gives {"AND (", A} then {"OR", B)}. An empty list gives no terms.
std::vector<CodeTerm> CodeGroupTerms(const XString& codes, const char* firstConjunction,
                                     const char* nextConjunction)
{
    std::vector<CodeTerm> terms;
    std::string_view rest = codes.View();
    while (!rest.empty())
    {
        const std::size_t comma = rest.find(',');
        XString code(rest.substr(0, comma));
        code.Trim();
        // With no comma left, find returns npos and rest becomes empty, which ends the loop and
        // marks this term as the last.
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        CodeTerm term{terms.empty() ? firstConjunction : nextConjunction, ODBCDataAccess::SqlLiteral(code)};
        if (rest.empty())
            term.literal += ")";
        terms.push_back(std::move(term));
    }
    return terms;
}

// Applied after the caller's joins; in both branches below the enrolment start date must not be
// null.
void ExpEngine::StudentFilter(ODBCTable* students, ODBCTable* enrolments)
{
    ODBCField* enrolledFrom = AddOutputField(enrolments, "DATEENROLLEDFROM", nullptr, nullptr, true, 0);
    AddCondition("AND", enrolledFrom, "IS NOT", "NULL", 0);

    // With no grade levels set, the enrolment must be for m_schoolYear or have no year, and its
    // STATUS must join a TABLEENTRIES row; the date test then depends on m_inactiveDate. With
    // grade levels set, only the grade exclusions apply, with none of the year, status or date
    // tests.
    if (m_gradeLevels.IsEmpty())
    {
        ODBCTable* status = AddTable("TABLEENTRIES", "TBL", true, "");
        ODBCField* year = AddConditionField(enrolments, "EA7ACADEMICYEARSID");
        AddCondition("AND (", year, "=", SqlLiteral(m_schoolYear), 0);
        AddCondition("OR ", year, "IS", "NULL )", 0);
        AddCondition("AND", AddConditionField(enrolments, "STATUS"), "=", AddConditionField(status, "TABLEENTRIESID"), 0);
        ODBCField* enrolledTo = AddOutputField(enrolments, "DATEENROLLEDTO", nullptr, nullptr, true, 0);
        if (m_inactiveDate.IsEmpty())
        {
            AddCondition("AND", AddConditionField(enrolments, "ACTIVEENROLLMENT"), "<>", "0", 0);
            // Today is read afresh for every query, as the enrolments end at midnight.
            AddCondition("AND (", enrolledTo, ">=", SQLDate(Today(), 0), 0);
            AddCondition("OR", enrolledTo, "IS", "NULL)", 0);
            AddStatusCodes(status);
        }
        else
        {
            AddCondition("AND ( ", enrolledTo, "IS", "NULL", 0);
            AddCondition("OR", enrolledTo, ">=", SQLDate(m_inactiveDate, 0) + ")", 0);
        }
        return;
    }

    ODBCTable* gradeRecords = AddTable("EA7RECORDS", "GCREC", true, "");
    ODBCTable* grades = AddTable("TABLEENTRIES", "GC", true, "");
    AddCondition("AND", AddConditionField(students, "EA7RECORDSID"), "=", AddConditionField(gradeRecords, "EA7RECORDSID"),
                 0);
    AddCondition("AND", AddConditionField(gradeRecords, "GRADELEVEL"), "=", AddConditionField(grades, "TABLEENTRIESID"), 0);
    AddGradeExclusions(grades);
}

void ExpEngine::AddStatusCodes(ODBCTable* statusEntries)
{
    for (const CodeTerm& term : CodeGroupTerms(m_activeCodes, "AND (", "OR"))
        AddCondition(term.conjunction, AddConditionField(statusEntries, "Description"), "=", term.literal, 0);
}

void ExpEngine::AddGradeExclusions(ODBCTable* gradeEntries)
{
    for (const CodeTerm& term : CodeGroupTerms(m_gradeLevels, "AND (", "AND"))
        AddCondition(term.conjunction, AddConditionField(gradeEntries, "Description"), "<>", term.literal, 0);
}
