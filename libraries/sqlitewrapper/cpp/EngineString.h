#pragma once

#include <cstdarg>
#include <type_traits>

namespace sqlite
{

// What the engine's printf can take through "...".
template <typename... Args>
inline constexpr bool PrintfArguments = ((std::is_arithmetic_v<Args> || std::is_pointer_v<Args> ||
                                          std::is_null_pointer_v<Args>)&&...);

// One text in memory of the database engine's allocator, or none. Reads as the empty text when there is
// none. The formatter is the engine's printf, which adds the quoting conversions %q (single quotes
// doubled), %Q (the same, quoted, NULL for a null pointer) and %w (for identifiers); it never depends on
// the C locale.
class EngineString
{
public:
    EngineString() = default;
    explicit EngineString(const char* text) { Assign(text); }
    ~EngineString();

    EngineString(const EngineString&) = delete;
    EngineString& operator=(const EngineString&) = delete;
    EngineString(EngineString&& other) noexcept : m_text(other.Release()) {}
    EngineString& operator=(EngineString&& other) noexcept;

    // Copies the text; a null or empty text leaves none. Throws XException when memory runs out.
    void Assign(const char* text);

    // Formats through the engine's printf. Throws XException when memory runs out.
    void Format(const char* format, ...);
    void FormatV(const char* format, va_list args);

    // Takes ownership of a text the engine allocated (an error text from sqlite3_exec, for example).
    void Adopt(char* engineText) noexcept;
    char* Release() noexcept;
    void Clear() noexcept;

    bool IsEmpty() const noexcept { return m_text == nullptr || *m_text == '\0'; }
    // Never null.
    const char* CStr() const noexcept { return m_text ? m_text : ""; }
    // Null when there is no text.
    const char* Get() const noexcept { return m_text; }

private:
    char* m_text = nullptr;
};

} // namespace sqlite
