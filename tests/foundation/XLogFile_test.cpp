#include "foundation/XLogFile.h"

#include "foundation/TempFolder_support.h"
#include "foundation/XException.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

namespace
{

TEST(XLogFile, BeforeStart_writesToStandardOutput)
{
    XLogFile log(XLog::Info, XLog::Fatal);
    testing::internal::CaptureStdout();
    log.Log(XLog::Warning, "careful");
    log.Log(XLog::Note, "plain");
    log.Log(XLog::Debug, "filtered");
    log.Log(XLog::Error, "bad");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[Warning] careful\nplain\n[Error  ] bad\n");

    log.SetDisabled(true);
    testing::internal::CaptureStdout();
    log.Log(XLog::Error, "silent");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(XLogFile, Start_writesTheHeaderAndRecordsAreAppended)
{
    TempFolder folder;
    XLogFile log;
    EXPECT_FALSE(log.IsOpen());
    log.SetSpec(XFileSpec((folder / "logs/run.log").c_str()));
    log.SetHeader("Tarvex bridge");
    EXPECT_TRUE(log.IsOpen());
    EXPECT_FALSE(std::filesystem::exists(folder / "logs"));

    log.Start();
    log.Log(XLog::Info, "first");
    EXPECT_THROW(log.Log(XLog::Fatal, "last"), XException);

    const std::string content = ReadRawFile(folder / "logs/run.log");
    const std::regex shape("Tarvex bridge\r\n"
                           "(Mon|Tue|Wed|Thu|Fri|Sat|Sun), [A-Z][a-z]{2} [0-9]{2}, [0-9]{4}: [0-9]{1,2}:[0-9]{2}:[0-9]{2} (AM|PM)\r\n"
                           "OS: Linux [^\r\n]+\r\n\r\n"
                           "first\r\n"
                           "last\r\n");
    EXPECT_TRUE(std::regex_match(content, shape)) << content;

    // A new start writes the file anew.
    log.Start();
    EXPECT_EQ(ReadRawFile(folder / "logs/run.log").find("first"), std::string::npos);
}

TEST(XLogFile, UnwritableFile_fallsBackToAStampedName)
{
    TempFolder folder;
    // A folder in the way of the log file.
    std::filesystem::create_directories(folder / "run.log");
    XLogFile log;
    log.SetSpec(XFileSpec((folder / "run.log").c_str()));
    log.Start();
    log.Log(XLog::Info, "record");

    const std::string stamped = log.Spec().GetPath();
    EXPECT_TRUE(std::regex_match(stamped, std::regex(".*/run-[0-9]{14}\\.log"))) << stamped;
    const std::string content = ReadRawFile(stamped);
    EXPECT_EQ(content.rfind("XLogFile::Start(): Could not open file ( 21 ): " + (folder / "run.log") + "\r\n", 0), 0U)
        << content;
    EXPECT_NE(content.find("\r\nrecord\r\n"), std::string::npos);
}

TEST(XLogFile, BuildingAndDestroying_touchesNoFile)
{
    TempFolder folder;
    {
        XLogFile log;
        log.SetSpec(XFileSpec((folder / "run.log").c_str()));
    }
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
}

} // namespace
