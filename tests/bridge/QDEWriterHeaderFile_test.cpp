#include "bridge/MemoryTable_support.h"

#include "support/TempFolder.h"
#include "foundation/ThrownMessage_support.h"
#include "foundation/XTextFile.h"

#include <gtest/gtest.h>

#include <QDir>

namespace
{
// The golden folder sits beside this source file: everything up to and including the last '/' of
// __FILE__, plus "golden/".
const std::string goldenFolder =
    std::string(__FILE__).substr(0, std::string(__FILE__).rfind('/')) + "/golden/";
// 91 slashes and a CRLF make the rule line that opens each section heading; the byte comparisons
// need the \r\n exactly.
const std::string slashLine = std::string(91, '/') + "\r\n";

// A writer exporting into a fresh folder with the bridge's identity values.
struct ExportFixture
{
    TempFolder folder;
    // Members are built in declaration order, so folder and params exist before the constructor
    // body hands them to writer.
    ParamMap params = IdentityParams();
    MemoryTableWriter writer;

    ExportFixture()
    {
        writer.SetQDEFolder(QString::fromStdString(folder.Path()));
        writer.UseParams(params);
        UseEngineSettings(writer);
    }
    // The header file's name is fixed, and every test reads it back whole so it can compare bytes.
    std::string HeaderFile() const { return ReadRawFile(folder / "Education Edge.QDE"); }
    // The bytes that write appends to a new file.
    std::string Written(const std::function<void(XFile&)>& write) const
    {
        // Every call reuses part.txt; Close comes before the read, so the callback's bytes are on
        // disk when they are read back.
        const std::string path = folder / "part.txt";
        XFile file;
        file.Open(XFileSpec(path.c_str()), XFile::ModeWrite);
        write(file);
        file.Close();
        return ReadRawFile(path);
    }
};

// One table as an extractor writes it: start, columns and header fields, the rows, the end.
void ExportTable(MemoryTableWriter& w, const char* title, const char* file, std::vector<std::string> columns,
                 const std::function<void()>& declare)
{
    // rows gets exactly one row with one "v" per source column, so the row width matches the
    // columns; ClearColumns empties them for the next table.
    w.StartTable(title, file, 0);
    w.sourceColumns = std::move(columns);
    w.rows = {std::vector<std::string>(w.sourceColumns.size(), "v")};
    declare();
    w.WriteTable(nullptr, "");
    w.LogTableFinished();
    w.ClearColumns();
}
} // namespace

TEST(QDEWriterHeaderFile, SmallExport_matchesTheGoldenFileByteForByte)
{
    ExportFixture run;
    MemoryTableWriter& w = run.writer;
    // now is set before StartImport and again before FinishImport, so the start and end times in
    // the golden file are fixed.
    w.now = At(2014, 10, 5, 9, 5, 3);
    w.StartImport();
    ExportTable(w, "Student Demographics", "Students.qef", {"StdRef", "StdBirthplace"},
                [&]
                {
                    w.AddSourceColumn("StdRef");
                    w.AddSourceColumn("StdBirthplace", "Birthplace", "Birth Place");
                });
    // Columns but no header fields: the table is not listed.
    ExportTable(w, "Calendar Helper", "Helper.qef", {"Ref"},
                [&] { w.AddColumn(nullptr, "Ref", nullptr, 1); });
    // Both this table and the first declare the key "Birthplace", which exercises how duplicate
    // keys are handled.
    ExportTable(w, "Student Contacts", "StudentCon.qef", {"ConStdRef", "ConBirthplace"},
                [&]
                {
                    w.AddSourceColumn("ConStdRef");
                    // The key is declared already: the first declaration stays.
                    w.AddSourceColumn("ConBirthplace", "Birthplace", "Contact Birth Place");
                    w.AddHeaderField(nullptr, "ConReligion", "Religion \"Code\"", "#custombasicfield",
                                     "noformat");
                });
    w.now = At(2014, 10, 5, 9, 7, 8);
    EXPECT_EQ(w.FinishImport(), 0);

    EXPECT_EQ(run.HeaderFile(), ReadRawFile(goldenFolder + "Education Edge.QDE"));
    // All three started tables are collected as headers, the unlisted Calendar Helper among them.
    EXPECT_EQ(w.Headers().Count(), 3u);
    // After FinishImport no file in the folder may still carry the .partial suffix.
    for (const std::string& name : FileNames(run.folder.Path()))
        EXPECT_FALSE(name.ends_with(".partial")) << name;
}

TEST(QDEWriterHeaderFile, Pragmas_eachSettingInItsPlace)
{
    ExportFixture run;
    MemoryTableWriter& w = run.writer;
    w.m_creator = "ormel";
    w.m_exportSource = "src";
    w.m_verify = true;
    w.m_schoolName = "North";
    w.m_nameFormat = "LF";
    w.m_dateFormat = "dd.mm.yyyy";
    w.m_attendanceDoesntCreateDates = false;
    w.m_maxExpectedDays = 5;
    w.m_maxExpectedTerms = 4;
    w.m_maxExpectedPeriods = 8;
    w.m_maxExpectedBins = 2;
    w.m_quotes = "'";
    w.m_showInfo = true;
    w.now = At(2014, 3, 9, 14, 0, 0);
    EXPECT_EQ(run.Written([&](XFile& f) { w.WritePragmas(f); }),
              "#pragma creator \"ormel\" \"3.2.2.0\"\r\n\r\n"
              "#pragma exportsource \"src\"\r\n\r\n"
              "#pragma verify\r\n\r\n"
              "#pragma exportdate \"09.03.2014\"\r\n\r\n"
              "#pragma schoolname \"North\"\r\n\r\n"
              "#pragma nameformat \"LF\"\r\n\r\n"
              "#pragma dateformat \"dd.mm.yyyy\"\r\n\r\n"
              "#pragma timeformat \"HH:NN:SS AA\"\r\n\r\n"
              "#pragma datetimeformat \"mm/dd/yyyy HH:NN:SS AA\"\r\n\r\n"
              "#pragma gradesdontcreatesections\r\n\r\n"
              "#pragma termsarebins\r\n\r\n"
              "#pragma maxexpectedtimeslots \"50\"\r\n\r\n"
              "#pragma maxexpecteddays \"5\"\r\n\r\n"
              "#pragma maxexpectedterms \"4\"\r\n\r\n"
              "#pragma maxexpectedperiods \"8\"\r\n\r\n"
              "#pragma maxexpectedbins \"2\"\r\n\r\n"
              "#pragma quotes '\r\n\r\n"
              "#pragma showinfo\r\n\r\n"
              "#pragma minversion \"7.5.0.0\"\r\n\r\n");
}

TEST(QDEWriterHeaderFile, UpdatePragma_comesFirstWithTheTimeOfWriting)
{
    ExportFixture run;
    MemoryTableWriter& w = run.writer;
    w.now = At(2014, 3, 9, 8, 4, 5);
    const std::string text = run.Written([&](XFile& f) { w.WriteUpdatePragma(f); });
    const std::string start = "#pragma update \"20140309080405\"\r\n\r\n#pragma creator \"tarvex_de\"";
    EXPECT_EQ(text.substr(0, start.size()), start);
}

TEST(QDEWriterHeaderFile, Timing_acrossMidnight_showsTheWrappedDifference)
{
    ExportFixture run;
    MemoryTableWriter& w = run.writer;
    // Start 23:59:00, end 00:01:30 the next day: 60 s to midnight plus 90 s is 150 s, shown as
    // 0:02:30, and the end hour has no leading zero.
    w.m_startTime = At(2014, 3, 9, 23, 59, 0);
    w.now = At(2014, 3, 10, 0, 1, 30);
    EXPECT_EQ(run.Written([&](XFile& f) { w.WriteTiming(f); }),
              "//  Timing \r\n//  Start: 23:59:00\r\n//  End: 0:01:30\r\n//  Difference: 0:02:30\r\n\r\n");
}

TEST(QDEWriterHeaderFile, NoCustomFieldsNoTables_leaveTheSectionHeadingsOnly)
{
    ExportFixture run;
    MemoryTableWriter& w = run.writer;
    w.StartImport();
    w.FinishImport();
    const std::string text = run.HeaderFile();
    // With nothing exported, the Custom Fields heading is followed by an empty section and the
    // Import Files heading runs straight into the timing block.
    const std::string sections = slashLine + "// Custom Fields \r\n//\r\n\r\n\r\n" + slashLine +
                                 "// Import Files and Headers\r\n//\r\n\r\n//  Timing \r\n";
    EXPECT_NE(text.find(sections), std::string::npos) << text;
}

TEST(QDEWriterHeaderFile, DeprecatedPragma_stopsTheRunAndKeepsTheOldFile)
{
    ExportFixture run;
    // The header file already holds "old", which must survive the failed run.
    WriteRawFile(run.folder / "Education Edge.QDE", "old");
    run.writer.m_crsKeyInSecKey = true;
    EXPECT_EQ(MessageOf([&] { run.writer.FinishImport(); }),
              "CrsKeyInSecKey Pragma is deprecated. Do not use!");
    EXPECT_EQ(run.HeaderFile(), "old");
    // The failed run may leave no temporary or hidden file behind.
    EXPECT_EQ(QDir(QString::fromStdString(run.folder.Path())).entryList(QDir::Files | QDir::Hidden),
              QStringList{"Education Edge.QDE"});
}
