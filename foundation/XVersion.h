#pragma once

#include "foundation/XString.h"

#include <compare>
#include <cstdint>

// A dotted four-part version packed into 32 bits: major in bits 27-31, minor 22-26, build 16-21,
// revision 0-15. The packing puts the major part highest, so packed values order as versions do.
class XVersion
{
public:
    explicit XVersion(std::uint32_t value = 0) noexcept : m_value(value) {}
    // Parse of text.
    explicit XVersion(const char* text) noexcept : m_value(Parse(text)) {}

    // Up to four parts separated by "."; a part that is not a number, or is missing, counts 0. Each
    // part is masked to its field; bits of the major part above 5 are lost off the top.
    static std::uint32_t Parse(const char* text) noexcept;

    // The first parts (1 to 4, clamped) as decimal numbers joined by ".".
    XString Format(int parts) const;

    std::uint32_t Value() const noexcept { return m_value; }
    unsigned Major() const noexcept { return m_value >> 27; }
    unsigned Minor() const noexcept { return (m_value >> 22) & 0x1F; }
    unsigned Build() const noexcept { return (m_value >> 16) & 0x3F; }
    unsigned Revision() const noexcept { return m_value & 0xFFFF; }

    auto operator<=>(const XVersion&) const noexcept = default;

private:
    std::uint32_t m_value;
};
