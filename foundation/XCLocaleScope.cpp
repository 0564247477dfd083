#include "foundation/XCLocaleScope.h"

locale_t XCLocaleScope::Handle() noexcept
{
    // glibc answers "C" with its built-in locale object, so nothing is allocated or leaked here.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return cLocale;
}

XCLocaleScope::XCLocaleScope() noexcept : m_previous(uselocale(Handle())) {}

XCLocaleScope::~XCLocaleScope()
{
    uselocale(m_previous);
}
