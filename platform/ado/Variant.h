#pragma once

// The VARIANT of the ADO layer: a typed value of one field of the current row. Text is held as 8-bit
// Windows-1252 (converted once, when the row is fetched), byte arrays as a byte vector, dates as their exact
// timestamp parts (never a floating-point OLE date).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform::ado
{

// The VT_ codes, with COM's values.
enum VarType : std::uint16_t
{
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_CY = 6,
    VT_DATE = 7,
    VT_BSTR = 8,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_DECIMAL = 14,
    VT_I1 = 16,
    VT_UI1 = 17,
    VT_UI2 = 18,
    VT_UI4 = 19,
    VT_I8 = 20,
    VT_UI8 = 21,
    VT_INT = 22,
    VT_UINT = 23,
    VT_ARRAY = 0x2000,
};

// VT_DECIMAL: a 96-bit unsigned mantissa, a scale (0-28) and a sign byte (0x80 negative), as COM's DECIMAL.
struct Decimal
{
    std::uint8_t scale = 0;
    std::uint8_t sign = 0;
    std::uint32_t hi32 = 0;
    std::uint64_t lo64 = 0;

    bool negative() const { return sign == 0x80; }

    // Parses a plain decimal text ("-12.50", "+3", ".5"); no exponent, at most 28 fractional digits and a
    // mantissa that fits 96 bits. Nothing on any other text.
    static std::optional<Decimal> parse(std::string_view text);

    bool operator==(const Decimal&) const = default;
};

// VT_DATE: the parts of the timestamp as the driver delivered them. A time-only value carries 1899-12-30,
// the day of OLE date 0.
struct DateTime
{
    int year = 1899;
    int month = 12;
    int day = 30;
    int hour = 0;
    int minute = 0;
    int second = 0;
    std::uint32_t nanosecond = 0;

    bool operator==(const DateTime&) const = default;
};

class Variant
{
public:
    Variant() = default; // VT_EMPTY

    static Variant null();
    static Variant fromI1(std::int8_t v);
    static Variant fromI2(std::int16_t v);
    static Variant fromI4(std::int32_t v);
    static Variant fromInt(std::int32_t v); // VT_INT
    static Variant fromI8(std::int64_t v);
    static Variant fromUI1(std::uint8_t v);
    static Variant fromUI2(std::uint16_t v);
    static Variant fromUI4(std::uint32_t v);
    static Variant fromUI8(std::uint64_t v);
    static Variant fromR4(float v);
    static Variant fromR8(double v);
    static Variant fromCurrency(std::int64_t tenThousandths);
    static Variant fromBool(bool v);
    static Variant fromDecimal(Decimal v);
    static Variant fromDate(DateTime v);
    // VT_BSTR from 8-bit Windows-1252 text.
    static Variant fromText(std::string ansi);
    // VT_ARRAY | VT_UI1.
    static Variant fromBytes(std::vector<std::uint8_t> bytes);

    std::uint16_t vt() const { return m_vt; }
    bool isNull() const { return m_vt == VT_NULL; }
    bool isArray() const { return (m_vt & VT_ARRAY) != 0; }

    // Accessors for the kind that vt() names; asking for another kind is a programming error (asserted).
    std::int64_t signedValue() const;    // VT_I1, VT_I2, VT_I4, VT_INT, VT_I8, VT_CY (ten-thousandths)
    std::uint64_t unsignedValue() const; // VT_UI1, VT_UI2, VT_UI4, VT_UI8
    double realValue() const;            // VT_R4, VT_R8
    bool boolValue() const;              // VT_BOOL
    const Decimal& decimalValue() const; // VT_DECIMAL
    const DateTime& dateValue() const;   // VT_DATE
    const std::string& text() const;     // VT_BSTR, 1252
    const std::vector<std::uint8_t>& bytes() const; // VT_ARRAY | VT_UI1

    bool operator==(const Variant&) const = default;

    // Make the value an empty VT_BSTR or byte array and return it for filling in place; a text or byte array
    // the value held already keeps its buffer, so reading row after row into one Variant does not allocate.
    std::string& textToFill();
    std::vector<std::uint8_t>& bytesToFill();

    // A compact copy, for holding many rows: appended to out, read back from at (which moves past it).
    void appendTo(std::vector<std::uint8_t>& out) const;
    static Variant readFrom(const std::uint8_t*& at);

private:
    using Storage = std::variant<std::monostate, std::int64_t, std::uint64_t, double, bool, Decimal, DateTime,
                                 std::string, std::vector<std::uint8_t>>;

    // Built in place: moving a whole Storage in makes GCC 12 warn about uninitialised members.
    template <typename T> static Variant make(std::uint16_t vt, T value)
    {
        Variant v;
        v.m_vt = vt;
        v.m_value.emplace<T>(std::move(value));
        return v;
    }

    std::uint16_t m_vt = VT_EMPTY;
    Storage m_value;
};

} // namespace platform::ado
