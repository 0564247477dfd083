/*
 * Tests XLog's filtering, throwing and formatting through RecordingLog, a subclass that reports
 * itself open and stores the level and text of each written record. Log writes a record whose
 * level is at least the minimum, and throws the message once the level reaches the throw level.
 * LogF formats in the C locale, caps the text at MaxFormattedLength bytes and returns it even when
 * the record is filtered out.
 */
#include "foundation/XLog.h"

#include "foundation/ThrownMessage_support.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{

// Keeps what the filter lets through.
class RecordingLog : public XLog
{
public:
    using XLog::XLog;
    bool IsOpen() const override { return true; }
    // Write is reached only for records that pass the filter, so records holds exactly what would
    // be output.
    void Write(int level, const char* text) override { records.emplace_back(level, text); }

    std::vector<std::pair<int, std::string>> records;
};

TEST(XLog, LevelName_namesEveryLevelAndUnknownOthers)
{
    // Levels run from 0 to 10 in the order listed; any value outside that range gets "Unknown".
    const std::pair<int, const char*> cases[] = {
        {-1, "Unknown"}, {0, "Proprietary"}, {1, "Verbose"},  {2, "Debug"},   {3, "Time"},
        {4, "Info"},     {5, "Progress"},    {6, "Note"},     {7, "Warning"}, {8, "Error"},
        {9, "Fatal"},    {10, "None"},       {11, "Unknown"},
    };
    for (const auto& [level, name] : cases)
        EXPECT_STREQ(XLog::LevelName(level), name) << level;
}

TEST(XLog, Log_writesFromTheMinimumAndThrowsFromTheThrowLevel)
{
    const struct
    {
        int level;
        bool written;
        bool thrown;
    } cases[] = {
        {XLog::Proprietary, false, false}, {XLog::Time, false, false}, {XLog::Info, true, false},
        {XLog::Error, true, false},        {XLog::Fatal, true, true},  {XLog::None, true, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.level);
        RecordingLog log(XLog::Info, XLog::Fatal);
        int code = -1;
        const char* result = nullptr;
        // A thrown record must carry its text as the message and code 0, and a record that is not
        // thrown makes Log return the text it was given.
        EXPECT_EQ(MessageOf([&] { result = log.Log(c.level, "message"); }, &code),
                  c.thrown ? "message" : "<none>");
        if (c.thrown)
            EXPECT_EQ(code, 0);
        else
            EXPECT_STREQ(result, "message");
        // Fatal and None are both stored and thrown, so a record is written before the throw.
        EXPECT_EQ(log.records.size(), c.written ? 1U : 0U);
    }
}

TEST(XLog, LogF_formatsInTheCLocaleAndCutsAt2048Bytes)
{
    // A throw level above None means no level throws in this test.
    RecordingLog log(XLog::Verbose, XLog::None + 1);
    EXPECT_STREQ(log.LogF(XLog::Warning, "%s %d %.2f", "n", 42, 1.5), "n 42 1.50");
    ASSERT_EQ(log.records.size(), 1U);
    EXPECT_EQ(log.records[0], std::make_pair(static_cast<int>(XLog::Warning), std::string("n 42 1.50")));

    const std::string longText(3000, 'x');
    const char* text = log.LogF(XLog::Warning, "%s", longText.c_str());
    // The 3000 bytes are cut to exactly MaxFormattedLength.
    EXPECT_EQ(std::string(text), longText.substr(0, XLog::MaxFormattedLength));

    // Filtered out: formatted all the same.
    EXPECT_STREQ(log.LogF(XLog::Proprietary, "%d", 7), "7");
    // The filtered call adds no record, leaving the two from the calls above.
    EXPECT_EQ(log.records.size(), 2U);
}

} // namespace
