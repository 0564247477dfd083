/*
 * Tests XDate, a day number counted from 1600-01-01 as day 0, with a separate empty value. It
 * covers conversion to and from year, month and day with run-on of out-of-range parts, and
 * calendar arithmetic and ordering. It also covers pattern formatting and parsing with English
 * names in any locale, the two-digit-year window, strict calendar parsing, ISO and OLE dates, and
 * today's date. WindowYear and CommaLocale set and restore process-wide state around the tests
 * that need it.
 */
#include "foundation/XDate.h"

#include "foundation/CommaLocale_support.h"
#include "foundation/DateParts_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <string>

namespace
{

// Fixes the two-digit-year window at a known current year for one test.
class WindowYear
{
public:
    // The destructor passes 0 when the object goes, even when an ASSERT ends the test early, so
    // the fixed year never outlives its test.
    explicit WindowYear(int year) { XDateSetWindowYearForTest(year); }
    ~WindowYear() { XDateSetWindowYearForTest(0); }
};

} // namespace

// Walks every day from 1600 to 2400, leap rules included. It compares Day() with std::chrono's
// count from the same epoch and converts back through GetYMD.
TEST(XDate, dayNumbers_matchTheGregorianCalendarAndInvert)
{
    using namespace std::chrono;
    const sys_days epoch = sys_days(year{1600} / January / 1);
    for (sys_days d = epoch; d <= sys_days(year{2400} / December / 31); d += days{1})
    {
        const year_month_day ymd(d);
        const int y = int(ymd.year()), m = int(unsigned(ymd.month())), dd = int(unsigned(ymd.day()));
        const XDate date = Ymd(y, m, dd);
        ASSERT_EQ(date.Day(), (d - epoch).count()) << y << "-" << m << "-" << dd;
        int gy = 0, gm = 0, gd = 0;
        date.GetYMD(gy, gm, gd);
        // Packing year, month and day into one number compares all three at once; 2026-01-05
        // becomes 20260105.
        ASSERT_EQ(gy * 10000 + gm * 100 + gd, y * 10000 + m * 100 + dd);
    }
}

TEST(XDate, anchorsLeapYearsAndRunOn)
{
    EXPECT_EQ(Ymd(1600, 1, 1).Day(), 0);
    // The 31 days of January plus the 28 before the 29th make day 59.
    EXPECT_EQ(Ymd(1600, 2, 29).Day(), 59); // 1600 is a leap year (divisible by 400)
    EXPECT_EQ(Ymd(1600, 3, 1).Day(), 60);
    EXPECT_EQ(Ymd(1899, 12, 30).Day(), XDate::OleZero);
    // Two days after 1899-12-30, so OleZero is day 109571, the base the OLE cases below add to.
    EXPECT_EQ(Ymd(1900, 1, 1).Day(), 109573);
    EXPECT_EQ(Ymd(2000, 3, 1).Day() - Ymd(2000, 2, 29).Day(), 1);
    EXPECT_EQ(Ymd(1900, 3, 1).Day() - Ymd(1900, 2, 28).Day(), 1); // 1900 is not
    // Out-of-range parts run on: month 14 of 2026 is February 2027, and day 29 of its 28-day
    // February is March 1.
    EXPECT_EQ(Ymd(2026, 1, 32), Ymd(2026, 2, 1));
    EXPECT_EQ(Ymd(2026, 13, 1), Ymd(2027, 1, 1));
    EXPECT_EQ(Ymd(2026, 14, 29), Ymd(2027, 3, 1));
    EXPECT_EQ(Ymd(1600, 1, 32), Ymd(1600, 2, 1));
    // Dates before 1600, and a zero month or day, give the empty date rather than running
    // backwards.
    EXPECT_TRUE(Ymd(1599, 12, 31).IsEmpty());
    EXPECT_TRUE(Ymd(2026, 0, 5).IsEmpty());
    EXPECT_TRUE(Ymd(2026, 5, 0).IsEmpty());
    EXPECT_TRUE(Ymd(2026, 1, 2147483647).IsEmpty()); // no overflow, no day number

    EXPECT_TRUE(XDate::IsLeapYear(1600));
    EXPECT_TRUE(XDate::IsLeapYear(2000));
    EXPECT_TRUE(XDate::IsLeapYear(2024));
    EXPECT_FALSE(XDate::IsLeapYear(1900));
    EXPECT_FALSE(XDate::IsLeapYear(2026));
    EXPECT_EQ(XDate::DaysInMonth(2, 2024), 29);
    EXPECT_EQ(XDate::DaysInMonth(2, 2100), 28);
    EXPECT_EQ(XDate::DaysInMonth(0, 2026), 31);   // December 2025
    EXPECT_EQ(XDate::DaysInMonth(14, 2023), 29);  // February 2024
    EXPECT_EQ(XDate::DaysInMonth(-10, 2025), 29); // February 2024
}

TEST(XDate, comparisonsAndDayOffsets)
{
    const XDate empty;
    // Day 0 is a real date, 1600-01-01, and sorts after the empty date.
    const XDate first(0);
    EXPECT_TRUE(empty < first);
    EXPECT_TRUE(first > empty);
    EXPECT_TRUE(empty == XDate());
    EXPECT_TRUE(first >= first);
    EXPECT_TRUE(first != empty);
    EXPECT_EQ((Ymd(2026, 2, 28) + 1), Ymd(2026, 3, 1));
    EXPECT_EQ((Ymd(2024, 3, 1) - 1), Ymd(2024, 2, 29));
}

TEST(XDate, addAndSubtractCarryAcrossMonthEndsAndLeapYears)
{
    struct Case
    {
        const char* name;
        XDate start;
        bool add;
        int years, months, days;
        XDate expected;
    };
    // Months are added first and keep the day, which then runs on. January 31 plus one month is
    // February 31, which is March 3 in 2026 and March 2 in 2024. Subtracting works the same way,
    // so March 31 minus a month also lands on March 3. Days are applied after years and months,
    // and an empty start counts as day 0.
    const Case cases[] = {
        {"Jan 31 + 1 month, common year", Ymd(2026, 1, 31), true, 0, 1, 0, Ymd(2026, 3, 3)},
        {"Jan 31 + 1 month, leap year", Ymd(2024, 1, 31), true, 0, 1, 0, Ymd(2024, 3, 2)},
        {"Feb 29 + 1 year", Ymd(2024, 2, 29), true, 1, 0, 0, Ymd(2025, 3, 1)},
        {"Feb 29 + 4 years", Ymd(2024, 2, 29), true, 4, 0, 0, Ymd(2028, 2, 29)},
        {"Nov 30 + 3 months", Ymd(2025, 11, 30), true, 0, 3, 0, Ymd(2026, 3, 2)},
        {"Dec 15 + 13 months + 20 days", Ymd(2025, 12, 15), true, 0, 13, 20, Ymd(2027, 2, 4)},
        {"days only", Ymd(1999, 12, 31), true, 0, 0, 1, Ymd(2000, 1, 1)},
        {"empty counts as day 0", XDate(), true, 0, 0, 3, XDate(3)},
        {"empty counts as day 0, months", XDate(), true, 0, 1, 0, Ymd(1600, 2, 1)},
        {"Mar 31 - 1 month runs on", Ymd(2026, 3, 31), false, 0, 1, 0, Ymd(2026, 3, 3)},
        {"Mar 1 - 1 month - 1 day, leap year", Ymd(2024, 3, 1), false, 0, 1, 1, Ymd(2024, 1, 31)},
        {"Mar 1 - 1 year - 1 day borrows February", Ymd(2025, 3, 1), false, 1, 0, 1, Ymd(2024, 2, 29)},
        {"Jan 10 - 14 months", Ymd(2026, 1, 10), false, 0, 14, 0, Ymd(2024, 11, 10)},
        {"Jan 5 - 10 days, with a month", Ymd(2026, 1, 5), false, 0, 1, 10, Ymd(2025, 11, 25)},
        {"days only", Ymd(2000, 3, 1), false, 0, 0, 1, Ymd(2000, 2, 29)},
        {"below 1600 is empty", Ymd(1600, 6, 1), false, 1, 0, 0, XDate()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        XDate date = c.start;
        if (c.add)
            date.Add(c.years, c.months, c.days);
        else
            date.Subtract(c.years, c.months, c.days);
        EXPECT_EQ(date.Day(), c.expected.Day()) << Text(date.FormatISO());
    }
}

TEST(XDate, formatsEveryPatternRun)
{
    const XDate date = Ymd(2026, 1, 5); // a Monday
    struct Case
    {
        const char* pattern;
        const char* expected;
    };
    // Letter runs are read case-blind and by length. One or two Y give the last one or two digits
    // of the year, four give all of it, and three or five stay as literal text. Four or more M, D
    // or W letters give the full name. Letters the date does not use, such as H and N, are copied
    // as they are.
    const Case cases[] = {
        {"mm/dd/yyyy", "01/05/2026"},
        {"m/d/yyyy", "1/5/2026"},
        {"dd-mmm-yyyy", "05-Jan-2026"},
        {"DD-MMM-YYYY", "05-Jan-2026"},
        {"MMMM D, YYYY", "January 5, 2026"},
        {"MMMMMM", "January"},
        {"DDD", "Mon"},
        {"DDDD", "Monday"},
        {"dddddd", "Monday"},
        {"W|WW|WWW|WWWW|wwwww", "M|Mo|Mon|Monday|Monday"},
        {"Y", "6"},
        {"YY", "26"},
        {"YYY", "YYY"},
        {"yYy", "yYy"},
        {"YYYY", "2026"},
        {"YYYYY", "YYYYY"},
        {"yYyY", "2026"},
        {"Dd.mM.yY", "05.01.26"},
        {"YYYYMMDD", "20260105"},
        {"WWW, MMM DD, YYYY: HH:NN", "Mon, Jan 05, 2026: HH:NN"},
        {"x-#", "x-#"},
        {"", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(Text(date.Format(c.pattern)), c.expected);
    }
    EXPECT_EQ(Text(XDate(0).Format("DDDD YYYY-MM-DD")), "Saturday 1600-01-01");
    EXPECT_EQ(Text(Ymd(2026, 12, 27).Format(XString("DDDD MMMM"))), "Sunday December");
    EXPECT_EQ(Text(XDate().Format("mm/dd/yyyy")), "");

    // Formatting into an existing XString replaces its old text rather than appending to it.
    XString into("old text");
    Ymd(2026, 5, 9).Format("MMM d", into);
    EXPECT_EQ(Text(into), "May 9");
}

TEST(XDate, namesStayEnglishWhateverTheLocale)
{
    CommaLocale locale;
    if (!locale.Active())
        GTEST_SKIP() << "no other locale available: " << locale.Reason();
    char native[64];
    std::tm march{};
    // tm_year counts from 1900 and tm_mon from 0, so this is 2 March 2026. strftime reads tm_wday
    // as set rather than computing it, so Monday is given by hand.
    march.tm_year = 126;
    march.tm_mon = 2;
    march.tm_mday = 2;
    march.tm_wday = 1;
    std::strftime(native, sizeof native, "%B %A", &march);
    // If the chosen locale used English names, the checks below would prove nothing.
    ASSERT_STRNE(native, "March Monday")
        << "the locale must really have other names for this test to mean anything";

    EXPECT_EQ(Text(Ymd(2026, 3, 2).Format("MMMM DDDD")), "March Monday");
    XDate parsed;
    EXPECT_TRUE(parsed.Parse("dd-mmm-yyyy", "02-Mar-2026"));
    EXPECT_EQ(parsed, Ymd(2026, 3, 2));
}

TEST(XDate, parsesByPattern)
{
    WindowYear window(2026);
    struct Case
    {
        const char* pattern;
        const char* text;
        bool result;
        int year, month, day; // 0: the empty date
    };
    // Month names match the first name that begins with the text, case-blind. A two-digit year
    // lands within 79 years before and 20 years after the window year, so with 2026, 46 is 2046
    // and 47 is 1947.
    const Case cases[] = {
        {"mm/dd/yyyy", "01/05/2026", true, 2026, 1, 5},
        {"mm/dd/yyyy", "1/5/2026", true, 2026, 1, 5},
        {"d/m/yy", "5/1/26", true, 2026, 1, 5}, // single letters name day and month too
        {"D-MMM-YYYY", "5-Jan-2026", true, 2026, 1, 5},
        {"dd-mmm-yyyy", "05-Jan-2026", true, 2026, 1, 5},
        {"dd-mmm-yyyy", "05-JAN-2026", true, 2026, 1, 5},
        {"DD-MMM-YYYY", "05-jan-2026", true, 2026, 1, 5},
        {"dd-mmm-yyyy", "05-Ju-2026", true, 2026, 6, 5}, // the first name that begins with it
        {"dd-mmm-yyyy", "05-Jul-2026", true, 2026, 7, 5},
        {"dd-mmm-yyyy", "05-Xyz-2026", true, 2026, 12, 5}, // nothing matches: December
        {"dd-mmm-yyyy", "05-December-2026", true, 2026, 12, 5},
        {"dd-mmmm-yyyy", "05-September-2026", true, 2026, 9, 5},
        {"yyyy-mm-dd", "2026-01-05", true, 2026, 1, 5},
        {"YYYY-MM-DD", "2026-01-05 13:05:09", true, 2026, 1, 5},
        {"YYYYMMDD", "20260105", true, 2026, 1, 5},     // positions inside one token
        {"DDMMMYYYY", "05 Jan 2026", true, 2026, 1, 5}, // three capital M stand alone
        {"ddmmmyyyy", "05 Jan 2026", false, 0, 0, 0},   // one token: only the day is read
        {"MMM DD YYYY HH:NN:SS", "Jan  5 2014 18:06:15", true, 2014, 1, 5},
        {"MMM DD, YYYY", "Feb 28, 2026", true, 2026, 2, 28},
        {"yy", "47", false, 0, 0, 0}, // no month or day
        {"mm/dd/yy", "1/5/47", true, 1947, 1, 5},
        {"mm/dd/yy", "1/5/46", true, 2046, 1, 5},
        {"mm/dd/yy", "1/5/00", true, 2000, 1, 5},
        {"mm/dd/yy", "1/5/2026", true, 2020, 1, 5}, // YY takes two digits of the token
        {"mm/dd/yyyy", "1/5/26", false, 0, 0, 0},   // YYYY wants four digits
        {"mm/dd/yyyy", "0/5/2026", true, 0, 0, 0},  // found, but a zero month is no date
        {"mm/dd/yyyy", "1/0/2026", true, 0, 0, 0},
        {"mm/dd/yyyy", "1/5", false, 0, 0, 0},
        {"mm/dd/yyyy", "", false, 0, 0, 0},
        {"mm/dd/yyyy", "a/b/cdef", false, 0, 0, 0},
        {"mm/dd/yyyy", "1/32/2026", true, 2026, 2, 1}, // runs on like SetYMD
        {"mm/dd/yyyy", "1/5/1599", true, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.pattern) + " | " + c.text);
        // Starting from a non-empty day shows that a failed or dateless parse clears the date to
        // empty.
        XDate date(12345);
        EXPECT_EQ(date.Parse(c.pattern, c.text), c.result);
        EXPECT_EQ(date.Day(), c.year == 0 ? XDate::Empty : Ymd(c.year, c.month, c.day).Day())
            << Text(date.FormatISO());
    }
    XDate date(5);
    EXPECT_FALSE(date.Parse(nullptr, "01/05/2026"));
    EXPECT_TRUE(date.IsEmpty());
    EXPECT_EQ(XDate("mm/dd/yyyy", "12/31/1999"), Ymd(1999, 12, 31));
}

// Unlike Parse, nothing runs on here. A day or month outside the calendar, such as February 29,
// 2015 or April 31, gives false and the empty date, as does text in another order. 9999-12-31 is
// accepted.
TEST(XDate, parseCalendarDate_takesOnlyDatesThatExistAsWritten)
{
    struct Case
    {
        const char* text;
        int year, month, day; // 0: the empty date (and false)
    };
    const Case cases[] = {
        {"06/30/2014", 2014, 6, 30}, {"1/5/2026", 2026, 1, 5},  {"02/29/2016", 2016, 2, 29},
        {"12/31/9999", 9999, 12, 31}, {"02/29/2015", 0, 0, 0},   {"02/30/2015", 0, 0, 0},
        {"04/31/2015", 0, 0, 0},      {"13/01/2015", 0, 0, 0},   {"99/99/9999", 0, 0, 0},
        {"00/10/2015", 0, 0, 0},      {"10/00/2015", 0, 0, 0},   {"01/05/1599", 0, 0, 0},
        {"2014-06-30", 0, 0, 0},      {"", 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        XDate date(12345);
        EXPECT_EQ(date.ParseCalendarDate("mm/dd/yyyy", c.text), c.year != 0);
        EXPECT_EQ(date.Day(), c.year == 0 ? XDate::Empty : Ymd(c.year, c.month, c.day).Day())
            << Text(date.FormatISO());
    }
}

// The window moves with the year: with 2099 it spans 2020 to 2119, and with 2080 it spans 2001 to
// 2100.
TEST(XDate, twoDigitYearWindowFollowsTheCurrentYear)
{
    {
        WindowYear window(2099);
        EXPECT_EQ(XDate("yy/mm/dd", "19/01/01"), Ymd(2119, 1, 1));
        EXPECT_EQ(XDate("yy/mm/dd", "20/01/01"), Ymd(2020, 1, 1));
    }
    {
        WindowYear window(2080);
        EXPECT_EQ(XDate("yy/mm/dd", "00/01/01"), Ymd(2100, 1, 1));
        EXPECT_EQ(XDate("yy/mm/dd", "01/01/01"), Ymd(2001, 1, 1));
    }
}

// Overlong tokens are cut rather than overrun. Four digits are read for the year, a 100-letter y
// run in the pattern still reads 2026, and a long month token yields its first two digits.
TEST(XDate, longTokensAreReadWithoutOverrun)
{
    const std::string longDigits(100, '7');
    const std::string longLetters(100, 'y');
    XDate date;
    EXPECT_TRUE(date.Parse("mm/dd/yyyy", ("1/5/" + longDigits).c_str())); // the first four digits
    EXPECT_EQ(date, Ymd(7777, 1, 5));
    EXPECT_TRUE(date.Parse(("mm/dd/" + longLetters).c_str(), "1/5/2026"));
    EXPECT_EQ(date, Ymd(2026, 1, 5));
    EXPECT_TRUE(date.Parse("mm/dd/yyyy", ("01" + longDigits + "/05/2026").c_str())); // "01" is the month
    EXPECT_EQ(date, Ymd(2026, 1, 5));
}

TEST(XDate, isoAndOleDates)
{
    XDate date;
    EXPECT_TRUE(date.ParseISO("2026-01-05"));
    EXPECT_EQ(Text(date.FormatISO()), "2026-01-05");

    struct Case
    {
        double ole;
        int day;
    };
    // The whole part is added to OleZero, day 109571, and the fraction is dropped, so 45000.99999
    // stays on day 45000. For negatives the day is the whole part alone, so -1.25 gives day 109570
    // and -0.5 gives OleZero itself. The out-of-range 1e300 gives the empty date.
    const Case cases[] = {
        {0.0, XDate::Empty}, {1.0, 109572},  {2.0, 109573},         {45000.99999, 109571 + 45000},
        {-1.25, 109570},     {-0.5, 109571}, {1e300, XDate::Empty},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.ole);
        date.SetOleDate(c.ole);
        EXPECT_EQ(date.Day(), c.day);
    }
}

TEST(XDate, todayIsTheLocalDate)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    XDate today;
    today.SetToday();
    const XDate expected = Ymd(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    // The date may turn between the two readings.
    EXPECT_TRUE(today == expected || today == expected + 1);
}
