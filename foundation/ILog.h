#pragma once

#include <cstdarg>

// The foundation library's own logging interface (separate from the framework's logger).
class ILog
{
public:
    virtual ~ILog() = default;

    // Begins a new log.
    virtual void Start() = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    // Records text at a level; returns text.
    virtual const char* Log(int level, const char* text) = 0;
    // As Log, printf-style; returns the formatted text (valid until the thread's next call).
    virtual const char* LogF(int level, const char* format, ...) __attribute__((format(printf, 3, 4))) = 0;
    virtual const char* LogV(int level, const char* format, va_list args)
        __attribute__((format(printf, 3, 0))) = 0;
    // Puts one record out, unfiltered.
    virtual void Write(int level, const char* text) = 0;
};
