/*
 * These tests exercise the parameter decoder against the sixteen-character alphabet fixed at build
 * time. The test's encode is the inverse of the decoder: each byte becomes two alphabet
 * characters, high nibble first. The cases check a round trip of all 256 byte values and the rules
 * for characters outside the alphabet and for odd lengths. They also check which alphabets the
 * validator accepts.
 */
#include "framework/ParamDecoder.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Byte 0x41 becomes alphabet[4] followed by alphabet[1].
QString encode(const std::string& bytes)
{
    const std::string_view alphabet = decodeAlphabet();
    QString encoded;
    for (unsigned char c : bytes)
    {
        encoded += QChar::fromLatin1(alphabet[c >> 4]);
        encoded += QChar::fromLatin1(alphabet[c & 0xF]);
    }
    return encoded;
}

// A character that the alphabet does not hold.
QChar outsider()
{
    // Scans printable ASCII for a character the alphabet lacks, and falls back to U+00FF if there
    // is none.
    for (char c = '!'; c <= '~'; ++c)
    {
        if (decodeAlphabet().find(c) == std::string_view::npos)
            return QChar::fromLatin1(c);
    }
    return QChar(u'\u00ff');
}
} // namespace

TEST(ParamDecoder, alphabetIsTheBuildSetting)
{
    EXPECT_EQ(decodeAlphabet(), std::string_view(TARVEX_DECODE_ALPHABET));
    EXPECT_TRUE(isValidDecodeAlphabet(decodeAlphabet()));
}

TEST(ParamDecoder, roundTripsEveryByteValue)
{
    std::string bytes;
    for (int b = 0; b < 256; ++b)
        bytes += static_cast<char>(b);
    // Every byte decodes to the character with the same code, so the result is the bytes read as
    // Latin-1.
    const QString decoded = decodeParamValue(encode(bytes));
    ASSERT_EQ(decoded.size(), 256);
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(decoded[b].unicode(), b);
}

TEST(ParamDecoder, edgeCases)
{
    const QChar x = outsider();
    const std::string_view alphabet = decodeAlphabet();
    struct Case
    {
        const char* name;
        QString encoded;
        QString decoded;
    };
    // An outside character counts as step 3, so two of them give 0x33, "3". Outside plus
    // alphabet[1] gives 0x31, "1". A final unpaired alphabet[2] is paired with 15, giving 0x2F.
    const Case cases[] = {
        {"empty", QString(), QString()},
        {"two outside characters give 0x33", QString(x) + x, QStringLiteral("3")},
        {"outside character as high half", QString(x) + QChar::fromLatin1(alphabet[1]), QStringLiteral("1")},
        {"odd length pairs the last with 15", encode("A") + QChar::fromLatin1(alphabet[2]),
         QStringLiteral("A") + QChar(0x2F)},
        {"non-Latin-1 character counts as outside", QStringLiteral("\u20ac\u20ac"), QStringLiteral("3")},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decodeParamValue(c.encoded), c.decoded);
    }
    EXPECT_EQ(decodeStep(x), 3);
    EXPECT_EQ(decodeStep(QChar::fromLatin1(alphabet[15])), 15);
}

TEST(ParamDecoder, alphabetValidation)
{
    struct Case
    {
        std::string_view alphabet;
        bool valid;
    };
    // Valid means exactly sixteen distinct characters. Lengths 15 and 17, a repeated character, a
    // space, a non-ASCII byte and the empty string are all rejected.
    const Case cases[] = {
        {"GkVz8QmTxR2dLwNp", true},
        {"0123456789abcdef", true},
        {"0123456789abcde", false},
        {"0123456789abcdefg", false},
        {"0123456789abcdea", false},
        {"0123456789abcd f", false},
        {"0123456789abcd\xe9"
         "f",
         false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isValidDecodeAlphabet(c.alphabet), c.valid) << c.alphabet;
}
