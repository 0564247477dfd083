#pragma once

#include <string>

// Switches the process to a locale that writes and reads numbers with a decimal comma, for the
// lifetime of the object, and back to "C" afterwards. When the machine has no such locale, one is
// compiled with localedef into a private temporary folder (no root needed, nothing installed) and
// found through LOCPATH. Active() is false, with the reason in Reason(), when neither works.
class CommaLocale
{
public:
    CommaLocale();
    ~CommaLocale();
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

    bool Active() const { return m_active; }
    const std::string& Reason() const { return m_reason; }

private:
    bool m_active = false;
    std::string m_reason;
};
