// The medical files of a full export, written by the real program from small generated databases.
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
// Golden files of this part sit in golden/medical/ beside this source file.
const std::string goldenFolder =
    std::string(__FILE__).substr(0, std::string(__FILE__).rfind('/')) + "/golden/medical/";

// Titles and files in the order of the run.
const std::vector<std::pair<std::string, std::string>> medicalFiles = {
    {"Student Medical Conditions", "StudentMed.qef"},
    {"Student Medical History", "StudentMedHist.qef"},
    {"Student Medical Immunizations", "StudentMedImmun.qef"},
    {"Student Medications", "StudentMedications.qef"},
    {"Student Medical Treatments", "StudentMedTreat.qef"},
    {"Student Medical Permission", "StudentMedPermission.qef"},
    {"Student Hospital", "Hospital.qef"},
    {"Student Doctor", "StudentDoctor.qef"},
    {"Student Medical Notes", "MedicalNotes.qef"},
    {"Student Primary Insurance", "StuMedIns1.qef"},
    {"Student Secondary Insurance", "StuMedIns2.qef"},
    {"Student Doctor Phones", "StudentDoctor1.qef"},
};

// A twelve-student database of its own per data source name, changed by extraSql, made once per program.
std::string dataSource(const std::string& name, const std::string& extraSql = "")
{
    // Remembers paths per name for the whole program; extraSql runs only when a name is first
    // generated, so each case that drops columns needs a name of its own.
    static std::map<std::string, std::string> made;
    if (!made.count(name))
    {
        const std::string path = fixtures::OdbcTestConfiguration::instance().generateDataSource(name, {12, 1});
        if (!extraSql.empty())
            fixtures::runSql(path, extraSql);
        made[name] = path;
    }
    return name;
}

ProcessResult runExport(const BridgeProcess& bridge, const fs::path& exportFolder, const std::string& dsn)
{
    // Fixed school 1 and year 2; logs go to a logs folder beside the export folder.
    return bridge.run({"run", "--dsn=" + dsn, "--user=tester", "--pwd=secret", "--school=1", "--year=2",
                       "--path=" + exportFolder.string(), "--logpath=" + (exportFolder.parent_path() / "logs").string(),
                       "--demo"});
}

// The header record of a table in the header file: from its title line to the empty line after it.
std::string headerRecord(const std::string& header, const std::string& title)
{
    // The title is matched with its CRLF, so a title that begins another, such as Student Doctor
    // and Student Doctor Phones, finds only its own record.
    const std::size_t start = header.find("// " + title + "\r\n");
    if (start == std::string::npos)
        return "";
    const std::size_t end = header.find("\r\n\r\n", start);
    // Keeps the blank line: for "// T\r\nA\r\n*\r\n\r\nnext", end is the CRLF after the '*', and
    // end + 4 - start reaches through both CRLFs; with no blank line the rest of the header is
    // taken.
    return header.substr(start, end == std::string::npos ? std::string::npos : end + 4 - start);
}

// The TAB-separated fields of every line.
std::vector<std::vector<std::string>> rowsOf(const std::string& content)
{
    std::vector<std::vector<std::string>> rows;
    for (std::string line : cli::lines(content))
    {
        // The trailing carriage return is dropped so the last field of a CRLF line compares
        // cleanly.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::vector<std::string>& row = rows.emplace_back();
        std::size_t start = 0;
        // Each tab closes a field and the text after the last tab is always pushed, so "a\t\tb"
        // gives three fields with an empty middle one and an empty line gives one empty field.
        for (std::size_t tab = line.find('\t'); tab != std::string::npos; tab = line.find('\t', start))
        {
            row.push_back(line.substr(start, tab - start));
            start = tab + 1;
        }
        row.push_back(line.substr(start));
    }
    return rows;
}
// A selected student without a medical row, with phones on a primary address.
const char* const studentWithoutMedicalRow = R"(
INSERT INTO EA7RECORDS (EA7RECORDSID, USERDEFINEDID, LASTNAME) VALUES (1013, 'S1013', 'NoMedicalRow');
INSERT INTO EA7STUDENTS (EA7STUDENTSID, EA7RECORDSID, SCHOOLSID) VALUES (13, 1013, 1);
INSERT INTO EA7APPLICATIONSENROLLMENTS (EA7RECORDSID, SCHOOLSID, EA7ACADEMICYEARSID, STATUS, ACTIVEENROLLMENT,
    DATEENROLLEDFROM, DATEENROLLEDTO) VALUES (1013, 1, 2, 101, 1, '2014-09-01 00:00:00', NULL);
INSERT INTO ADDRESSLINKS (ADDRESSLINKSID, ADDRESSID, PARENTRECORDID, PARENTRECORDTYPE) VALUES (1013, 1, 1013, 2);
INSERT INTO EA7ADDRESSOPTIONS (ADDRESSLINKSID, PRIMARYADDRESS) VALUES (1013, 1);
INSERT INTO PHONELINKS (PHONELINKSID, ADDRESSLINKSID, PHONESID, "SEQUENCE") VALUES (9013, 1013, 9013, 1);
INSERT INTO ADDRESSLINKPHONES (PHONESID, PHONETYPE, NUM) VALUES (9013, 701, '(555) 0113-0000');
)";
} // namespace

TEST(MedicalRun, aFullExport_writesTheMedicalFilesAndTheirHeaderRecords_asTheGoldenFilesHoldThem)
{
    BridgeProcess bridge;
    const fs::path exportFolder = bridge.root() / "export";
    const ProcessResult result =
        runExport(bridge, exportFolder, dataSource("MedicalGolden", studentWithoutMedicalRow));

    ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
    // The student without a medical row is selected, yet in no medical file (the golden files lack key 13).
    EXPECT_NE(cli::readFile(exportFolder / "Students.qef").find("\r\n13\t"), std::string::npos);
    // The expected progress: the lockers line, then one line per medical title in table order,
    // with the Permission to Treat line just before Student Doctor Phones.
    std::string progress = "(?s).*inc_progress\tReading Student Lockers...\n";
    for (const auto& [title, file] : medicalFiles)
    {
        if (file == "StudentDoctor1.qef")
            progress += "inc_progress\tReading Permission to Treat...\n";
        progress += "inc_progress\tReading " + title + "...\n";
    }
    EXPECT_TRUE(cli::matches(cli::answerLines(result.out), progress + ".*bridge_complete\n")) << result.out;

    const std::string header = cli::readFile(exportFolder / "Education Edge.QDE");
    std::string records;
    for (const auto& [title, file] : medicalFiles)
    {
        SCOPED_TRACE(file);
        EXPECT_EQ(cli::readFile(exportFolder / file), cli::readFile(goldenFolder + file));
        // Concatenated in table order, so the golden HeaderRecords.QDE fixes both the records and
        // their order.
        records += headerRecord(header, title);
    }
    EXPECT_EQ(records, cli::readFile(goldenFolder + "HeaderRecords.QDE"));
}

TEST(MedicalRun, theGoldenFiles_showTheRulesOfTheirValues)
{
    // Guards the golden files themselves: each rule the files must show has at least one row.
    const auto rows = [](const char* file) { return rowsOf(cli::readFile(goldenFolder + file)); };
    // History types: category and description, an empty category, both empty.
    std::set<std::string> forms;
    // Column 3 of the history file joins category and description with ": ": ": " alone has both
    // empty, ": Note" lacks a category and anything else has both; each of the three forms must
    // occur.
    for (const auto& row : rows("StudentMedHist.qef"))
    {
        const std::string& type = row.at(3);
        forms.insert(type == ": " ? "both empty" : type.rfind(": ", 0) == 0 ? "no category" : "both");
        EXPECT_NE(type.find(": "), std::string::npos) << type;
    }
    EXPECT_EQ(forms, (std::set<std::string>{"both", "no category", "both empty"}));
    // At least one medication row must carry an amount in column 3, while the prefix in column 1
    // and the alert flag in column 2 hold for every row.
    bool dosage = false;
    for (const auto& row : rows("StudentMedications.qef"))
    {
        EXPECT_EQ(row.at(1).rfind("Medication: ", 0), 0u);
        EXPECT_EQ(row.at(2), "alert");
        dosage = dosage || row.at(3).rfind("Amount: ", 0) == 0;
    }
    EXPECT_TRUE(dosage);
    // Every permission row pairs its code with its wording: TREATYES with text that begins the
    // granted sentence, TREATNO with the exact refusal.
    for (const auto& row : rows("StudentMedPermission.qef"))
        EXPECT_TRUE((row.at(2) == "TREATYES" && row.at(3).rfind("Permission is granted to treat this person. Authorized ", 0) == 0) ||
                    (row.at(2) == "TREATNO" && row.at(3) == "Not allowed to treat this person."))
            << row.at(2) << " " << row.at(3);
    for (const auto& row : rows("StudentDoctor1.qef"))
    {
        // Doctor phone rows have exactly seven fields; ASSERT stops at a short row before at()
        // could throw.
        ASSERT_EQ(row.size(), 7u);
        EXPECT_EQ(row.at(1), "Physician");
        EXPECT_EQ(row.at(2), "Physician");
        // The database function names the kind; a wrong argument would give its marker.
        EXPECT_NE(row.at(5), "BADARGS");
        EXPECT_FALSE(row.at(5).empty());
    }
}

TEST(MedicalRun, aMissingOptionalInsuranceColumn_dropsOutOfTheFileAndItsHeaderRecord)
{
    // One database variant per case: dropSql removes columns, names is the field-name line the
    // header record must show, and file and title pick the table that is checked.
    struct Case
    {
        const char* name;
        const char* dsn;
        std::string dropSql;
        const char* file;
        const char* title;
        std::string names;
        // The note of the rows that have one (empty: no note column).
        std::string note;
    };
    // In the first case the file falls back to the unprefixed provider and policy columns with no
    // note; in the other two the provider goes into a note column instead, whose filled rows begin
    // with the given text.
    const Case cases[] = {
        {"only the second set", "MedicalNoFirstSet",
         "ALTER TABLE EA7RECORDMEDICAL DROP COLUMN PRIMARYHEALTHCAREPROVIDER; "
         "ALTER TABLE EA7RECORDMEDICAL DROP COLUMN PRIMARYPOLICYNUMBER; "
         "ALTER TABLE EA7RECORDMEDICAL DROP COLUMN PRIMARYPOLICYCONTACT;",
         "StuMedIns1.qef", "Student Primary Insurance",
         "MedConditStdRef\tRecordID\tMedConditTypeRef\tHEALTHCAREPROVIDER\tPolicyNumber\tPolicyContact", ""},
        {"only the first set", "MedicalNoSecondSet",
         "ALTER TABLE EA7RECORDMEDICAL DROP COLUMN HEALTHCAREPROVIDER; "
         "ALTER TABLE EA7RECORDMEDICAL DROP COLUMN POLICYNUMBER; "
         "ALTER TABLE EA7RECORDMEDICAL DROP COLUMN POLICYCONTACTNAME;",
         "StuMedIns1.qef", "Student Primary Insurance",
         "MedConditStdRef\tRecordID\tMedConditTypeRef\tMedConditNote^\"\"\tPrimaryPolicyNumber\tPrimaryPolicyContact",
         "Provider: Blue Cross; Policy: BC-"},
        {"no secondary policy number", "MedicalNoSecondaryPolicy",
         "ALTER TABLE EA7RECORDMEDICAL DROP COLUMN SECONDARYPOLICYNUMBER;", "StuMedIns2.qef",
         "Student Secondary Insurance", "MedConditStdRef\tRecordID\tMedConditTypeRef\tMedConditNote^\"\"\tPolicyContact",
         "Provider: Desjardins Assurances; Contact: Marie-"},
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.name);
        BridgeProcess bridge;
        const fs::path exportFolder = bridge.root() / "export";
        const ProcessResult result =
            runExport(bridge, exportFolder, dataSource(row.dsn, row.dropSql));
        ASSERT_EQ(result.exitCode, 0) << result.out << result.err;

        const std::string record = headerRecord(cli::readFile(exportFolder / "Education Edge.QDE"), row.title);
        EXPECT_EQ(record, "// " + std::string(row.title) + "\r\n" + row.names + "\r\n#include \"" + row.file +
                              "\"\r\n*\r\n\r\n");
        const auto rows = rowsOf(cli::readFile(exportFolder / row.file));
        ASSERT_FALSE(rows.empty());
        // The column count comes from the expected names line, six in the first two cases and five
        // in the third, and every data row must match it.
        const std::size_t columns = rowsOf(row.names).at(0).size();
        // Cases without a note count as satisfied; otherwise at least one row needs a non-empty
        // note in field 3, and every non-empty note must start with the expected text.
        bool noted = row.note.empty();
        for (const auto& fields : rows)
        {
            EXPECT_EQ(fields.size(), columns);
            if (!row.note.empty() && !fields.at(3).empty())
            {
                EXPECT_EQ(fields.at(3).rfind(row.note, 0), 0u) << fields.at(3);
                noted = true;
            }
        }
        EXPECT_TRUE(noted);
    }
}

TEST(MedicalRun, aMissingRequiredMedicalColumn_endsTheRunAtThatFile)
{
    struct Case
    {
        const char* name;
        const char* dsn;
        std::string dropSql;
        const char* message;
        const char* lastWritten;
        const char* firstMissing;
    };
    // One case drops a column of one table and the other a whole table; the message names what is
    // missing, and lastWritten and firstMissing bracket the point where the run stopped.
    const Case cases[] = {
        {"history category", "MedicalNoCategory", "ALTER TABLE EA7RECORDMEDICALHISTORY DROP COLUMN CATEGORY;",
         "Required Field does not exist : CATEGORY in table EA7RECORDMEDICALHISTORY", "StudentMed.qef",
         "StudentMedHist.qef"},
        {"address options", "MedicalNoAddressOptions", "DROP TABLE EA7ADDRESSOPTIONS;", "Table does not exist : EA7ADDRESSOPTIONS",
         "TreatPermission.qef", "StudentDoctor1.qef"},
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.name);
        BridgeProcess bridge;
        const fs::path exportFolder = bridge.root() / "export";
        const ProcessResult result =
            runExport(bridge, exportFolder, dataSource(row.dsn, row.dropSql));
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_NE(result.out.find(row.message), std::string::npos) << result.out;
        // The file before the failing table exists, that table's own file does not, and no header
        // file is written.
        EXPECT_TRUE(fs::exists(exportFolder / row.lastWritten));
        EXPECT_FALSE(fs::exists(exportFolder / row.firstMissing));
        EXPECT_FALSE(fs::exists(exportFolder / "Education Edge.QDE"));
    }
}
