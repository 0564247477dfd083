#pragma once

// Letter tests and case mapping of the ASCII range only: the patterns, names and numbers they serve
// are ASCII, and the C library's versions follow the locale (in Latin-1, toupper changes byte 0xE9).

constexpr bool XIsAsciiLetter(char c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

constexpr bool XIsAsciiDigit(char c) noexcept
{
    return c >= '0' && c <= '9';
}

constexpr char XAsciiUpper(char c) noexcept
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
