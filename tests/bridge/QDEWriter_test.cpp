/*
 * Tests how QDEWriter saves its run settings to SchoolConfig.xml with SaveBridgeConfig and how
 * ConfigurationChanged compares the current settings with that file. RunSettings gives a
 * TestWriter the folder, version parameter, data path, creator, school number, year and global
 * folder of a run. Most tests save with one writer, build a second writer on the same folder,
 * change one setting, and check the return value and the Informational log lines. SaveBridgeConfig
 * also moves the update date and date-time back one day before writing them. ConfigurationChanged
 * leaves the 14 elements it read in m_configElements.
 */
#include "bridge/QDEWriter.h"

#include "bridge/TestWriter_support.h"
#include "foundation/TempFolder_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{
// The config functions take the folder as an XFileSpec.
XFileSpec Spec(const TempFolder& folder)
{
    return XFileSpec(folder.Path().c_str());
}

// XTime takes milliseconds since midnight: 14:03:09 gives ((14*60+3)*60+9)*1000 = 50,589,000.
XDateTime At(const XDate& date, int hour, int minute, int second)
{
    return XDateTime(date, XTime(((hour * 60 + minute) * 60 + second) * 1000));
}

// A writer with the settings of a run in the folder, as the engine has them when the connection starts.
struct RunSettings
{
    explicit RunSettings(const TempFolder& folder)
    {
        params = {{"appVersion_", "3.2.2.0"}, {"dsn", "Source"}};
        // The writer keeps using this map after UseParams, since the version case changes
        // params["appVersion_"] later and that change is seen. params is therefore declared before
        // writer, so it is built first and outlives it.
        writer.UseParams(params);
        writer.m_qdeFolder = Spec(folder);
        writer.m_creator = "tarvex_de";
        writer.m_schoolNumber = "12";
        writer.m_schoolYear = "2014";
        writer.m_globalFolder.SetPath("/srv/host/cache/");
        // dataPath, not the "dsn" parameter, is what the LastDSN comparison sees, as the data
        // source case shows.
        writer.dataPath = "Source";
    }
    ParamMap params;
    TestWriter writer;
};
} // namespace

TEST(QDEWriter, SaveBridgeConfig_writesTheFile_withTheDayBeforeTheUpdate)
{
    TempFolder folder;
    RunSettings run(folder);
    // An update date of the 5th is saved as the 4th, and the date-time keeps its time while also
    // moving back a day.
    run.writer.m_updateDate = Ymd(2014, 10, 5);
    run.writer.m_updateDateTime = At(Ymd(2014, 10, 5), 14, 3, 9);
    run.writer.SaveBridgeConfig();

    // One line per setting in name order. Log level 7 is written although this test never sets it,
    // and settings with no value get empty attributes.
    EXPECT_EQ(ReadRawFile(folder / "SchoolConfig.xml"),
              "<SchoolConfig>\r\n"
              "<GlobalFolder GlobalFolderValue=\"/srv/host/cache/\"/>\r\n"
              "<LastBridgeLogLevel LastBridgeLogLevelValue=\"7\"/>\r\n"
              "<LastBridgeVersion LastBridgeVersionValue=\"3.2.2.0\"/>\r\n"
              "<LastDSN LastDSNValue=\"Source\"/>\r\n"
              "<LastDistrict LastDistrictValue=\"\"/>\r\n"
              "<LastMasterFile LastMasterFileValue=\"\"/>\r\n"
              "<LastMasterFolder LastMasterFolderValue=\"\"/>\r\n"
              "<LastSchoolNumber LastSchoolNumberValue=\"12\"/>\r\n"
              "<LastSchoolYear LastSchoolYearValue=\"2014\"/>\r\n"
              "<LastSecurityFile LastSecurityFileValue=\"\"/>\r\n"
              "<Ormel OrmelValue=\"tarvex_de\"/>\r\n"
              "<OverlapInDays OverlapValue=\"\"/>\r\n"
              "<UpdateDate UpdateDateValue=\"04-Oct-2014\"/>\r\n"
              "<UpdateDateTime UpdateDateTimeValue=\"04-Oct-2014 14:03:09\"/>\r\n"
              "</SchoolConfig>\r\n");
    // Saving empties m_configElements.
    EXPECT_EQ(run.writer.m_configElements.Count(), 0u);
    // The one-day shift also changes the writer's own m_updateDate, not just the file.
    EXPECT_EQ(run.writer.m_updateDate, Ymd(2014, 10, 4));
    EXPECT_EQ(ReadUpdateDate(Spec(folder)), Ymd(2014, 10, 4));
    EXPECT_EQ(ReadUpdateDateTime(Spec(folder)), At(Ymd(2014, 10, 4), 14, 3, 9));
}

TEST(QDEWriter, SaveBridgeConfig_updateValues)
{
    const struct
    {
        const char* name;
        XDate date;
        XDateTime dateTime;
        const char* savedDate;
        const char* savedDateTime;
    } cases[] = {
        {"a full export alone on a first run", XDate(), XDateTime(), "", ""},
        {"the date from the date and time", XDate(), At(Ymd(2014, 10, 5), 8, 0, 0), "04-Oct-2014",
         "04-Oct-2014 8:00:00"},
        {"day 0 counts as no date", XDate(0), At(Ymd(2014, 3, 1), 23, 59, 59), "28-Feb-2014",
         "28-Feb-2014 23:59:59"},
        {"a date without a time writes no date and time", Ymd(2014, 1, 1), XDateTime(), "31-Dec-2013", ""},
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.name);
        TempFolder folder;
        RunSettings run(folder);
        run.writer.m_updateDate = row.date;
        run.writer.m_updateDateTime = row.dateTime;
        run.writer.SaveBridgeConfig();
        const std::string file = ReadRawFile(folder / "SchoolConfig.xml");
        EXPECT_NE(file.find(std::string("<UpdateDate UpdateDateValue=\"") + row.savedDate + "\"/>\r\n"),
                  std::string::npos)
            << file;
        EXPECT_NE(
            file.find(std::string("<UpdateDateTime UpdateDateTimeValue=\"") + row.savedDateTime + "\"/>\r\n"),
            std::string::npos)
            << file;
    }
}

TEST(QDEWriter, ConfigurationChanged_logsEachComparedSettingThatDiffers_letterCaseIgnored)
{
    const struct
    {
        const char* name;
        std::function<void(RunSettings&)> change;
        // The expected log text, which is also the line format "<Name> Changed. Old=<saved>
        // new=<current>".
        std::string lines; // empty: unchanged
    } cases[] = {
        {"nothing", [](RunSettings&) {}, ""},
        {"school", [](RunSettings& r) { r.writer.m_schoolNumber = "13"; }, "School Changed. Old=12 new=13"},
        {"year", [](RunSettings& r) { r.writer.m_schoolYear = "2015"; }, "Year Changed. Old=2014 new=2015"},
        {"creator", [](RunSettings& r) { r.writer.m_creator = "other"; },
         "Ormel Changed. Old=tarvex_de new=other"},
        {"data source", [](RunSettings& r) { r.writer.dataPath = "Elsewhere"; },
         "DSN Changed. Old=Source new=Elsewhere"},
        {"version", [](RunSettings& r) { r.params["appVersion_"] = "3.2.3.0"; },
         "Version Changed. Old=3.2.2.0 new=3.2.3.0"},
        {"data source in capitals", [](RunSettings& r) { r.writer.dataPath = "SOURCE"; }, ""},
        {"creator in capitals", [](RunSettings& r) { r.writer.m_creator = "TARVEX_DE"; }, ""},
        {"the global folder is not compared",
         [](RunSettings& r) { r.writer.m_globalFolder.SetPath("/elsewhere/"); }, ""},
        {"the overlap is not compared", [](RunSettings& r) { r.writer.m_overlapDays = "4"; }, ""},
        {"the update date is not compared", [](RunSettings& r) { r.writer.m_updateDate = Ymd(2001, 1, 1); },
         ""},
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.name);
        TempFolder folder;
        {
            RunSettings first(folder);
            first.writer.SaveBridgeConfig();
        }
        RunSettings second(folder);
        row.change(second);
        // ConfigurationChanged returns true exactly when it logs a difference, because an intact
        // file is used in every case.
        EXPECT_EQ(second.writer.ConfigurationChanged(), !row.lines.empty());
        EXPECT_EQ(second.writer.Out(), row.lines.empty() ? "" : LogLine("Informational", "", row.lines));
        // All 14 elements of the file stay in m_configElements after the comparison.
        EXPECT_EQ(second.writer.m_configElements.Count(), 14u);
    }
}

TEST(QDEWriter, ConfigurationChanged_comparesTheStoredDistrictAndFiles_andLogsEveryDifference)
{
    TempFolder folder;
    WriteRawFile(folder / "SchoolConfig.xml", "<SchoolConfig>\r\n"
                                              "<GlobalFolder GlobalFolderValue=\"\"/>\r\n"
                                              "<LastBridgeLogLevel LastBridgeLogLevelValue=\"7\"/>\r\n"
                                              "<LastBridgeVersion LastBridgeVersionValue=\"3.2.2.0\"/>\r\n"
                                              "<LastDSN LastDSNValue=\"Source\"/>\r\n"
                                              "<LastDistrict LastDistrictValue=\"North\"/>\r\n"
                                              "<LastMasterFile LastMasterFileValue=\"/m/file\"/>\r\n"
                                              "<LastMasterFolder LastMasterFolderValue=\"/m/\"/>\r\n"
                                              "<LastSchoolNumber LastSchoolNumberValue=\"ABC\"/>\r\n"
                                              "<LastSchoolYear LastSchoolYearValue=\"2014\"/>\r\n"
                                              "<LastSecurityFile LastSecurityFileValue=\"/s\"/>\r\n"
                                              "<Ormel OrmelValue=\"tarvex_de\"/>\r\n"
                                              "<OverlapInDays OverlapValue=\"\"/>\r\n"
                                              "<UpdateDate UpdateDateValue=\"\"/>\r\n"
                                              "<UpdateDateTime UpdateDateTimeValue=\"\"/>\r\n"
                                              "</SchoolConfig>\r\n");
    RunSettings run(folder);
    // "abc" matches the saved "ABC" because case is ignored, so school brings no line here.
    run.writer.m_schoolNumber = "abc";
    EXPECT_TRUE(run.writer.ConfigurationChanged());
    // In the file's order.
    EXPECT_EQ(run.writer.Out(), LogLine("Informational", "", "District Changed. Old=North new=") +
                                    LogLine("Informational", "", "MasterFile Changed. Old=/m/file new=") +
                                    LogLine("Informational", "", "MasterFolder Changed. Old=/m/ new=") +
                                    LogLine("Informational", "", "Security File Changed. Old=/s new="));
}

TEST(QDEWriter, ConfigurationChanged_anIncompleteFile_countsAsChangedWithoutALine)
{
    const struct
    {
        const char* name;
        std::function<std::string(std::string)> edit;
    } cases[] = {
        {"no file", nullptr},
        {"an empty file", [](std::string) { return std::string(); }},
        {"thirteen settings",
         [](std::string file)
         {
             // Removes the OverlapInDays element together with its line ending, leaving 13
             // settings.
             const std::size_t at = file.find("<OverlapInDays");
             return file.erase(at, file.find('\n', at) + 1 - at);
         }},
        {"a setting under another attribute",
         [](std::string file)
         {
             // 21 is the length of "LastSchoolNumberValue", so the whole attribute name is
             // swapped.
             file.replace(file.find("LastSchoolNumberValue"), 21, "SchoolNumberValue");
             return file;
         }},
        {"cut inside the last value", [](std::string file) { return file.substr(0, file.find("14:03")); }},
        {"another root",
         [](std::string file)
         {
             // 14 is the length of "<SchoolConfig>", so only the opening root tag is renamed.
             file.replace(0, 14, "<SchoolConfig2>");
             return file;
         }},
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.name);
        TempFolder folder;
        {
            RunSettings first(folder);
            first.writer.m_updateDateTime = At(Ymd(2014, 10, 5), 14, 3, 9);
            first.writer.SaveBridgeConfig();
        }
        const std::string saved = ReadRawFile(folder / "SchoolConfig.xml");
        if (row.edit)
            WriteRawFile(folder / "SchoolConfig.xml", row.edit(saved));
        else
            std::remove((folder / "SchoolConfig.xml").c_str());
        RunSettings second(folder);
        // Every incomplete or missing file counts as changed, but none of them logs a line.
        EXPECT_TRUE(second.writer.ConfigurationChanged());
        EXPECT_EQ(second.writer.Out(), "");
    }
}

TEST(QDEWriter, SaveBridgeConfig_valuesWithMarkupSurvive_andCountAsUnchanged)
{
    TempFolder folder;
    {
        RunSettings first(folder);
        // &, quotes and angle brackets must survive escaping on write and unescaping on read.
        first.writer.m_creator = "A & B \"quoted\" <x>";
        first.writer.m_schoolNumber = "O'Neil & Sons";
        first.writer.SaveBridgeConfig();
    }
    RunSettings second(folder);
    second.writer.m_creator = "a & b \"QUOTED\" <X>";
    second.writer.m_schoolNumber = "O'Neil & Sons";
    // The creator matches ignoring case even with markup in it, so nothing counts as changed.
    EXPECT_FALSE(second.writer.ConfigurationChanged());
    EXPECT_EQ(second.writer.Out(), "");
}
