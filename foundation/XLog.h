#pragma once

#include "foundation/ILog.h"

#include <cstddef>

// A log that filters by level: records below the minimum level are dropped, and a record at or above
// the throw level is written and then thrown as XException(text, 0). Derived classes put records out.
class XLog : public ILog
{
public:
    enum Level
    {
        Proprietary = 0,
        Verbose = 1,
        Debug = 2,
        Time = 3,
        Info = 4,
        Progress = 5,
        Note = 6,
        Warning = 7,
        Error = 8,
        Fatal = 9,
        None = 10
    };

    // Formatted records are cut to this many bytes.
    static constexpr std::size_t MaxFormattedLength = 2048;

    explicit XLog(int minimumLevel = Info, int throwLevel = Fatal) noexcept
        : m_minimumLevel(minimumLevel), m_throwLevel(throwLevel)
    {
    }

    // "Proprietary" ... "Fatal", "None"; "Unknown" for any other value.
    static const char* LevelName(int level) noexcept;

    // Close.
    void Start() override;
    // Nothing to close here.
    void Close() override {}
    const char* Log(int level, const char* text) override;
    // Formats into a per-thread buffer (numbers in the "C" locale) and passes it to Log.
    const char* LogF(int level, const char* format, ...) override __attribute__((format(printf, 3, 4)));
    const char* LogV(int level, const char* format, va_list args) override
        __attribute__((format(printf, 3, 0)));

    int MinimumLevel() const noexcept { return m_minimumLevel; }
    int ThrowLevel() const noexcept { return m_throwLevel; }
    void SetMinimumLevel(int level) noexcept { m_minimumLevel = level; }
    void SetThrowLevel(int level) noexcept { m_throwLevel = level; }

private:
    int m_minimumLevel;
    int m_throwLevel;
};
