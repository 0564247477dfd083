/*
 * Formats and parses times of day against letter patterns, shifts a time by a duration while
 * counting the whole days passed, and takes the time out of an OLE date's fraction. Format hands
 * each run of time letters to a callback through XWalkPattern; Parse walks pattern and text
 * itself. All arithmetic is done in 64 bits before the result is narrowed to the stored int.
 */
#include "foundation/XTime.h"

#include "foundation/XAscii.h"
#include "foundation/XPattern.h"

#include <climits>
#include <cmath>
#include <cstring>

namespace
{

bool IsTimeLetter(char c) noexcept
{
    // Pattern letters match in either case.
    const char u = XAsciiUpper(c);
    return u == 'A' || u == 'H' || u == 'N' || u == 'S' || u == 'L';
}

void AppendDigits(XString& out, std::int64_t value, std::size_t minimum)
{
    char text[XInt64TextSize];
    const std::size_t length = XInt64ToText(text, value);
    // Zero-padding only: 5 with a minimum of 2 gives "05", 123 gives "123".
    for (std::size_t i = length; i < minimum; ++i)
        out += '0';
    out.Append(text, length);
}

} // namespace

XTime XTime::operator-(const XTime& other) const noexcept
{
    if (other.IsEmpty())
        return *this;
    const std::int64_t self = IsEmpty() ? 0 : m_milliseconds;
    // The % keeps the sign of its left side, hence the correction. Example: 01:00 minus 23:00
    // gives -79 200 000, plus one day 7 200 000, which is 02:00.
    std::int64_t difference = (self - other.m_milliseconds) % MillisecondsPerDay;
    if (difference < 0)
        difference += MillisecondsPerDay;
    return XTime(static_cast<int>(difference));
}

XTime XTime::AddWithCarry(std::int64_t milliseconds, XTime time, int& days) noexcept
{
    days = static_cast<int>(milliseconds / MillisecondsPerDay);
    std::int64_t sum = (time.IsEmpty() ? 0 : time.m_milliseconds) + milliseconds % MillisecondsPerDay;
    // time is below one day and the remainder is too, so this runs at most once. Example: 25 hours
    // added to 23:00 give days 1, then a sum of 86 400 000, so midnight with days 2.
    while (sum >= MillisecondsPerDay)
    {
        sum -= MillisecondsPerDay;
        ++days;
    }
    return XTime(static_cast<int>(sum));
}

XTime XTime::SubtractWithBorrow(std::int64_t milliseconds, XTime time, int& days) noexcept
{
    days = static_cast<int>(milliseconds / MillisecondsPerDay);
    std::int64_t rest = (time.IsEmpty() ? 0 : time.m_milliseconds) - milliseconds % MillisecondsPerDay;
    // Example: one hour taken off 00:30 gives -1 800 000, so 23:30 with days 1.
    while (rest < 0)
    {
        rest += MillisecondsPerDay;
        ++days;
    }
    return XTime(static_cast<int>(rest));
}

void XTime::Format(const char* pattern, XString& out) const
{
    // Cleared first, so the empty time and a null pattern give the empty text.
    out.Truncate(0);
    if (IsEmpty() || !pattern)
        return;
    const std::int64_t value = m_milliseconds;
    const std::int64_t hour = value / 3600000;
    // Searched over the whole pattern, so "AA" switches to the 12-hour clock whether it stands
    // before or after the hour.
    const bool twelveHour = std::strstr(pattern, "AA") != nullptr;
    XWalkPattern(pattern, out, IsTimeLetter,
                 [&](char letter, const char* start, std::size_t run)
                 {
                     if (letter == 'A' && run == 2)
                         out += hour >= 12 ? "PM" : "AM";
                     else if (letter == 'H' && run == 2)
                     {
                         std::int64_t shown = hour;
                         if (twelveHour)
                         {
                             // 13 shows as 1; both 0 and 12 show as 12.
                             shown = hour % 12;
                             if (shown == 0)
                                 shown = 12;
                         }
                         // start[run] is the byte right after the run; a separator such as ':'
                         // there allows a single digit.
                         AppendDigits(out, shown, start[run] == '\0' || XIsAsciiLetter(start[run]) ? 2 : 1);
                     }
                     else if (letter == 'N' && run == 2)
                         AppendDigits(out, value / 60000 % 60, 2);
                     else if (letter == 'S' && run == 2)
                         AppendDigits(out, value / 1000 % 60, 2);
                     else if (letter == 'L' && run == 3)
                         AppendDigits(out, value % 1000, 3);
                     else
                         out.Append(start, run);
                 });
}

bool XTime::Parse(const char* pattern, const char* text)
{
    // Set first, so every false return leaves the empty time.
    m_milliseconds = Empty;
    if (!text || *text == '\0' || !pattern)
        return false;
    bool markRun = false;
    bool markValid = false;
    bool pm = false;
    bool hourRead = false;
    std::int64_t hour = 0, minutes = 0, seconds = 0, milliseconds = 0;
    const char* p = pattern;
    const char* t = text;
    while (*p != '\0' && *t != '\0')
    {
        const char letter = XAsciiUpper(*p);
        if (letter == 'A')
        {
            markRun = true;
            char mark[2];
            int taken = 0;
            // Each A of the pattern takes at most one A, M or P from the text and otherwise
            // consumes no text byte; only the first two letters taken are kept.
            for (; XAsciiUpper(*p) == 'A'; ++p)
            {
                const char c = XAsciiUpper(*t);
                if (c == 'A' || c == 'M' || c == 'P')
                {
                    if (taken < 2)
                        mark[taken] = c;
                    ++taken;
                    ++t;
                }
            }
            markValid = taken == 2;
            // Only the first letter decides: "PM" is afternoon, and so is any valid mark that
            // begins with P.
            pm = markValid && mark[0] == 'P';
        }
        else if (letter == 'H' || letter == 'N' || letter == 'S' || letter == 'L')
        {
            std::int64_t number = 0;
            int digits = 0;
            // Each pattern letter takes a digit when one is there, so "HH:NN" against "9:05" takes
            // 9 for the hour, skips the colon, and takes 05.
            for (; XAsciiUpper(*p) == letter; ++p)
            {
                if (XIsAsciiDigit(*t))
                {
                    // Saturates rather than overflows; such a value is refused below.
                    number = number < INT_MAX ? number * 10 + (*t - '0') : number;
                    ++digits;
                    ++t;
                }
            }
            if (letter == 'H')
            {
                // A run that found no digit leaves the hour unread, and the parse fails below.
                if (digits > 0)
                {
                    hour = number;
                    hourRead = true;
                }
            }
            else if (letter == 'N')
                minutes = number;
            else if (letter == 'S')
                seconds = number;
            else
                milliseconds = number;
        }
        else
        {
            // Skipped whether or not the two characters match.
            ++p;
            ++t;
        }
    }
    if (markValid)
    {
        // 1 PM becomes 13 and 12 AM becomes 0; 12 PM stays 12.
        if (pm && hour < 12)
            hour += 12;
        else if (!pm && hour == 12)
            hour = 0;
    }
    if ((markRun && !markValid) || !hourRead)
        return false;
    const std::int64_t total = milliseconds + hour * 3600000 + minutes * 60000 + seconds * 1000;
    // The hour saturates at INT_MAX, so this product cannot overflow 64 bits; a time such as 25:00
    // still passes.
    if (total > INT_MAX)
        return false; // no int holds it
    m_milliseconds = static_cast<int>(total);
    return true;
}

void XTime::SetOleDate(double oleDate) noexcept
{
    // Only an exact 0.0 is empty, so midnight of day 0 reads as the empty time.
    if (oleDate == 0.0)
    {
        m_milliseconds = Empty;
        return;
    }
    // OleMilliseconds may give a whole day, which the modulo turns into midnight.
    m_milliseconds = static_cast<int>(OleMilliseconds(oleDate) % MillisecondsPerDay);
}

std::int64_t XTime::OleMilliseconds(double oleDate) noexcept
{
    if (!std::isfinite(oleDate))
        return 0;
    // The time of day is the fraction's size for dates before 1899-12-30 too (-1.25 is 06:00).
    const double fraction = std::fabs(oleDate - std::trunc(oleDate));
    // Example: 2.999 999 999 9 rounds to 86 400 000, a whole day.
    return std::llround(fraction * MillisecondsPerDay);
}
