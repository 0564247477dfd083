/*
 * Checks that readTimeZoneOnce keeps the process's local zone while it may rewrite TZ: an unset TZ
 * becomes ":/etc/localtime", and a named or empty TZ is left as it was. TimeZoneVariable saves TZ
 * when built and restores it on destruction, then calls tzset, so no case's setting leaks into
 * later tests. OffsetOf reads the UTC offset the C library gives a fixed instant, which lets the
 * test compare the zone before and after the call.
 */
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace
{

// Puts TZ back as it was when the test ends.
class TimeZoneVariable
{
public:
    TimeZoneVariable()
    {
        if (const char* value = std::getenv("TZ"))
            m_saved = value;
    }
    ~TimeZoneVariable()
    {
        if (m_saved)
            setenv("TZ", m_saved->c_str(), 1);
        else
            unsetenv("TZ");
        // Without tzset the C library could keep the rules of the last TZ it read, so the restored
        // value would not take effect.
        tzset();
    }
    TimeZoneVariable(const TimeZoneVariable&) = delete;
    TimeZoneVariable& operator=(const TimeZoneVariable&) = delete;

    static std::optional<std::string> Current()
    {
        const char* value = std::getenv("TZ");
        return value ? std::optional<std::string>(value) : std::nullopt;
    }

private:
    std::optional<std::string> m_saved;
};

// The offset from UTC that the C library gives a fixed instant.
long OffsetOf(std::time_t instant)
{
    tm parts{};
    localtime_r(&instant, &parts);
    return parts.tm_gmtoff;
}

} // namespace

TEST(Clock, readTimeZoneOnce_namesTheSystemZoneOnlyWhenNoneIsSet)
{
    TimeZoneVariable restore;
    struct Case
    {
        const char* name;
        std::optional<std::string> before;
        std::optional<std::string> after;
    };
    const Case cases[] = {
        {"unset: the system's zone file, read once", std::nullopt, ":/etc/localtime"},
        {"a zone of the user's", "Europe/Berlin", "Europe/Berlin"},
        {"empty (UTC)", "", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.before)
            setenv("TZ", c.before->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
        // Comparing one summer and one winter instant catches a zone that keeps its standard
        // offset but loses its daylight-saving rule.
        const std::time_t summer = 1751371200; // 2025-07-01 12:00 UTC
        const std::time_t winter = 1735732800; // 2025-01-01 12:00 UTC
        const long summerBefore = OffsetOf(summer);
        const long winterBefore = OffsetOf(winter);

        platform::readTimeZoneOnce();

        EXPECT_EQ(TimeZoneVariable::Current(), c.after);
        // The same zone as before, summer time included.
        EXPECT_EQ(OffsetOf(summer), summerBefore);
        EXPECT_EQ(OffsetOf(winter), winterBefore);
    }
}
