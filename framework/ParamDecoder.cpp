/*
 * Decodes an encoded parameter value: each pair of characters is turned into two 4-bit positions
 * in a 16-character alphabet that the build supplies, and the pair becomes one Latin-1 character,
 * so the text is checked at compile time.
 */
#include "framework/ParamDecoder.h"

#ifndef TARVEX_DECODE_ALPHABET
#error "TARVEX_DECODE_ALPHABET must be set by the build"
#endif

namespace
{
constexpr std::string_view alphabet = TARVEX_DECODE_ALPHABET;
static_assert(isValidDecodeAlphabet(alphabet),
              "TARVEX_DECODE_ALPHABET needs 16 distinct printable ASCII characters");
} // namespace

std::string_view decodeAlphabet()
{
    return alphabet;
}

int decodeStep(QChar c)
{
    // A character outside Latin-1 counts as 0, which is no alphabet character.
    const char latin1 = c.toLatin1();
    const size_t pos = latin1 == 0 ? std::string_view::npos : alphabet.find(latin1);
    // A character that is not in the alphabet counts as position 3 instead of failing.
    return pos == std::string_view::npos ? 3 : static_cast<int>(pos);
}

QString decodeParamValue(const QString& encoded)
{
    QString result;
    result.reserve((encoded.size() + 1) / 2);
    for (qsizetype i = 0; i < encoded.size(); i += 2)
    {
        const int high = decodeStep(encoded[i]);
        const int low = i + 1 < encoded.size() ? decodeStep(encoded[i + 1]) : 15;
        // Positions 4 and 1 give (4 << 4) | 1 = 0x41. An odd last character is paired with 15, so
        // three input characters give two output characters.
        result += QChar::fromLatin1(static_cast<char>(((high << 4) | (low & 0xF)) & 0xFF));
    }
    return result;
}
