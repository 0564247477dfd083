#include "foundation/XVersion.h"

#include "foundation/XCLocaleScope.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

std::uint32_t XVersion::Parse(const char* text) noexcept
{
    std::uint32_t parts[4] = {0, 0, 0, 0};
    for (int i = 0; text && i < 4; ++i)
    {
        // Unsigned arithmetic: a negative part wraps instead of overflowing a signed shift.
        // The integer conversion stops at the ".", as the C library's decimal conversion does.
        parts[i] = static_cast<std::uint32_t>(strtol_l(text, nullptr, 10, XCLocaleScope::Handle()));
        text = std::strchr(text, '.');
        if (text)
            ++text;
    }
    return (parts[0] << 27) + ((parts[1] & 0x1F) << 22) + ((parts[2] & 0x3F) << 16) + (parts[3] & 0xFFFF);
}

XString XVersion::Format(int parts) const
{
    const unsigned values[4] = {Major(), Minor(), Build(), Revision()};
    XString text(values[0]);
    for (int i = 1; i < std::clamp(parts, 1, 4); ++i)
        (text += '.') += XString(values[i]);
    return text;
}
