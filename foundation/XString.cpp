/*
 * Holds text as single-byte code page bytes in a std::string and offers copying, formatting,
 * searching, trimming and conversion on them. Each step that may allocate runs inside Guarded,
 * which turns the library's allocation and length errors into XException with an allocate or
 * reallocate message. Comparisons order bytes as signed values, and case changes touch only ASCII
 * letters. Number parsing and formatting run in the C locale. Conversions to and from UTF-8 and
 * UTF-16 go through the platform code page functions.
 */
#include "foundation/XString.h"

#include "foundation/XCLocaleScope.h"
#include "foundation/XException.h"
#include "platform/CodePage.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <vector>

namespace
{

// Runs a step that may allocate and turns the standard library's failures into the system's own.
template <class Step> void Guarded(const char* message, Step&& step)
{
    // Only bad_alloc and length_error are translated; any other exception from the step passes
    // through unchanged.
    try
    {
        step();
    }
    catch (const std::bad_alloc&)
    {
        throw XException(message, 0);
    }
    catch (const std::length_error&)
    {
        throw XException(message, 0);
    }
}

// Not isspace/toupper: those follow the locale, and a Latin-1 locale would change bytes above 0x7F.
constexpr bool IsWhiteSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

constexpr char ToUpperAscii(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

constexpr char ToLowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Explicit casts: plain char is unsigned on some targets, and the order is defined on signed bytes.
constexpr int Signed(char c)
{
    return static_cast<signed char>(c);
}

// The result is the difference of the first unequal bytes read as signed: byte 0xE9 counts as -23
// and so sorts before 'a' (97).
int CompareSigned(const char* a, const char* b) noexcept
{
    for (;; ++a, ++b)
    {
        if (*a != *b)
            return Signed(*a) - Signed(*b);
        if (*a == '\0')
            return 0;
    }
}

// Only ASCII letters are folded; the loop ends when both folded bytes are NUL.
int CompareSignedNoCase(const char* a, const char* b) noexcept
{
    for (;; ++a, ++b)
    {
        const char ua = ToUpperAscii(*a);
        const char ub = ToUpperAscii(*b);
        if (ua != ub)
            return Signed(ua) - Signed(ub);
        if (ua == '\0')
            return 0;
    }
}

// A membership table for a set of bytes, so that removing and trimming stay linear.
class ByteSet
{
public:
    explicit ByteSet(std::string_view bytes)
    {
        for (char c : bytes)
            m_has[static_cast<unsigned char>(c)] = true;
    }
    bool Has(char c) const { return m_has[static_cast<unsigned char>(c)]; }

private:
    // Zero-initialized and indexed by the byte as unsigned, so each of the 256 values has a slot.
    std::array<bool, 256> m_has{};
};

} // namespace

XString::XString(const XString& other)
{
    Guarded(XAllocateFailedMessage, [&] { m_text = other.m_text; });
}

XString::XString(const char* text)
{
    if (text)
        Guarded(XAllocateFailedMessage, [&] { m_text.assign(text); });
}

XString::XString(const char* bytes, std::size_t count)
{
    if (bytes)
        Guarded(XAllocateFailedMessage, [&] { m_text.assign(bytes, count); });
}

XString::XString(std::string_view bytes)
{
    Guarded(XAllocateFailedMessage, [&] { m_text.assign(bytes); });
}

XString::XString(char c) : m_text(1, c) {}

XString::XString(double value, int decimals) : XString(XFormatFixed(value, decimals)) {}

XString::XString(float value, int decimals) : XString(XFormatFixed(static_cast<double>(value), decimals)) {}

void XString::AssignInteger(long long value)
{
    char digits[XInt64TextSize];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    // to_chars writes no terminator, so the text is the range up to result.ptr.
    m_text.assign(digits, result.ptr);
}

void XString::AssignUnsigned(unsigned long long value)
{
    char digits[XInt64TextSize];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    m_text.assign(digits, result.ptr);
}

XString& XString::operator=(const XString& other)
{
    if (this != &other)
    {
        // Copies up to the first NUL of other, so an embedded zero byte and everything after it
        // are dropped; self-assignment cuts at the same point.
        const std::size_t length = std::strlen(other.CStr());
        Guarded(XAllocateFailedMessage, [&] { m_text.assign(other.CStr(), length); });
    }
    else
        m_text.resize(std::strlen(CStr()));
    return *this;
}

XString& XString::operator=(const char* text)
{
    if (!text)
        m_text.clear();
    else
        Guarded(XAllocateFailedMessage, [&] { m_text.assign(text); }); // assign copes with its own bytes
    return *this;
}

XString& XString::Assign(const char* bytes, std::size_t count)
{
    if (!bytes)
        m_text.clear();
    else
        Guarded(XAllocateFailedMessage, [&] { m_text.assign(bytes, count); });
    return *this;
}

XString& XString::Allocate(std::size_t length)
{
    // Clearing first makes resize fill all length bytes with NUL instead of keeping old content.
    m_text.clear();
    Guarded(XAllocateFailedMessage, [&] { m_text.resize(length); });
    return *this;
}

XString& XString::Resize(std::size_t length)
{
    // Existing bytes are kept; any added ones are NUL.
    Guarded(XReallocateFailedMessage, [&] { m_text.resize(length); });
    return *this;
}

XString& XString::Truncate(std::size_t length)
{
    // Only shortens; a length at or past the end changes nothing.
    if (length < m_text.size())
        m_text.resize(length);
    return *this;
}

XString& XString::operator+=(const XString& other)
{
    Guarded(XReallocateFailedMessage, [&] { m_text.append(other.m_text); });
    return *this;
}

XString& XString::operator+=(const char* text)
{
    if (text)
        Guarded(XReallocateFailedMessage, [&] { m_text.append(text); });
    return *this;
}

XString& XString::operator+=(char c)
{
    Guarded(XReallocateFailedMessage, [&] { m_text.push_back(c); });
    return *this;
}

XString& XString::Append(const char* bytes, std::size_t count)
{
    if (bytes)
        Guarded(XReallocateFailedMessage, [&] { m_text.append(bytes, count); });
    return *this;
}

XString XString::operator+(const XString& other) const
{
    // Appends by length, so bytes after an embedded NUL in other are kept.
    return XString(*this).Append(other.CStr(), other.Length());
}

XString XString::operator+(const char* text) const
{
    XString result(*this);
    result += text;
    return result;
}

XString operator+(const char* text, const XString& string)
{
    XString result(text);
    result += string;
    return result;
}

XString& XString::Format(std::size_t sizeHint, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    try
    {
        // FormatV may throw, so va_end has to run on that path as well.
        FormatV(sizeHint, format, args);
    }
    catch (...)
    {
        va_end(args);
        throw;
    }
    va_end(args);
    return *this;
}

XString& XString::FormatV(std::size_t sizeHint, const char* format, va_list args)
{
    XCLocaleScope cLocale;
    // First pass into the hinted buffer; a longer result is printed again into exactly its size.
    Guarded(XAllocateFailedMessage, [&] { m_text.resize(sizeHint > 0 ? sizeHint - 1 : 0); });
    va_list again;
    // The first vsnprintf consumes args, so a second print needs its own copy.
    va_copy(again, args);
    const int printed = std::vsnprintf(m_text.data(), m_text.size() + 1, format, args);
    if (printed < 0)
        m_text.clear();
    else if (static_cast<std::size_t>(printed) <= m_text.size())
        m_text.resize(static_cast<std::size_t>(printed));
    else
    {
        try
        {
            m_text.resize(static_cast<std::size_t>(printed));
        }
        catch (const std::exception&)
        {
            va_end(again);
            throw XException(XAllocateFailedMessage, 0);
        }
        // With hint 16, a 40-byte result returns 40 from the first pass, so the string grows to 40
        // and the copy is printed again in full.
        std::vsnprintf(m_text.data(), m_text.size() + 1, format, again);
    }
    va_end(again);
    return *this;
}

XString& XString::WCharToWin(const char16_t* wide, std::ptrdiff_t count)
{
    if (!wide)
    {
        m_text.clear();
        return *this;
    }
    // A negative count means wide ends with a NUL; otherwise exactly count units are converted,
    // zeros included.
    const std::size_t units =
        count < 0 ? std::char_traits<char16_t>::length(wide) : static_cast<std::size_t>(count);
    Guarded(XAllocateFailedMessage,
            [&] { m_text = platform::utf16ToAnsi(std::u16string_view(wide, units)); });
    return *this;
}

std::size_t XString::WinToWChar(std::size_t capacity, char16_t* wide) const
{
    const std::size_t units = m_text.size() + 1;
    // "abc" needs a capacity of 4; a smaller capacity or a null buffer throws with ERANGE before
    // anything is written.
    if (!wide || capacity < units)
        throw XException("XString::WinToWChar error", ERANGE);
    // One unit per byte, the NUL included; written in place, no intermediate text.
    for (std::size_t i = 0; i < units; ++i)
        wide[i] = platform::toUtf16(m_text.c_str()[i]);
    return units;
}

std::u16string XString::ToUtf16() const
{
    std::u16string wide;
    Guarded(XAllocateFailedMessage, [&] { wide = platform::ansiToUtf16(m_text); });
    return wide;
}

std::string XString::ToUtf8() const
{
    std::string utf8;
    Guarded(XAllocateFailedMessage, [&] { utf8 = platform::ansiToUtf8(m_text); });
    return utf8;
}

XString XString::FromUtf8(std::string_view utf8)
{
    XString text;
    Guarded(XAllocateFailedMessage, [&] { text.m_text = platform::utf8ToAnsi(utf8); });
    return text;
}

XString XString::Left(std::size_t count) const
{
    return count >= m_text.size() ? *this : XString(m_text.data(), count);
}

XString XString::Mid(std::size_t pos) const
{
    // Builds from a C string, so the result stops at the first NUL after pos.
    return pos >= m_text.size() ? XString() : XString(m_text.data() + pos);
}

std::size_t XString::Find(char c) const noexcept
{
    const std::size_t index = m_text.find(c);
    // A missing byte reports the length rather than npos, so the result can always be used as an
    // end index.
    return index == std::string::npos ? m_text.size() : index;
}

const char* XString::Search(const char* pattern) const noexcept
{
    // The pointer is into this string's own buffer and stays valid only until the string changes.
    return pattern ? std::strstr(m_text.c_str(), pattern) : nullptr;
}

XString XString::Quoted() const
{
    XString result;
    Guarded(XAllocateFailedMessage,
            [&]
            {
                result.m_text.reserve(m_text.size() + 2);
                result.m_text.push_back('"');
                result.m_text.append(m_text);
                result.m_text.push_back('"');
            });
    return result;
}

bool XString::operator==(const char* text) const noexcept
{
    // A null text equals only an empty string.
    return text ? m_text == std::string_view(text) : m_text.empty();
}

int XString::Compare(const char* text) const noexcept
{
    return CompareSigned(m_text.c_str(), text ? text : "");
}

int XString::CompareNoCase(const char* text) const noexcept
{
    return CompareSignedNoCase(m_text.c_str(), text ? text : "");
}

int XString::SortCompare(const XString* a, const XString* b) noexcept
{
    return CompareSigned(a->CStr(), b->CStr());
}

bool XString::IsDigits() const noexcept
{
    // An empty string counts as digits, since all_of holds on no elements.
    return std::all_of(m_text.begin(), m_text.end(), IsDigit);
}

bool XString::IsNumber() const noexcept
{
    // Allows at most one point, anywhere, and no sign: "1.5", "." and "" pass, while "1.2.3" and
    // "-1" fail.
    bool seenPoint = false;
    for (char c : m_text)
    {
        if (c == '.' && !seenPoint)
            seenPoint = true;
        else if (!IsDigit(c))
            return false;
    }
    return true;
}

int XString::ToInt() const noexcept
{
    // Out-of-range values saturate: "3000000000" gives INT_MAX.
    return static_cast<int>(std::clamp<std::int64_t>(ToInt64(), INT_MIN, INT_MAX));
}

std::int64_t XString::ToInt64() const noexcept
{
    // Parses in the C locale. Leading blanks and a sign are accepted, parsing stops at the first
    // other byte ("12ab" gives 12), and text with no digits gives 0.
    return strtoll_l(m_text.c_str(), nullptr, 10, XCLocaleScope::Handle());
}

float XString::ToFloat() const noexcept
{
    return static_cast<float>(ToDouble());
}

double XString::ToDouble() const noexcept
{
    // The C locale fixes '.' as the decimal point whatever the process locale.
    return strtod_l(m_text.c_str(), nullptr, XCLocaleScope::Handle());
}

XString& XString::RemoveChars(const XString& set)
{
    const ByteSet remove(set.m_text);
    std::erase_if(m_text, [&](char c) { return remove.Has(c); });
    return *this;
}

XString& XString::RemoveRange(int low, int high)
{
    // The bounds compare with signed bytes, so bytes 0x80 and above are negative: the range 0 to
    // 31 removes control bytes and leaves those high bytes untouched.
    std::erase_if(m_text, [&](char c) { return Signed(c) >= low && Signed(c) <= high; });
    return *this;
}

XString& XString::TrimRight(const XString& set)
{
    const ByteSet trim(set.m_text);
    std::size_t end = m_text.size();
    while (end > 0 && trim.Has(m_text[end - 1]))
        --end;
    m_text.resize(end);
    return *this;
}

XString& XString::RemoveAll(const XString& pattern)
{
    // Removing the first occurrence and scanning again from the start is quadratic. Copying the
    // bytes forward and dropping the pattern whenever the copied text ends in it removes exactly
    // the same occurrences (the leftmost always ends first), in one pass. A matcher state per
    // kept byte lets the scan resume after a removal.
    const std::string_view needle = pattern.View();
    const std::size_t m = needle.size();
    if (m == 0 || m > m_text.size())
        return *this;

    // failure[i] is the length of the longest proper prefix of needle[0..i] that is also its
    // suffix, the standard KMP table.
    std::vector<std::size_t> failure(m, 0);
    for (std::size_t i = 1, k = 0; i < m; ++i)
    {
        while (k > 0 && needle[i] != needle[k])
            k = failure[k - 1];
        if (needle[i] == needle[k])
            ++k;
        failure[i] = k;
    }

    // state[j] is the matcher state after the first j kept bytes; after a removal, kept drops back
    // and reads the state saved there.
    std::vector<std::size_t> state(m_text.size() + 1, 0);
    std::size_t kept = 0;
    for (std::size_t in = 0; in < m_text.size(); ++in)
    {
        const char c = m_text[in];
        std::size_t k = state[kept];
        while (k > 0 && needle[k] != c)
            k = failure[k - 1];
        if (needle[k] == c)
            ++k;
        m_text[kept++] = c;
        // Tracing "ab" in "aabb": the second 'a' keeps a partial match, and the first 'b'
        // completes it, so kept falls to 1. The last 'b' then completes the "ab" left behind, so
        // the result is empty.
        if (k == m)
            kept -= m;
        else
            state[kept] = k;
    }
    m_text.resize(kept);
    return *this;
}

XString& XString::Insert(const XString& text, std::size_t pos)
{
    Guarded(XReallocateFailedMessage,
            [&]
            {
                // A position past the end appends instead of throwing.
                if (pos >= m_text.size())
                    m_text.append(text.m_text);
                else
                    m_text.insert(pos, text.m_text);
            });
    return *this;
}

XString& XString::Replace(char from, char to)
{
    std::replace(m_text.begin(), m_text.end(), from, to);
    return *this;
}

XString& XString::MakeUpper()
{
    // ASCII only: bytes above 0x7F are left as they are.
    for (char& c : m_text)
        c = ToUpperAscii(c);
    return *this;
}

XString XString::ToLower() const
{
    XString result(*this);
    for (char& c : result.m_text)
        c = ToLowerAscii(c);
    return result;
}

XString& XString::Trim()
{
    // Most values have nothing to trim.
    if (m_text.empty() || (!IsWhiteSpace(m_text.front()) && !IsWhiteSpace(m_text.back())))
        return *this;
    std::size_t end = m_text.size();
    while (end > 0 && IsWhiteSpace(m_text[end - 1]))
        --end;
    std::size_t begin = 0;
    while (begin < end && IsWhiteSpace(m_text[begin]))
        ++begin;
    // Cutting the tail first lets the erase move only the bytes that are kept.
    m_text.resize(end);
    m_text.erase(0, begin);
    return *this;
}

XString& XString::AssignTrimmedWithout(const char* bytes, std::size_t count, char removed)
{
    // A null source is taken as empty.
    if (!bytes)
        count = 0;
    std::size_t end = count;
    while (end > 0 && IsWhiteSpace(bytes[end - 1]))
        --end;
    std::size_t begin = 0;
    while (begin < end && IsWhiteSpace(bytes[begin]))
        ++begin;
    // Sized for the trimmed span, then shrunk to what survives removal: " 1,234 " without ','
    // gives "1234".
    Guarded(XAllocateFailedMessage, [&] { m_text.resize(end - begin); });
    char* to = m_text.data();
    for (std::size_t i = begin; i < end; ++i)
        if (bytes[i] != removed)
            *to++ = bytes[i];
    m_text.resize(static_cast<std::size_t>(to - m_text.data()));
    return *this;
}

bool XIsDigits(const char* text) noexcept
{
    // Null and empty both count as digits.
    if (!text)
        return true;
    for (; *text; ++text)
        if (!IsDigit(*text))
            return false;
    return true;
}

XString XFormatFixed(double value, int decimals)
{
    // Negative decimals are treated as 0: XFormatFixed(3.14159, 2) gives "3.14", and with -1 it
    // gives "3".
    const int precision = std::max(decimals, 0);
    // Enough for every finite double with few decimals; larger requests take the heap.
    char local[128];
    auto result = std::to_chars(local, local + sizeof local, value, std::chars_format::fixed, precision);
    if (result.ec == std::errc())
        return XString(local, static_cast<std::size_t>(result.ptr - local));
    // The largest double has 309 integer digits, so the sign, those digits, the point and the
    // decimals fit in precision + 400 bytes.
    std::vector<char> buffer(static_cast<std::size_t>(precision) + 400);
    result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed,
                           precision);
    return XString(buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data()));
}

int XComparePrefixNoCase(const char* prefix, const char* text) noexcept
{
    if (!prefix)
        return 0;
    if (!text)
        text = "";
    // Only the prefix's length is compared: ("ab", "ABC") gives 0, while a shorter text meets its
    // NUL and differs.
    for (; *prefix; ++prefix, ++text)
    {
        const char up = ToUpperAscii(*prefix);
        const char ut = ToUpperAscii(*text);
        if (up != ut)
            return Signed(up) - Signed(ut);
    }
    return 0;
}

int XCompareNoCase(const char* a, const char* b) noexcept
{
    return CompareSignedNoCase(a ? a : "", b ? b : "");
}

std::size_t XInt64ToText(char* out, std::int64_t value) noexcept
{
    // out must hold XInt64TextSize bytes; one of them is kept for the terminator, and the returned
    // length excludes it.
    const auto result = std::to_chars(out, out + XInt64TextSize - 1, value);
    *result.ptr = '\0';
    return static_cast<std::size_t>(result.ptr - out);
}

char* XMoveString(char* destination, const char* source) noexcept
{
    const std::size_t size = std::strlen(source) + 1;
    // memmove lets the two ranges overlap; the result points just past the copied NUL, ready for
    // the next string.
    std::memmove(destination, source, size);
    return destination + size;
}
