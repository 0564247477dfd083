/*
 * Tests XLogFile, which prints filtered records to standard output until Start. After Start it
 * writes a header line, a date line and an OS line to its file spec, creating the folder on
 * demand, and then appends records with CRLF endings. Other cases cover the fallback to a stamped
 * file name when the spec cannot be opened, the settings of the process-wide log, and that
 * building and destroying a log touches no file. The OS version and name helpers are checked
 * against uname.
 */
#include "foundation/XLogFile.h"

#include "support/TempFolder.h"
#include "foundation/XException.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/utsname.h>
#include <string>

namespace
{

// Digits become '9', capitals 'A', small letters 'a'; everything else stays.
std::string Shape(const std::string& text)
{
    // Reducing text to character classes lets the tests check the layout of a date or a stamped
    // name without depending on the clock; for example "Mon, Jan 5" becomes "Aaa, Aaa 9".
    std::string shape = text;
    for (char& c : shape)
        c = c >= '0' && c <= '9' ? '9' : c >= 'A' && c <= 'Z' ? 'A' : c >= 'a' && c <= 'z' ? 'a' : c;
    return shape;
}

TEST(XLogFile, BeforeStart_writesToStandardOutput)
{
    // Info is the lowest level written and Fatal the level that throws, so Debug is dropped.
    // Warning and Error get their level name in brackets, padded to the width of "Warning", while
    // Note is printed bare.
    XLogFile log(XLog::Info, XLog::Fatal);
    testing::internal::CaptureStdout();
    log.Log(XLog::Warning, "careful");
    log.Log(XLog::Note, "plain");
    log.Log(XLog::Debug, "filtered");
    log.Log(XLog::Error, "bad");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[Warning] careful\nplain\n[Error  ] bad\n");

    // Disabling suppresses even a level above the minimum.
    log.SetDisabled(true);
    testing::internal::CaptureStdout();
    log.Log(XLog::Error, "silent");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(XLogFile, Start_writesTheHeaderAndRecordsAreAppended)
{
    TempFolder folder;
    XLogFile log;
    // IsOpen turns true as soon as a spec is set, yet no folder exists until Start, so it reports
    // a configured target rather than an open file.
    EXPECT_FALSE(log.IsOpen());
    log.SetSpec(XFileSpec((folder / "logs/run.log").c_str()));
    log.SetHeader("Tarvex bridge");
    EXPECT_TRUE(log.IsOpen());
    EXPECT_FALSE(std::filesystem::exists(folder / "logs"));

    log.Start();
    log.Log(XLog::Info, "first");
    // The Fatal record is written before the throw, as the file content below shows "last" after
    // "first".
    EXPECT_THROW(log.Log(XLog::Fatal, "last"), XException);

    const std::string content = ReadRawFile(folder / "logs/run.log");
    const std::string header = "Tarvex bridge\r\n";
    ASSERT_EQ(content.substr(0, header.size()), header) << content;
    // The second line is the date; its hour may have one or two digits, so both shapes are
    // accepted.
    const std::size_t dateEnd = content.find("\r\n", header.size());
    ASSERT_NE(dateEnd, std::string::npos);
    const std::string date = Shape(content.substr(header.size(), dateEnd - header.size()));
    // "WWW, MMM DD, YYYY: HH:NN:SS AA": the hour has no leading zero.
    EXPECT_TRUE(date == "Aaa, Aaa 99, 9999: 9:99:99 AA" || date == "Aaa, Aaa 99, 9999: 99:99:99 AA") << date;
    const std::string rest = content.substr(dateEnd + 2);
    // The third line starts with the OS name; a blank line then separates the header block from
    // the records.
    EXPECT_EQ(rest.rfind("OS: Linux ", 0), 0U) << rest;
    const std::size_t osEnd = rest.find("\r\n");
    EXPECT_EQ(rest.substr(osEnd), "\r\n\r\nfirst\r\nlast\r\n");

    // A new start writes the file anew.
    log.Start();
    // Start truncates rather than appends, so the earlier record is gone.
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
    // The fallback name is three letters, a dash, fourteen digits and a three-letter extension,
    // placed in the same folder as the requested file.
    EXPECT_EQ(Shape(stamped.substr(folder.Path().size())), "aaa-99999999999999.aaa") << stamped;
    const std::string content = ReadRawFile(stamped);
    EXPECT_EQ(
        content.rfind("XLogFile::Start(): Could not open file ( 21 ): " + (folder / "run.log") + "\r\n", 0),
        0U)
        << content;
    EXPECT_NE(content.find("\r\nrecord\r\n"), std::string::npos);
}

TEST(XLogFile, ProcessLog_filtersAtInfoAndThrowsAtFatal)
{
    // XProcessLog returns one shared instance that starts unopened, with Info as its minimum level
    // and Fatal as its throw level.
    XLogFile& log = XProcessLog();
    EXPECT_EQ(&log, &XProcessLog());
    EXPECT_EQ(log.MinimumLevel(), XLog::Info);
    EXPECT_EQ(log.ThrowLevel(), XLog::Fatal);
    EXPECT_FALSE(log.IsOpen());
}

TEST(XLogFile, BuildingAndDestroying_touchesNoFile)
{
    TempFolder folder;
    {
        XLogFile log;
        log.SetSpec(XFileSpec((folder / "run.log").c_str()));
    }
    // Neither setting a spec nor the destructor may create the file or its folder.
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
}

} // namespace

TEST(XLogFile, OSVersion_isTheKernelReleaseReadOnce_andTheNameCarriesIt)
{
    utsname name{};
    ASSERT_EQ(uname(&name), 0);
    // XGetOSVersion returns a reference to text equal to uname's release field, and XGetOSName
    // prefixes that text with "Linux ".
    const XString& version = XGetOSVersion();
    EXPECT_EQ(std::string(version.CStr()), name.release);
    EXPECT_FALSE(version.IsEmpty());
    // Kept: every call gives the same text.
    EXPECT_EQ(&XGetOSVersion(), &version);
    EXPECT_EQ(std::string(XGetOSName().CStr()), "Linux " + std::string(version.CStr()));
}
