// The section files of a full export, written by the real program over a small generated database.
#include "cli/ExtractorExport_support.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
// Each of the four files must be non-empty, match its golden copy, and have its header given in
// the QDE file.
const std::vector<std::string> sectionFiles = {"Tumbles.qef", "Sections.qef", "SectionSchedule.qef",
                                               "SectionStaff.qef"};
}

TEST(SectionsRun, theSectionFiles_areAsTheGoldenFilesHoldThem_inTheirPlacesOfTheRun)
{
    cli::BridgeProcess bridge;
    const cli::ProcessResult result = cli::runFullExport(bridge, cli::extractorDataSource("SectionsGolden"));
    ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
    // With (?s) the leading and trailing .* span newlines, so other output may come before and
    // after, but these eight lines must appear together and in this order, the four section
    // readings between the bell schedule and the student demographics.
    EXPECT_TRUE(cli::matches(cli::answerLines(result.out), "(?s).*inc_progress\tReading Bell Schedule...\n"
                                                             "inc_progress\tReading Tumbles...\n"
                                                             "inc_progress\tReading Rooms...\n"
                                                             "inc_progress\tReading Terms...\n"
                                                             "inc_progress\tReading Sections...\n"
                                                             "inc_progress\tReading Section Schedules...\n"
                                                             "inc_progress\tReading Section Teachers...\n"
                                                             "inc_progress\tReading Student Demographics...\n.*"))
        << result.out;
    for (const std::string& name : sectionFiles)
    {
        SCOPED_TRACE(name);
        const std::string actual = cli::readFile(bridge.root() / "export" / name);
        // An empty file fails even when the golden copy is empty too, so a run that writes nothing
        // cannot pass.
        EXPECT_FALSE(actual.empty());
        EXPECT_EQ(actual, cli::goldenFile("sections", name, actual));
    }
    // Year 2 has one calendar session: the sections name it.
    const std::string qde = cli::readFile(bridge.root() / "export" / "Education Edge.QDE");
    // Sections.qef ends in SecCalRef here; the next test shows that column going when there are
    // two calendar sessions.
    const std::pair<const char*, const char*> headers[] = {
        {"Tumbles.qef", "TumKey\tTumPerRef\tTumPerOrder"},
        {"Sections.qef", "SecKey\tSecCrsRef\tSecName\tSecCalRef"},
        {"SectionSchedule.qef", "SecKey\tSecCrsRef\tSecTermRef\tSecDayRef\tSecPerRef\tSecRoomRef"},
        {"SectionStaff.qef", "SecKey\tSecStaffRef"}};
    for (const auto& [file, header] : headers)
        EXPECT_EQ(cli::headerRecord(qde, file), header) << file;
}

TEST(SectionsRun, aSecondCalendarSession_dropsTheSectionsCalendarColumn)
{
    cli::BridgeProcess bridge;
    // The extra SQL adds session 7190, with no academic year, and one schedule date for it, on top
    // of the SectionsGolden data.
    const cli::ProcessResult result = cli::runFullExport(
        bridge, cli::extractorDataSource("SectionsTwoSessions",
                                         "INSERT INTO EA7SESSIONS (EA7SESSIONSID, EA7ACADEMICYEARSID) VALUES (7190, NULL);"
                                         "INSERT INTO EA7SCHEDULEDATES (EA7SCHEDULEDATESID, EA7SESSIONSID, SCHEDULEDATE) "
                                         "VALUES (7190, 7190, '2015-07-06');"));
    ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
    const std::string qde = cli::readFile(bridge.root() / "export" / "Education Edge.QDE");
    EXPECT_EQ(cli::headerRecord(qde, "Sections.qef"), "SecKey\tSecCrsRef\tSecName");
    const std::string sections = cli::readFile(bridge.root() / "export" / "Sections.qef");
    // The literal is split after \xE7 because a hex escape runs on through every following hex
    // digit and would swallow the a; the records are 7101, 7102 and 7104, the keys the next test
    // expects for school 1, each ending in \r\n.
    EXPECT_EQ(sections, "7101\t7101\tAlgebra I\r\n7102\t7102\tFran\xE7" "ais 9e\r\n7104\t7101\tAlgebra I\r\n");
}

// One run without a school gives reference files; each school's run must then put exactly its own
// keys in Sections.qef and no others in SectionStaff.qef, while Tumbles.qef and
// SectionSchedule.qef equal the reference run's byte for byte.
TEST(SectionsRun, theTimetableFiles_holdEverySchoolsClasses_theSectionFilesOnlyTheSchoolsOwn)
{
    struct Case
    {
        const char* school;
        std::set<std::string> sections;
    };
    const Case cases[] = {{"1", {"7101", "7102", "7104"}}, {"2", {"7103"}}};
    cli::BridgeProcess first;
    // This process stays alive through the loop so its export folder can still be read in each
    // comparison.
    ASSERT_EQ(cli::runFullExport(first, cli::extractorDataSource("SectionsGolden")).exitCode, 0);
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.school);
        cli::BridgeProcess bridge;
        const cli::ProcessResult result =
            cli::runFullExport(bridge, cli::extractorDataSource("SectionsGolden"), row.school);
        ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
        const std::filesystem::path folder = bridge.root() / "export";
        const std::vector<std::string> sections = cli::firstFields(cli::readFile(folder / "Sections.qef"));
        EXPECT_EQ(std::set<std::string>(sections.begin(), sections.end()), row.sections);
        // Only a subset check: a section may have no staff line, but no other school's section may
        // have one.
        for (const std::string& key : cli::firstFields(cli::readFile(folder / "SectionStaff.qef")))
            EXPECT_TRUE(row.sections.count(key)) << key;
        for (const char* name : {"Tumbles.qef", "SectionSchedule.qef"})
            EXPECT_EQ(cli::readFile(folder / name), cli::readFile(first.root() / "export" / name)) << name;
    }
}
