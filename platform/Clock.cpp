#include "platform/Clock.h"

#include <cstdlib>
#include <ctime>

namespace platform
{

LocalTime localNow() noexcept
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm parts{};
    localtime_r(&now.tv_sec, &parts);
    // A leap second (tm_sec 60) is kept inside the minute, as Windows never reports one.
    return LocalTime{parts.tm_year + 1900,
                     parts.tm_mon + 1,
                     parts.tm_mday,
                     parts.tm_hour,
                     parts.tm_min,
                     parts.tm_sec > 59 ? 59 : parts.tm_sec,
                     static_cast<int>(now.tv_nsec / 1000000)};
}

void readTimeZoneOnce() noexcept
{
    if (std::getenv("TZ") == nullptr)
        setenv("TZ", ":/etc/localtime", 0);
    tzset();
}

} // namespace platform
