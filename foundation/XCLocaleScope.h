#pragma once

#include <locale.h>

// Switches the calling thread to the "C" locale for its lifetime. Numbers are written and read with
// a "." whatever locale the application object installed; the switch is per thread and costs no
// allocation, so it may wrap every printf-style call.
class XCLocaleScope
{
public:
    XCLocaleScope() noexcept;
    ~XCLocaleScope();
    XCLocaleScope(const XCLocaleScope&) = delete;
    XCLocaleScope& operator=(const XCLocaleScope&) = delete;

    // The process-wide "C" locale object, for the *_l conversion functions.
    static locale_t Handle() noexcept;

private:
    locale_t m_previous;
};
