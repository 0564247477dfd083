/*
 * Checks the bridge task base through the TestWriter double, comparing its captured standard
 * output and error text (Out, Err) with expected strings built from LogLine. PutLog,
 * PutLogAndThrow and PutJobText show which levels also emit a progress line. NextDateWindow and
 * CalculateProgressSize show how date windows and the progress total come from the school dates,
 * the counts and the state file. Execute runs in a fixed order: start line, output folder, update
 * date from SchoolConfig.xml, progress size, start_progress, extraction, and each failure path
 * stops that sequence. The table-driven tests build a fresh TestWriter and temporary folder for
 * every row under SCOPED_TRACE, so one row's output never leaks into the next.
 */
#include "bridge/BridgeTaskBase.h"

#include "bridge/TestWriter_support.h"
#include "support/TempFolder.h"
#include "foundation/ThrownMessage_support.h"

#include <gtest/gtest.h>

#include <QDir>

#include <stdexcept>
#include <vector>

namespace
{
// Turns the XString into a std::string through its view, so EXPECT_EQ both compares and prints it
// as plain text.
std::string Text(const XString& text)
{
    return std::string(text.View());
}

// A state file holding only an update date and time.
void WriteUpdateDate(const TempFolder& folder, const std::string& date, const std::string& dateTime = "")
{
    // The state file uses CRLF line ends; with the default empty dateTime the UpdateDateTime
    // attribute is written but left empty.
    WriteRawFile(folder / "SchoolConfig.xml", "<SchoolConfig>\r\n<UpdateDate UpdateDateValue=\"" + date +
                                                  "\"/>\r\n<UpdateDateTime UpdateDateTimeValue=\"" +
                                                  dateTime + "\"/>\r\n</SchoolConfig>\r\n");
}
} // namespace

TEST(BridgeTaskBase, PutLog_levelFiveAndSixAlsoReportProgress_beforeTheLogLine)
{
    // Level 5 and level 6 each write a progress line (inc_progress or warn_progress) before the
    // log line, and level 6's log line has an empty level name. Levels 3, 4 and 7 write only the
    // log line, and level 8 writes nothing to the console.
    const struct
    {
        int level;
        std::string expected;
    } cases[] = {
        {5, "inc_progress\tReading\n" + LogLine("Progress", "M::m", "Reading")},
        {6, "warn_progress\tReading\n" + LogLine("", "M::m", "Reading")},
        {7, LogLine("Informational", "M::m", "Reading")},
        {3, LogLine("Error", "M::m", "Reading")},
        {4, LogLine("Warning", "M::m", "Reading")},
        // Debug lines go to the log file only.
        {8, ""},
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.level);
        // A new writer per row, so Out holds only this row's output.
        TestWriter task;
        task.PutLog(row.level, "Reading", "M::m");
        EXPECT_EQ(task.Out(), row.expected);
        // No level writes to standard error.
        EXPECT_EQ(task.Err(), "");
    }
}

TEST(BridgeTaskBase, PutLog_carriesCodePageText)
{
    TestWriter task;
    // Byte 0xE9 is one code-page character and reaches both the progress line and the log line
    // unchanged; an empty method name leaves the method field empty.
    task.PutLog(5, "Caf\xE9", "");
    EXPECT_EQ(task.Out(), "inc_progress\tCaf\xE9\n" + LogLine("Progress", "", "Caf\xE9"));
}

TEST(BridgeTaskBase, PutLogAndThrow_logsThenThrowsTheMessageWithCodeZero)
{
    TestWriter task;
    // Starts at -1 so the check below proves that MessageOf stored the thrown code 0.
    int code = -1;
    EXPECT_EQ(MessageOf([&] { task.PutLogAndThrow(2, "Failed badly", "QDEWriter::WriteTable"); }, &code),
              "Failed badly");
    EXPECT_EQ(code, 0);
    // Level 2 is logged as Critical before the throw, and nothing else is written.
    EXPECT_EQ(task.Out(), LogLine("Critical", "QDEWriter::WriteTable", "Failed badly"));
}

TEST(BridgeTaskBase, PutJobText_isOneIncrementAndAnInformationalLine)
{
    TestWriter task;
    task.PutJobText("Reading Students...");
    // The informational line carries PutJobText's own method name, not one passed by the caller.
    EXPECT_EQ(task.Out(), "inc_progress\tReading Students...\n" +
                              LogLine("Informational", "BridgeTaskBase::PutJobText", "Reading Students..."));
}

TEST(BridgeTaskBase, LoadList_isNotSetUp)
{
    TestWriter task;
    QStringList items;
    // LoadList answers false, leaves the list untouched and logs an Error line under its own name.
    EXPECT_FALSE(task.LoadList(QStringLiteral("school_list"), QStringLiteral("school"), {}, items));
    EXPECT_TRUE(items.isEmpty());
    EXPECT_EQ(task.Out(), LogLine("Error", "BridgeTaskBase::LoadList", "Not set up yet."));
}

TEST(BridgeTaskBase, JoinWithSeparator_dropsTheSeparatorNextToAnEmptyPart)
{
    // The separator appears only when both parts are non-empty, for example "a" with "" gives "a".
    // An empty separator simply concatenates the two parts.
    const struct
    {
        const char* first;
        const char* second;
        const char* separator;
        const char* expected;
    } cases[] = {
        {"", "", ", ", ""},   {"a", "", ", ", "a"},
        {"", "b", ", ", "b"}, {"a", "b", ", ", "a, b"},
        {"a", "b", "", "ab"}, {"(555) 1234", "x12", " ext. ", "(555) 1234 ext. x12"},
    };
    for (const auto& row : cases)
        EXPECT_EQ(Text(JoinWithSeparator(row.first, row.second, row.separator)), row.expected)
            << row.first << "|" << row.second;
}

namespace
{
// One window from NextDateWindow as day offsets; operator== and PrintTo, found in this namespace,
// let EXPECT_EQ compare vectors of windows and print them readably.
struct Window
{
    int start; // day offset from the reference date; -1000 for the empty date
    int end;
    bool last;
    bool operator==(const Window&) const = default;
};

void PrintTo(const Window& w, std::ostream* out)
{
    *out << "(" << w.start << ", " << w.end << (w.last ? ", last)" : ")");
}

// Far outside any offset these tests use, so an empty date can never be mistaken for a real day.
constexpr int emptyDay = -1000;

// The windows NextDateWindow gives until it reports the last one, as offsets from the reference date.
std::vector<Window> Windows(XDate cursor, const XDate& schoolStart, const XDate& schoolEnd,
                            bool extendLastDay, const XDate& today, const XDate& reference)
{
    std::vector<Window> windows;
    const auto offset = [&](const XDate& date)
    { return date.IsEmpty() ? emptyDay : date.Day() - reference.Day(); };
    // Caps the loop at 100 calls, so a NextDateWindow that never reports a last window fails the
    // comparison instead of hanging the test.
    for (int guard = 0; guard < 100; ++guard)
    {
        XDate start;
        XDate end;
        // start and end are new for every call, so the move from one window to the next is carried
        // only by cursor, which the call advances.
        const bool last = NextDateWindow(cursor, start, end, schoolStart, schoolEnd, extendLastDay, today);
        windows.push_back({offset(start), offset(end), last});
        if (last)
            break;
    }
    return windows;
}
} // namespace

TEST(NextDateWindow, stepsSixDaysSharingBoundaries_untilTodayOrTheSchoolEnd)
{
    // Offsets are days from today.
    const XDate today = Ymd(2014, 10, 5);
    // Dates given as day offsets from today; with the reference equal to today, every expected
    // offset reads as days from today.
    const auto day = [&](int offset) { return today + offset; };
    // Tracing the first row: from a start 20 days back the windows are six days long and share
    // their boundary days, giving -20..-14, -14..-8 and -8..-2. The last window is then cut at
    // today (-2..0), or ends one day later when extendLastDay is set, or ends at an earlier school
    // end (-14..-10). A start or cursor of day 0 gives an empty window start, the same as having
    // no start at all.
    const struct
    {
        const char* name;
        XDate cursor;
        XDate schoolStart;
        XDate schoolEnd;
        bool extendLastDay;
        std::vector<Window> expected;
    } cases[] = {
        {"school started 20 days ago",
         XDate(),
         day(-20),
         day(100),
         false,
         {{-20, -14, false}, {-14, -8, false}, {-8, -2, false}, {-2, 0, true}}},
        {"the last window extended by a day",
         XDate(),
         day(-20),
         day(100),
         true,
         {{-20, -14, false}, {-14, -8, false}, {-8, -2, false}, {-2, 1, true}}},
        {"an empty school end leaves the window up to today",
         XDate(),
         day(-20),
         XDate(),
         false,
         {{-20, -14, false}, {-14, -8, false}, {-8, -2, false}, {-2, 0, true}}},
        {"the school year has ended",
         XDate(),
         day(-20),
         day(-10),
         false,
         {{-20, -14, false}, {-14, -10, true}}},
        {"a cursor inside the year starts there",
         day(-9),
         day(-20),
         day(100),
         false,
         {{-9, -3, false}, {-3, 0, true}}},
        {"a cursor before the school start moves to it",
         day(-30),
         day(-8),
         day(100),
         false,
         {{-8, -2, false}, {-2, 0, true}}},
        {"exactly six days give one last window", XDate(), day(-6), day(100), false, {{-6, 0, true}}},
        {"seven days give two", XDate(), day(-7), day(100), false, {{-7, -1, false}, {-1, 0, true}}},
        {"a cursor after today", day(5), day(-20), day(100), false, {{0, 0, true}}},
        {"a school start in the future", XDate(), day(10), day(100), false, {{10, 10, true}}},
        {"school start at day 0 gives one open window",
         XDate(),
         XDate(0),
         day(100),
         false,
         {{emptyDay, 0, true}}},
        {"no school start: one open window up to today", XDate(), XDate(), XDate(), false, {{emptyDay, 0, true}}},
        {"no school start, extended", XDate(), XDate(), XDate(), true, {{emptyDay, 1, true}}},
        {"no school start but an end: one open window up to the end",
         XDate(),
         XDate(),
         day(-10),
         false,
         {{emptyDay, -10, true}}},
        {"no school start and a cursor at day 0", XDate(0), XDate(), day(100), false, {{emptyDay, 0, true}}},
        {"no school start but a cursor: windows from the cursor",
         day(-9),
         XDate(),
         XDate(),
         false,
         {{-9, -3, false}, {-3, 0, true}}},
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.name);
        // Today serves both as the window end and as the offset reference.
        EXPECT_EQ(Windows(row.cursor, row.schoolStart, row.schoolEnd, row.extendLastDay, today, today),
                  row.expected);
    }
}

TEST(NextDateWindow, withoutAToday_endsTheLastWindowOnTheClocksDate)
{
    // The real clock's date, since this overload of NextDateWindow is not given a today.
    XDate today;
    today.SetToday();
    XDate cursor;
    XDate start;
    XDate end;
    // A start three days back fits inside one six-day window, so the very first window is already
    // the last.
    EXPECT_TRUE(NextDateWindow(cursor, start, end, today - 3, XDate(), false));
    EXPECT_EQ(start, today - 3);
    // A run that passes midnight may see tomorrow.
    EXPECT_GE(end, today);
    // The bounds allow for the clock passing midnight between SetToday and the call.
    EXPECT_LE(end, today + 1);
}

TEST(BridgeTaskBase, CalculateProgressSize_countsTheEnginesStepsAndTheAttendanceWindows)
{
    // The expected totals show that each filter parameter set to exactly "true" takes 6 off the
    // mode -1 total (55 to 49, and 43 with both). Any other spelling leaves the total unchanged,
    // and a state-file date that cannot be read counts the same as no date at all.
    const struct
    {
        const char* name;
        int mode;
        XDate today;
        const char* updateDate; // null: no state file
        ParamMap params;
        int expected;
    } cases[] = {
        {"everything, no state file", -1, Ymd(2014, 10, 5), nullptr, {}, 55},
        {"attendance only, updated today", 2, Ymd(2014, 10, 5), "05-Oct-2014", {}, 9},
        {"attendance only, update date ahead", 2, Ymd(2014, 10, 5), "09-Oct-2014", {}, 9},
        {"five days are raised to one window", 2, Ymd(2014, 10, 5), "30-Sep-2014", {}, 9},
        {"twelve days are two windows", 2, Ymd(2014, 10, 5), "23-Sep-2014", {}, 11},
        {"January counts from the previous September", 2, Ymd(2015, 1, 10), nullptr, {}, 49},
        {"the school year starts on 3 September", 2, Ymd(2014, 9, 3), nullptr, {}, 9},
        {"August is still the previous year", 2, Ymd(2014, 8, 31), nullptr, {}, 5 + 2 * (60 * 1 + 1)},
        {"daily filtered", -1, Ymd(2014, 10, 5), nullptr, {{"filterdaily", "true"}}, 49},
        {"period filtered", -1, Ymd(2014, 10, 5), nullptr, {{"filterperiod", "true"}}, 49},
        {"both filtered",
         -1,
         Ymd(2014, 10, 5),
         nullptr,
         {{"filterdaily", "true"}, {"filterperiod", "true"}},
         43},
        {"TRUE is not true", -1, Ymd(2014, 10, 5), nullptr, {{"filterdaily", "TRUE"}}, 55},
        {"yes is not true", -1, Ymd(2014, 10, 5), nullptr, {{"filterperiod", "yes"}}, 55},
        {"mode 0", 0, Ymd(2014, 10, 5), nullptr, {}, 5},
        {"full export only", 1, Ymd(2014, 10, 5), nullptr, {}, 43},
        {"an unreadable update date counts as none", 2, Ymd(2014, 10, 5), "soon", {}, 17},
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.name);
        TempFolder folder;
        if (row.updateDate)
            WriteUpdateDate(folder, row.updateDate);
        TestWriter task;
        // Sets the engine's counts before the call, then fixes today so the window counts do not
        // depend on the clock.
        task.SetEngineCounts();
        task.today = row.today;
        task.UseParams(row.params);
        // The folder tells the writer where to look for the state file; the leading numbers are
        // the counts passed in.
        EXPECT_EQ(task.CalculateProgressSize(row.mode, 0, 3, 38, 1, 1, XFileSpec(folder.Path().c_str())),
                  row.expected);
    }
}

TEST(BridgeTaskBase, CalculateProgressSize_logsEachCountOfZeroOrLess_andUsesItAsItIs)
{
    TempFolder folder;
    // SetEngineCounts is not called, so only the counts passed as arguments feed the total.
    TestWriter task;
    task.today = Ymd(2014, 10, 5);
    const std::string method = "BridgeTaskBase::CalculateProgressSize";
    // The daily count of 0 adds no daily part; a negative import count is added as it stands.
    EXPECT_EQ(task.CalculateProgressSize(-1, 0, -1, -2, 0, 1, XFileSpec(folder.Path().c_str())),
              0 - 1 + 2 - 2 + (5 * 1 + 1));
    // One Informational line for each count of zero or less, in the order Setup, LUT, Import,
    // Daily Att.
    EXPECT_EQ(
        task.Out(),
        LogLine("Informational", method, "Calculating Progress Size: Setup total is 0 or less") +
            LogLine("Informational", method, "Calculating Progress Size: LUT total is 0 or less") +
            LogLine("Informational", method, "Calculating Progress Size: Import total is 0 or less") +
            LogLine("Informational", method, "Calculating Progress Size: Daily Att total is 0 or less"));
}

namespace
{
// The parameters a run hands to Execute.
ParamMap RunParams(const std::string& path)
{
    // The parameters one run receives: the export path, the school and the application version.
    return {{"path", QString::fromStdString(path)}, {"school", "12"}, {"appVersion_", "3.2.2.0"}};
}

// Every Execute begins with these two lines: the progress line and its matching Progress log line.
const std::string startLines =
    "inc_progress\tStarting Execution...\n" + LogLine("Progress", "", "Starting Execution...");
// With the engine's counts every run logs this.
const std::string setupLine = LogLine("Informational", "BridgeTaskBase::CalculateProgressSize",
                                      "Calculating Progress Size: Setup total is 0 or less");
} // namespace

TEST(BridgeTaskBase, Execute_createsTheFolder_announcesTheTotal_andExtractsWithTheValues)
{
    TempFolder root;
    const std::string path = root / "a/b/export";
    TestWriter task;
    task.SetEngineCounts();
    task.today = Ymd(2014, 10, 5);
    ParamMap seen;
    int seenMode = 0;
    // Records the parameters and mode it receives, and logs a value read back through the task
    // itself. This shows the parameters can still be read while the extraction runs.
    task.extract = [&](TestWriter& self, const ParamMap& params, ExtractMode mode)
    {
        seen = params;
        seenMode = mode;
        // The values reach the task's own readers while the run lasts.
        self.PutLog(7, "School " + self.ParamValue("school"), "");
        return true;
    };

    EXPECT_TRUE(task.Execute(RunParams(path), -1));
    // No state file: nothing after the colon, and the windows count from 3 September.
    EXPECT_EQ(task.Out(), startLines + LogLine("Informational", "", "QDE Folder is: " + path + "/") +
                              LogLine("Informational", "", "Update Date is: ") + setupLine +
                              "start_progress\t55\n" + LogLine("Informational", "", "School 12"));
    EXPECT_EQ(task.Err(), "");
    // The missing parent folders a and b are created along with export.
    EXPECT_TRUE(RawExists(path));
    EXPECT_EQ(seen, RunParams(path));
    EXPECT_EQ(seenMode, -1);
    EXPECT_EQ(task.ProgressTotal(), 55);
    // The stored folder path gets a trailing slash added.
    EXPECT_EQ(Text(task.QDEFolder().Path()), path + "/");
    EXPECT_TRUE(task.UpdateDate().IsEmpty());
    EXPECT_TRUE(task.UpdateDateTime().IsEmpty());
    EXPECT_EQ(task.Params(), nullptr) << "the parameter values do not outlive the run";
}

TEST(BridgeTaskBase, Execute_takesTheUpdateDateAndTimeFromTheStateFile)
{
    TempFolder folder;
    // Both attributes are filled, so Execute can read the update date and the update date-time
    // from the file.
    WriteUpdateDate(folder, "23-Sep-2014", "23-Sep-2014 16:04:05");
    TestWriter task;
    task.SetEngineCounts();
    task.today = Ymd(2014, 10, 5);

    EXPECT_TRUE(task.Execute(RunParams(folder.Path()), 2));
    EXPECT_EQ(task.Out(), startLines + LogLine("Informational", "", "QDE Folder is: " + folder.Path()) +
                              LogLine("Informational", "", "Update Date is: Sep 23 2014") + setupLine +
                              "start_progress\t11\n");
    EXPECT_EQ(task.UpdateDate(), Ymd(2014, 9, 23));
    // XTime counts milliseconds: 16:04:05 is (16*60+4)*60+5 = 57845 seconds, that is 57845000 ms.
    EXPECT_EQ(task.UpdateDateTime(), XDateTime(Ymd(2014, 9, 23), XTime(((16 * 60 + 4) * 60 + 5) * 1000)));
}

TEST(BridgeTaskBase, Execute_failedExtractions_endInALoggedFailure)
{
    // The generic failure line, written when the extraction returns false.
    const std::string failedLines =
        "inc_progress\tBridge execution failed, consult logs for more information.\n" +
        LogLine("Progress", "", "Bridge execution failed, consult logs for more information.");
    const struct
    {
        const char* name;
        std::function<bool(TestWriter&, const ParamMap&, ExtractMode)> extract;
        // The log text that must end the output. PutLogAndThrow's message is logged as Critical
        // when thrown and again as Error when Execute catches it. Any other exception logs only a
        // fixed Error line.
        std::string lastLines;
    } cases[] = {
        {"returns false", [](TestWriter&, const ParamMap&, ExtractMode) { return false; }, failedLines},
        {"throws the library's error",
         [](TestWriter& self, const ParamMap&, ExtractMode) -> bool
         { self.PutLogAndThrow(2, "Failed with error [disk full] while writing file [a.qef]", ""); },
         LogLine("Critical", "", "Failed with error [disk full] while writing file [a.qef]") +
             LogLine("Error", "", "Failed with error [disk full] while writing file [a.qef]")},
        {"throws anything else",
         [](TestWriter&, const ParamMap&, ExtractMode) -> bool { throw std::runtime_error("odd"); },
         LogLine("Error", "", "Execute failed for an unkown reason, please consult Veldmoor support.")},
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.name);
        TempFolder folder;
        TestWriter task;
        task.extract = row.extract;
        EXPECT_FALSE(task.Execute(RunParams(folder.Path()), 1));
        // Without SetEngineCounts the mode 1 total is 2, and the failure lines come directly after
        // start_progress.
        EXPECT_TRUE(task.Out().ends_with("start_progress\t2\n" + row.lastLines)) << task.Out();
        // A failed run never writes end_progress or bridge_complete.
        EXPECT_EQ(task.Out().find("end_progress"), std::string::npos);
        EXPECT_EQ(task.Out().find("bridge_complete"), std::string::npos);
    }
}

TEST(BridgeTaskBase, Execute_aFolderThatCannotBeMade_isAFileErrorWithoutProgress)
{
    TempFolder root;
    // A plain file named plain means no folder can be created beneath it.
    WriteRawFile(root / "plain", "not a folder");
    const std::string path = root / "plain/export";
    TestWriter task;
    bool extracted = false;
    // The assignment yields true and records that the extraction was reached.
    task.extract = [&](TestWriter&, const ParamMap&, ExtractMode) { return extracted = true; };

    EXPECT_FALSE(task.Execute(RunParams(path), -1));
    EXPECT_FALSE(extracted);
    const std::string message = "Could not create qde folder: " + path;
    // The failure comes before the update-date read and the progress size, so after the start
    // lines there is only the error.
    EXPECT_EQ(task.Out(), startLines + LogLine("Error", "BridgeTaskBase::SetQDEFolder", message));
    // The same message goes to standard error with an error-and-file prefix.
    EXPECT_EQ(task.Err(), "error\tfile\t" + message + "\n");
    // No folder is kept after the failure.
    EXPECT_TRUE(task.QDEFolder().IsEmpty());
}

TEST(BridgeTaskBase, SetQDEFolder_makesARelativeFolderAbsolute_andKeepsTheOldOneOnFailure)
{
    TempFolder root;
    WriteRawFile(root / "plain", "");
    const QString previous = QDir::currentPath();
    // Relative paths now resolve under the temporary root.
    ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(root.Path())));
    TestWriter task;
    EXPECT_TRUE(task.SetQDEFolder(QStringLiteral("rel/x")));
    // Fails because plain is a file, and the earlier folder stays in place.
    EXPECT_FALSE(task.SetQDEFolder(QStringLiteral("plain/y")));
    // The working directory is restored before anything else is checked.
    QDir::setCurrent(previous);
    // The canonical root resolves any symbolic links in the temporary path, matching the absolute
    // path the writer stored.
    const std::string canonical = QDir(QString::fromStdString(root.Path())).canonicalPath().toStdString();
    EXPECT_EQ(Text(task.QDEFolder().Path()), canonical + "/rel/x/");
}

TEST(BridgeTaskBase, Execute_anUnreadableStateFile_meansNoUpdateDate)
{
    TempFolder folder;
    // A folder where the state file should be cannot be read as one.
    QDir().mkpath(QString::fromStdString(folder / "SchoolConfig.xml/inner"));
    TestWriter task;
    // The run still succeeds and simply has no update date.
    EXPECT_TRUE(task.Execute(RunParams(folder.Path()), 1));
    EXPECT_NE(task.Out().find(LogLine("Informational", "", "Update Date is: ")), std::string::npos);
    EXPECT_TRUE(task.UpdateDate().IsEmpty());
}
