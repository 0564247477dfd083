#pragma once

// The COM error of the ADO layer: what the database layer catches around every Connection, Recordset and
// Field call. It deliberately does not derive from the foundation's exception type, so handlers for "anything
// else" treat it as a foreign exception, as they treat a COM error.

#include <cstdint>
#include <exception>
#include <string>

namespace platform::ado
{

// One ADO Error object of Connection.Errors: a diagnostic record of the driver manager or the driver.
struct Error
{
    std::uint32_t Number = 0;   // the HRESULT that the record stands for
    std::string Description;     // the driver's message, 1252
    std::string SQLState;        // five characters
    long NativeError = 0;
    std::string Source;
};

class ComError : public std::exception
{
public:
    ComError(std::uint32_t hresult, std::string source, std::string description);

    // The 32-bit HRESULT.
    std::uint32_t Error() const noexcept { return m_hresult; }
    // The system's text for the HRESULT ("Unspecified error"; "Unknown error 0x800A0BCD" when it has none).
    std::string ErrorMessage() const;
    // The object or driver that raised the error, and its own text (1252).
    const std::string& Source() const noexcept { return m_source; }
    const std::string& Description() const noexcept { return m_description; }

    const char* what() const noexcept override { return m_description.c_str(); }

    // Exactly eight lower-case hexadecimal digits, zero-padded.
    static std::string hex(std::uint32_t hresult);
    static std::string systemText(std::uint32_t hresult);

private:
    std::uint32_t m_hresult;
    std::string m_source;
    std::string m_description;
};

} // namespace platform::ado
