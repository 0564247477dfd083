/*
 * Tests EngineString, a text holder filled by the engine's printf. An empty holder keeps no buffer
 * yet reads as "", the engine's quoting conversions apply, and it can be assigned from its own
 * text and moved.
 */
#include "libraries/sqlitewrapper/cpp/EngineString.h"

#include <gtest/gtest.h>

TEST(EngineString, readsAsEmptyWithoutText)
{
    sqlite::EngineString text;
    EXPECT_STREQ(text.CStr(), "");
    EXPECT_EQ(text.Get(), nullptr);
    // Assigning empty text keeps no buffer rather than an empty one.
    text.Assign("");
    EXPECT_EQ(text.Get(), nullptr);
    text.Assign(nullptr);
    EXPECT_TRUE(text.IsEmpty());
}

TEST(EngineString, formatsWithTheEnginesQuotingConversions)
{
    struct Row
    {
        const char* format;
        const char* argument;
        const char* expected;
    };
    constexpr Row rows[] = {
        {"'%q'", "O'Brien", "'O''Brien'"},          {"%Q", "it's", "'it''s'"},    {"%Q", nullptr, "NULL"},
        {"\"%w\"", "odd\"name", "\"odd\"\"name\""}, {"%s", "caf\xE9", "caf\xE9"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.format);
        sqlite::EngineString text;
        text.Format(row.format, row.argument);
        EXPECT_STREQ(text.CStr(), row.expected);
    }
}

TEST(EngineString, assignsFromItsOwnTextAndMoves)
{
    sqlite::EngineString text("Attendance.db");
    // The source points four bytes into the holder's own buffer.
    text.Assign(text.CStr() + 4);
    EXPECT_STREQ(text.CStr(), "ndance.db");

    sqlite::EngineString moved(std::move(text));
    EXPECT_STREQ(moved.CStr(), "ndance.db");
    // The moved-from holder is left with no buffer.
    EXPECT_EQ(text.Get(), nullptr);
}
