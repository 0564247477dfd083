/*
 * Tests the writer's run lifecycle. StartImport drops collected headers, leaves update mode and
 * stamps the start time. Each StartTable appends one header and logs a progress line, FinishImport
 * writes the header file, and ExportComplete clears the headers, saves SchoolConfig.xml and
 * signals completion. StartQDEWriter compares the saved bridge configuration with the current one;
 * a change clears the update dates and deletes the import folder's update data. The last test
 * checks the two lines the destructor logs.
 */
#include "bridge/MemoryTable_support.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace
{
struct RunFixture
{
    TempFolder folder;
    ParamMap params = IdentityParams();
    MemoryTableWriter writer;

    RunFixture()
    {
        writer.SetQDEFolder(QString::fromStdString(folder.Path()));
        writer.UseParams(params);
        writer.m_schoolNumber = "12";
        writer.m_schoolYear = "2014";
    }
    // Searches all output gathered so far, so a check holds whatever other lines surround the
    // text.
    bool Contains(const std::string& text) const { return writer.Out().find(text) != std::string::npos; }
};
} // namespace

TEST(QDEWriterRun, HeadersAreCollectedPerTable_andClearedAtTheStartAndTheEnd)
{
    RunFixture run;
    MemoryTableWriter& w = run.writer;
    // This table is started before StartImport, so its header must be gone right after
    // StartImport.
    w.StartTable("Left Over", "Old.qef", 0);

    w.StartImport();
    EXPECT_EQ(w.Headers().Count(), 0u);
    EXPECT_FALSE(w.m_updateMode);
    EXPECT_EQ(w.m_startTime, w.now);

    // Output is cleared so that only the lines from the two tables are compared.
    w.ClearOutput();
    for (const char* title : {"Students", "Staff"})
    {
        w.StartTable(title, XString(title) + ".qef", 0);
        // m_currentHeader is the header just appended, that is the last one.
        EXPECT_EQ(w.m_currentHeader, w.Headers().At(w.Headers().Count() - 1));
        EXPECT_EQ(w.m_tableTitle, title);
        EXPECT_EQ(w.m_tableFile, XString(title) + ".qef");
        w.AddHeaderField(title, nullptr, nullptr, nullptr, nullptr);
        w.WriteTable(nullptr, "");
    }
    // Each StartTable emits a progress line and a log line "Reading <title>..."; AddHeaderField
    // and WriteTable add nothing to the output here.
    EXPECT_EQ(w.Out(), "inc_progress\tReading Students...\n" +
                           LogLine("Informational", "BridgeTaskBase::PutJobText", "Reading Students...") +
                           "inc_progress\tReading Staff...\n" +
                           LogLine("Informational", "BridgeTaskBase::PutJobText", "Reading Staff..."));
    ASSERT_EQ(w.Headers().Count(), 2u);
    EXPECT_EQ(w.Headers().At(0)->GetTitle(), "Students");
    EXPECT_EQ(w.Headers().At(1)->GetFileName(), "Staff.qef");

    w.FinishImport();
    EXPECT_TRUE(RawExists(run.folder / "Education Edge.QDE"));
    // FinishImport keeps the headers; only ExportComplete clears them.
    EXPECT_EQ(w.Headers().Count(), 2u);

    w.ClearOutput();
    w.ExportComplete();
    EXPECT_EQ(w.Headers().Count(), 0u);
    EXPECT_TRUE(RawExists(run.folder / "SchoolConfig.xml"));
    EXPECT_EQ(w.Out(), "inc_progress\tExport complete.\n" + LogLine("Progress", "", "Export complete.") +
                           "bridge_complete\n");
}

TEST(QDEWriterRun, StartQDEWriter_aChangedConfigurationClearsTheUpdateState)
{
    RunFixture run;
    MemoryTableWriter& w = run.writer;
    // The update state is filled first so that the test can see it cleared.
    w.m_updateDate = Ymd(2014, 10, 1);
    w.m_updateDateTime = XDateTime(Ymd(2014, 10, 1), XTime(3600000));

    // No state file yet: a first run counts as changed.
    w.StartQDEWriter();
    EXPECT_TRUE(run.Contains(LogLine("Informational", "", "Starting QDE Writer")));
    EXPECT_TRUE(run.Contains(LogLine("Informational", "", "Bridge Configuration Changed.")));
    EXPECT_TRUE(run.Contains(LogLine("Informational", "", "Import Folder: " + run.folder.Path())));
    // Only the import folder is passed for deletion.
    EXPECT_EQ(w.deletedUpdateFolders, std::vector<std::string>{run.folder.Path()});
    EXPECT_TRUE(w.m_updateDate.IsEmpty());
    EXPECT_TRUE(w.m_updateDateTime.IsEmpty());
}

TEST(QDEWriterRun, StartQDEWriter_anUnchangedConfigurationKeepsTheUpdateDate)
{
    RunFixture run;
    MemoryTableWriter& w = run.writer;
    w.m_updateDate = Ymd(2014, 10, 2);
    w.SaveBridgeConfig();
    // The saved date differs from the one in memory, yet no change is reported, so the update date
    // plays no part in the comparison and is kept.
    w.m_updateDate = Ymd(2014, 10, 1);
    w.ClearOutput();

    w.StartQDEWriter();
    EXPECT_TRUE(run.Contains(LogLine("Informational", "", "Bridge Configuration Did Not Change.")));
    EXPECT_FALSE(run.Contains("Changed."));
    EXPECT_TRUE(w.deletedUpdateFolders.empty());
    EXPECT_EQ(w.m_updateDate, Ymd(2014, 10, 1));
}

TEST(QDEWriterRun, StartQDEWriter_aStoredGlobalFolderThatIsNoUsablePath_countsAsNone_andIsRepairedAtTheEnd)
{
    for (const char* stored : {".", "..", "./x"})
    {
        SCOPED_TRACE(stored);
        RunFixture run;
        MemoryTableWriter& w = run.writer;
        w.SaveBridgeConfig();
        const std::string saved = ReadRawFile(run.folder / "SchoolConfig.xml");
        const std::string good = "<GlobalFolder GlobalFolderValue=\"\"/>";
        ASSERT_NE(saved.find(good), std::string::npos) << saved;
        std::string edited = saved;
        // The empty global folder entry is swapped for a relative value.
        edited.replace(edited.find(good), good.size(),
                       "<GlobalFolder GlobalFolderValue=\"" + std::string(stored) + "\"/>");
        WriteRawFile(run.folder / "SchoolConfig.xml", edited);
        w.ClearOutput();

        EXPECT_NO_THROW(w.StartQDEWriter());
        EXPECT_TRUE(w.m_globalFolder.IsEmpty());
        EXPECT_TRUE(run.Contains(LogLine("Warning", "", "Global Folder ignored: No support for relative paths: " +
                                                            std::string(stored))))
            << w.Out();
        // The folder is no compared setting: the rest of the start goes on as usual.
        EXPECT_TRUE(run.Contains(LogLine("Informational", "", "Bridge Configuration Did Not Change.")));

        w.SaveBridgeConfig();
        // Saving again writes the empty folder back, so the file matches the first save byte for
        // byte.
        EXPECT_EQ(ReadRawFile(run.folder / "SchoolConfig.xml"), saved);
    }
}

TEST(QDEWriterRun, theDestructor_logsItsStartAndItsEnd_withATimeStamp)
{
    BufferChannel console;
    LogManager logger(QStringLiteral("Test"), QString(), QString(), console);
    // The fixed clock fills the 12:00:00 column; the stamp inside each message does not come from
    // this clock, so the pattern accepts any date and time.
    logger.setClock([] { return QDateTime(QDate(2014, 10, 5), QTime(12, 0)); });
    {
        MemoryTableWriter w;
        w.StartTable("Students", "Students.qef", 0);
        w.AddHeaderField("StdRef", nullptr, nullptr, nullptr, nullptr);
        // The log is connected last, so the destructor's two lines are all the console receives,
        // and the anchored pattern requires exactly those two lines.
        w.connectLog(&logger);
    }
    const QString stamp = QStringLiteral("\\d\\d/\\d\\d/\\d{4}\\|\\d\\d:\\d\\d:\\d\\d ");
    const QRegularExpression expected(QRegularExpression::anchoredPattern(
        "log\tInformational\t12:00:00\t\t" + stamp + "QDE Writer Desctructor start\n" +
        "log\tInformational\t12:00:00\t\t" + stamp + "QDE Writer Destructor end\n"));
    EXPECT_TRUE(expected.match(QString::fromStdString(console.data())).hasMatch()) << console.data();
}
