/*
 * Stores a date as one day number counted from 1600-01-01. SetYMD and CivilFromDays convert
 * between that number and year, month and day. Format hands each run of D, M, W or Y in the
 * pattern to a callback that writes numbers or English names. Parse walks the pattern and the text
 * token by token at the same pace through ReadParts, and reads each part at the position its
 * letters hold inside the token. Two-digit years fall into a hundred-year window that is fixed
 * once per process, unless a test year has been set.
 */
#include "foundation/XDate.h"

#include "foundation/XAscii.h"
#include "foundation/XPattern.h"
#include "platform/Clock.h"

#include <atomic>
#include <climits>
#include <cmath>
#include <cstdint>
#include <string_view>

namespace
{

constexpr const char* kMonthNames[12] = {"January",   "February", "March",    "April",
                                         "May",       "June",     "July",     "August",
                                         "September", "October",  "November", "December"};
constexpr const char* kWeekdayNames[7] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                          "Friday", "Saturday", "Sunday"};

// Days from 1600-01-01 to 1970-01-01, the epoch of the civil-date conversion below.
constexpr std::int64_t kDaysTo1970 = 135140;

// The window around the current year for two-digit years: base + v above the pivot, else base + 100 + v.
struct YearWindow
{
    int base;
    int pivot;
};

// For the year 2025, shifted is 1945, base is 1900 and pivot is 45. A two-digit 50 then reads as
// 1950, while 26 reads as 2026. For the year 50, shifted is -30, so the century drops to -1.
YearWindow WindowFor(int year) noexcept
{
    // Floor division, so that the rule holds for any year.
    const int shifted = year - 80;
    int century = shifted / 100;
    if (shifted % 100 < 0)
        --century;
    return YearWindow{century * 100, shifted - century * 100};
}

// A value of 0 means no test year, so the window follows the clock.
std::atomic<int> g_windowYearForTest{0};

YearWindow CurrentWindow() noexcept
{
    if (const int year = g_windowYearForTest.load(std::memory_order_relaxed); year != 0)
        return WindowFor(year);
    // Computed on the first call and kept, so every parse in the run uses the same window even
    // across New Year.
    static const YearWindow window = WindowFor(platform::localNow().year);
    return window;
}

bool IsAlnum(char c) noexcept
{
    return XIsAsciiLetter(c) || XIsAsciiDigit(c);
}

// Only a one-character text gets a leading '0', so 7 becomes "07" while 12 stays "12".
void AppendNumber(XString& out, int value, bool twoDigits)
{
    char text[XInt64TextSize];
    const std::size_t length = XInt64ToText(text, value);
    if (twoDigits && length == 1)
        out += '0';
    out.Append(text, length);
}

// Copies at most count letters and stops at the name's end, so npos copies the whole name.
void AppendPrefix(XString& out, const char* name, std::size_t count)
{
    std::size_t length = 0;
    while (length < count && name[length] != '\0')
        ++length;
    out.Append(name, length);
}

// Civil date from days since 1970-01-01 (proleptic Gregorian).
void CivilFromDays(std::int64_t days, int& year, int& month, int& day) noexcept
{
    // Moves the count so that it starts at 0000-03-01. Each year then begins in March and the leap
    // day is the last day of its year, which makes month lengths repeat in a fixed pattern.
    days += 719468;
    // An era is 400 years, which is 146097 days. Subtracting 146096 first makes the division round
    // down for negative counts.
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t dayOfEra = days - era * 146097;
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Month positions run from 0 for March to 11 for February. For example, day 0, which is
    // 1970-01-01, gives era 4, dayOfEra 135080, yearOfEra 369, dayOfYear 306 and position 10. That
    // becomes day 1, month 1 and year 369 + 1600 + 1 = 1970.
    const std::int64_t monthPosition = (5 * dayOfYear + 2) / 153;
    day = static_cast<int>(dayOfYear - (153 * monthPosition + 2) / 5 + 1);
    month = static_cast<int>(monthPosition < 10 ? monthPosition + 3 : monthPosition - 9);
    year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
}

bool IsDateLetter(char c) noexcept
{
    const char u = XAsciiUpper(c);
    return u == 'D' || u == 'M' || u == 'W' || u == 'Y';
}

// Where needle first stands in the upper-cased pattern token, when that position lies inside the text
// token; npos otherwise.
std::size_t FindInside(std::string_view token, std::string_view needle, std::string_view value) noexcept
{
    // Looks for the needle in the pattern token without regard to case, and only its first place
    // counts. The value is used only for its length, which also keeps the later substr within
    // range.
    for (std::size_t at = 0; at + needle.size() <= token.size(); ++at)
    {
        std::size_t i = 0;
        while (i < needle.size() && XAsciiUpper(token[at + i]) == needle[i])
            ++i;
        if (i == needle.size())
            return at < value.size() ? at : std::string_view::npos;
    }
    return std::string_view::npos;
}

// Up to count bytes of the text token from position at; true when there is at least one and all are digits.
bool DigitsAt(std::string_view token, std::size_t at, std::size_t count, std::string_view& digits) noexcept
{
    // The substr is always in range, because FindInside has already confirmed that the position
    // lies inside this token. A shorter result is allowed, so "5" counts as one digit where two
    // were asked for.
    digits = token.substr(at, count);
    if (digits.empty())
        return false;
    for (char c : digits)
        if (!XIsAsciiDigit(c))
            return false;
    return true;
}

int DigitValue(std::string_view digits) noexcept
{
    int value = 0;
    for (char c : digits)
        value = value * 10 + (c - '0');
    return value;
}

// The next token of a date pattern; a run of three capital M stands on its own with every M or m after it.
std::string_view NextPatternToken(const char*& p) noexcept
{
    // For example, "DDMMMYYYY" yields "DD", "MMM" and "YYYY", so that the text "05Jan2026" lines
    // up as "05", "Jan" and "2026".
    while (*p != '\0' && !IsAlnum(*p))
        ++p;
    const char* start = p;
    if (*p == '\0')
        return {};
    if (XIsAsciiDigit(*p))
    {
        while (XIsAsciiDigit(*p))
            ++p;
        return {start, static_cast<std::size_t>(p - start)};
    }
    auto tripleM = [](const char* at) { return at[0] == 'M' && at[1] == 'M' && at[2] == 'M'; };
    if (tripleM(p))
    {
        while (*p == 'M' || *p == 'm')
            ++p;
    }
    else
    {
        // Stops a letter run where a triple M begins, so in "DMMMY" the D becomes a token on its
        // own.
        while (XIsAsciiLetter(*p) && !(p != start && tripleM(p)))
            ++p;
    }
    return {start, static_cast<std::size_t>(p - start)};
}

// The next token of a date text: a run of letters or a run of digits.
std::string_view NextTextToken(const char*& p) noexcept
{
    // A text token must not mix letters and digits, so "05Jan" yields "05" and then "Jan".
    while (*p != '\0' && !IsAlnum(*p))
        ++p;
    const char* start = p;
    const bool digits = XIsAsciiDigit(*p);
    while (*p != '\0' && (digits ? XIsAsciiDigit(*p) : XIsAsciiLetter(*p)))
        ++p;
    return {start, static_cast<std::size_t>(p - start)};
}

} // namespace

void XDateSetWindowYearForTest(int year) noexcept
{
    g_windowYearForTest.store(year, std::memory_order_relaxed);
}

// What Parse returns is not kept, so failure shows only as the empty date.
XDate::XDate(const char* pattern, const char* text)
{
    Parse(pattern, text);
}

const char* XDate::MonthName(int month) noexcept
{
    // Months outside 1 to 12 give the empty text rather than an index out of the table.
    return month >= 1 && month <= 12 ? kMonthNames[month - 1] : "";
}

const char* XDate::WeekdayName(int day) noexcept
{
    // Day 0 gives slot 5, which is "Saturday". Adding 7 keeps a negative remainder from going
    // below zero, so day -1 gives slot 4, which is "Friday".
    int slot = (day % 7 + 7 + 5) % 7;
    return kWeekdayNames[slot];
}

void XDate::SetYMD(int year, int month, int day) noexcept
{
    if (year < 1600 || month == 0 || day == 0)
    {
        m_day = Empty;
        return;
    }
    std::int64_t number;
    // January and February of 1600 are counted directly, because the general formula would put
    // them in year -1 before a division that truncates.
    if (year == 1600 && month == 1)
        number = std::int64_t{day} - 1;
    else if (year == 1600 && month == 2)
        number = std::int64_t{day} + 30;
    else
    {
        const bool early = month == 1 || month == 2;
        const std::int64_t m = early ? std::int64_t{month} + 12 : month;
        const std::int64_t y = early ? std::int64_t{year} - 1601 : std::int64_t{year} - 1600;
        // Months are counted with March as 3 and February as 14, so each leap day comes at the end
        // of a counted year. The 59 adds January and February of 1600 (31 + 29 days less one). For
        // example, 1970-01-01 gives 1 + 109572 + 306 + 25202 + 59 = 135140.
        number = day + ((y / 100) * 146097) / 4 + (153 * m - 457) / 5 + ((y % 100) * 1461) / 4 + 59;
    }
    // Parts far outside the calendar give no day number rather than an overflow.
    m_day = number >= 0 && number <= INT_MAX ? static_cast<int>(number) : Empty;
}

void XDate::GetYMD(int& year, int& month, int& day) const noexcept
{
    // Shifts the count from 1600-01-01 to 1970-01-01, the start that CivilFromDays counts from.
    CivilFromDays(std::int64_t{m_day} - kDaysTo1970, year, month, day);
}

void XDate::SetToday() noexcept
{
    const platform::LocalTime now = platform::localNow();
    SetYMD(now.year, now.month, now.day);
}

bool XDate::IsLeapYear(int year) noexcept
{
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int XDate::DaysInMonth(int month, int year) noexcept
{
    // Rounds down, so that month 0 of 2024 is December 2023, and month 13 of 2023 is January 2024
    // with 31 days.
    int carry = (month - 1) / 12;
    if ((month - 1) % 12 < 0)
        --carry;
    month -= carry * 12;
    year += carry;
    static constexpr int kLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kLengths[month - 1];
}

void XDate::Add(int years, int months, int days) noexcept
{
    if (IsEmpty())
        m_day = 0;
    // Without years or months the day number simply moves, with no pass through the calendar.
    if (years == 0 && months == 0)
    {
        m_day += days;
        return;
    }
    int year, month, day;
    GetYMD(year, month, day);
    month += months;
    // Brings a month past 12 back into range. For example, 2024-11-30 plus 3 months and 5 days
    // gives month 14, which is February 2025. Day 35 then runs past February's 28 days, so the
    // result is 2025-03-07.
    year += (month - 1) / 12;
    month = (month - 1) % 12 + 1;
    year += years;
    day += days;
    while (day > DaysInMonth(month, year))
    {
        day -= DaysInMonth(month, year);
        if (++month > 12)
        {
            month = 1;
            ++year;
        }
    }
    SetYMD(year, month, day);
}

void XDate::Subtract(int years, int months, int days) noexcept
{
    if (IsEmpty())
        m_day = 0;
    if (years == 0 && months == 0)
    {
        m_day -= days;
        return;
    }
    int year, month, day;
    GetYMD(year, month, day);
    month -= months;
    // Each borrowed month takes back a year once the month falls below 1. A day left beyond its
    // month's end, such as February 31, is carried forward by SetYMD.
    while (month < 1)
    {
        month += 12;
        --year;
    }
    year -= years;
    day -= days;
    // For example, 2024-03-05 minus 1 month and 10 days reaches February with day -5. Borrowing
    // January's 31 days gives 2024-01-26.
    while (day < 1)
    {
        if (--month < 1)
        {
            month = 12;
            --year;
        }
        day += DaysInMonth(month, year);
    }
    SetYMD(year, month, day);
}

void XDate::Format(const char* pattern, XString& out) const
{
    // The output is emptied first, so an empty date or a null pattern leaves nothing in it.
    out.Truncate(0);
    if (IsEmpty() || !pattern)
        return;
    int year, month, day;
    GetYMD(year, month, day);
    char yearText[XInt64TextSize];
    const std::size_t yearLength = XInt64ToText(yearText, year);
    // The weekday comes from the day number itself, so it needs no year, month or day.
    const char* weekday = WeekdayName(m_day);
    const char* monthName = MonthName(month);

    XWalkPattern(pattern, out, IsDateLetter,
                 [&](char letter, const char* start, std::size_t run)
                 {
                     switch (letter)
                     {
                     case 'D':
                     case 'M':
                         if (run <= 2)
                             AppendNumber(out, letter == 'D' ? day : month, run == 2);
                         else
                             AppendPrefix(out, letter == 'D' ? weekday : monthName,
                                          run == 3 ? 3 : XString::npos);
                         break;
                     case 'W':
                         AppendPrefix(out, weekday, run <= 3 ? run : XString::npos);
                         break;
                     default: // 'Y'
                         if (run == 1 || run == 2)
                         {
                             // The year is cut from its digits. For 2026, Y gives "6" and YY gives
                             // "26".
                             const std::size_t from = run == 1 ? 3 : 2;
                             if (from < yearLength)
                                 out.Append(yearText + from, yearLength - from);
                         }
                         else if (run == 4)
                             out.Append(yearText, yearLength);
                         else
                             out.Append(start, run);
                         break;
                     }
                 });
}

bool XDate::Parse(const char* pattern, const char* text)
{
    int year = -1, month = -1, day = -1;
    // The date is made empty first, so any early false leaves this date empty.
    m_day = Empty;
    if (!ReadParts(pattern, text, year, month, day))
        return false;
    SetYMD(year, month, day);
    return true;
}

bool XDate::ParseCalendarDate(const char* pattern, const char* text)
{
    int year = -1, month = -1, day = -1;
    m_day = Empty;
    // The range checks come before SetYMD, so DaysInMonth only ever sees a month from 1 to 12. A
    // year below 1600 passes these checks, but SetYMD empties it, and the result then becomes
    // false.
    if (!ReadParts(pattern, text, year, month, day) || month < 1 || month > 12 || day < 1 ||
        day > DaysInMonth(month, year))
        return false;
    SetYMD(year, month, day);
    return !IsEmpty();
}

bool XDate::ReadParts(const char* pattern, const char* text, int& year, int& month, int& day)
{
    if (!pattern)
        return false;
    if (!text)
        text = "";
    const YearWindow window = CurrentWindow();
    const char* p = pattern;
    const char* t = text;
    // Pattern and text tokens are taken in pairs, and the pairing stops as soon as either side
    // runs out. One token can supply all three parts. For example, "YYYYMMDD" against "20260105"
    // finds the year at 0, the month at 4 and the day at 6.
    for (;;)
    {
        const std::string_view token = NextPatternToken(p);
        const std::string_view value = NextTextToken(t);
        if (token.empty() || value.empty())
            break;
        std::string_view taken;
        // YYYY is tried before YY, so a four-letter run is never read as two digits. It takes the
        // year only when exactly four digits are present.
        if (const std::size_t at = FindInside(token, "YYYY", value); at != std::string_view::npos)
        {
            if (DigitsAt(value, at, 4, taken) && taken.size() == 4)
                year = DigitValue(taken);
        }
        else if (const std::size_t at2 = FindInside(token, "YY", value); at2 != std::string_view::npos)
        {
            if (DigitsAt(value, at2, 2, taken))
            {
                const int v = DigitValue(taken);
                year = v > window.pivot ? window.base + v : window.base + 100 + v;
            }
        }
        // MMM must be tried before M, because the single M would also match inside it.
        if (const std::size_t at = FindInside(token, "MMM", value); at != std::string_view::npos)
        {
            // Up to three letters are compared without regard to case. The first name they all
            // match wins, so "Ju" reads as June.
            const std::string_view prefix = value.substr(at, 3);
            month = 12; // December is never compared: what matches nothing is December
            for (int candidate = 1; candidate <= 11; ++candidate)
            {
                const char* name = kMonthNames[candidate - 1];
                std::size_t i = 0;
                while (i < prefix.size() && name[i] != '\0' && XAsciiUpper(prefix[i]) == XAsciiUpper(name[i]))
                    ++i;
                if (i == prefix.size())
                {
                    month = candidate;
                    break;
                }
            }
        }
        else if (const std::size_t at2 = FindInside(token, "M", value); at2 != std::string_view::npos)
        {
            if (DigitsAt(value, at2, 2, taken))
                month = DigitValue(taken);
        }
        // A single D or M names the day or month as DD and MM do ("d/m/yy" reads "5/1/26").
        if (const std::size_t at = FindInside(token, "D", value); at != std::string_view::npos)
        {
            if (DigitsAt(value, at, 2, taken))
                day = DigitValue(taken);
        }
    }
    // A part that no token supplied is still -1, and the check against -1 is what tells it apart
    // from a zero month or day that was read.
    return year >= 0 && month >= 0 && day >= 0;
}

void XDate::SetOleDate(double oleDate) noexcept
{
    const double whole = std::trunc(oleDate);
    // Values that no day number can hold (and NaN) give the empty date rather than an overflow.
    if (oleDate == 0.0 || !(whole >= -OleZero && whole <= double{INT_MAX - OleZero}))
    {
        m_day = Empty;
        return;
    }
    // Truncation moves toward zero, so 2.5 gives day 109573, which is 1900-01-01.
    m_day = static_cast<int>(whole) + OleZero;
}
