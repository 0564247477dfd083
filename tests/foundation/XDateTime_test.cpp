/*
 * Tests XDateTime, a date and a time of day handled together. It covers formatting and parsing by
 * pattern, ISO parsing, Add and Subtract with carries into the date, ordering, OLE conversion and
 * the local clock. A value formats only when both parts are set, and a failed parse leaves it
 * empty.
 */
#include "foundation/XDateTime.h"

#include "foundation/DateParts_support.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>

TEST(XDateTime, formatsDateThenTimeAndNeedsBothParts)
{
    // Monday 2026-01-05 at 13:05:09.007, with the time given as milliseconds since midnight.
    const XDateTime value(Ymd(2026, 1, 5), XTime(Hms(13, 5, 9, 7)));
    struct Case
    {
        const char* pattern;
        const char* expected;
    };
    // An AA marker switches the hour to the 12-hour clock without padding, so 13 becomes "1 PM".
    // Without AA, HH and hh alike give the padded 24-hour "13".
    const Case cases[] = {
        {"mm/dd/yyyy HH:NN:SS AA", "01/05/2026 1:05:09 PM"},
        {"dd-mmm-yyyy hh:nn:ss", "05-Jan-2026 13:05:09"},
        {"YYYYMMDDHHNNSS", "20260105130509"},
        {"dd/mm/yyyy|hh:nn:ss", "05/01/2026|13:05:09"},
        {"WWW, MMM DD, YYYY: HH:NN:SS AA", "Mon, Jan 05, 2026: 1:05:09 PM"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(Text(value.Format(c.pattern)), c.expected);
    }
    // The zero-padded hour of the update-file stamp, before a letter and at the end alike.
    EXPECT_EQ(Text(XDateTime(Ymd(2026, 1, 5), XTime(Hms(9, 5, 3))).Format("YYYYMMDDHHNNSS")),
              "20260105090503");
    // The time pass also reads what the date pass wrote: "January" keeps its single letters, and the
    // "ss" of the test below becomes the seconds.
    EXPECT_EQ(Text(value.Format("MMMM")), "January");
    EXPECT_EQ(Text(value.Format("Class")), "Cla09");

    EXPECT_EQ(Text(XDateTime(Ymd(2026, 1, 5)).Format("mm/dd/yyyy")), "");
    EXPECT_EQ(Text(XDateTime(XDate::Empty, Hms(1, 0, 0)).Format("HH:NN")), "");
    EXPECT_EQ(Text(XDateTime().Format("HH:NN")), "");
}

TEST(XDateTime, parseRoundTripsTheStateFilePattern)
{
    for (int hour : {0, 9, 13, 23})
    {
        const XDateTime value(Ymd(2026, 7, 15), XTime(Hms(hour, 4, 59)));
        const XString text = value.Format("dd-mmm-yyyy hh:nn:ss");
        XDateTime parsed;
        EXPECT_TRUE(parsed.Parse("dd-mmm-yyyy hh:nn:ss", text.CStr())) << Text(text);
        EXPECT_EQ(parsed, value) << Text(text);
    }
    XDateTime build;
    EXPECT_TRUE(build.Parse("MMM DD YYYY HH:NN:SS", "Jan  5 2014 18:06:15"));
    EXPECT_EQ(build, XDateTime(Ymd(2014, 1, 5), XTime(Hms(18, 6, 15))));

    XDateTime partial;
    EXPECT_TRUE(partial.Parse("dd-mmm-yyyy", "05-Jan-2026")); // the time walk finds no hour
    EXPECT_TRUE(partial.Time().IsEmpty());
    // The failed parse also clears the date the previous call set.
    EXPECT_FALSE(partial.Parse("dd-mmm-yyyy", "junk"));
    EXPECT_TRUE(partial.IsEmpty());
}

TEST(XDateTime, parseISO)
{
    XDateTime value;
    EXPECT_TRUE(value.ParseISO("2026-01-05 13:05:09.007"));
    EXPECT_EQ(value, XDateTime(Ymd(2026, 1, 5), XTime(Hms(13, 5, 9, 7))));
    EXPECT_FALSE(value.ParseISO("2026-01-05")); // the result is the time's
    EXPECT_EQ(value.Date(), Ymd(2026, 1, 5));
    EXPECT_TRUE(value.Time().IsEmpty());
    EXPECT_FALSE(value.ParseISO("2026-01-05 "));
}

TEST(XDateTime, addAndSubtractCarryDaysIntoTheDate)
{
    XDateTime value(Ymd(2026, 3, 1), XTime(Hms(1, 0, 0)));
    // The arguments run years, months, days, hours, minutes, seconds, milliseconds. Two hours back
    // from 01:00 on March 1 borrows a day, giving February 28 at 23:00.
    value.Subtract(0, 0, 0, 2, 0, 0, 0);
    EXPECT_EQ(value, XDateTime(Ymd(2026, 2, 28), XTime(Hms(23, 0, 0))));
    value.Add(0, 0, 0, 12, 0, 0, 0);
    EXPECT_EQ(value, XDateTime(Ymd(2026, 3, 1), XTime(Hms(11, 0, 0))));
    value.Add(0, 1, 0, 13, 0, 0, 0);
    EXPECT_EQ(value, XDateTime(Ymd(2026, 4, 2), XTime(0)));
    // One year and one day back reach 2025-04-01 at midnight, and one millisecond more borrows
    // into March 31.
    value.Subtract(1, 0, 1, 0, 0, 0, 1);
    EXPECT_EQ(value, XDateTime(Ymd(2025, 3, 31), XTime(Hms(23, 59, 59, 999))));
    value.Add(0, 0, 0, 0, 60 * 24 * 366, 0, 0); // minutes of a whole leap-year span
    EXPECT_EQ(value, XDateTime(Ymd(2026, 4, 1), XTime(Hms(23, 59, 59, 999))));
}

TEST(XDateTime, comparesDatesFirstWithEmptyPartsEarliest)
{
    const XDateTime a(Ymd(2026, 1, 5), XTime(Hms(10, 0, 0)));
    // The date decides first: any time on a later date is greater.
    EXPECT_TRUE(XDateTime(Ymd(2026, 1, 6), XTime()) > a);
    EXPECT_TRUE(a > XDateTime(Ymd(2026, 1, 5), XTime(Hms(9, 59, 59, 999))));
    EXPECT_TRUE(a > XDateTime(Ymd(2026, 1, 5), XTime()));
    EXPECT_TRUE(a > XDateTime());
    EXPECT_FALSE(a > a);
    EXPECT_TRUE(XDateTime().IsEmpty());
    // A zero time is midnight, not empty, so it alone makes the value non-empty.
    EXPECT_FALSE(XDateTime(XDate::Empty, 0).IsEmpty());
}

TEST(XDateTime, oleDatesCarryARoundedMidnightIntoTheNextDay)
{
    struct Case
    {
        double ole;
        XDateTime expected;
    };
    // The whole part counts days from OleZero and the fraction is the time. For negatives the
    // fraction still runs forward from the day named by the whole part, so -1.25 is OleZero - 1 at
    // 06:00. 0.0 gives the empty value.
    const Case cases[] = {
        {0.0, XDateTime()},
        {45000.0 + 10.0 / 24.0, XDateTime(XDate::OleZero + 45000, Hms(10, 0, 0))},
        {45000.5, XDateTime(XDate::OleZero + 45000, Hms(12, 0, 0))},
        {45000.9999999999, XDateTime(XDate::OleZero + 45001, 0)},
        {-1.9999999999, XDateTime(XDate::OleZero, 0)}, // 1899-12-29 23:59:59.99999 is the 30th's midnight
        {-1.25, XDateTime(XDate::OleZero - 1, Hms(6, 0, 0))},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.ole);
        // The value starts non-empty, so the 0.0 case shows that SetOleDate clears it.
        XDateTime value(1, 1);
        value.SetOleDate(c.ole);
        EXPECT_EQ(value, c.expected) << Text(value.Format("YYYY-MM-DD HH:NN:SS.LLL"));
    }
}

TEST(XDateTime, nowIsTheLocalClock)
{
    // time() reads a coarse clock that can lag the precise one behind SetNow across a second boundary.
    const auto preciseSeconds = [] {
        timespec ts{};
        clock_gettime(CLOCK_REALTIME, &ts);
        return ts.tv_sec;
    };
    const std::time_t before = preciseSeconds();
    XDateTime now;
    now.SetNow();
    const std::time_t after = preciseSeconds();
    std::tm local{};
    localtime_r(&before, &local);
    const XDateTime earliest(Ymd(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday),
                             XTime(Hms(local.tm_hour, local.tm_min, local.tm_sec)));
    localtime_r(&after, &local);
    const XDateTime latest(Ymd(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday),
                           XTime(Hms(local.tm_hour, local.tm_min, local.tm_sec, 999)));
    EXPECT_FALSE(earliest > now);
    EXPECT_FALSE(now > latest);
}
