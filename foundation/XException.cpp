#include "foundation/XException.h"

#include "foundation/XCLocaleScope.h"

#include <cstdarg>
#include <cstdio>

XException::XException(const char* message, int code)
    : std::runtime_error(message ? message : ""), m_code(code)
{
}

XException::XException(const std::string& message, int code) : std::runtime_error(message), m_code(code) {}

void XException::SetDetail(std::string detail)
{
    m_detail = std::make_shared<const std::string>(std::move(detail));
}

void XRaiseError(int code, const char* format, ...)
{
    // A local buffer rather than a process-wide one: the text is the same and threads cannot clash.
    char text[XRaiseErrorMaxLength + 1];
    va_list args;
    va_start(args, format);
    {
        XCLocaleScope cLocale;
        if (std::vsnprintf(text, sizeof text, format, args) < 0)
            text[0] = '\0';
    }
    va_end(args);
    throw XException(text, code);
}
