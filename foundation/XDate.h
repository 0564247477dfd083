#pragma once

#include "foundation/XString.h"

#include <compare>

// A calendar date as a day number: day 0 is 1600-01-01 (a Saturday), -1 is the empty date. The
// calendar is the Gregorian one throughout. A plain value; nothing here throws.
//
// Patterns: runs of the letters D, M, W and Y in either case stand for the parts of the date (see
// Format); every other character stands for itself. Month and weekday names are the English ones,
// whatever the locale.
class XDate
{
public:
    static constexpr int Empty = -1;
    // Day numbers of 1899-12-30 (the zero of OLE Automation dates) and 1900-01-01.
    static constexpr int OleZero = 109571;

    XDate() noexcept = default;
    explicit XDate(int day) noexcept : m_day(day) {}
    // The date that Parse finds in the text (empty when it finds none).
    XDate(const char* pattern, const char* text);

    int Day() const noexcept { return m_day; }
    bool IsEmpty() const noexcept { return m_day == Empty; }

    // A year below 1600, or a month or day of 0, gives the empty date. A day past the end of its month
    // runs on into the following months, and months 13 and 14 are those of the following year.
    void SetYMD(int year, int month, int day) noexcept;
    // The exact inverse of SetYMD for every day number from 0 on; callers test for the empty date first.
    void GetYMD(int& year, int& month, int& day) const noexcept;
    void SetToday() noexcept;

    // The day number moved by the count; the empty date is not treated specially.
    XDate operator+(int days) const noexcept { return XDate(m_day + days); }
    XDate operator-(int days) const noexcept { return XDate(m_day - days); }

    // Months outside 1..12 are first moved into range, carrying whole years.
    static int DaysInMonth(int month, int year) noexcept;
    static bool IsLeapYear(int year) noexcept;

    // Calendar arithmetic with counts that are not negative; the empty date counts as day 0. A day that
    // runs past its month's end carries into the next month (January 31 plus one month is March 3 in a
    // common year).
    void Add(int years, int months, int days) noexcept;
    void Subtract(int years, int months, int days) noexcept;

    // By day number: the empty date is less than every date.
    auto operator<=>(const XDate&) const noexcept = default;

    // The empty date gives the empty text.
    //   D, DD       day of the month, without and with a leading zero
    //   DDD, DDDD+  the first three letters and the whole of the weekday name
    //   M, MM       month number, without and with a leading zero
    //   MMM, MMMM+  the first three letters and the whole of the month name
    //   W, WW, WWW  the first one, two or three letters of the weekday name; WWWW+ the whole name
    //   Y, YY       the year from its fourth or third digit on; YYYY the year
    //   YYY, or five or more Y: the letters as they stand
    void Format(const char* pattern, XString& out) const;
    XString Format(const char* pattern) const
    {
        XString out;
        Format(pattern, out);
        return out;
    }
    XString Format(const XString& pattern) const { return Format(pattern.CStr()); }

    // Cuts pattern and text into tokens (runs of letters, or of digits in the text) and reads year,
    // month and day where the pattern's YYYY, YY, MMM, MM (or M) and DD (or D) stand. True when all three
    // were found, also when they make the empty date (a zero month or day); otherwise the date becomes empty.
    // A two-digit year lands in the hundred years that end 20 years after the current year.
    bool Parse(const char* pattern, const char* text);
    // Parse for a date that must exist as given: a month outside 1..12 or a day that its month lacks (02/30)
    // gives the empty date and false, where Parse would carry it on into later months.
    bool ParseCalendarDate(const char* pattern, const char* text);

    XString FormatISO() const { return Format("YYYY-MM-DD"); }
    bool ParseISO(const char* text) { return Parse("YYYY-MM-DD", text); }

    // 0.0 gives the empty date; otherwise the whole days of the value (toward zero) from 1899-12-30.
    void SetOleDate(double oleDate) noexcept;

    // English names, January and Monday first.
    static const char* MonthName(int month) noexcept;
    // The weekday name of a day number (day 0 is a Saturday).
    static const char* WeekdayName(int day) noexcept;

private:
    // The year, month and day that the pattern's letters find in the text; false when one is missing.
    static bool ReadParts(const char* pattern, const char* text, int& year, int& month, int& day);

    int m_day = Empty;
};

// Fixes the year from which the two-digit-year window is computed (the current local year otherwise).
void XDateSetWindowYearForTest(int year) noexcept;
