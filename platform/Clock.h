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

// With TZ unset the C library checks the system's zone file again on every local-time call, and the log
// asks for the time on every line. This sets TZ to that same file (":/etc/localtime"), so the zone is read
// once per run and stays the same. A TZ that is set, even to the empty text, is left as it is.
void readTimeZoneOnce() noexcept;

} // namespace platform
