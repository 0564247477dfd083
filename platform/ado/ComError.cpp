#include "platform/ado/ComError.h"

#include "platform/ado/AdoEnums.h"

#include <cstdio>
#include <utility>

namespace platform::ado
{

ComError::ComError(std::uint32_t hresult, std::string source, std::string description)
    : m_hresult(hresult), m_source(std::move(source)), m_description(std::move(description))
{
}

std::string ComError::ErrorMessage() const
{
    return systemText(m_hresult);
}

std::string ComError::hex(std::uint32_t hresult)
{
    // Printed from an unsigned 32-bit value: "%lx" of a negative long would give sixteen digits on LP64.
    char text[9];
    std::snprintf(text, sizeof text, "%08x", static_cast<unsigned int>(hresult));
    return text;
}

std::string ComError::systemText(std::uint32_t hresult)
{
    // The system message table knows only the generic codes; provider and ADO codes have no system text.
    switch (hresult)
    {
    case 0:
        return "The operation completed successfully.";
    case hr::Unspecified:
        return "Unspecified error";
    case 0x80004001:
        return "Not implemented";
    case 0x80004002:
        return "No such interface supported";
    case hr::OutOfMemory:
        return "Not enough memory resources are available to complete this operation.";
    case 0x80070057:
        return "The parameter is incorrect.";
    default:
    {
        char text[32];
        std::snprintf(text, sizeof text, "Unknown error 0x%08X", static_cast<unsigned int>(hresult));
        return text;
    }
    }
}

} // namespace platform::ado
