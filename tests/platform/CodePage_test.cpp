#include "platform/CodePage.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(CodePage, everyByteRoundTripsThroughUtf16)
{
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    const std::u16string wide = ansiToUtf16(all);
    ASSERT_EQ(wide.size(), 256u);
    EXPECT_EQ(utf16ToAnsi(wide), all);
    EXPECT_EQ(utf8ToAnsi(ansiToUtf8(all)), all);
}

TEST(CodePage, highControlRangeHoldsTheTwentySevenSpecials)
{
    const std::u16string expected = u"\u20AC\u0081\u201A\u0192\u201E\u2026\u2020\u2021\u02C6\u2030\u0160\u2039"
                                    u"\u0152\u008D\u017D\u008F\u0090\u2018\u2019\u201C\u201D\u2022\u2013\u2014"
                                    u"\u02DC\u2122\u0161\u203A\u0153\u009D\u017E\u0178";
    std::string high;
    for (int b = 0x80; b <= 0x9F; ++b)
        high += static_cast<char>(b);
    EXPECT_EQ(ansiToUtf16(high), expected);
    int specials = 0;
    for (char16_t c : expected)
        specials += c > 0xFF;
    EXPECT_EQ(specials, 27);
}

TEST(CodePage, charactersOutsideTheCodePage)
{
    struct Case
    {
        const char16_t* text;
        const char* ansi;
    };
    const Case cases[] = {
        {u"\u0101", "a"},           // a with macron: base letter
        {u"\u0106", "C"},           // C with acute
        {u"\u1EBF", "\xEA"},        // e with circumflex and acute: the 1252 letter with circumflex
        {u"\u0141\u0142", "Ll"},      // L with stroke: no decomposition, still a base letter
        {u"e\u0301", "\xE9"},         // letter and combining accent compose
        {u"q\u0301", "q?"},           // no precomposed form: the mark stays a separate character
        {u"\u4E2D", "?"},           // CJK
        {u"\U0001F600", "?"},       // a surrogate pair is one character
        {u"\u20AC1", "\x80" "1"},   // euro sign
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(utf16ToAnsi(c.text), c.ansi) << c.ansi;
    }
    const std::u16string withNul(u"x\0y", 3);
    EXPECT_EQ(utf16ToAnsi(withNul), std::string("x\0y", 3));
}

TEST(CodePage, lengthIsTheBytesProduced)
{
    const std::u16string text = u"\U0001F600\U0001F600ab";
    EXPECT_EQ(utf16ToAnsi(text).size(), 4u);
}

TEST(CodePage, utf8Conversions)
{
    EXPECT_EQ(ansiToUtf8("Ren\xE9\x80"), "Ren\xC3\xA9\xE2\x82\xAC");
    EXPECT_EQ(utf8ToAnsi("Ren\xC3\xA9\xE2\x82\xAC"), "Ren\xE9\x80");
    struct Case
    {
        const char* utf8;
        const char* ansi;
    };
    const Case invalid[] = {
        {"a\xC3", "a?"},             // truncated sequence
        {"\xFF" "b", "?b"},          // not a lead byte
        {"\xC0\xAF" "c", "?c"},      // overlong
        {"\xED\xA0\x80" "d", "?d"},  // encoded surrogate
        {"\xF0\x9F\x98\x80" "e", "?e"},
    };
    for (const Case& c : invalid)
        EXPECT_EQ(utf8ToAnsi(c.utf8), c.ansi) << c.ansi;
}
