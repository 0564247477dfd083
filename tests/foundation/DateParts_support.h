/*
 * Test shorthands: Ymd builds an XDate through SetYMD, Hms turns a clock time into milliseconds
 * (Hms(1, 2, 3, 4) is 3723004), and Text copies an XString by its length.
 */
#pragma once

#include "foundation/XDate.h"
#include "foundation/XString.h"

#include <string>

// Shorthands for date and time values in tests.
inline XDate Ymd(int year, int month, int day)
{
    XDate date;
    date.SetYMD(year, month, day);
    return date;
}

constexpr int Hms(int hours, int minutes, int seconds, int milliseconds = 0)
{
    return ((hours * 60 + minutes) * 60 + seconds) * 1000 + milliseconds;
}

inline std::string Text(const XString& s)
{
    return std::string(s.CStr(), s.Length());
}
