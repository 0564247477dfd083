#pragma once

#include <concepts>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

// The text type below the Qt framework: an owned, growable run of bytes in the ANSI code page
// (Windows-1252), always followed by a NUL. Lengths and positions count bytes and are 64-bit.
// Capacity grows geometrically and short texts live inline, so appending, assigning and comparing
// allocate only when a text outgrows its buffer. Allocation failures throw XException (code 0).
class XString final
{
public:
    // A count meaning "to the end" (Left(npos) is the whole text).
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    XString() noexcept = default;
    // Copies all length bytes, embedded NULs included.
    XString(const XString& other);
    XString(XString&& other) noexcept = default;
    // Copies up to the NUL; null gives the empty text.
    XString(const char* text);
    // Copies exactly count bytes; null gives the empty text.
    XString(const char* bytes, std::size_t count);
    explicit XString(std::string_view bytes);
    explicit XString(char c);
    // Decimal digits, "-" first for negative values; independent of the locale.
    template <std::integral I>
    requires(!std::same_as<I, char> && !std::same_as<I, bool>) explicit XString(I value)
    {
        if constexpr (std::is_signed_v<I>)
            AssignInteger(static_cast<long long>(value));
        else
            AssignUnsigned(static_cast<unsigned long long>(value));
    }
    // Fixed-point text with that many decimals ("%.Nf" in the "C" locale).
    XString(double value, int decimals);
    XString(float value, int decimals);
    ~XString() = default;

    // Takes the other's text up to its first NUL.
    XString& operator=(const XString& other);
    XString& operator=(XString&& other) noexcept = default;
    // Null gives the empty text; a text inside this string's own buffer is copied correctly.
    XString& operator=(const char* text);
    // Copies count bytes; null gives the empty text; the string's own bytes are handled.
    XString& Assign(const char* bytes, std::size_t count);
    // Discards the text and makes room for length bytes (zeroed here, meant to be overwritten).
    XString& Allocate(std::size_t length);
    // Keeps the first length bytes; new bytes are zero.
    XString& Resize(std::size_t length);
    // Keeps the first length bytes when the text is longer.
    XString& Truncate(std::size_t length);

    // Appending; null appends nothing, and a string may be appended to itself.
    XString& operator+=(const XString& other);
    XString& operator+=(const char* text);
    XString& operator+=(char c);
    XString& Append(const char* bytes, std::size_t count);
    XString operator+(const XString& other) const;
    XString operator+(const char* text) const;

    // Prints printf-style, numbers in the "C" locale. sizeHint is only the first buffer size: the
    // text grows to fit the whole result and is never cut.
    XString& Format(std::size_t sizeHint, const char* format, ...) __attribute__((format(printf, 3, 4)));
    XString& FormatV(std::size_t sizeHint, const char* format, va_list args)
        __attribute__((format(printf, 3, 0)));

    // Code-page conversions. The ANSI code page is Windows-1252, fixed.

    // Becomes the 1252 form of count UTF-16 units (-1: up to the NUL); a character 1252 lacks
    // becomes its base letter or '?'. The length is the bytes produced. Null gives the empty text.
    XString& WCharToWin(const char16_t* wide, std::ptrdiff_t count = -1);
    // Writes the Length() + 1 units of the text and its NUL into wide; returns that count. Throws
    // XException("XString::WinToWChar error", ERANGE) when capacity is smaller.
    std::size_t WinToWChar(std::size_t capacity, char16_t* wide) const;
    std::u16string ToUtf16() const;
    // UTF-8 is what file names and the SQLite library expect on this platform.
    std::string ToUtf8() const;
    // Invalid UTF-8 sequences become '?'.
    static XString FromUtf8(std::string_view utf8);

    const char* CStr() const noexcept { return m_text.c_str(); }
    // Writable bytes: Length() of them, then the NUL.
    char* Data() noexcept { return m_text.data(); }
    std::size_t Length() const noexcept { return m_text.size(); }
    bool IsEmpty() const noexcept { return m_text.empty(); }
    std::string_view View() const noexcept { return m_text; }
    // data + index, unchecked.
    char* PtrAt(std::size_t index) noexcept { return m_text.data() + index; }
    const char* PtrAt(std::size_t index) const noexcept { return m_text.data() + index; }

    // The first count bytes; a count of the length or more (negative too) gives the whole text.
    XString Left(std::size_t count) const;
    // From pos up to the first NUL; pos at or past the length (negative too) gives the empty text.
    XString Mid(std::size_t pos) const;
    // Index of the first occurrence, or the length when absent.
    std::size_t Find(char c) const noexcept;
    // The first occurrence of pattern in the text; null when absent or when pattern is null.
    const char* Search(const char* pattern) const noexcept;
    XString Quoted() const;

    // Byte-wise equality of the whole texts.
    bool operator==(const XString& other) const noexcept { return m_text == other.m_text; }
    // Byte-wise equality with a C string; null counts as the empty text.
    bool operator==(const char* text) const noexcept;
    // Difference of the first differing bytes read as signed 8-bit values, so bytes 0x80-0xFF sort
    // before 0x01-0x7F; stops at the NUL. Null counts as the empty text.
    int Compare(const char* text) const noexcept;
    int Compare(const XString& other) const noexcept { return Compare(other.CStr()); }
    // As Compare, after upper-casing ASCII letters on both sides.
    int CompareNoCase(const char* text) const noexcept;
    // Compare as the order of sorted vectors of strings.
    static int SortCompare(const XString* a, const XString* b) noexcept;

    // Every byte is a decimal digit; the empty text counts as true.
    bool IsDigits() const noexcept;
    // Only decimal digits and at most one "."; no sign; the empty text counts as true.
    bool IsNumber() const noexcept;
    // The C library's decimal conversions in the "C" locale: leading blanks, a sign, the leading
    // digits; 0 when there are none. ToInt clamps to the int range.
    int ToInt() const noexcept;
    std::int64_t ToInt64() const noexcept;
    float ToFloat() const noexcept;
    double ToDouble() const noexcept;

    // In-place editing; each returns the string.
    XString& RemoveChars(const XString& set);
    // Removes every byte whose signed 8-bit value lies in low..high.
    XString& RemoveRange(int low, int high);
    XString& TrimRight(const XString& set);
    // Removes every occurrence, including those that a removal forms; an empty pattern does nothing.
    XString& RemoveAll(const XString& pattern);
    // Left(pos) + text + Mid(pos); a pos at or past the end appends.
    XString& Insert(const XString& text, std::size_t pos);
    XString& Replace(char from, char to);
    XString& MakeUpper();
    // A lower-cased copy (ASCII letters); the string itself is unchanged.
    XString ToLower() const;
    // Removes blank, TAB, LF, VT, FF and CR at both ends.
    XString& Trim();
    // Assign(bytes, count), Trim() and RemoveChars(removed) in one pass over the bytes: what a value read
    // from the database costs per value.
    XString& AssignTrimmedWithout(const char* bytes, std::size_t count, char removed);

private:
    void AssignInteger(long long value);
    void AssignUnsigned(unsigned long long value);

    std::string m_text;
};

XString operator+(const char* text, const XString& string);

// C-string helpers.

// Every byte is a decimal digit; the empty text (and null) counts as true.
bool XIsDigits(const char* text) noexcept;
// value with that many decimals ("%.Nf" in the "C" locale); negative decimals count as 0.
XString XFormatFixed(double value, int decimals);
// 0 when prefix is, ignoring ASCII case, a prefix of text (the empty prefix included); otherwise
// the difference of the first upper-cased bytes that differ (signed). Null counts as empty.
int XComparePrefixNoCase(const char* prefix, const char* text) noexcept;
// Comparison ignoring ASCII case: the difference of the first upper-cased bytes that differ.
int XCompareNoCase(const char* a, const char* b) noexcept;
// Room that XInt64ToText needs: 19 digits, a sign and the NUL.
inline constexpr std::size_t XInt64TextSize = 21;
// Writes the decimal digits of value and a NUL into out (XInt64TextSize bytes); returns the length.
std::size_t XInt64ToText(char* out, std::int64_t value) noexcept;
// Copies source with its NUL to destination; the areas may overlap. Returns the byte after the NUL.
char* XMoveString(char* destination, const char* source) noexcept;
