#pragma once

// The local wall clock (the Windows GetLocalTime); the time zone comes from the environment.

namespace platform
{

struct LocalTime
{
    int year;
    int month; // 1..12
    int day;   // 1..31
    int hour;
    int minute;
    int second;
    int millisecond;
};

LocalTime localNow() noexcept;

} // namespace platform
