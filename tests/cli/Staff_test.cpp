// The staff files of a full export, written by the real program over a small generated database.
#include "cli/ExtractorExport_support.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
// The golden test compares each of these files, and the school test checks the keys in each one.
const std::vector<std::string> staffFiles = {"Staff.qef",        "StaffPhysAddr.qef", "StaffPhones.qef",
                                             "StaffDept.qef",    "StaffCon.qef",      "StaffConAddr.qef",
                                             "StaffConPhone.qef"};
}

TEST(StaffRun, theStaffFiles_areAsTheGoldenFilesHoldThem)
{
    cli::BridgeProcess bridge;
    const cli::ProcessResult result = cli::runFullExport(bridge, cli::extractorDataSource("StaffGolden"));
    ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
    for (const std::string& name : staffFiles)
    {
        SCOPED_TRACE(name);
        const std::string actual = cli::readFile(bridge.root() / "export" / name);
        // Guards against an empty golden copy letting a run that wrote nothing pass.
        EXPECT_FALSE(actual.empty());
        EXPECT_EQ(actual, cli::goldenFile("staff", name, actual));
    }
}

TEST(StaffRun, terminatedStaffAndOtherSchoolsStaff_areInNoStaffFile)
{
    // Staff 1 to 5: 2 is terminated, 3 works at school 2 only, 4 at both schools.
    struct Case
    {
        const char* school;
        std::set<std::string> staff;
    };
    // From the data above: school 1 drops 2 as terminated and 3 as school 2's only; school 2 keeps
    // 3 and 4.
    const Case cases[] = {{"1", {"1", "4", "5"}}, {"2", {"3", "4"}}};
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.school);
        cli::BridgeProcess bridge;
        const cli::ProcessResult result =
            cli::runFullExport(bridge, cli::extractorDataSource("StaffGolden"), row.school);
        ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
        // Staff.qef must hold exactly the school's staff, its first field being the staff key.
        const std::vector<std::string> members = cli::firstFields(cli::readFile(bridge.root() / "export" / "Staff.qef"));
        EXPECT_EQ(std::set<std::string>(members.begin(), members.end()), row.staff);
        // The other files may leave a member out, so in each file every first field is only
        // checked to belong to the school's set.
        for (const std::string& name : staffFiles)
            for (const std::string& key : cli::firstFields(cli::readFile(bridge.root() / "export" / name)))
                EXPECT_TRUE(row.staff.count(key)) << name << " has staff member " << key;
    }
}
