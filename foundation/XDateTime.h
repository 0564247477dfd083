#pragma once

#include "foundation/XDate.h"
#include "foundation/XTime.h"

#include <compare>
#include <cstdint>

// A date and a time of day; either may be empty. A plain value; nothing here throws.
class XDateTime
{
public:
    XDateTime() noexcept = default;
    explicit XDateTime(const XDate& date) noexcept : m_date(date) {}
    XDateTime(int date, int time) noexcept : m_date(date), m_time(time) {}
    XDateTime(const XDate& date, const XTime& time) noexcept : m_date(date), m_time(time) {}

    XDate& Date() noexcept { return m_date; }
    const XDate& Date() const noexcept { return m_date; }
    XTime& Time() noexcept { return m_time; }
    const XTime& Time() const noexcept { return m_time; }

    // The local date and time of the clock, milliseconds included.
    void SetNow() noexcept;

    // The time part moves first and carries or borrows whole days into the date part; counts are not
    // negative. An empty part counts as zero.
    void Add(int years, int months, int days, std::int64_t hours, std::int64_t minutes, std::int64_t seconds,
             std::int64_t milliseconds) noexcept;
    void Subtract(int years, int months, int days, std::int64_t hours, std::int64_t minutes,
                  std::int64_t seconds, std::int64_t milliseconds) noexcept;

    bool IsEmpty() const noexcept { return m_date.IsEmpty() && m_time.IsEmpty(); }
    // Dates first, then times; an empty part is earlier than every value.
    auto operator<=>(const XDateTime&) const noexcept = default;

    // The date's pattern pass, then the time's pass over its result; the empty text when either part is
    // empty.
    XString Format(const char* pattern) const;
    XString Format(const XString& pattern) const { return Format(pattern.CStr()); }
    // Both parsers over the whole pattern and text; true unless both parts came out empty.
    bool Parse(const char* pattern, const char* text);
    // "YYYY-MM-DD", then "HH:NN:SS.LLL" from the twelfth character on; the result is the time's.
    bool ParseISO(const char* text);

    // The day and the time of an OLE Automation date, the time rounded to the nearest millisecond (a
    // value just below midnight becomes the next day's midnight). 0.0 gives both parts empty.
    void SetOleDate(double oleDate) noexcept;

private:
    XDate m_date;
    XTime m_time;
};
