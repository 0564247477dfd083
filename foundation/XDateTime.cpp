/*
 * Joins an XDate and an XTime and links them in three places. Time arithmetic passes whole days
 * into the date arithmetic. Formatting sends the date's output on as the time's pattern. An OLE
 * value whose time rounds up to a full day moves the date forward by one.
 */
#include "foundation/XDateTime.h"

#include "platform/Clock.h"

#include <cstring>

void XDateTime::SetNow() noexcept
{
    const platform::LocalTime now = platform::localNow();
    m_date.SetYMD(now.year, now.month, now.day);
    // Milliseconds since midnight. For example, 13:05:07.250 gives ((13 × 60 + 5) × 60 + 7) × 1000
    // + 250 = 47107250.
    m_time = XTime(((now.hour * 60 + now.minute) * 60 + now.second) * 1000 + now.millisecond);
}

void XDateTime::Add(int years, int months, int days, std::int64_t hours, std::int64_t minutes,
                    std::int64_t seconds, std::int64_t milliseconds) noexcept
{
    int carried = 0;
    m_time =
        XTime::AddWithCarry(((hours * 60 + minutes) * 60 + seconds) * 1000 + milliseconds, m_time, carried);
    // The days carried out of the time part are added to the requested days, so the date moves in
    // a single call.
    m_date.Add(years, months, days + carried);
}

void XDateTime::Subtract(int years, int months, int days, std::int64_t hours, std::int64_t minutes,
                         std::int64_t seconds, std::int64_t milliseconds) noexcept
{
    int borrowed = 0;
    m_time = XTime::SubtractWithBorrow(((hours * 60 + minutes) * 60 + seconds) * 1000 + milliseconds, m_time,
                                       borrowed);
    m_date.Subtract(years, months, days + borrowed);
}

XString XDateTime::Format(const char* pattern) const
{
    XString out;
    if (m_date.IsEmpty() || m_time.IsEmpty() || !pattern)
        return out;
    // The date pass runs first and replaces its own letters. Only what it leaves behind reaches
    // the time's pattern.
    XString datePass;
    m_date.Format(pattern, datePass);
    m_time.Format(datePass.CStr(), out);
    return out;
}

bool XDateTime::Parse(const char* pattern, const char* text)
{
    m_date.Parse(pattern, text);
    m_time.Parse(pattern, text);
    return !IsEmpty();
}

bool XDateTime::ParseISO(const char* text)
{
    m_date.ParseISO(text);
    // The date is parsed whatever happens here. A text of 11 characters or fewer has no time part,
    // so the time is made empty and the result is false.
    if (!text || std::strlen(text) <= 11)
    {
        m_time = XTime();
        return false;
    }
    return m_time.Parse("HH:NN:SS.LLL", text + 11);
}

void XDateTime::SetOleDate(double oleDate) noexcept
{
    m_date.SetOleDate(oleDate);
    m_time.SetOleDate(oleDate);
    // A time that rounds up to a full day makes the date move to the next day.
    if (!m_date.IsEmpty() && XTime::OleMilliseconds(oleDate) == XTime::MillisecondsPerDay)
        m_date = m_date + 1;
}
