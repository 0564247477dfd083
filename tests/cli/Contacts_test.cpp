// The student contact files of a full export, written by the real program over a small generated database.
#include "cli/ExtractorExport_support.h"

#include <gtest/gtest.h>

#include <set>

namespace fs = std::filesystem;

namespace
{
// The contact files, which each test checks together.
const std::vector<std::string> contactFiles = {"StudentCon.qef", "ConPhysAddr.qef", "StudentConPhone.qef"};
}

TEST(ContactsRun, theContactFiles_areAsTheGoldenFilesHoldThem)
{
    cli::BridgeProcess bridge;
    // The data source is generated under its name, and the export must succeed before its files
    // are read.
    const cli::ProcessResult result = cli::runFullExport(bridge, cli::extractorDataSource("ContactsGolden"));
    ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
    for (const std::string& name : contactFiles)
    {
        SCOPED_TRACE(name);
        const std::string actual = cli::readFile(bridge.root() / "export" / name);
        EXPECT_FALSE(actual.empty());
        EXPECT_EQ(actual, cli::goldenFile("contacts", name, actual));
    }
    // Every contact belongs to a selected student of the school (odd, not every fourth, not the withdrawn 5).
    const std::set<std::string> selected = {"1", "3", "7", "9", "11", "13", "15"};
    for (const std::string& name : contactFiles)
        for (const std::string& key : cli::firstFields(cli::readFile(bridge.root() / "export" / name)))
            EXPECT_TRUE(selected.count(key)) << name << " has student " << key;
}

TEST(ContactsRun, aMissingRequiredColumn_stopsTheRunAtTheContactsFile)
{
    cli::BridgeProcess bridge;
    // Dropping RELATIONSHIPCODE makes the run exit 1 with a message naming the column and the
    // table. StudentLockers.qef, written earlier in the run, stays, and no contact file is
    // written.
    const cli::ProcessResult result = cli::runFullExport(
        bridge, cli::extractorDataSource("ContactsNoCode", "ALTER TABLE EA7RELATIONSHIPS DROP COLUMN RELATIONSHIPCODE;"));
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.out.find("Required Field does not exist : RELATIONSHIPCODE in table EA7RELATIONSHIPS"),
              std::string::npos)
        << result.out;
    EXPECT_TRUE(fs::exists(bridge.root() / "export" / "StudentLockers.qef"));
    for (const std::string& name : contactFiles)
        EXPECT_FALSE(fs::exists(bridge.root() / "export" / name)) << name;
}

TEST(ContactsRun, studentsWithoutContacts_giveEmptyFilesThatTheHeaderFileStillLists)
{
    cli::BridgeProcess bridge;
    // Deleting every row of EA7RELATIONSHIPS still lets the run succeed.
    const cli::ProcessResult result =
        cli::runFullExport(bridge, cli::extractorDataSource("ContactsNone", "DELETE FROM EA7RELATIONSHIPS;"));
    ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
    const std::string header = cli::readFile(bridge.root() / "export" / "Education Edge.QDE");
    for (const std::string& name : contactFiles)
    {
        SCOPED_TRACE(name);
        EXPECT_TRUE(fs::exists(bridge.root() / "export" / name));
        EXPECT_EQ(cli::readFile(bridge.root() / "export" / name), "");
        // The header lists each file by an #include line that ends in a carriage return and a line
        // feed.
        EXPECT_NE(header.find("#include \"" + name + "\"\r\n"), std::string::npos);
    }
}
