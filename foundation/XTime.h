#pragma once

#include "foundation/XString.h"

#include <compare>
#include <cstdint>

// A time of day as milliseconds since midnight (0 to 86 399 999); -1 is the empty time. A plain value;
// nothing here throws.
class XTime
{
public:
    static constexpr int Empty = -1;
    static constexpr int MillisecondsPerDay = 86400000;

    XTime() noexcept = default;
    explicit XTime(int milliseconds) noexcept : m_milliseconds(milliseconds) {}

    int Milliseconds() const noexcept { return m_milliseconds; }
    bool IsEmpty() const noexcept { return m_milliseconds == Empty; }

    // This time minus the other, wrapped into one day; an empty other leaves this time, an empty this
    // time counts as 0.
    XTime operator-(const XTime& other) const noexcept;
    auto operator<=>(const XTime&) const noexcept = default;

    // Adds a duration (not negative) to a time, the empty time counting as 0; days receives the whole
    // days that the sum passes.
    static XTime AddWithCarry(std::int64_t milliseconds, XTime time, int& days) noexcept;
    // Takes a duration (not negative) off a time, the empty time counting as 0; days receives the days
    // to take off the date.
    static XTime SubtractWithBorrow(std::int64_t milliseconds, XTime time, int& days) noexcept;

    // The empty time gives the empty text. Runs of exactly these lengths are replaced, letters in either
    // case; every other run and character is copied:
    //   AA   "AM" or "PM"
    //   HH   the hour, on the 12-hour clock when the pattern holds "AA" in capitals; with a leading zero
    //        only when the run ends the pattern or a letter follows it ("HH:NN" gives "9:05")
    //   NN, SS  minutes and seconds, two digits;  LLL  milliseconds, three digits
    void Format(const char* pattern, XString& out) const;
    XString Format(const char* pattern) const
    {
        XString out;
        Format(pattern, out);
        return out;
    }
    XString Format(const XString& pattern) const { return Format(pattern.CStr()); }

    // Walks pattern and text together: A runs take A, M or P, digit runs (H, N, S, L) take digits, any
    // other pattern character skips one text character. False, with the empty time, when there is no
    // hour, or when an A run was reached without a valid AM/PM mark. No range checks otherwise.
    bool Parse(const char* pattern, const char* text);

    // 0.0 gives the empty time; otherwise the fraction of the day, rounded to the nearest millisecond.
    // A fraction that rounds to a whole day gives midnight (XDateTime carries that day).
    void SetOleDate(double oleDate) noexcept;
    // The fraction of an OLE date in milliseconds, rounded to the nearest: 0 to a whole day inclusive.
    static std::int64_t OleMilliseconds(double oleDate) noexcept;

private:
    int m_milliseconds = Empty;
};
