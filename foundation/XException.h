#pragma once

#include <memory>
#include <stdexcept>
#include <string>

// The one exception type of the foundation library and the database layers. Derives from
// std::runtime_error so that copies never throw (the message is shared, not duplicated).
class XException : public std::runtime_error
{
public:
    // A null message counts as the empty text.
    XException(const char* message, int code);
    XException(const std::string& message, int code);

    // The number the thrower chose: 0 for most failures, an errno value or an engine result otherwise.
    int Code() const noexcept { return m_code; }

    // A further text that subclasses may fill (the database engine's own message); null when absent.
    const char* Detail() const noexcept { return m_detail ? m_detail->c_str() : nullptr; }

protected:
    void SetDetail(std::string detail);

private:
    int m_code;
    std::shared_ptr<const std::string> m_detail;
};

// Formats printf-style (numbers always in the "C" locale) and throws XException(text, code).
// The text is cut to XRaiseErrorMaxLength bytes: error texts are bounded on purpose.
[[noreturn]] void XRaiseError(int code, const char* format, ...) __attribute__((format(printf, 2, 3)));

inline constexpr std::size_t XRaiseErrorMaxLength = 1024;

// The messages of a failed allocation (a new buffer) and a failed reallocation (growing or shrinking one).
inline constexpr const char* XAllocateFailedMessage = "Failed to allocate memory.";
inline constexpr const char* XReallocateFailedMessage = "Failed to reallocate memory.";
