/*
 * Turns an ADO connection string into an OdbcLogin. A string that does not begin with "Provider="
 * passes through unchanged as a raw ODBC string. Otherwise the MSDASQL form is split into its
 * known keys, which must come in kKeys order, and only MSDASQL or MSDASQL.1 is accepted as the
 * provider. quoteOdbcValue makes a value fit to place inside an ODBC connection string.
 */
#include "platform/ado/ConnectionString.h"

#include "platform/ado/AdoEnums.h"
#include "platform/ado/ComError.h"

#include <array>
#include <optional>

namespace platform::ado
{
namespace
{

// The keys of the MSDASQL form in the order in which they are written. A value ends only where one of the
// keys after it begins, so separators inside a value are not mistaken for attribute boundaries.
enum Key
{
    Provider,
    PersistSecurityInfo,
    DataSource,
    Database,
    UserId,
    Password,
    TrustedConnection,
    KeyCount
};

// Indexed by Key, so this order must match the enum's and sets which key may follow which.
constexpr std::array<std::string_view, KeyCount> kKeys = {
    "Provider", "Persist Security Info", "Data Source", "Database", "User ID", "Password", "Trusted_Connection"};

char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool startsWithKey(std::string_view text, std::size_t at, std::string_view key)
{
    // Room is needed for the key and its '='. Keys match with letter case ignored, and no blank
    // may stand before the '='.
    if (text.size() - at < key.size() + 1)
        return false;
    for (std::size_t i = 0; i < key.size(); ++i)
        if (lower(text[at + i]) != lower(key[i]))
            return false;
    return text[at + key.size()] == '=';
}

bool equalsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i]))
            return false;
    return true;
}

std::string_view trimBlanks(std::string_view s)
{
    // Only spaces are trimmed.
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

ComError providerError(std::string_view provider)
{
    return ComError(hr::ProviderNotFound, "ADODB.Connection",
                    "Provider cannot be found. It may not be properly installed. Only the provider MSDASQL (ODBC) "
                    "is available here, not \"" + std::string(provider) + "\".");
}

} // namespace

std::string quoteOdbcValue(std::string_view value)
{
    // A value with ';', '{' or '}' goes in braces, with each '}' doubled: "a;b}" becomes
    // "{a;b}}}".
    if (value.find_first_of(";{}") == std::string_view::npos)
        return std::string(value);
    std::string quoted = "{";
    for (char c : value)
    {
        quoted += c;
        if (c == '}')
            quoted += '}';
    }
    quoted += '}';
    return quoted;
}

OdbcLogin toOdbcLogin(std::string_view text)
{
    OdbcLogin login;
    std::size_t pos = 0;
    while (pos < text.size() && text[pos] == ' ')
        ++pos;
    if (!startsWithKey(text, pos, kKeys[Provider]))
    {
        login.odbcString = text;
        return login;
    }

    std::array<std::optional<std::string_view>, KeyCount> values;
    int current = Provider;
    // Moves pos past "Provider=" to the start of its value.
    pos += kKeys[Provider].size() + 1;
    for (;;)
    {
        // The value runs to the next ";" that starts a later key, else to the end less one closing ";".
        std::size_t end = std::string_view::npos;
        int next = KeyCount;
        for (std::size_t p = text.find(';', pos); p != std::string_view::npos; p = text.find(';', p + 1))
        {
            std::size_t keyAt = p + 1;
            while (keyAt < text.size() && text[keyAt] == ' ')
                ++keyAt;
            // Only keys later than the current one end a value: in
            // "Provider=MSDASQL;Password=a;Database=b" the password is "a;Database=b".
            for (int k = current + 1; k < KeyCount && next == KeyCount; ++k)
                if (startsWithKey(text, keyAt, kKeys[k]))
                    next = k;
            if (next != KeyCount)
            {
                end = p;
                break;
            }
        }
        if (next == KeyCount)
        {
            std::string_view rest = text.substr(pos);
            // Only one closing ';' is dropped; other text, blanks included, stays in the value.
            if (!rest.empty() && rest.back() == ';')
                rest.remove_suffix(1);
            values[current] = rest;
            break;
        }
        values[current] = text.substr(pos, end - pos);
        // Skips the ';', the blanks, the key and its '=' to reach the next value.
        pos = end + 1;
        while (text[pos] == ' ')
            ++pos;
        pos += kKeys[next].size() + 1;
        current = next;
    }

    // Always set, because parsing starts with the provider's value; only the provider is trimmed.
    const std::string_view provider = trimBlanks(*values[Provider]);
    if (!equalsNoCase(provider, "MSDASQL") && !equalsNoCase(provider, "MSDASQL.1"))
        throw providerError(provider);

    // Missing keys become empty strings, but database and trustedConnection stay unset, so Open
    // can tell missing from empty.
    login.dataSource = values[DataSource].value_or("");
    if (values[Database])
        login.database = std::string(*values[Database]);
    login.user = values[UserId].value_or("");
    login.password = values[Password].value_or("");
    if (values[TrustedConnection])
        login.trustedConnection = std::string(*values[TrustedConnection]);
    return login;
}

} // namespace platform::ado
