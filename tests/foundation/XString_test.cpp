/*
 * Tests XString, a byte string with 64-bit lengths that keeps a NUL after its stored bytes and may
 * also hold NUL bytes inside. The cases cover construction from numbers and counted bytes, and
 * comparison that reads bytes as signed. They also cover case-blind comparison that folds ASCII
 * only, out-of-range positions, and number parsing and printing that ignore the active locale.
 * Further cases cover the editing methods, arguments that point into the string itself, growth on
 * Format and append, allocation failures, and conversion to and from UTF-16 and UTF-8. Bytes and
 * ExpectResults compare the exact stored bytes and check the terminator; ExpectXException checks
 * an XException's message and code.
 */
#include "foundation/XString.h"

#include "foundation/CommaLocale_support.h"
#include "foundation/XException.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>

// Lengths and positions are 64-bit.
static_assert(sizeof(decltype(XString().Length())) == 8);
static_assert(sizeof(decltype(XString().Find('a'))) == 8);

namespace
{

std::string Bytes(const XString& s)
{
    // Building from the pointer and Length keeps bytes after an embedded NUL, which a plain
    // C-string copy would drop.
    return std::string(s.CStr(), s.Length());
}

int Sign(int value)
{
    // Maps any comparison result to -1, 0 or 1; for example 5 gives 1 - 0 = 1, because Compare may
    // return a raw byte difference.
    return (value > 0) - (value < 0);
}

// A text some operation produced and the bytes it must hold.
struct ResultRow
{
    const char* name;
    XString result;
    std::string expected;
};

template <class Action> void ExpectXException(Action action, const char* message, int code)
{
    // If action returns normally a failure is recorded; any exception other than XException is not
    // caught here and fails the test.
    try
    {
        action();
        ADD_FAILURE() << "no exception, expected: " << message;
    }
    catch (const XException& error)
    {
        EXPECT_STREQ(error.what(), message);
        EXPECT_EQ(error.Code(), code);
    }
}

void ExpectResults(std::initializer_list<ResultRow> rows)
{
    for (const ResultRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Bytes(row.result), row.expected);
        // The byte at Length must be NUL, so CStr stays usable as a C string after every
        // operation.
        EXPECT_EQ(row.result.CStr()[row.result.Length()], '\0');
    }
}

} // namespace

TEST(XString, construction_givesTheSpecifiedText)
{
    // Fixed-point text rounds the stored binary value, so 2.675 gives "2.67". A negative value
    // that rounds to zero keeps its sign as "-0", and a negative decimal count is read as 0.
    ExpectResults({
        {"default", XString(), ""},
        {"null C string", XString(static_cast<const char*>(nullptr)), ""},
        {"C string", XString("abc"), "abc"},
        {"counted bytes keep a NUL", XString("a\0b", 3), std::string("a\0b", 3)},
        {"char", XString('x'), "x"},
        {"int", XString(-42), "-42"},
        {"int minimum", XString(INT_MIN), "-2147483648"},
        {"64-bit minimum", XString(INT64_MIN), "-9223372036854775808"},
        {"64-bit unsigned maximum", XString(UINT64_MAX), "18446744073709551615"},
        {"size_t", XString(std::size_t{5000000000}), "5000000000"},
        {"fixed decimals", XString(12.5, 4), "12.5000"},
        {"fixed rounds the binary value", XString(2.675, 2), "2.67"},
        {"fixed zero decimals", XString(1.5, 0), "2"},
        {"fixed negative zero", XString(-0.25, 0), "-0"},
        {"fixed negative decimals count 0", XString(7.0, -3), "7"},
        {"float", XString(0.1f, 3), "0.100"},
    });
}

TEST(XString, fixedPointText_matchesPrintfInTheCLocale)
{
    // The values include ties, negatives and the largest double, whose fixed text with 15 decimals
    // runs past 320 characters, hence the 512-byte buffer.
    const double values[] = {0.0, 1e-7, 0.5, 2.5, 123456.789, -98.765, 1e22, 1.7976931348623157e308};
    for (double value : values)
        for (int decimals : {0, 1, 2, 6, 15})
        {
            char expected[512];
            std::snprintf(expected, sizeof expected, "%.*f", decimals, value);
            SCOPED_TRACE(expected);
            EXPECT_EQ(Bytes(XFormatFixed(value, decimals)), expected);
        }
}

// Two texts and the sign of their comparison.
struct OrderRow
{
    const char* name;
    const char* a;
    const char* b;
    int sign;
};

TEST(XString, compare_readsBytesAsSigned)
{
    // Compare reads each byte as a signed char, so a byte at 0x80 or above is negative and sorts
    // before ASCII, and the terminating NUL of a shorter text sorts after it.
    const OrderRow rows[] = {
        {"0xE9 sorts before a letter", "\xE9", "a", -1},
        {"a shorter text sorts after a high byte (NUL 0 > -23)", "abc", "abc\xE9", 1},
        {"0x80 sorts before 0x7F", "\x80", "\x7F", -1},
        {"ASCII order", "A", "B", -1},
        {"equal", "same", "same", 0},
        {"empty before text", "", "a", -1},
        {"case matters", "a", "A", 1},
    };
    for (const OrderRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        const XString a(row.a);
        const XString b(row.b);
        EXPECT_EQ(Sign(a.Compare(row.b)), row.sign);
        // SortCompare takes pointers, must agree with Compare and must flip its sign when the
        // arguments swap.
        EXPECT_EQ(Sign(XString::SortCompare(&a, &b)), row.sign);
        EXPECT_EQ(Sign(XString::SortCompare(&b, &a)), -row.sign);
    }
    // Compare returns the raw difference of the first differing signed bytes, not just its sign.
    EXPECT_EQ(XString("\xE9").Compare("a"), -23 - 'a');
    EXPECT_LT(XString("").Compare("a"), 0);
    // A null argument compares equal to an empty text.
    EXPECT_EQ(XString("").Compare(nullptr), 0);
}

TEST(XString, caseBlindComparisons_foldAsciiOnlyToUpperCase)
{
    // Folding maps a-z to A-Z before comparing. '_' (0x5F) lies between 'Z' and 'a', so it sorts
    // after 'a' once 'a' has become 'A' (0x41).
    const OrderRow rows[] = {
        {"letters fold", "abc", "ABC", 0},
        {"accented letters do not fold", "\xE9", "\xC9", 1},
        {"upper-casing, not lower-casing: '_' sorts after 'a'", "_", "a", 1},
        {"signed bytes after folding", "\xE9", "a", -1},
        {"prefix is lower", "ab", "ABC", -1},
    };
    for (const OrderRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Sign(XString(row.a).CompareNoCase(row.b)), row.sign);
        EXPECT_EQ(Sign(XCompareNoCase(row.a, row.b)), row.sign);
    }
}

TEST(XString, comparePrefixNoCase_isZeroOnlyForAPrefix)
{
    struct Row
    {
        const char* prefix;
        const char* text;
        bool matches;
    };
    // Zero means every byte of the prefix matched without case. A prefix longer than the text
    // never matches, and an empty prefix matches anything.
    const Row rows[] = {
        {"abc", "ABCD", true}, {"abcd", "ABC", false},   {"", "anything", true},  {"", "", true},
        {"ab", "aC", false},   {"Jan", "january", true}, {"\xE9", "\xC9", false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(std::string(row.prefix) + " / " + row.text);
        EXPECT_EQ(XComparePrefixNoCase(row.prefix, row.text) == 0, row.matches);
    }
}

TEST(XString, equality_isBytewiseAndNullIsEmpty)
{
    EXPECT_TRUE(XString("abc") == "abc");
    EXPECT_TRUE("abc" == XString("abc"));
    EXPECT_TRUE(XString("abc") != "abd");
    EXPECT_TRUE(XString() == nullptr);
    EXPECT_FALSE(XString("a") == nullptr);
    EXPECT_TRUE(XString("abc") == XString("abc"));
    EXPECT_FALSE(XString("ab", 3) == "ab"); // a NUL inside is a byte like any other
    EXPECT_FALSE(XString("abc") == XString("ab"));
}

TEST(XString, access_positionsOutOfRangeGiveWholeOrEmptyText)
{
    const XString text("abcdef");
    // Positions are size_t, so -1 becomes the largest value: Left treats it as the whole text and
    // Mid as past the end. Mid copies only up to the first NUL after its start.
    ExpectResults({
        {"Left(3)", text.Left(3), "abc"},
        {"Left(0)", text.Left(0), ""},
        {"Left(length)", text.Left(6), "abcdef"},
        {"Left(-1) is the whole text", text.Left(static_cast<std::size_t>(-1)), "abcdef"},
        {"Mid(2)", text.Mid(2), "cdef"},
        {"Mid(length) is empty", text.Mid(6), ""},
        {"Mid(-1) is empty", text.Mid(static_cast<std::size_t>(-1)), ""},
        {"Mid stops at a NUL", XString("ab\0cd", 5).Mid(1), "b"},
        {"Quoted", text.Quoted(), "\"abcdef\""},
    });
    EXPECT_EQ(text.Find('c'), 2u);
    // Find reports a miss as Length, not as a separate sentinel.
    EXPECT_EQ(text.Find('z'), text.Length());
    EXPECT_EQ(text.Search("cd"), text.PtrAt(2));
    EXPECT_EQ(text.Search("zz"), nullptr);
    EXPECT_EQ(text.Search(nullptr), nullptr);
    // Search returns a pointer into the text; an empty needle matches at the start, while a null
    // one gives nullptr.
    EXPECT_EQ(text.Search(""), text.CStr());
}

TEST(XString, digitAndNumberTests)
{
    struct Row
    {
        const char* text;
        bool digits;
        bool number;
    };
    // IsDigits holds for the empty text and accepts only '0' to '9'. IsNumber also allows at most
    // one '.', with no sign or blank, so '.' alone passes.
    const Row rows[] = {
        {"", true, true},     {"0123", true, true}, {"12a", false, false},
        {" 1", false, false}, {"1.2", false, true}, {"1.2.3", false, false},
        {"-1", false, false}, {".", false, true},   {"\xB2", false, false}, // superscript two is no digit
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(XString(row.text).IsDigits(), row.digits);
        EXPECT_EQ(XIsDigits(row.text), row.digits);
        EXPECT_EQ(XString(row.text).IsNumber(), row.number);
    }
    // A null pointer counts as all digits, like the empty string.
    EXPECT_TRUE(XIsDigits(nullptr));
}

TEST(XString, numberConversions_readLeadingDigitsLikeTheCLibrary)
{
    struct Row
    {
        const char* text;
        int asInt;
        std::int64_t asInt64;
        double asDouble;
    };
    // Parsing stops at the first byte that cannot continue the number. ToInt clamps values out of
    // range to INT_MAX or INT_MIN, ToInt64 keeps them, and only the floating conversions read an
    // exponent, so "1e3" gives 1 or 1000.
    const Row rows[] = {
        {"42", 42, 42, 42.0},
        {"  -17xyz", -17, -17, -17.0},
        {"+5", 5, 5, 5.0},
        {"abc", 0, 0, 0.0},
        {"", 0, 0, 0.0},
        {"12.75", 12, 12, 12.75},
        {"12,5", 12, 12, 12.0}, // the comma is no decimal separator here
        {".5", 0, 0, 0.5},
        {"1e3", 1, 1, 1000.0},
        {"99999999999", INT_MAX, 99999999999, 99999999999.0},
        {"-99999999999", INT_MIN, -99999999999, -99999999999.0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.text);
        const XString text(row.text);
        EXPECT_EQ(text.ToInt(), row.asInt);
        EXPECT_EQ(text.ToInt64(), row.asInt64);
        EXPECT_DOUBLE_EQ(text.ToDouble(), row.asDouble);
        EXPECT_FLOAT_EQ(text.ToFloat(), static_cast<float>(row.asDouble));
    }
}

TEST(XString, numbers_ignoreADecimalCommaLocale)
{
    CommaLocale locale;
    if (!locale.Active())
        GTEST_SKIP() << "no decimal-comma locale available: " << locale.Reason();

    char native[16];
    std::snprintf(native, sizeof native, "%.1f", 12.5);
    ASSERT_STREQ(native, "12,5") << "the locale must really write a comma for this test to mean anything";

    // The check above shows the locale really writes a comma, so each line here proves XString
    // ignores it when formatting and parsing, including in Format and in the message XRaiseError
    // builds.
    EXPECT_EQ(Bytes(XString(12.5, 4)), "12.5000");
    EXPECT_EQ(Bytes(XFormatFixed(-0.125, 3)), "-0.125");
    EXPECT_DOUBLE_EQ(XString("12.5").ToDouble(), 12.5);
    EXPECT_FLOAT_EQ(XString("0.25").ToFloat(), 0.25f);
    EXPECT_EQ(Bytes(XString().Format(8, "%.2f|%g", 12.5, 0.5)), "12.50|0.5");
    try
    {
        XRaiseError(1, "value %.1f", 1.5);
    }
    catch (const XException& error)
    {
        EXPECT_STREQ(error.what(), "value 1.5");
    }
}

TEST(XString, editing_table)
{
    // RemoveRange takes signed byte bounds, so -128 to -1 removes every byte at 0x80 or above.
    // TrimRight strips a set of bytes from the end, and Insert turns any position past the end, -1
    // included, into an append. Trim strips the six C white-space bytes but leaves 0xA0.
    ExpectResults({
        {"RemoveChars", XString("(555) 123-4567").RemoveChars("() -"), "5551234567"},
        {"RemoveChars of nothing", XString("abc").RemoveChars(""), "abc"},
        {"RemoveRange of high bytes",
         XString("a\xE9"
                 "b\x80"
                 "c\xFF")
             .RemoveRange(-128, -1),
         "abc"},
        {"RemoveRange of digits", XString("a1b2c3").RemoveRange('0', '9'), "abc"},
        {"RemoveRange of control bytes",
         XString("a\tb\x01"
                 "c")
             .RemoveRange(1, 31),
         "abc"},
        {"TrimRight 0 then .", XString("12.5000").TrimRight("0").TrimRight("."), "12.5"},
        {"TrimRight 0 then . to an integer", XString("10.0000").TrimRight("0").TrimRight("."), "10"},
        {"TrimRight of only such bytes", XString("000").TrimRight("0"), ""},
        {"Insert at the start", XString("abc").Insert("X", 0), "Xabc"},
        {"Insert inside", XString("abc").Insert("XY", 1), "aXYbc"},
        {"Insert at the end", XString("abc").Insert("X", 3), "abcX"},
        {"Insert past the end appends", XString("abc").Insert("X", 100), "abcX"},
        {"Insert at -1 appends", XString("abc").Insert("X", static_cast<std::size_t>(-1)), "abcX"},
        {"Replace", XString("a-b-c").Replace('-', '/'), "a/b/c"},
        {"MakeUpper folds ASCII only", XString("az\xE9{").MakeUpper(), "AZ\xE9{"},
        {"ToLower folds ASCII only", XString("AZ\xC9[").ToLower(), "az\xC9["},
        {"Trim every white space", XString(" \t\n\v\f\rabc \r\n").Trim(), "abc"},
        {"Trim keeps inner blanks", XString("  a b  ").Trim(), "a b"},
        {"Trim of only white space", XString(" \t ").Trim(), ""},
        {"Trim of empty", XString("").Trim(), ""},
        {"Trim leaves a no-break space", XString("\xA0x\xA0").Trim(), "\xA0x\xA0"},
        {"Truncate shortens", XString("abcdef").Truncate(2), "ab"},
        {"Truncate never lengthens", XString("ab").Truncate(10), "ab"},
        {"Resize keeps the start", XString("abcdef").Resize(3), "abc"},
    });
    // ToLower returns a lowered copy; the original keeps its bytes.
    const XString original("MiXed");
    EXPECT_EQ(Bytes(original.ToLower()), "mixed");
    EXPECT_EQ(Bytes(original), "MiXed");
}

TEST(XString, assignTrimmedWithout_isAssignTrimAndRemoveCharsInOnePass)
{
    struct Row
    {
        const char* name;
        std::string bytes;
        char removed;
    };
    const Row rows[] = {
        {"blanks around, a TAB inside", "  ab\tcd  ", '\t'},
        {"white space only", " \t\r\n ", '\t'},
        {"empty", "", '\t'},
        {"TABs at the ends go with the trimming", "\t a\t\tb \t", '\t'},
        {"a removed byte next to the blanks", " xa x", 'x'},
        {"high bytes and a NUL kept", std::string(" \xE9\0\xFF ", 5), '\t'},
        {"nothing to remove", "abc", '\t'},
    };
    // reused starts longer than any row, so each call must replace the earlier contents entirely,
    // not just overwrite a prefix.
    XString reused("an earlier, longer value that the next ones overwrite");
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        XString expected;
        // The expected value is built in three steps: assign, trim, then remove the byte. For " xa
        // x" with 'x', trimming gives "xa x" and removal gives "a ", so the trailing blank
        // survives and the one-pass method must keep it too.
        expected.Assign(row.bytes.data(), row.bytes.size()).Trim().RemoveChars(XString(row.removed));
        reused.AssignTrimmedWithout(row.bytes.data(), row.bytes.size(), row.removed);
        EXPECT_EQ(Bytes(reused), Bytes(expected));
    }
    // A null source with a nonzero count gives empty text.
    EXPECT_EQ(Bytes(reused.AssignTrimmedWithout(nullptr, 4, '\t')), "");
}

TEST(XString, removeAll_removesOccurrencesThatARemovalForms)
{
    struct Row
    {
        const char* text;
        const char* pattern;
        const char* expected;
    };
    // RemoveAll also removes occurrences that a removal creates: "aabb" without "ab" first leaves
    // "ab", which then goes too. "ababa" without "aba" removes only the first match, leaving "ba".
    const Row rows[] = {
        {"aaaa", "aa", ""},       {"aabb", "ab", ""},     {"ababa", "aba", "ba"}, {"xaabby", "ab", "xy"},
        {"abc", "", "abc"},       {"abc", "abcd", "abc"}, {"a-b-c", "-", "abc"},  {"aabcbc", "abc", ""},
        {"abcabc", "bca", "abc"}, {"", "a", ""},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(std::string(row.text) + " without " + row.pattern);
        EXPECT_EQ(Bytes(XString(row.text).RemoveAll(row.pattern)), row.expected);
    }
}

TEST(XString, removeAll_agreesWithRescanningFromTheStart)
{
    // The literal method: remove the first occurrence, search again from the start.
    const auto reference = [](std::string text, const std::string& pattern)
    {
        for (std::size_t at; !pattern.empty() && (at = text.find(pattern)) != std::string::npos;)
            text.erase(at, pattern.size());
        return text;
    };
    // A fixed seed repeats the same 3000 cases on every run. Texts of only 'a' and 'b' up to 24
    // bytes, with patterns up to 4 bytes, make overlaps and new matches formed by a removal
    // frequent; an empty pattern leaves the text unchanged.
    std::mt19937 random(12345);
    const auto randomText = [&](std::size_t maxLength)
    {
        std::string text(random() % (maxLength + 1), 'a');
        for (char& c : text)
            c = static_cast<char>('a' + random() % 2);
        return text;
    };
    for (int i = 0; i < 3000; ++i)
    {
        const std::string text = randomText(24);
        const std::string pattern = randomText(4);
        SCOPED_TRACE(text + " without " + pattern);
        ASSERT_EQ(Bytes(XString(text.c_str()).RemoveAll(pattern.c_str())), reference(text, pattern));
    }
}

TEST(XString, ownBytes_areSafeAsArguments)
{
    // Each call below passes a pointer or reference into s itself, so every method must read its
    // argument before it changes or frees the buffer.
    XString s("abc");
    s += s;
    EXPECT_EQ(Bytes(s), "abcabc");

    // PtrAt(2) of "abcabc" points at "cabc", inside the buffer being replaced.
    s = s.PtrAt(2);
    EXPECT_EQ(Bytes(s), "cabc");

    s.Assign(s.CStr() + 1, 2);
    EXPECT_EQ(Bytes(s), "ab");

    // Inserting "ab" into itself at 1 gives "a" + "ab" + "b" = "aabb".
    s.Insert(s, 1);
    EXPECT_EQ(Bytes(s), "aabb");

    s.Append(s.CStr() + 1, 2);
    EXPECT_EQ(Bytes(s), "aabbab");

    const XString& self = s;
    s = self;
    EXPECT_EQ(Bytes(s), "aabbab");

    s.Assign(nullptr, 3);
    EXPECT_EQ(Bytes(s), "");
}

TEST(XString, copyKeepsEveryByteButAssignmentStopsAtTheNul)
{
    // Copy construction keeps the stored Length, but assigning from an XString copies only up to
    // the first NUL, so the five stored bytes become "ab".
    const XString withNul("ab\0cd", 5);
    EXPECT_EQ(XString(withNul).Length(), 5u);
    XString assigned("zzzzzz");
    assigned = withNul;
    EXPECT_EQ(Bytes(assigned), "ab");
}

TEST(XString, appendAndConcatenate)
{
    XString s("a");
    // Appending a null C string adds nothing.
    s += static_cast<const char*>(nullptr);
    s += "b";
    s += 'c';
    s += XString("d");
    EXPECT_EQ(Bytes(s), "abcd");
    EXPECT_EQ(Bytes(s + XString("e")), "abcde");
    EXPECT_EQ(Bytes(s + "f"), "abcdf");
    EXPECT_EQ(Bytes("<" + s), "<abcd");

    // 100000 appends of 5 bytes check that repeated growth keeps every byte in order.
    XString many;
    for (int i = 0; i < 100000; ++i)
        many += "12345";
    EXPECT_EQ(many.Length(), 500000u);
    EXPECT_EQ(Bytes(many.Left(10)), "1234512345");
}

TEST(XString, format_growsToFitAndNeverCuts)
{
    const std::string longText(2000, 'x');
    // The first argument of Format is only a size hint. A longer result grows the buffer rather
    // than being cut, and a result as long as the hint, or one byte shorter, must still get its
    // terminator.
    ExpectResults({
        {"fits the hint", XString().Format(20, "%d-%s", 42, "ab"), "42-ab"},
        {"exactly one byte short of the hint", XString().Format(5, "%s", "abcd"), "abcd"},
        {"exactly the hint", XString().Format(5, "%s", "abcde"), "abcde"},
        {"far longer than the hint", XString().Format(10, "<%s>", longText.c_str()), "<" + longText + ">"},
        {"a zero hint is only a hint", XString().Format(0, "%d", 7), "7"},
        {"empty result", XString("old text").Format(50, "%s", ""), ""},
        {"widths and precision", XString().Format(10, "%05.1f|%-3s|%c", 3.14159, "x", 'y'), "003.1|x  |y"},
        {"64-bit values", XString().Format(4, "%lld", static_cast<long long>(INT64_MIN)),
         "-9223372036854775808"},
    });

    // Formatting into a text that held 300 bytes must leave only the 5 new ones, with no tail of
    // the old contents.
    XString reused(std::string(300, 'q'));
    reused.Format(400, "%s", "short");
    EXPECT_EQ(Bytes(reused), "short");
}

TEST(XString, allocateAndResize_reportFailureWithTheSystemMessages)
{
    XString s("abc");
    // Asking for npos bytes fails with an XException carrying the message shown and code 0;
    // Allocate and Resize use different messages.
    ExpectXException([&] { s.Allocate(XString::npos); }, "Failed to allocate memory.", 0);
    ExpectXException([&] { s.Resize(XString::npos); }, "Failed to reallocate memory.", 0);

    XString buffer;
    // Allocate sets Length to the requested count and writes a NUL right after it.
    buffer.Allocate(3);
    EXPECT_EQ(buffer.Length(), 3u);
    EXPECT_EQ(buffer.CStr()[3], '\0');
}

TEST(XString, int64ToTextAndMoveString)
{
    struct Row
    {
        std::int64_t value;
        const char* expected;
    };
    const Row rows[] = {
        {0, "0"}, {-1, "-1"}, {INT64_MAX, "9223372036854775807"}, {INT64_MIN, "-9223372036854775808"}};
    for (const Row& row : rows)
    {
        // XInt64TextSize must fit INT64_MIN with its sign and terminator. XInt64ToText returns the
        // number of characters written, not counting the NUL.
        char out[XInt64TextSize];
        SCOPED_TRACE(row.expected);
        EXPECT_EQ(XInt64ToText(out, row.value), std::string_view(row.expected).size());
        EXPECT_STREQ(out, row.expected);
    }

    char backward[] = "xxabc";
    // XMoveString copies a NUL-terminated string between overlapping places and returns a pointer
    // just past the copied NUL: "abc" moved to offset 0 ends its NUL at 3 and returns backward +
    // 4.
    EXPECT_EQ(XMoveString(backward, backward + 2), backward + 4);
    EXPECT_STREQ(backward, "abc");

    char forward[8] = "abc";
    // The forward move from offset 0 to 2 puts the NUL at 5 and returns forward + 6, so overlap
    // works in both directions.
    EXPECT_EQ(XMoveString(forward + 2, forward), forward + 6);
    EXPECT_STREQ(forward + 2, "abc");
}

TEST(XString, wideToAnsi_lengthIsTheBytesProduced)
{
    struct Row
    {
        const char* name;
        std::u16string wide;
        std::ptrdiff_t count;
        std::string expected;
    };
    // WCharToWin turns UTF-16 into single bytes. Characters with no byte become '?', some map to a
    // base letter instead, and a surrogate pair yields a single '?'. A count of -1 reads up to the
    // first NUL, while an explicit count keeps an embedded NUL.
    const Row rows[] = {
        {"Latin-1 letters", u"Gr\u00FC\u00DF", -1, "Gr\xFC\xDF"},
        {"euro sign", u"\u20AC5", -1,
         "\x80"
         "5"},
        {"best fit to the base letter", u"\u015A\u00F3d\u017A", -1,
         "S\xF3"
         "dz"},
        {"no fit", u"\u4E2D", -1, "?"},
        {"a surrogate pair is one character", u"x\U0001F600y", -1, "x?y"},
        {"count stops early", u"abc", 2, "ab"},
        {"a counted NUL is kept", std::u16string(u"a\0b", 3), 3, std::string("a\0b", 3)},
        {"-1 stops at the NUL", std::u16string(u"a\0b", 3), -1, "a"},
        {"empty", u"", -1, ""},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Starting from "previous" checks that conversion replaces the old contents rather than
        // appending.
        XString text("previous");
        text.WCharToWin(row.wide.c_str(), row.count);
        EXPECT_EQ(Bytes(text), row.expected);
        EXPECT_EQ(text.CStr()[text.Length()], '\0');
    }
    // A null source gives empty text.
    EXPECT_EQ(Bytes(XString("x").WCharToWin(nullptr)), "");
}

TEST(XString, ansiToWide_roundTripsEveryByte)
{
    std::string all(256, '\0');
    for (int b = 0; b < 256; ++b)
        all[static_cast<std::size_t>(b)] = static_cast<char>(b);
    // All 256 byte values, NUL included, are stored, since the round trip below compares every
    // one.
    const XString text(all);

    std::u16string wide(all.size() + 1, u'#');
    // WinToWChar takes the capacity in UTF-16 units and returns the units written including the
    // terminator, here 257. Byte 0x81 maps to U+0081, so every byte survives the trip back.
    ASSERT_EQ(text.WinToWChar(wide.size(), wide.data()), all.size() + 1);
    EXPECT_EQ(wide.back(), u'\0');
    EXPECT_EQ(wide[0x80], u'\u20AC');
    EXPECT_EQ(wide[0x81], u'\u0081');
    EXPECT_EQ(wide[0xE9], u'\u00E9');
    EXPECT_EQ(std::u16string_view(wide).substr(0, all.size()), text.ToUtf16());

    XString back;
    back.WCharToWin(wide.data(), static_cast<std::ptrdiff_t>(all.size()));
    EXPECT_EQ(Bytes(back), all);
}

TEST(XString, ansiToWide_refusesABufferThatIsTooSmall)
{
    const XString text("abc");
    char16_t wide[4] = {u'#', u'#', u'#', u'#'};
    // A capacity one unit short of text plus terminator throws XException with code ERANGE.
    ExpectXException([&] { text.WinToWChar(3, wide); }, "XString::WinToWChar error", ERANGE);
    EXPECT_EQ(wide[3], u'#'); // nothing written past the capacity
    EXPECT_EQ(text.WinToWChar(4, wide), 4u);
    EXPECT_EQ(std::u16string_view(wide, 4), std::u16string_view(u"abc\0", 4));
}

TEST(XString, utf8_roundTripsAndMarksInvalidBytes)
{
    struct Row
    {
        const char* name;
        std::string ansi;
        std::string utf8;
    };
    // ToUtf8 and FromUtf8 must convert each row in both directions to the exact bytes shown.
    const Row rows[] = {
        {"accented name", "export\xE9", "export\xC3\xA9"},
        {"euro and quotes", "\x80\x93", "\xE2\x82\xAC\xE2\x80\x9C"},
        {"ASCII", "Attendance.db", "Attendance.db"},
        {"empty", "", ""},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(XString(row.ansi).ToUtf8(), row.utf8);
        EXPECT_EQ(Bytes(XString::FromUtf8(row.utf8)), row.ansi);
    }
    // A byte that is not valid UTF-8, and a character with no single-byte form, each become '?'.
    EXPECT_EQ(Bytes(XString::FromUtf8("a\xFF"
                                      "b")),
              "a?b");
    EXPECT_EQ(Bytes(XString::FromUtf8("\xE4\xB8\xAD")), "?");
}
