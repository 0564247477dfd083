/*
 * Recognises database names by case-insensitive ASCII matching and rewrites SQL Server text in one
 * left-to-right pass. Quoted runs are copied unchanged, table hints are collapsed, and "DBO."
 * owner prefixes are dropped where they start a name.
 */
#include "platform/ado/StandInSql.h"

#include <array>

namespace platform::ado
{
namespace
{

// Only ASCII letters change; bytes of 0x80 and above pass through.
char upper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The pattern must already be uppercase, and at must not exceed text.size().
bool matchesAt(std::string_view text, std::size_t at, std::string_view upperPattern)
{
    if (text.size() - at < upperPattern.size())
        return false;
    for (std::size_t i = 0; i < upperPattern.size(); ++i)
        if (upper(text[at + i]) != upperPattern[i])
            return false;
    return true;
}

// '.', '"' and high bytes count as parts of a name. So in "x.dbo.t" the prefix follows '.' and is
// kept, while "FROM dbo.T" becomes "FROM T".
bool isNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '.' || c == '"' || static_cast<unsigned char>(c) >= 0x80;
}

bool containsNoCase(std::string_view text, std::string_view upperPattern)
{
    for (std::size_t i = 0; i + upperPattern.size() <= text.size(); ++i)
        if (matchesAt(text, i, upperPattern))
            return true;
    return false;
}

} // namespace

bool isSqliteDbms(std::string_view dbmsName)
{
    return containsNoCase(dbmsName, "SQLITE");
}

bool isSqlServerDbms(std::string_view dbmsName)
{
    return containsNoCase(dbmsName, "SQL SERVER");
}

std::string removeSqlServerHints(std::string_view sql)
{
    static constexpr std::array<std::string_view, 2> kHints = {" WITH (NOLOCK) ", " (NOLOCK) "};
    std::string out;
    out.reserve(sql.size());
    // The quote character of the literal or quoted name being copied, or 0 outside one.
    char quote = 0;
    for (std::size_t i = 0; i < sql.size();)
    {
        const char c = sql[i];
        if (quote != 0)
        {
            // A doubled quote inside a literal is the quote character itself, which the next pass keeps.
            out += c;
            ++i;
            if (c == quote)
                quote = 0;
            continue;
        }
        if (c == '\'' || c == '"')
        {
            quote = c;
            out += c;
            ++i;
            continue;
        }
        bool replaced = false;
        for (std::string_view hint : kHints)
            if (matchesAt(sql, i, hint))
            {
                // Everything up to the hint's closing blank is replaced by this one blank.
                out += ' ';
                // The hint's closing blank is left in the text, so a following hint can still match on it.
                i += hint.size() - 1;
                replaced = true;
                break;
            }
        if (replaced)
            continue;
        // Checked after the quote and hint tests, so a "DBO." inside quotes is never removed.
        if (matchesAt(sql, i, "DBO.") && (i == 0 || !isNameChar(sql[i - 1])))
        {
            i += 4;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

} // namespace platform::ado
