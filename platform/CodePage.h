#pragma once

// The system's 8-bit text is Windows-1252, fixed on this platform. These conversions stand in for
// MultiByteToWideChar/WideCharToMultiByte with that code page, and for the 8-bit side of every text boundary
// (Qt strings, database text, file names).

#include <string>
#include <string_view>

namespace platform
{

// Every byte value maps to one UTF-16 unit; the five bytes 1252 leaves undefined map to U+0081, U+008D,
// U+008F, U+0090 and U+009D, so every byte round-trips.
std::u16string ansiToUtf16(std::string_view ansi);

// A character 1252 lacks becomes its base letter where it has one (best fit), else '?'. A character outside
// the basic plane (a surrogate pair) gives a single '?'. The result is exactly the bytes produced.
std::string utf16ToAnsi(std::u16string_view text);
// The same into out, whose buffer is kept (no allocation when the text fits it).
void utf16ToAnsi(std::u16string_view text, std::string& out);

// One character, with the same rules as utf16ToAnsi.
char toAnsi(char16_t c);
char16_t toUtf16(char ansi);

std::string ansiToUtf8(std::string_view ansi);

// Invalid UTF-8 sequences become '?'.
std::string utf8ToAnsi(std::string_view utf8);

} // namespace platform
