/*
 * Tests the helpers that keep a sorted list of school settings and move it to and from
 * SchoolConfig.xml. MakeSchoolConfigElement builds an element for a SchoolSetting.
 * SetSchoolConfigElement keeps one element per name in byte order, WriteSchoolConfig writes one
 * escaped line per element inside a SchoolConfig root, and ReadSchoolConfig fills a list back from
 * the file. ReadUpdateDate, ReadUpdateDateTime, ReadOverlapInDays and ReadGlobalFolder each read
 * one setting directly. OwnedList frees whatever elements a test leaves in its list. The tests
 * cover round trips, duplicate and malformed lines, files cut at every length, missing files, and
 * a write that fails under a file size limit.
 */
#include "bridge/SchoolConfigElement.h"

#include "support/TempFolder.h"
#include "foundation/ThrownMessage_support.h"
#include "foundation/XTextFile.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace
{
using Pairs = std::vector<std::pair<std::string, std::string>>;

// Name and value of every element, in list order.
Pairs Contents(const SchoolConfigList& list)
{
    // Copies names and values into std::string so lists can be compared with ==.
    Pairs pairs;
    for (const SchoolConfigElement* element : list)
        pairs.emplace_back(std::string(element->GetName().View()), std::string(element->GetValue().View()));
    return pairs;
}

// The list of all fourteen settings with the value "v<index>".
void FillAll(SchoolConfigList& list)
{
    // Inserts from the last setting down to index 0. The list still ends up sorted, which shows
    // that SetSchoolConfigElement sorts instead of appending.
    for (int i = SchoolSettingCount - 1; i >= 0; --i)
        SetSchoolConfigElement(list, MakeSchoolConfigElement(static_cast<SchoolSetting>(i),
                                                             XString(("v" + std::to_string(i)).c_str())));
}

struct OwnedList
{
    // The list uses SchoolConfigElement::Compare, the same ordering SetSchoolConfigElement relies
    // on.
    SchoolConfigList list{SchoolConfigListGrowStep, SchoolConfigElement::Compare};
    // Safe after an explicit DeleteSchoolConfigElements, which leaves the list empty.
    ~OwnedList() { DeleteSchoolConfigElements(&list); }
};

XFileSpec Spec(const TempFolder& folder)
{
    return XFileSpec(folder.Path().c_str());
}

// Setting i holds "v<i>", and name order here matches the enum order 0 to 13.
const std::string allSettingsFile = "<SchoolConfig>\r\n"
                                    "<GlobalFolder GlobalFolderValue=\"v0\"/>\r\n"
                                    "<LastBridgeLogLevel LastBridgeLogLevelValue=\"v1\"/>\r\n"
                                    "<LastBridgeVersion LastBridgeVersionValue=\"v2\"/>\r\n"
                                    "<LastDSN LastDSNValue=\"v3\"/>\r\n"
                                    "<LastDistrict LastDistrictValue=\"v4\"/>\r\n"
                                    "<LastMasterFile LastMasterFileValue=\"v5\"/>\r\n"
                                    "<LastMasterFolder LastMasterFolderValue=\"v6\"/>\r\n"
                                    "<LastSchoolNumber LastSchoolNumberValue=\"v7\"/>\r\n"
                                    "<LastSchoolYear LastSchoolYearValue=\"v8\"/>\r\n"
                                    "<LastSecurityFile LastSecurityFileValue=\"v9\"/>\r\n"
                                    "<Ormel OrmelValue=\"v10\"/>\r\n"
                                    "<OverlapInDays OverlapValue=\"v11\"/>\r\n"
                                    "<UpdateDate UpdateDateValue=\"v12\"/>\r\n"
                                    "<UpdateDateTime UpdateDateTimeValue=\"v13\"/>\r\n"
                                    "</SchoolConfig>\r\n";
} // namespace

TEST(SchoolConfigElement, SetSchoolConfigElement_keepsOneElementPerNameInByteOrder)
{
    OwnedList owned;
    SetSchoolConfigElement(owned.list, MakeSchoolConfigElement(SchoolSetting::UpdateDate, "a"));
    SetSchoolConfigElement(owned.list, MakeSchoolConfigElement(SchoolSetting::Ormel, "b"));
    SetSchoolConfigElement(owned.list, MakeSchoolConfigElement(SchoolSetting::LastDSN, "c"));
    // A second Ormel replaces "b" with "d" instead of adding an element.
    SetSchoolConfigElement(owned.list, MakeSchoolConfigElement(SchoolSetting::Ormel, "d"));
    // Capitals sort before small letters: LastDSN before LastDistrict.
    SetSchoolConfigElement(owned.list, MakeSchoolConfigElement(SchoolSetting::LastDistrict, "e"));
    EXPECT_EQ(Contents(owned.list),
              (Pairs{{"LastDSN", "c"}, {"LastDistrict", "e"}, {"Ormel", "d"}, {"UpdateDate", "a"}}));
    // Index 2 is Ormel, whose value attribute is "OrmelValue".
    EXPECT_EQ(std::string(owned.list[2]->GetValueName().View()), "OrmelValue");

    DeleteSchoolConfigElements(&owned.list);
    EXPECT_EQ(owned.list.Count(), 0u);
    // A null list is accepted.
    DeleteSchoolConfigElements(nullptr);
}

TEST(SchoolConfigElement, WriteSchoolConfig_writesTheLinesInNameOrder)
{
    TempFolder folder;
    OwnedList owned;
    FillAll(owned.list);
    WriteSchoolConfig(owned.list, Spec(folder));
    EXPECT_EQ(ReadRawFile(folder / "SchoolConfig.xml"), allSettingsFile);
    // The write leaves no temporary file behind.
    EXPECT_EQ(FileNames(folder.Path()), std::vector<std::string>{"SchoolConfig.xml"});
}

TEST(SchoolConfigElement, ReadSchoolConfig_readsBackWhatWasWritten_escapedCharactersIncluded)
{
    // "a&amp;b" must come back unchanged, so an existing & is escaped again. The values also
    // include backslashes, bytes above 0x7F and an empty value.
    const std::string values[] = {"Tom & Jerry", "say \"hi\"", "<b>",       "it's", "a&amp;b",
                                  "/srv/cache/", "C:\\x y",    "\xE9t\xE9", ""};
    TempFolder folder;
    for (const std::string& value : values)
    {
        SCOPED_TRACE(value);
        OwnedList written;
        FillAll(written.list);
        SetSchoolConfigElement(written.list, MakeSchoolConfigElement(SchoolSetting::Ormel, value.c_str()));
        // Every pass writes to the same folder, so each write replaces the previous file.
        WriteSchoolConfig(written.list, Spec(folder));

        OwnedList read;
        ReadSchoolConfig(read.list, Spec(folder));
        EXPECT_EQ(Contents(read.list), Contents(written.list));
    }
    OwnedList written;
    SetSchoolConfigElement(written.list, MakeSchoolConfigElement(SchoolSetting::Ormel, "A & B \"C\" <D>"));
    WriteSchoolConfig(written.list, Spec(folder));
    // &, double quotes, < and > are written as entities.
    EXPECT_EQ(
        ReadRawFile(folder / "SchoolConfig.xml"),
        "<SchoolConfig>\r\n<Ormel OrmelValue=\"A &amp; B &quot;C&quot; &lt;D&gt;\"/>\r\n</SchoolConfig>\r\n");
}

TEST(SchoolConfigElement, Readers_takeTheRightLine_andOnlyUnderTheirOwnAttribute)
{
    TempFolder folder;
    WriteRawFile(folder / "SchoolConfig.xml",
                 "<SchoolConfig>\r\n"
                 "<UpdateDate UpdateDateValue=\"01-Sep-2014\"/>\r\n"
                 "<UpdateDate UpdateDateValue=\"04-Oct-2014\"/>\r\n"
                 "<UpdateDate Other=\"05-Oct-2014\" UpdateDateValue=\"06-Oct-2014\"/>\r\n"
                 "<UpdateDateTime UpdateDateTimeValue=\"04-Oct-2014 9:05:03\"/>\r\n"
                 "<OverlapInDays OverlapValue=\"3\"/>\r\n"
                 "<OverlapInDays OverlapValue=\"4\"/>\r\n"
                 "<GlobalFolder GlobalFolderValue=\"/srv/old/\"/>\r\n"
                 "<GlobalFolder GlobalFolderValue=\"C:\\Host\\Cache\\\"/>\r\n"
                 "<updatedate UpdateDateValue=\"07-Oct-2014\"/>\r\n"
                 "</SchoolConfig>\r\n");
    // The third UpdateDate line has another attribute first and the last line's lowercase tag does
    // not match, so the date comes from the second line.
    EXPECT_EQ(ReadUpdateDate(Spec(folder)), XDate("YYYY-MM-DD", "2014-10-04"));
    EXPECT_EQ(ReadUpdateDateTime(Spec(folder)),
              XDateTime(XDate("YYYY-MM-DD", "2014-10-04"), XTime(((9 * 60 + 5) * 60 + 3) * 1000)));
    // ReadOverlapInDays keeps the first of its two lines, while ReadGlobalFolder below takes the
    // second.
    EXPECT_EQ(std::string(ReadOverlapInDays(Spec(folder)).View()), "3");
    // The path object turns backslashes into forward slashes.
    EXPECT_EQ(std::string(ReadGlobalFolder(Spec(folder)).GetPath()), "C:/Host/Cache/");

    OwnedList owned;
    ReadSchoolConfig(owned.list, Spec(folder));
    // ReadSchoolConfig keeps the later value for a repeated name, and it stores the GlobalFolder
    // value with its backslashes intact.
    EXPECT_EQ(Contents(owned.list), (Pairs{{"GlobalFolder", "C:\\Host\\Cache\\"},
                                           {"OverlapInDays", "4"},
                                           {"UpdateDate", "04-Oct-2014"},
                                           {"UpdateDateTime", "04-Oct-2014 9:05:03"}}));
}

TEST(SchoolConfigElement, Readers_giveEmptyResults_forFilesWithoutTheSettings)
{
    const struct
    {
        const char* name;
        const char* content; // null: no file
    } cases[] = {
        {"no file", nullptr},
        {"an empty file", ""},
        {"another root", "<Config>\r\n<UpdateDate UpdateDateValue=\"04-Oct-2014\"/>\r\n</Config>\r\n"},
        {"an unparsable date", "<SchoolConfig>\r\n<UpdateDate UpdateDateValue=\"yesterday\"/>\r\n"
                               "<UpdateDateTime UpdateDateTimeValue=\"soon\"/>\r\n</SchoolConfig>\r\n"},
        {"an unparsable date after a good one",
         "<SchoolConfig>\r\n<UpdateDate UpdateDateValue=\"04-Oct-2014\"/>\r\n"
         "<UpdateDate UpdateDateValue=\"\"/>\r\n</SchoolConfig>\r\n"},
        {"binary junk", "\x01\x02\xFF<\xFE=\"\r\n\0<"},
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.name);
        TempFolder folder;
        if (row.content)
            WriteRawFile(folder / "SchoolConfig.xml", row.content);
        EXPECT_TRUE(ReadUpdateDate(Spec(folder)).IsEmpty());
        EXPECT_TRUE(ReadUpdateDateTime(Spec(folder)).IsEmpty());
        EXPECT_TRUE(ReadOverlapInDays(Spec(folder)).IsEmpty());
        EXPECT_TRUE(ReadGlobalFolder(Spec(folder)).IsEmpty());
    }
    // Reading a missing file leaves it behind empty.
    TempFolder folder;
    // Reading a missing file creates it empty.
    ReadUpdateDate(Spec(folder));
    EXPECT_TRUE(RawExists(folder / "SchoolConfig.xml"));
    EXPECT_EQ(ReadRawFile(folder / "SchoolConfig.xml"), "");
}

TEST(SchoolConfigElement, ReadGlobalFolder_refusesARelativePath)
{
    TempFolder folder;
    WriteRawFile(folder / "SchoolConfig.xml",
                 "<SchoolConfig>\r\n<GlobalFolder GlobalFolderValue=\"./cache\"/>\r\n</SchoolConfig>\r\n");
    // ReadGlobalFolder throws on a relative path instead of returning an empty result.
    EXPECT_EQ(MessageOf([&] { ReadGlobalFolder(Spec(folder)); }), "No support for relative paths: ./cache");
}

TEST(SchoolConfigElement, ReadSchoolConfig_aFileCutAnywhere_givesOnlyWholeValues)
{
    TempFolder folder;
    OwnedList full;
    FillAll(full.list);
    const Pairs all = Contents(full.list);
    // Tries every prefix of the full file, from zero bytes to all of it.
    for (std::size_t length = 0; length <= allSettingsFile.size(); ++length)
    {
        SCOPED_TRACE(length);
        WriteRawFile(folder / "SchoolConfig.xml", allSettingsFile.substr(0, length));
        OwnedList read;
        // The list is filled beforehand so the test can confirm that ReadSchoolConfig empties it
        // before reading.
        FillAll(read.list); // the list is emptied first
        ReadSchoolConfig(read.list, Spec(folder));
        const Pairs got = Contents(read.list);
        // A cut inside a value loses that element; everything read is whole and in order.
        ASSERT_LE(got.size(), all.size());
        // The result must be a leading part of the full list: whole values in order, with nothing
        // half read.
        EXPECT_EQ(got, Pairs(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(got.size())));
        if (length == allSettingsFile.size())
        {
            EXPECT_EQ(got.size(), all.size());
        }
    }
}

TEST(SchoolConfigElement, ReadSchoolConfig_skipsMalformedLines)
{
    TempFolder folder;
    WriteRawFile(folder / "SchoolConfig.xml", "<SchoolConfig>\r\n"
                                              "<Ormel/>\r\n"
                                              "<LastDSN LastDSNValue=\"unclosed/>\r\n"
                                              "<LastSchoolYear LastSchoolYearValue=\"2014\"/>\r\n"
                                              "<Unknown UnknownValue=\"x\"/>\r\n"
                                              "<LastSchoolNumber Wrong=\"9\"/>\r\n"
                                              "<<<>>>\r\n"
                                              "<LastSchoolNumber LastSchoolNumberValue=\"12\"/>\r\n"
                                              "</SchoolConfig>\r\n");
    OwnedList owned;
    ReadSchoolConfig(owned.list, Spec(folder));
    EXPECT_EQ(Contents(owned.list), (Pairs{{"LastSchoolNumber", "12"}, {"LastSchoolYear", "2014"}}));
}

namespace
{
// Lets files grow only to a few bytes while it lives; a write past that fails instead of raising SIGXFSZ.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        // Saves the current file size limit so the destructor can restore it.
        getrlimit(RLIMIT_FSIZE, &m_saved);
        // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending the
        // process.
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        // Lowers only the soft limit; the hard limit stays as saved.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        // Restores the limit before the signal handler, the reverse of the setup order.
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_handler);
    }

private:
    rlimit m_saved{};
    void (*m_handler)(int);
};
} // namespace

TEST(SchoolConfigElement, WriteSchoolConfig_aFailedWrite_leavesThePreviousFile)
{
    TempFolder folder;
    const std::string previous = "<SchoolConfig>\r\n<Ormel OrmelValue=\"old\"/>\r\n</SchoolConfig>\r\n";
    // Written before the limit takes effect.
    WriteRawFile(folder / "SchoolConfig.xml", previous);
    OwnedList owned;
    FillAll(owned.list);
    {
        // 100 bytes is far smaller than the fourteen-line file, so the write must fail.
        FileSizeLimit limit(100);
        EXPECT_NE(MessageOf([&] { WriteSchoolConfig(owned.list, Spec(folder)); }), "<none>");
    }
    // The failed write leaves the earlier file's bytes untouched and no temporary file in the
    // folder.
    EXPECT_EQ(ReadRawFile(folder / "SchoolConfig.xml"), previous);
    EXPECT_EQ(FileNames(folder.Path()), std::vector<std::string>{"SchoolConfig.xml"});
}
