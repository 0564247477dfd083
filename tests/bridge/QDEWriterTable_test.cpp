/*
 * Tests how MemoryTableWriter's WriteTable turns its columns and in-memory rows into a
 * tab-separated export file with one CRLF line per record. Each test builds a TableFixture, which
 * points the writer at a temporary folder and starts a table. It then adds columns, either with
 * AddColumn (a getter or a command number) or with AddSourceColumn against sourceColumns, fills
 * rows, and calls WriteTable with an optional filter and first line. The output file is read back
 * raw. Further tests cover replacing an earlier file through a dot-prefixed ".partial" file,
 * failures part way through, writing a section into an open update file, and ClearColumns.
 */
#include "bridge/MemoryTable_support.h"

#include "support/TempFolder.h"
#include "foundation/ThrownMessage_support.h"
#include "foundation/XTextFile.h"

#include <gtest/gtest.h>

#include <QDir>

#include <stdexcept>

namespace
{
// A writer exporting into a fresh folder, with one table started.
struct TableFixture
{
    TempFolder folder;
    MemoryTableWriter writer;

    // The default name matches what File() and the failure messages expect; the new-table failure
    // test passes another name so that no earlier file exists.
    TableFixture(const char* fileName = "Students.qef")
    {
        writer.SetQDEFolder(QString::fromStdString(folder.Path()));
        writer.StartTable("Student Demographics", fileName, 0);
    }
    // The file is read as raw bytes, so CRLF endings and bytes above 0x7F are compared exactly.
    std::string File(const std::string& name = "Students.qef") const { return ReadRawFile(folder / name); }
    // The names in the export folder, hidden ones included.
    QStringList Entries() const
    {
        // QDir::Hidden is needed because the temporary file name starts with a dot, and on Unix a
        // plain Files listing leaves dot files out.
        return QDir(QString::fromStdString(folder.Path())).entryList(QDir::Files | QDir::Hidden);
    }
};

// Captures only the pointer. Every caller passes a string literal, which lives for the whole
// program, so the getter never dangles.
ColumnGetter Constant(const char* value)
{
    return [value](XString& out) { out = value; };
}
} // namespace

TEST(WriteTable, Columns_makeOneTabSeparatedLinePerRecord)
{
    // Each case lists its columns and the line one record produces.
    const struct
    {
        const char* name;
        std::function<void(MemoryTableWriter&)> columns;
        std::string expected;
    } cases[] = {
        {"empty value keeps its field",
         [](MemoryTableWriter& w)
         {
             w.AddColumn(nullptr, "A", Constant("a"), 0);
             w.AddColumn(nullptr, "B", Constant(""), 0);
             w.AddColumn(nullptr, "C", Constant("c"), 0);
         },
         "a\t\tc\r\n"},
        {"constant column writes its text; command 0, 4 and others write nothing",
         [](MemoryTableWriter& w)
         {
             w.AddColumn(nullptr, "x", Constant("x"), 0);
             // ColumnNothing, ColumnRunCommand and the unknown command 7 produce no field and no
             // TAB. ColumnWriteText writes the column's own text, here "DAY", as the expected
             // "x\tDAY\ty" shows.
             w.AddColumn(nullptr, "hidden", nullptr, ColumnNothing);
             w.AddColumn(nullptr, "DAY", nullptr, ColumnWriteText);
             w.AddColumn(nullptr, "run", nullptr, ColumnRunCommand);
             w.AddColumn(nullptr, "seven", nullptr, 7);
             w.AddColumn(nullptr, "y", Constant("y"), 0);
         },
         "x\tDAY\ty\r\n"},
        {"command 2 breaks the line, the next value has no leading TAB",
         [](MemoryTableWriter& w)
         {
             w.AddColumn(nullptr, "a", Constant("a"), 0);
             // After the CRLF the next field starts the line, so "b" gets no leading TAB.
             w.AddColumn(nullptr, "", nullptr, ColumnEndLine);
             w.AddColumn(nullptr, "b", Constant("b"), 0);
             w.AddColumn(nullptr, "c", Constant("c"), 0);
         },
         "a\r\nb\tc\r\n"},
        {"a getter wins over the command",
         [](MemoryTableWriter& w) { w.AddColumn(nullptr, "T", Constant("v"), 2); }, "v\r\n"},
        {"TAB, CR and LF in a value become blanks, constant texts too",
         [](MemoryTableWriter& w)
         {
             // Each TAB, CR and LF becomes one blank, so "\r\n" becomes two blanks: "1\t2\r\n3\n"
             // turns into "1 2  3 ".
             w.AddColumn(nullptr, "A", Constant("1\t2\r\n3\n"), 0);
             w.AddColumn(nullptr, "x\ty", nullptr, ColumnWriteText);
             w.AddColumn(nullptr, "C", Constant("\r"), 0);
         },
         "1 2  3 \tx y\t \r\n"},
        {"bytes above 0x7F pass unchanged",
         [](MemoryTableWriter& w) { w.AddColumn(nullptr, "A", Constant("Caf\xE9 \x80\xFF"), 0); },
         "Caf\xE9 \x80\xFF\r\n"},
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.name);
        TableFixture table;
        // Two empty rows. The constant getters ignore the row, so every case expects its line
        // twice and a count of 2.
        table.writer.rows = {{}, {}};
        row.columns(table.writer);
        // A null filter writes every row, and an empty first line writes nothing before the
        // records.
        EXPECT_EQ(table.writer.WriteTable(nullptr, ""), 2);
        EXPECT_EQ(table.File(), row.expected + row.expected);
    }
}

TEST(WriteTable, SourceRows_inOrder_throughTheFilter_andOptionalColumnsDropOut)
{
    TableFixture table;
    MemoryTableWriter& w = table.writer;
    // The columns the source provides; each row gives its values in this order.
    w.sourceColumns = {"StdRef", "StdLast", "StdFirst"};
    w.rows = {{"1", "Smith", "Ann"}, {"2", "Jones", "Bob"}, {"3", "Brown", "Cy"}};
    EXPECT_TRUE(w.AddSourceColumn("StdRef"));
    // The source lacks this optional column: neither its value nor its header name appear.
    EXPECT_FALSE(w.AddSourceColumn("StdMiddle", "Middle", "Middle Name"));
    EXPECT_TRUE(w.AddSourceColumn("StdFirst", "First", "First Name"));

    // The filter reads the current row through Value, so the row with StdRef "2" is skipped and
    // the count is 2.
    EXPECT_EQ(w.WriteTable([&] { return w.Value("StdRef") != "2"; }, ""), 2);
    EXPECT_EQ(table.File(), "1\tAnn\r\n3\tCy\r\n");
    EXPECT_TRUE(w.openedWithRun);
    // The header fields list only the source columns that were found, in the order they were
    // added.
    const auto& fields = w.Headers().At(0)->GetFields();
    ASSERT_EQ(fields.Count(), 2u);
    EXPECT_EQ(fields.At(0)->GetName(), "StdRef");
    EXPECT_EQ(fields.At(1)->GetName(), "StdFirst");
    // Only the column added with a key and label becomes a custom field; StdRef, added by name
    // alone, does not.
    ASSERT_EQ(w.CustomFields().Count(), 1u);
    EXPECT_EQ(w.CustomFields().At(0)->GetKey(), "First");
}

TEST(WriteTable, NoRecordsOrAllFilteredOut_giveAZeroByteFileWithoutHeaderLine)
{
    // Covers both paths to zero records: no rows at all with an accepting filter, and two rows
    // rejected by the filter.
    for (const bool filtered : {false, true})
    {
        SCOPED_TRACE(filtered);
        TableFixture table;
        table.writer.sourceColumns = {"A"};
        if (filtered)
            table.writer.rows = {{"a"}, {"b"}};
        table.writer.AddSourceColumn("A");
        EXPECT_EQ(table.writer.WriteTable([&] { return !filtered; }, ""), 0);
        // The file is still created, but it stays empty because no header line is written.
        EXPECT_TRUE(RawExists(table.folder / "Students.qef"));
        EXPECT_EQ(table.File(), "");
    }
}

TEST(WriteTable, FirstLine_comesBeforeTheRecords)
{
    TableFixture table;
    table.writer.rows = {{}};
    table.writer.AddColumn(nullptr, "A", Constant("a"), 0);
    // The first line is written as given, TAB included, before any record.
    table.writer.WriteTable(nullptr, "first\tline");
    EXPECT_EQ(table.File(), "first\tline\r\na\r\n");
}

TEST(WriteTable, GettersSeeTheirColumnAsTheCurrentColumn)
{
    TableFixture table;
    MemoryTableWriter& w = table.writer;
    w.rows = {{}};
    std::vector<ExportColumn*> seen;
    ColumnGetter record = [&](XString& out)
    {
        // The writer sets m_currentColumn to each column before calling its getter, so a single
        // getter can serve several columns.
        seen.push_back(w.m_currentColumn);
        out = w.m_currentColumn->m_text;
    };
    ExportColumn* first = w.AddColumn(nullptr, "one", record, 0);
    ExportColumn* second = w.AddColumn(nullptr, "two", record, 0);
    w.WriteTable(nullptr, "");
    EXPECT_EQ(seen, (std::vector<ExportColumn*>{first, second}));
    EXPECT_EQ(table.File(), "one\ttwo\r\n");
}

TEST(WriteTable, SecondWriteOfTheSameTable_replacesTheFirstFile)
{
    TableFixture table;
    MemoryTableWriter& w = table.writer;
    w.sourceColumns = {"A"};
    w.rows = {{"first"}, {"run"}};
    w.AddSourceColumn("A");
    // The second write replaces the file, and Entries() then shows no leftover temporary or backup
    // file.
    w.WriteTable(nullptr, "");
    w.rows = {{"second"}};
    w.WriteTable(nullptr, "");
    EXPECT_EQ(table.File(), "second\r\n");
    EXPECT_EQ(table.Entries(), QStringList{"Students.qef"});
}

TEST(WriteTable, FailureInTheMiddle_leavesThePreviousFileIntactAndNoPartialFile)
{
    const struct
    {
        const char* name;
        std::function<void()> fail;
        std::string message;
    } cases[] = {
        {"XException", [] { throw XException("Disk full", 28); },
         "Failed with error [Disk full] while writing file [Students.qef] with query: SELECT \"A\" FROM "
         "\"T\""},
        {"C string", [] { throw "bad value"; },
         "Failed with error [bad value] while writing file [Students.qef] with query: SELECT \"A\" FROM "
         "\"T\""},
        {"anything else", [] { throw std::runtime_error("other"); },
         "Failed with unknown error while writing file [Students.qef] with query: SELECT \"A\" FROM \"T\""},
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.name);
        TableFixture table;
        // An earlier export that a failed write must leave untouched.
        WriteRawFile(table.folder / "Students.qef", "previous\r\n");
        MemoryTableWriter& w = table.writer;
        w.sourceColumns = {"A"};
        w.rows = {{"1"}, {"2"}, {"3"}, {"4"}};
        w.AddSourceColumn("A");
        // beforeValue runs before each row's value. Index 2 is the third row, so two rows have
        // already gone to the temporary file.
        w.beforeValue = [&](std::size_t index)
        {
            if (index != 2)
                return;
            // The rows so far go to a temporary file; the table file is still the old one.
            const QStringList entries = table.Entries();
            // The old file plus the temporary one. The dot sorts before the letter S, so the
            // temporary name is entry 0.
            ASSERT_EQ(entries.size(), 2);
            EXPECT_TRUE(entries[0].startsWith(".Students.qef.") && entries[0].endsWith(".partial"))
                << entries[0].toStdString();
            EXPECT_EQ(table.File(), "previous\r\n");
            row.fail();
        };
        int code = -1;
        EXPECT_EQ(MessageOf([&] { w.WriteTable(nullptr, ""); }, &code), row.message);
        // The thrown error carries code 0 even when the XException was raised with 28.
        EXPECT_EQ(code, 0);
        EXPECT_EQ(table.File(), "previous\r\n");
        EXPECT_EQ(table.Entries(), QStringList{"Students.qef"});
        // Besides throwing, the writer logs the failure at Critical level.
        EXPECT_NE(w.Out().find("Critical"), std::string::npos) << w.Out();
    }
}

TEST(WriteTable, FailureOfANewTable_leavesNoFileAtAll)
{
    TableFixture table("Staff.qef");
    table.writer.rows = {{}, {}};
    table.writer.AddColumn(
        nullptr, "A", [](XString&) { throw XException("boom", 0); }, 0);
    EXPECT_EQ(MessageOf([&] { table.writer.WriteTable(nullptr, ""); }),
              "Failed with error [boom] while writing file [Staff.qef] with query: SELECT \"A\" FROM \"T\"");
    // Neither the table file nor a partial file remains.
    EXPECT_TRUE(table.Entries().isEmpty()) << table.Entries().join(",").toStdString();
}

TEST(WriteTable, UpdateMode_writesOneSectionIntoTheOpenUpdateFile)
{
    TableFixture table;
    MemoryTableWriter& w = table.writer;
    w.sourceColumns = {"AttStdRef", "AttDate"};
    w.rows = {{"7", "10/01/2014"}, {"8", "10/02/2014"}};
    w.AddSourceColumn("AttStdRef");
    w.AddSourceColumn("AttDate");
    XTextFile update('\t');
    update.Open(XFileSpec((table.folder / "update.txt").c_str()), XFile::ModeWrite);
    update.Write("top\r\n");
    // With m_updateMode set and m_updateFile given, WriteTable appends a section to that open file
    // instead of creating the table file.
    w.m_updateFile = &update;
    w.m_updateMode = true;

    EXPECT_EQ(w.WriteTable(nullptr, ""), 2);
    // The writer leaves the update file open, so the caller must close it before reading it.
    EXPECT_TRUE(update.IsOpen());
    update.Close();
    // The section is a "// " line with the table title, a line of column names, the records, a "*"
    // line and an empty line.
    EXPECT_EQ(table.File("update.txt"), "top\r\n// Student Demographics\r\nAttStdRef\tAttDate\r\n"
                                        "7\t10/01/2014\r\n8\t10/02/2014\r\n*\r\n\r\n");
    EXPECT_FALSE(RawExists(table.folder / "Students.qef"));
}

TEST(WriteTable, ClearColumns_destroysTheColumnsAndClearsTheQuery)
{
    TableFixture table;
    table.writer.AddColumn(nullptr, "A", nullptr, 1);
    table.writer.ClearColumns();
    // ClearColumns empties m_columns and clears the query exactly once, which clearQueryCalls
    // counts.
    EXPECT_EQ(table.writer.m_columns.Count(), 0u);
    EXPECT_EQ(table.writer.clearQueryCalls, 1);
}
