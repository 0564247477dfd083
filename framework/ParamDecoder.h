#pragma once

#include <QString>

#include <string_view>

// The host passes a password as pairs of characters from a 16-character alphabet, each pair one byte. This
// only keeps the password from being read at a glance; it protects nothing.

// Whether a text can serve as the alphabet: 16 distinct printable ASCII characters.
constexpr bool isValidDecodeAlphabet(std::string_view alphabet)
{
    if (alphabet.size() != 16)
        return false;
    for (size_t i = 0; i < alphabet.size(); ++i)
    {
        if (alphabet[i] < '!' || alphabet[i] > '~')
            return false;
        for (size_t j = 0; j < i; ++j)
        {
            if (alphabet[j] == alphabet[i])
                return false;
        }
    }
    return true;
}

// The alphabet this build decodes with (the build setting TARVEX_DECODE_ALPHABET).
std::string_view decodeAlphabet();

// The half-byte that the character stands for, or 3 for a character outside the alphabet.
int decodeStep(QChar c);

// Two characters give one Latin-1 character; an odd last character is paired with 15.
QString decodeParamValue(const QString& encoded);
