/*
 * Tests XTime, a time of day held as milliseconds, where an empty time reads as -1. Values are
 * built with Hms from DateParts_support. Format copies a pattern and replaces runs of H, N, S, L
 * and A. Parse walks the pattern and the text together and empties the time when it fails. The
 * remaining tests cover subtraction that wraps within a day, addition and subtraction that report
 * whole days passed, and OLE values whose fraction is rounded to the nearest millisecond.
 */
#include "foundation/XTime.h"

#include "foundation/DateParts_support.h"

#include <gtest/gtest.h>

#include <string>

TEST(XTime, formatsEveryPatternRun)
{
    struct Case
    {
        int time;
        const char* pattern;
        const char* expected;
    };
    // Runs of two letters, or three for L, are fields and other lengths are copied. Only an
    // upper-case "AA" switches to the 12-hour clock. An hour gets a leading zero only when a
    // letter follows or the pattern ends, as the "HH:NN" and "HHNN" rows show for 9:05.
    const Case cases[] = {
        {Hms(13, 5, 9, 7), "HH:NN:SS AA", "1:05:09 PM"},
        {Hms(13, 5, 9, 7), "HHNNSS", "130509"},
        {Hms(13, 5, 9, 7), "HH:NN:SS.LLL", "13:05:09.007"},
        {Hms(13, 5, 9, 7), "hh:nn:ss.lll", "13:05:09.007"},
        {Hms(13, 5, 9, 7), "hh:nn aa", "13:05 PM"}, // lower-case marks keep the 24-hour clock
        {Hms(13, 5, 9, 7), "HH:NN aA", "13:05 PM"},
        {Hms(0, 0, 0), "HH AA", "12 AM"},
        {Hms(0, 0, 0), "HH", "00"},
        {Hms(12, 0, 0), "HH AA", "12 PM"},
        {Hms(11, 59, 59, 999), "HH:NN:SS.LLL AA", "11:59:59.999 AM"},
        {Hms(9, 5, 3), "hh:NN:SS", "9:05:03"},
        {Hms(9, 5, 3), "HH:NN", "9:05"},
        {Hms(9, 5, 3), "HHh", "HHh"}, // a run of three is copied
        {Hms(9, 5, 3), "NNN-S-L-LL-A", "NNN-S-L-LL-A"},
        {Hms(9, 5, 3), "HHNN", "0905"}, // a letter follows: leading zero
        {Hms(9, 5, 3), "HH", "09"},     // the end of the pattern: leading zero
        {Hms(9, 5, 3), "at HH o'clock", "at 9 o'clock"},
        {Hms(26, 10, 0), "HH:NN", "26:10"}, // parsed values may pass the end of the day
        {Hms(8, 0, 0), "YYYY-MM-DD", "YYYY-MM-DD"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(Text(XTime(c.time).Format(c.pattern)), c.expected);
    }
    // An empty time formats to empty text.
    EXPECT_EQ(Text(XTime().Format("HH:NN")), "");
    XString into("old");
    // Format into an existing XString replaces "old" rather than appending to it.
    XTime(Hms(7, 8, 9)).Format("NN:SS", into);
    EXPECT_EQ(Text(into), "08:09");
}

TEST(XTime, parsesByWalkingPatternAndText)
{
    struct Case
    {
        const char* pattern;
        const char* text;
        bool result;
        int time; // -1: empty
    };
    // AM/PM is read in either case: "12 AM" gives midnight and "12 PM" gives noon. Values are not
    // range-checked, date runs in a pattern are walked over without setting anything, and a number
    // too big for an int makes the parse fail.
    const Case cases[] = {
        {"HH:NN AA", "9:30 pm", true, Hms(21, 30, 0)},
        {"HH:NN AA", "9:30 PM", true, Hms(21, 30, 0)},
        {"HH:NN AA", "9:30 xx", false, -1},
        {"HH:NN AA", "9:30", true, Hms(9, 30, 0)}, // the text ends before the A run
        {"HH:NN AA", "12:00 AM", true, 0},
        {"HH:NN AA", "12:15 PM", true, Hms(12, 15, 0)},
        {"hh:nn aa", "01:15 am", true, Hms(1, 15, 0)},
        {"HH:NN", "25:70", true, Hms(25, 70, 0)}, // no range checks
        {"HH:NN:SS.LLL", "13:05:09.007", true, Hms(13, 5, 9, 7)},
        {"HH:NN:SS", "7:5:3", true, Hms(7, 5, 3)}, // a digit run takes only digits
        {"HHNNSS", "130509", true, Hms(13, 5, 9)},
        {"HH:NN", ":30", false, -1}, // no hour
        {"HH:NN", "", false, -1},
        {"dd-mmm-yyyy hh:nn:ss", "05-Jan-2026 13:05:09", true, Hms(13, 5, 9)},
        {"dd-mmm-yyyy hh:nn:ss", "05-Jan-2026 9:05:09", true, Hms(9, 5, 9)},
        {"HHHHHHHHHHHHHHHH", "9999999999999999", false, -1}, // no int holds it
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.pattern) + " | " + c.text);
        // Starting from 5 milliseconds shows that a failed parse empties the time rather than
        // leaving the old value.
        XTime time(5);
        EXPECT_EQ(time.Parse(c.pattern, c.text), c.result);
        EXPECT_EQ(time.Milliseconds(), c.time);
    }
    XTime time(5);
    EXPECT_FALSE(time.Parse("HH", nullptr));
    EXPECT_TRUE(time.IsEmpty());
}

TEST(XTime, differenceWrapsIntoOneDay)
{
    // The difference wraps within one day: 1:00 minus 3:00 is 22:00, not a negative value. An
    // empty time counts as midnight on either side.
    EXPECT_EQ((XTime(Hms(1, 0, 0)) - XTime(Hms(3, 0, 0))).Milliseconds(), Hms(22, 0, 0));
    EXPECT_EQ((XTime(Hms(3, 0, 0)) - XTime(Hms(1, 0, 0))).Milliseconds(), Hms(2, 0, 0));
    EXPECT_EQ((XTime(Hms(3, 0, 0)) - XTime()).Milliseconds(), Hms(3, 0, 0));
    EXPECT_EQ((XTime() - XTime(Hms(1, 0, 0))).Milliseconds(), Hms(23, 0, 0));
}

TEST(XTime, addAndSubtractCarryWholeDays)
{
    struct Case
    {
        bool add;
        std::int64_t duration;
        XTime time;
        int expected;
        int days;
    };
    // Trace for the third row: 23:30 plus three days and one hour gives 0:30. Three whole days
    // plus the one carried past midnight makes 4 days.
    const Case cases[] = {
        {true, Hms(12, 0, 0), XTime(Hms(12, 0, 0)), 0, 1},
        {true, Hms(12, 0, 0), XTime(Hms(11, 0, 0)), Hms(23, 0, 0), 0},
        {true, std::int64_t{Hms(24, 0, 0)} * 3 + Hms(1, 0, 0), XTime(Hms(23, 30, 0)), Hms(0, 30, 0), 4},
        {true, Hms(2, 0, 0), XTime(), Hms(2, 0, 0), 0},
        {false, Hms(2, 0, 0), XTime(Hms(1, 0, 0)), Hms(23, 0, 0), 1},
        {false, Hms(2, 0, 0), XTime(Hms(3, 0, 0)), Hms(1, 0, 0), 0},
        {false, std::int64_t{Hms(24, 0, 0)} * 2, XTime(Hms(3, 0, 0)), Hms(3, 0, 0), 2},
        {false, Hms(1, 0, 0), XTime(), Hms(23, 0, 0), 1},
    };
    for (const Case& c : cases)
    {
        // Preset to -99 so every call is shown to set days, even when no day passes.
        int days = -99;
        const XTime result = c.add ? XTime::AddWithCarry(c.duration, c.time, days)
                                   : XTime::SubtractWithBorrow(c.duration, c.time, days);
        EXPECT_EQ(result.Milliseconds(), c.expected) << c.duration;
        EXPECT_EQ(days, c.days) << c.duration;
    }
}

// OLE times round to the nearest millisecond: a product a hair below a whole millisecond is that millisecond.
TEST(XTime, oleTimesRoundToTheNearestMillisecond)
{
    struct Case
    {
        double ole;
        int expected;
    };
    // The whole part is a day count and the fraction is the time. 0.0 gives an empty time, while
    // 1.0 and a tiny positive value give midnight. -1.25 gives 6:00, because a fraction of 0.25 is
    // six hours from midnight.
    const Case cases[] = {
        {0.0, -1},
        {1.0, 0},
        {45000.5, Hms(12, 0, 0)},
        {45000.0 + 10.0 / 24.0, Hms(10, 0, 0)}, // truncation would give 09:59:59.999
        {45000.0 + 13.0 / 24.0 + 5.0 / 1440.0 + 9.007 / 86400.0, Hms(13, 5, 9, 7)},
        {0.0000000001, 0},
        {-1.25, Hms(6, 0, 0)}, // before 1899-12-30 the fraction still counts forward from midnight
        {45000.9999999999, 0}, // rounds to the next midnight
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.ole);
        XTime time(5);
        time.SetOleDate(c.ole);
        EXPECT_EQ(time.Milliseconds(), c.expected);
    }
    // Sweeps every second of one day. truncatedMisses counts the seconds where plain truncation
    // would be off by one millisecond, and the final check requires at least one, so the sweep
    // really tests the rounding.
    int truncatedMisses = 0;
    for (int second = 0; second < 86400; ++second)
    {
        const double ole = 46000.0 + second / 86400.0;
        XTime time;
        time.SetOleDate(ole);
        ASSERT_EQ(time.Milliseconds(), second * 1000) << second;
        truncatedMisses += static_cast<int>((ole - 46000.0) * 86400000.0) != second * 1000;
    }
    EXPECT_GT(truncatedMisses, 0) << "the sweep must contain values that truncation gets wrong";
}
