// The run of the real program against a synthetic source database through the private ODBC configuration.
#include "cli/BridgeProcess_support.h"

#include "OdbcTestConfiguration.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using cli::BridgeProcess;
using cli::ProcessResult;
namespace fs = std::filesystem;

namespace
{
// The folder of this source file, taken from __FILE__ up to its last '/', with golden/ appended;
// it relies on '/' being the separator in __FILE__.
const std::string goldenFolder = std::string(__FILE__).substr(0, std::string(__FILE__).rfind('/')) + "/golden/";

// The five student files: each is compared with its golden file and checked for the other school's
// students.
const std::vector<std::string> studentFiles = {"Students.qef", "StudentPhysAddr.qef", "StudentPhones.qef",
                                               "StudentTransport.qef", "StudentLockers.qef"};

// A small database of its own per data source name, generated once per test program.
std::string dataSource(const std::string& name, int students, const std::string& extraSql = "")
{
    // Cache of the data sources made in this test program, keyed by name. Only the first call for
    // a name generates the database and runs extraSql, so later calls with the same name ignore
    // their students and extraSql. For example, "EngineGolden" is requested by three tests but
    // made once.
    static std::map<std::string, std::string> made;
    if (!made.count(name))
    {
        auto& odbc = fixtures::OdbcTestConfiguration::instance();
        // The returned database path is kept only to mark the name as made. The function returns
        // the name itself, which the runs pass as the DSN.
        const std::string path = odbc.generateDataSource(name, {students, 1});
        if (!extraSql.empty())
            fixtures::runSql(path, extraSql);
        made[name] = path;
    }
    return name;
}

// Unset fields give school 1 and year 2, and extra arguments follow the fixed ones.
struct RunOptions
{
    std::string dsn;
    std::string school = "1";
    std::string year = "2";
    std::vector<std::string> extra = {};
};

ProcessResult runExport(const BridgeProcess& bridge, const fs::path& exportFolder, const RunOptions& options)
{
    // The user and password are fixed, the log folder is a sibling of the export folder, and
    // --demo is always passed; options.extra comes last.
    std::vector<std::string> arguments = {"run",
                                          "--dsn=" + options.dsn,
                                          "--user=tester",
                                          "--pwd=secret",
                                          "--school=" + options.school,
                                          "--year=" + options.year,
                                          "--path=" + exportFolder.string(),
                                          "--logpath=" + (exportFolder.parent_path() / "logs").string(),
                                          "--demo"};
    arguments.insert(arguments.end(), options.extra.begin(), options.extra.end());
    return bridge.run(arguments);
}

// The first column of every line of a table file, in file order.
std::vector<std::string> keysOf(const std::string& content)
{
    // Takes the text before the first tab of each line; a line without a tab is kept whole.
    std::vector<std::string> keys;
    for (const std::string& line : cli::lines(content))
        keys.push_back(line.substr(0, line.find('\t')));
    return keys;
}

// The header file with every line that carries the date or a time of the run replaced by a mark.
std::string withoutTimes(const std::string& header)
{
    // Lines that hold this year's four digits or a time of the form d:dd:dd become a mark ending
    // in a carriage return, matching the CR LF line ends of the header file. Both sides go through
    // the same masking, so a golden line holding those digits elsewhere is masked alike.
    const std::string year = cli::todayUtc().substr(0, 4);
    std::string result;
    for (const std::string& line : cli::lines(header))
    {
        const bool timed = line.find(year) != std::string::npos || cli::matches(line, ".*\\d:\\d\\d:\\d\\d.*");
        result += (timed ? std::string("<time>\r") : line) + "\n";
    }
    return result;
}
} // namespace

TEST(EngineRun, aFullExport_writesTheStudentFilesAndTheHeaderFile_asTheGoldenFilesHoldThem)
{
    BridgeProcess bridge;
    const fs::path exportFolder = bridge.root() / "export";
    const ProcessResult result = runExport(bridge, exportFolder, {dataSource("EngineGolden", 12)});

    // The exit code is checked first, since reading the files of a failed run would mean nothing;
    // both streams are printed on failure.
    ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_EQ(result.err, "");
    const std::string answers = cli::answerLines(result.out);
    // The step count after start_progress is matched as \d+, so it is not fixed. The progress
    // lines up to the photos step must come in exactly this order. (?s) lets the final .* span
    // lines before the closing end_progress and bridge_complete.
    EXPECT_TRUE(cli::matches(answers, "(?s)inc_progress\tStarting Execution...\n"
                                      "start_progress\t\\d+\n"
                                      "inc_progress\tReading Table Entries LUT...\n"
                                      "inc_progress\tReading Country Codes LUT...\n"
                                      "inc_progress\tReading Included Students LUT...\n"
                                      "inc_progress\tReading Calendar...\n"
                                      "inc_progress\tReading Rotation Days...\n"
                                      "inc_progress\tReading Bell Schedule...\n"
                                      "inc_progress\tReading Tumbles...\n"
                                      "inc_progress\tReading Rooms...\n"
                                      "inc_progress\tReading Terms...\n"
                                      "inc_progress\tReading Sections...\n"
                                      "inc_progress\tReading Section Schedules...\n"
                                      "inc_progress\tReading Section Teachers...\n"
                                      "inc_progress\tReading Student Demographics...\n"
                                      "inc_progress\tReading Student Addresses...\n"
                                      "inc_progress\tReading Student Phones...\n"
                                      "inc_progress\tReading Student Car Info...\n"
                                      "inc_progress\tReading Student Lockers...\n"
                                      "inc_progress\tReading Student Medical Conditions...\n"
                                      "inc_progress\tReading Student Medical History...\n"
                                      "inc_progress\tReading Student Medical Immunizations...\n"
                                      "inc_progress\tReading Student Medications...\n"
                                      "inc_progress\tReading Student Medical Treatments...\n"
                                      "inc_progress\tReading Student Medical Permission...\n"
                                      "inc_progress\tReading Student Hospital...\n"
                                      "inc_progress\tReading Student Doctor...\n"
                                      "inc_progress\tReading Student Medical Notes...\n"
                                      "inc_progress\tReading Student Primary Insurance...\n"
                                      "inc_progress\tReading Student Secondary Insurance...\n"
                                      "inc_progress\tReading Permission to Treat...\n"
                                      "inc_progress\tReading Student Doctor Phones...\n"
                                      "inc_progress\tReading Student Contacts...\n"
                                      "inc_progress\tReading Student Contacts Addresses...\n"
                                      "inc_progress\tReading Student Contacts Phone Numbers...\n"
                                      "inc_progress\tReading Student Schedules...\n"
                                      "inc_progress\tReading Student Calendar...\n"
                                      "inc_progress\tReading Student Grades \\(Percentage\\)...\n"
                                      "inc_progress\tReading Student Grades \\(Letter\\)...\n"
                                      "inc_progress\tReading Student Conduct...\n"
                                      "inc_progress\tReading Student Conduct Outcomes...\n"
                                      "inc_progress\tReading Student Photos...\n"
                                      ".*end_progress\nbridge_complete\n"))
        << answers;

    for (const std::string& name : studentFiles)
    {
        SCOPED_TRACE(name);
        // Byte-for-byte comparison with the golden files under golden/engine, line ends included.
        EXPECT_EQ(cli::readFile(exportFolder / name), cli::readFile(goldenFolder + "engine/" + name));
    }
    // Compared inline: two fixed rows, each ended by CR LF.
    EXPECT_EQ(cli::readFile(exportFolder / "TreatPermission.qef"),
              "TREATYES\tCan Treat\tNORMAL\tNurse is allowed to treat this person.\r\n"
              "TREATNO\tCannot Treat\tALERT\tNurse is not allowed to treat this person.\r\n");
    // The header carries the run's date and times, so both sides are masked before they are
    // compared.
    EXPECT_EQ(withoutTimes(cli::readFile(exportFolder / "Education Edge.QDE")),
              withoutTimes(cli::readFile(goldenFolder + "engine/Education Edge.QDE")));
    // The run also saves its state file in the export folder.
    EXPECT_TRUE(fs::exists(exportFolder / "SchoolConfig.xml"));
}

namespace
{
// School 1, year 2 of a twelve-student database, plus students whose enrolments try each rule of the
// selection. Base students: 1 (K), 3 (Grade 12; an ended enrolment of year 1 too), 5 (withdrawn, inactive,
// ended 2015), 7, 9, 11; even ones belong to school 2.
const char* const selectionRows = R"(
UPDATE EA7RECORDS SET GRADELEVEL = 206 WHERE EA7RECORDSID <= 12;
UPDATE EA7RECORDS SET GRADELEVEL = 201 WHERE EA7RECORDSID = 1;
UPDATE EA7RECORDS SET GRADELEVEL = 213 WHERE EA7RECORDSID = 3;
INSERT INTO EA7RECORDS (EA7RECORDSID, USERDEFINEDID, LASTNAME, GRADELEVEL) VALUES
  (1013, 'S1013', 'NoStart', 206), (1015, 'S1015', 'NoStatusEntry', 206), (1017, 'S1017', 'OtherYear', 206),
  (1019, 'S1019', 'EndedBeforeCutOff', 206), (1021, 'S1021', 'EndedAfterCutOff', 206),
  (1023, 'S1023', 'NoGrade', NULL), (1025, 'S1025', 'Pending', 206), (1027, 'S1027', 'NoYear', 206),
  (1029, 'S1029', 'OtherSchool', 206);
INSERT INTO EA7STUDENTS (EA7STUDENTSID, EA7RECORDSID, SCHOOLSID) VALUES
  (13, 1013, 1), (15, 1015, 1), (17, 1017, 1), (19, 1019, 1), (21, 1021, 1), (23, 1023, 1), (25, 1025, 1),
  (27, 1027, 1), (29, 1029, 2);
INSERT INTO EA7APPLICATIONSENROLLMENTS (EA7RECORDSID, SCHOOLSID, EA7ACADEMICYEARSID, STATUS, ACTIVEENROLLMENT,
    DATEENROLLEDFROM, DATEENROLLEDTO) VALUES
  (1013, 1, 2, 101, 1, NULL, NULL),
  (1015, 1, 2, 199, 1, '2014-09-01 00:00:00', NULL),
  (1017, 1, 1, 101, 1, '2013-09-01 00:00:00', NULL),
  (1019, 1, 2, 101, 1, '2014-01-06 00:00:00', '2014-06-10 00:00:00'),
  (1021, 1, 2, 101, 0, '2014-01-06 00:00:00', '2014-08-15 00:00:00'),
  (1023, 1, 2, 101, 1, '2014-09-01 00:00:00', NULL),
  (1025, 1, 2, 104, 1, '2014-09-01 00:00:00', '2099-01-01 00:00:00'),
  (1027, 1, NULL, 101, 1, '2014-09-01 00:00:00', NULL),
  (1029, 2, 2, 101, 1, '2014-09-01 00:00:00', NULL);
)";
} // namespace

TEST(EngineRun, theStudentSelection_followsTheStatusCodes_theInactiveDate_orTheGradeLevels)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> options;
        // Students.qef's keys in order of appearance, each as many times as it has rows.
        std::multiset<std::string> keys;
    };
    // With no options the selection is students 1, 3, 7, 9 and 11 plus 23, 25 and 27. Students 5,
    // 13, 15, 17, 19 and 21 are left out, as is 29 of school 2.
    const std::multiset<std::string> currentForm = {"1", "3", "7", "9", "11", "23", "25", "27"};
    // The code Enrolled alone drops 25, the only status-104 enrolment. Codes separated by a comma
    // are trimmed. Blanks only or an unknown code select nobody. A cut-off date in MM/DD/YYYY form
    // ignores the codes and adds 5 and 21, while a date in another form or one that does not exist
    // is no cut-off. Leaving out K and Grade 12 drops 1 and 3 and adds 5, 15, 17, 19 and 21, while
    // 13 and 23 stay out.
    const Case cases[] = {
        {"current, no codes", {}, currentForm},
        {"current, one code", {"--activecodes=Enrolled"}, {"1", "3", "7", "9", "11", "23", "27"}},
        {"current, two codes trimmed", {"--activecodes=Pending ,  Enrolled"}, currentForm},
        {"current, blanks only", {"--activecodes=   "}, {}},
        {"current, an unknown code", {"--activecodes=Withdrawn"}, {}},
        {"cut-off date, codes ignored",
         {"--inactivedate=06/30/2014", "--activecodes=Pending"},
         {"1", "3", "5", "7", "9", "11", "21", "23", "25", "27"}},
        {"an unreadable date is no cut-off", {"--inactivedate=2014-06-30"}, currentForm},
        {"a date that does not exist is no cut-off", {"--inactivedate=99/99/9999"}, currentForm},
        {"grade levels left out, every year and status",
         {"--gradelevels=Grade 12, K", "--activecodes=Pending", "--inactivedate=06/30/2014"},
         {"5", "7", "9", "11", "15", "17", "19", "21", "25", "27"}},
        {"one grade left out, each enrolment a row",
         {"--gradelevels= K "},
         {"3", "3", "5", "7", "9", "11", "15", "17", "19", "21", "25", "27"}},
        {"grade levels of blanks are none", {"--gradelevels=   "}, currentForm},
    };
    // The selection rows are added once to a twelve-student database shared by every case.
    const std::string dsn = dataSource("EngineSelection", 12, selectionRows);
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.name);
        BridgeProcess bridge;
        const fs::path exportFolder = bridge.root() / "export";
        // Each case runs school 1, year 2 with its own options appended.
        const ProcessResult result = runExport(bridge, exportFolder, {dsn, "1", "2", row.options});
        ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
        const std::vector<std::string> keys = keysOf(cli::readFile(exportFolder / "Students.qef"));
        // A multiset is compared, so order is free but repeats count: with only K left out,
        // student 3 is expected twice, once for each enrolment.
        EXPECT_EQ(std::multiset<std::string>(keys.begin(), keys.end()), row.keys);
        // Students of the other school never appear in any student file.
        for (const std::string& name : studentFiles)
            for (const std::string& key : keysOf(cli::readFile(exportFolder / name)))
                EXPECT_TRUE(std::stoi(key) % 2 == 1) << name << " has the other school's student " << key;
    }
}

TEST(EngineRun, aRequiredColumnMissing_endsTheRunAtOnce_keepingTheFilesBeforeIt)
{
    BridgeProcess bridge;
    const fs::path exportFolder = bridge.root() / "export";
    const std::string dsn =
        dataSource("EngineNoPhoneType", 12, "ALTER TABLE ADDRESSLINKPHONES DROP COLUMN PHONETYPE;");
    fs::create_directories(exportFolder);
    // A state file holding only an update date, written before the run so the test can see what
    // the failed run leaves in it.
    const std::string earlierConfig = "<SchoolConfig>\r\n<UpdateDate UpdateDateValue=\"01-Oct-2014\"/>\r\n</SchoolConfig>\r\n";
    cli::writeFile(exportFolder / "SchoolConfig.xml", earlierConfig);
    const ProcessResult result = runExport(bridge, exportFolder, {dsn});

    EXPECT_EQ(result.exitCode, 1);
    const std::string answers = cli::answerLines(result.out);
    // The run stops before the progress block closes, so neither end_progress nor bridge_complete
    // is answered.
    EXPECT_EQ(answers.find("end_progress"), std::string::npos) << answers;
    EXPECT_EQ(answers.find("bridge_complete"), std::string::npos) << answers;
    EXPECT_NE(result.out.find("Required Field does not exist : PHONETYPE in table ADDRESSLINKPHONES"),
              std::string::npos)
        << result.out;
    const std::vector<std::string> names = cli::fileNames(exportFolder);
    const std::set<std::string> present(names.begin(), names.end());
    // Students.qef and StudentPhysAddr.qef are read before the phones in the run and are kept. The
    // phone file and every file after it, the header included, are not written.
    EXPECT_TRUE(present.count("Students.qef"));
    EXPECT_TRUE(present.count("StudentPhysAddr.qef"));
    for (const char* absent : {"StudentPhones.qef", "StudentTransport.qef", "StudentLockers.qef",
                               "TreatPermission.qef", "Education Edge.QDE"})
        EXPECT_FALSE(present.count(absent)) << absent;
    // The earlier file lacked settings, so the configuration counts as changed: the clean-up removed the
    // state file, and the failed run saved no settings of its own.
    EXPECT_EQ(cli::readFile(exportFolder / "SchoolConfig.xml"), "");
}

TEST(EngineRun, quotesInTheRunParameters_stayInsideTheirLiterals)
{
    struct Case
    {
        const char* name;
        RunOptions options;
    };
    // The golden data source is reused, so each case differs from a normal run only in one
    // parameter.
    const std::string dsn = dataSource("EngineGolden", 12);
    // Each case puts a quote into one parameter, three of them followed by an OR condition. The
    // run must still exit 0, with the whole value taken as text.
    const Case cases[] = {
        {"school", {dsn, "O'Neill-1", "2", {}}},
        {"year", {dsn, "1", "5' OR '1'='1", {}}},
        {"status codes", {dsn, "1", "2", {"--activecodes=x') OR ('1'='1"}}},
        {"grade levels", {dsn, "1", "2", {"--gradelevels=K'1') OR ('1'='1"}}},
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.name);
        BridgeProcess bridge;
        const fs::path exportFolder = bridge.root() / "export";
        const ProcessResult result = runExport(bridge, exportFolder, row.options);
        ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
        const std::string students = cli::readFile(exportFolder / "Students.qef");
        if (std::string(row.name) == "grade levels")
        {
            // Excluding a grade nobody has: everyone of the school, of any year, is in.
            EXPECT_FALSE(students.empty());
            for (const std::string& key : keysOf(students))
                EXPECT_TRUE(std::stoi(key) % 2 == 1) << key;
        }
        else
        {
            // The quote did not open the condition up: nobody matches the odd value.
            for (const std::string& name : studentFiles)
                EXPECT_EQ(cli::readFile(exportFolder / name), "") << name;
        }
    }
}

TEST(EngineRun, aStoredGlobalFolderThatIsNoUsablePath_countsAsNone_andTheStateFileIsRepaired)
{
    const std::string dsn = dataSource("EngineGolden", 12);
    // "--demo" with "--att" is mode 0: only the start and the end of a run, which read and save the state file.
    const RunOptions options{dsn, "1", "2", {"--att"}};
    // Each stored value is a relative path, so the second run ignores it and logs why.
    for (const char* stored : {".", "..", "./x"})
    {
        SCOPED_TRACE(stored);
        BridgeProcess bridge;
        const fs::path exportFolder = bridge.root() / "export";
        // The first run writes the state file whose GlobalFolder element is then edited.
        ASSERT_EQ(runExport(bridge, exportFolder, options).exitCode, 0);
        const std::string saved = cli::readFile(exportFolder / "SchoolConfig.xml");
        const std::string good = "<GlobalFolder GlobalFolderValue=\"\"/>";
        ASSERT_NE(saved.find(good), std::string::npos) << saved;
        std::string edited = saved;
        edited.replace(edited.find(good), good.size(),
                       "<GlobalFolder GlobalFolderValue=\"" + std::string(stored) + "\"/>");
        cli::writeFile(exportFolder / "SchoolConfig.xml", edited);

        const ProcessResult result = runExport(bridge, exportFolder, options);
        EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
        EXPECT_TRUE(cli::answerLines(result.out).ends_with("bridge_complete\n")) << result.out;
        EXPECT_NE(result.out.find("Global Folder ignored: No support for relative paths: " + std::string(stored)),
                  std::string::npos)
            << result.out;
        // The second run saves the state file back to exactly what the first run wrote, with the
        // stored value empty again.
        EXPECT_EQ(cli::readFile(exportFolder / "SchoolConfig.xml"), saved);
    }
}
