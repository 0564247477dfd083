/*
 * Holds a value as a VT kind plus a std::variant payload. The factories map each kind to one
 * payload type: signed integers widen to int64, unsigned ones to uint64, and both reals to double.
 * Accessors assert the payload type, and the fill methods reuse an existing string or vector
 * buffer. appendTo and readFrom give the compact byte form that RowStore packs rows with, and
 * Decimal::parse turns decimal text into a 96-bit mantissa with a scale and a sign.
 */
#include "platform/ado/Variant.h"

#include <cassert>
#include <cstring>
#include <type_traits>

namespace platform::ado
{

// For "-12.5" this gives sign 0x80, scale 1 and mantissa 125. It returns nullopt for empty text,
// text with no digits, a second point or any other character, a 29th fractional digit, or a
// mantissa above 2^96-1.
std::optional<Decimal> Decimal::parse(std::string_view text)
{
    Decimal result;
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
    {
        result.sign = text[i] == '-' ? 0x80 : 0;
        ++i;
    }
    bool digits = false;
    bool point = false;
    for (; i < text.size(); ++i)
    {
        const char c = text[i];
        if (c == '.' && !point)
        {
            point = true;
            continue;
        }
        if (c < '0' || c > '9')
            return std::nullopt;
        digits = true;
        if (point)
        {
            if (result.scale == 28)
                return std::nullopt;
            ++result.scale;
        }
        // mantissa = mantissa * 10 + digit over 96 bits, with the carry out of the low 64 bits.
        const std::uint64_t lo = result.lo64;
        // The low 64 bits are multiplied as two 32-bit halves, so each product fits in 64 bits.
        // For lo = 2^63 the high half gives 5·2^32, so newLo becomes 0 and a carry of 5 goes into
        // hi32, since 2^63·10 = 5·2^64.
        const std::uint64_t loTimes10Low = (lo & 0xFFFFFFFFu) * 10;
        const std::uint64_t loTimes10High = (lo >> 32) * 10 + (loTimes10Low >> 32);
        std::uint64_t newLo = (loTimes10High << 32) | (loTimes10Low & 0xFFFFFFFFu);
        std::uint64_t carry = loTimes10High >> 32;
        const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
        // Adding the digit wraps newLo if it would pass UINT64_MAX, and that adds one more to the
        // carry.
        if (newLo > UINT64_MAX - digit)
            ++carry;
        newLo += digit;
        const std::uint64_t newHi = static_cast<std::uint64_t>(result.hi32) * 10 + carry;
        // A high part wider than 32 bits means the value no longer fits in 96 bits.
        if (newHi > UINT32_MAX)
            return std::nullopt;
        result.lo64 = newLo;
        result.hi32 = static_cast<std::uint32_t>(newHi);
    }
    if (!digits)
        return std::nullopt;
    // "-0" and "-0.00" are stored with a positive sign.
    if (result.lo64 == 0 && result.hi32 == 0)
        result.sign = 0;
    return result;
}

Variant Variant::null()
{
    Variant v;
    v.m_vt = VT_NULL;
    return v;
}
Variant Variant::fromI1(std::int8_t v) { return make(VT_I1, std::int64_t{v}); }
Variant Variant::fromI2(std::int16_t v) { return make(VT_I2, std::int64_t{v}); }
Variant Variant::fromI4(std::int32_t v) { return make(VT_I4, std::int64_t{v}); }
Variant Variant::fromInt(std::int32_t v) { return make(VT_INT, std::int64_t{v}); }
Variant Variant::fromI8(std::int64_t v) { return make(VT_I8, v); }
Variant Variant::fromUI1(std::uint8_t v) { return make(VT_UI1, std::uint64_t{v}); }
Variant Variant::fromUI2(std::uint16_t v) { return make(VT_UI2, std::uint64_t{v}); }
Variant Variant::fromUI4(std::uint32_t v) { return make(VT_UI4, std::uint64_t{v}); }
Variant Variant::fromUI8(std::uint64_t v) { return make(VT_UI8, v); }
Variant Variant::fromR4(float v) { return make(VT_R4, double{v}); }
Variant Variant::fromR8(double v) { return make(VT_R8, v); }
// The integer count of ten-thousandths, so 1.5 is passed as 15000.
Variant Variant::fromCurrency(std::int64_t tenThousandths) { return make(VT_CY, tenThousandths); }
Variant Variant::fromBool(bool v) { return make(VT_BOOL, v); }
Variant Variant::fromDecimal(Decimal v) { return make(VT_DECIMAL, v); }
Variant Variant::fromDate(DateTime v) { return make(VT_DATE, v); }
Variant Variant::fromText(std::string ansi) { return make(VT_BSTR, std::move(ansi)); }

Variant Variant::fromBytes(std::vector<std::uint8_t> bytes)
{
    return make(VT_ARRAY | VT_UI1, std::move(bytes));
}

std::int64_t Variant::signedValue() const
{
    // The assert works only in debug builds; otherwise std::get throws std::bad_variant_access
    // when the payload type does not match.
    assert(std::holds_alternative<std::int64_t>(m_value));
    return std::get<std::int64_t>(m_value);
}

std::uint64_t Variant::unsignedValue() const
{
    assert(std::holds_alternative<std::uint64_t>(m_value));
    return std::get<std::uint64_t>(m_value);
}

double Variant::realValue() const
{
    assert(std::holds_alternative<double>(m_value));
    return std::get<double>(m_value);
}

bool Variant::boolValue() const
{
    assert(std::holds_alternative<bool>(m_value));
    return std::get<bool>(m_value);
}

const Decimal& Variant::decimalValue() const
{
    assert(std::holds_alternative<Decimal>(m_value));
    return std::get<Decimal>(m_value);
}

const DateTime& Variant::dateValue() const
{
    assert(std::holds_alternative<DateTime>(m_value));
    return std::get<DateTime>(m_value);
}

const std::string& Variant::text() const
{
    assert(std::holds_alternative<std::string>(m_value));
    return std::get<std::string>(m_value);
}

const std::vector<std::uint8_t>& Variant::bytes() const
{
    assert(std::holds_alternative<std::vector<std::uint8_t>>(m_value));
    return std::get<std::vector<std::uint8_t>>(m_value);
}

// Clearing a string that is already there keeps its capacity, so a Variant that is filled again
// and again reuses its buffer.
std::string& Variant::textToFill()
{
    m_vt = VT_BSTR;
    if (auto* text = std::get_if<std::string>(&m_value))
    {
        text->clear();
        return *text;
    }
    return m_value.emplace<std::string>();
}

std::vector<std::uint8_t>& Variant::bytesToFill()
{
    m_vt = VT_ARRAY | VT_UI1;
    if (auto* bytes = std::get_if<std::vector<std::uint8_t>>(&m_value))
    {
        bytes->clear();
        return *bytes;
    }
    return m_value.emplace<std::vector<std::uint8_t>>();
}

namespace
{

template <typename T> void appendRaw(std::vector<std::uint8_t>& out, const T& value)
{
    static_assert(std::is_trivially_copyable_v<T>);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&value);
    out.insert(out.end(), bytes, bytes + sizeof value);
}

template <typename T> T readRaw(const std::uint8_t*& at)
{
    T value;
    std::memcpy(&value, at, sizeof value);
    at += sizeof value;
    return value;
}

// Writes seven bits per byte, lowest group first, with the high bit set on every byte but the
// last. For example, 300 becomes 0xAC 0x02, and any length below 128 takes one byte.
void appendLength(std::vector<std::uint8_t>& out, std::size_t length)
{
    while (length >= 0x80)
    {
        out.push_back(static_cast<std::uint8_t>(length | 0x80));
        length >>= 7;
    }
    out.push_back(static_cast<std::uint8_t>(length));
}

// Reverses appendLength. There is no bound on its input, so it must only read bytes that
// appendLength wrote.
std::size_t readLength(const std::uint8_t*& at)
{
    std::size_t length = 0;
    for (int shift = 0;; shift += 7)
    {
        const std::uint8_t byte = *at++;
        length |= static_cast<std::size_t>(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0)
            return length;
    }
}

} // namespace

// The kind, the index of the stored alternative, then the value: a short text costs a few bytes more than
// its characters instead of a whole Variant.
void Variant::appendTo(std::vector<std::uint8_t>& out) const
{
    // Written in native byte order and read back by readFrom as std::uint16_t, so the two widths
    // must match.
    appendRaw(out, m_vt);
    // readFrom switches on this index (1 to 8), so the order of the payload alternatives must not
    // change.
    out.push_back(static_cast<std::uint8_t>(m_value.index()));
    std::visit(
        [&out](const auto& value) {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, std::vector<std::uint8_t>>)
            {
                appendLength(out, value.size());
                out.insert(out.end(), value.begin(), value.end());
            }
            else if constexpr (std::is_same_v<T, Decimal>)
            {
                // Written field by field rather than as the whole struct, so no padding bytes
                // reach the buffer; readFrom reads them in this same order.
                appendRaw(out, value.scale);
                appendRaw(out, value.sign);
                appendRaw(out, value.hi32);
                appendRaw(out, value.lo64);
            }
            else if constexpr (!std::is_same_v<T, std::monostate>)
                appendRaw(out, value);
        },
        m_value);
}

// Moves at past the decoded value so the next one can be read. It does no bounds checking, and any
// index other than 1 to 8 gives a Variant of that kind with no value.
Variant Variant::readFrom(const std::uint8_t*& at)
{
    const auto vt = readRaw<std::uint16_t>(at);
    switch (*at++)
    {
    case 1:
        return make(vt, readRaw<std::int64_t>(at));
    case 2:
        return make(vt, readRaw<std::uint64_t>(at));
    case 3:
        return make(vt, readRaw<double>(at));
    case 4:
        return make(vt, readRaw<bool>(at));
    case 5:
    {
        Decimal decimal;
        decimal.scale = readRaw<std::uint8_t>(at);
        decimal.sign = readRaw<std::uint8_t>(at);
        decimal.hi32 = readRaw<std::uint32_t>(at);
        decimal.lo64 = readRaw<std::uint64_t>(at);
        return make(vt, decimal);
    }
    case 6:
        return make(vt, readRaw<DateTime>(at));
    case 7:
    {
        const std::size_t length = readLength(at);
        std::string text(reinterpret_cast<const char*>(at), length);
        at += length;
        return make(vt, std::move(text));
    }
    case 8:
    {
        const std::size_t length = readLength(at);
        std::vector<std::uint8_t> bytes(at, at + length);
        at += length;
        return make(vt, std::move(bytes));
    }
    default:
    {
        Variant v;
        v.m_vt = vt;
        return v;
    }
    }
}

} // namespace platform::ado
