/*
 * Implements the level filter and throw threshold of XLog, formatting variadic records into a
 * per-thread buffer before they reach Log.
 */
#include "foundation/XLog.h"

#include "foundation/XCLocaleScope.h"
#include "foundation/XException.h"

#include <cstdio>
#include <iterator>

namespace
{

constexpr const char* LevelNames[] = {"Proprietary", "Verbose", "Debug", "Time",  "Info", "Progress",
                                      "Note",        "Warning", "Error", "Fatal", "None"};

} // namespace

const char* XLog::LevelName(int level) noexcept
{
    if (level < 0 || level >= static_cast<int>(std::size(LevelNames)))
        return "Unknown";
    return LevelNames[level];
}

void XLog::Start()
{
    Close();
}

const char* XLog::Log(int level, const char* text)
{
    // The two tests are separate: a record at the throw level but below the minimum is thrown
    // without being written.
    if (level >= m_minimumLevel)
        Write(level, text);
    if (level >= m_throwLevel)
        throw XException(text, 0);
    return text;
}

const char* XLog::LogF(int level, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const char* text;
    // Log may throw at the throw level, so va_end has to run on that path too.
    try
    {
        text = LogV(level, format, args);
    }
    catch (...)
    {
        va_end(args);
        throw;
    }
    va_end(args);
    return text;
}

const char* XLog::LogV(int level, const char* format, va_list args)
{
    // One buffer per thread rather than per process, so that threads logging at once cannot mix texts.
    thread_local char text[MaxFormattedLength + 1];
    {
        XCLocaleScope cLocale;
        // Output longer than MaxFormattedLength is cut there; the returned pointer stays valid
        // only until this thread formats again.
        if (std::vsnprintf(text, sizeof text, format, args) < 0)
            text[0] = '\0';
    }
    return Log(level, text);
}
