/*
 * Checks that XVersion packs a dotted version string into one 32-bit value, formats it back and
 * orders versions. The expectations show major in the top 5 bits (shift 27), minor in the next 5
 * (shift 22), build in 6 bits and revision in the low 16. Parts after the fourth are ignored, and
 * a missing or non-numeric part reads as zero.
 */
#include "foundation/XVersion.h"

#include <gtest/gtest.h>

#include <string>

TEST(XVersion, parse_packsEachPartIntoItsField)
{
    struct Row
    {
        const char* text;
        unsigned major, minor, build, revision;
    };
    // A null or empty text gives all zeros, "x.2" reads its non-numeric major as 0, and a leading
    // space still gives major 8.
    const Row rows[] = {
        {"7.5.0", 7, 5, 0, 0},          {"7.5.0.0", 7, 5, 0, 0}, {"3.2.2.0", 3, 2, 2, 0},
        {"1.64", 1, 0, 0, 0},           // minor keeps its low 5 bits
        {"33.1", 1, 1, 0, 0},           // major bits above 5 fall off the top
        {"1.2.3.70000", 1, 2, 3, 4464}, // revision keeps its low 16 bits
        {"1.2.3.4.5", 1, 2, 3, 4},      {"1..3", 1, 0, 3, 0},    {"x.2", 0, 2, 0, 0},
        {" 8.1", 8, 1, 0, 0},           {"", 0, 0, 0, 0},        {nullptr, 0, 0, 0, 0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.text ? row.text : "(null)");
        const XVersion version(row.text);
        EXPECT_EQ(version.Major(), row.major);
        EXPECT_EQ(version.Minor(), row.minor);
        EXPECT_EQ(version.Build(), row.build);
        EXPECT_EQ(version.Revision(), row.revision);
    }
    // Parse returns the packed integer itself: 7 << 27 | 5 << 22, with build and revision zero.
    EXPECT_EQ(XVersion::Parse("7.5.0"), (7u << 27) | (5u << 22));
}

TEST(XVersion, format_joinsTheFirstParts)
{
    struct Row
    {
        XVersion version;
        int parts;
        const char* expected;
    };
    // Format prints at least one part and at most four, so 0 gives "7" and 9 gives four parts.
    // Zero parts are printed, not dropped, and all ones formats as each field's maximum.
    const Row rows[] = {
        {XVersion("7.5.0"), 4, "7.5.0.0"}, {XVersion("7.5.0"), 3, "7.5.0"},
        {XVersion("7.5.0"), 1, "7"},       {XVersion("7.5.0"), 0, "7"},
        {XVersion("7.5.0"), 9, "7.5.0.0"}, {XVersion("1.64"), 2, "1.0"},
        {XVersion(0u), 4, "0.0.0.0"},      {XVersion(0xFFFFFFFFu), 4, "31.31.63.65535"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.expected);
        EXPECT_STREQ(row.version.Format(row.parts).CStr(), row.expected);
    }
}

TEST(XVersion, comparison_ordersAsVersions)
{
    struct Row
    {
        const char* lower;
        const char* higher;
    };
    const Row rows[] = {
        {"7.5.0", "7.10.0"}, {"9.31.63.65535", "10.0"}, {"7.5.0.999", "7.5.1"},
        {"0", "0.0.0.1"},    {"7.4.9", "7.5.0.0"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(std::string(row.lower) + " < " + row.higher);
        EXPECT_LT(XVersion(row.lower), XVersion(row.higher));
        EXPECT_GT(XVersion(row.higher), XVersion(row.lower));
    }
    EXPECT_EQ(XVersion("7.5"), XVersion("7.5.0.0"));
}
