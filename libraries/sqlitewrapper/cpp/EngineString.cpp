/*
 * Manages the one engine-allocated text an EngineString may hold, freeing it with sqlite3_free.
 * Assign and FormatV build the new text completely before Adopt frees the old one, so an
 * allocation failure throws with the previous text still held.
 */
#include "libraries/sqlitewrapper/cpp/EngineString.h"

#include "foundation/XException.h"

#include <sqlite3.h>

namespace sqlite
{

EngineString::~EngineString()
{
    sqlite3_free(m_text);
}

// Release empties the other string first, so adopting its text never frees memory that the other
// string still owns.
EngineString& EngineString::operator=(EngineString&& other) noexcept
{
    if (this != &other)
        Adopt(other.Release());
    return *this;
}

void EngineString::Assign(const char* text)
{
    if (text == nullptr || *text == '\0')
    {
        Clear();
        return;
    }
    // Copy before freeing: the text may be our own.
    char* copy = sqlite3_mprintf("%s", text);
    if (copy == nullptr)
        throw XException(XAllocateFailedMessage, 0);
    Adopt(copy);
}

// va_end must run on both the normal path and the throwing path, so the catch closes the list
// before it rethrows.
void EngineString::Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    try
    {
        FormatV(format, args);
    }
    catch (...)
    {
        va_end(args);
        throw;
    }
    va_end(args);
}

void EngineString::FormatV(const char* format, va_list args)
{
    char* text = sqlite3_vmprintf(format ? format : "", args);
    if (text == nullptr)
        throw XException(XAllocateFailedMessage, 0);
    Adopt(text);
}

void EngineString::Adopt(char* engineText) noexcept
{
    // Adopting the pointer already held must not free it, or m_text would be left pointing at
    // freed memory.
    if (engineText != m_text)
        sqlite3_free(m_text);
    m_text = engineText;
}

char* EngineString::Release() noexcept
{
    char* text = m_text;
    m_text = nullptr;
    return text;
}

void EngineString::Clear() noexcept
{
    Adopt(nullptr);
}

} // namespace sqlite
