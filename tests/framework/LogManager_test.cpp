/*
 * Checks what LogManager writes and where: padded level names, tab-separated console lines, CRLF
 * file lines in a dated daily file, a base64 form for level 9, an output mask choosing console and
 * file, a header block, failures to set up a file, and rotation that keeps the newest seven files
 * of one name. It also checks the free marker-file helpers, which write, test and remove small
 * status files. Each logger runs on a fixed clock and writes console text into a BufferChannel, so
 * expected output can be exact. A logger has a file only after setLogFolder with a folder and then
 * setLogName, and until then only the console gets lines.
 */
#include "framework/LogManager.h"

#include <gtest/gtest.h>

#include <QSysInfo>
#include <QTemporaryDir>

#include <cstdlib>
#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
// A fixed instant; every time stamp and file date expected below comes from it.
const QDateTime fixedNow(QDate(2026, 1, 5), QTime(14, 3, 9));

class LogManagerTest : public ::testing::Test
{
protected:
    // A logger on a fixed clock whose console is captured.
    std::unique_ptr<LogManager> makeLogger(const QString& folder = QString(), const QDateTime& now = fixedNow)
    {
        // The clock lambda captures the instant by value, so the logger keeps a valid time after
        // makeLogger returns.
        auto logger =
            std::make_unique<LogManager>(QStringLiteral("Education Edge"), QString(), QString(), m_console);
        logger->setClock([now] { return now; });
        // An empty folder, the default, leaves the logger without a log file.
        logger->setLogFolder(folder);
        return logger;
    }

    QString path(const QString& name) const { return m_dir.filePath(name); }

    static std::string read(const QString& file)
    {
        QFile f(file);
        // A file that cannot be opened reads as an empty string, so a missing file compares equal
        // to "".
        return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
    }

    static void touch(const QString& file)
    {
        QFile f(file);
        // ASSERT_TRUE in a void helper only returns from touch, and the calling test goes on after
        // recording the failure.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << file.toStdString();
    }

    QTemporaryDir m_dir;
    BufferChannel m_console;
};
} // namespace

TEST_F(LogManagerTest, levelNames)
{
    // Names are padded to 13 characters so that columns line up. Level 6, and levels outside -1 to
    // 9, give an empty name.
    const std::pair<int, const char*> names[] = {
        {-1, "None         "}, {0, "Emergency    "}, {1, "Alert        "}, {2, "Critical     "},
        {3, "Error        "},  {4, "Warning      "}, {5, "Progress     "}, {6, ""},
        {7, "Informational"},  {8, "Debug        "}, {9, "Proprietary  "}, {10, ""},
    };
    for (const auto& [level, name] : names)
        EXPECT_EQ(LogManager::levelName(level).toStdString(), name) << level;
}

TEST_F(LogManagerTest, consoleLines_showLevels0To7Only)
{
    auto logger = makeLogger();
    // Levels -1 to 10 are logged, but only 0 to 7 reach the console, so -1, 8, 9 and 10 give no
    // line.
    for (int level = -1; level <= 10; ++level)
        logger->log(level, QStringLiteral("m%1").arg(level), QStringLiteral("A::b"));
    // Each console line is "log", the level name, the time, the context and the message, joined by
    // tabs and ending in "\n".
    EXPECT_EQ(m_console.data(), "log\tEmergency    \t14:03:09\tA::b\tm0\n"
                                "log\tAlert        \t14:03:09\tA::b\tm1\n"
                                "log\tCritical     \t14:03:09\tA::b\tm2\n"
                                "log\tError        \t14:03:09\tA::b\tm3\n"
                                "log\tWarning      \t14:03:09\tA::b\tm4\n"
                                "log\tProgress     \t14:03:09\tA::b\tm5\n"
                                "log\t\t14:03:09\tA::b\tm6\n"
                                "log\tInformational\t14:03:09\tA::b\tm7\n");
}

TEST_F(LogManagerTest, consoleFields_stayOnOneLine)
{
    auto logger = makeLogger();
    // Each tab, CR or LF inside a field becomes one space, so "\r\n" becomes two spaces and each
    // record stays on one line.
    logger->log(7, QStringLiteral("a\tb\r\nc"), QStringLiteral("X\n::y"));
    EXPECT_EQ(m_console.data(), "log\tInformational\t14:03:09\tX ::y\ta b  c\n");
}

TEST_F(LogManagerTest, fileLines_nameDateAndFormat)
{
    auto logger = makeLogger(m_dir.path());
    // The file name is the log name, a dash, the date as year-month-day and ".log". Setting up the
    // file writes an Informational line into it first.
    ASSERT_TRUE(logger->setLogName(QStringLiteral("Education_Edge-1")));
    const QString file = path(QStringLiteral("Education_Edge-1-2026-01-05.log"));
    EXPECT_EQ(logger->logFilePath(), file);

    logger->log(3, QStringLiteral("failed"), QStringLiteral("X::y"));
    logger->log(6, QStringLiteral("slow"), QStringLiteral("X::y"));
    logger->log(8, QStringLiteral("debug"), QString());
    logger->log(-1, QStringLiteral("never"), QString());
    logger->log(7, QStringLiteral("two\r\nlines"), QStringLiteral("X::y"));
    // A file line is the constructor's name, the time, the level name, the context, ": " and the
    // message, ending in CRLF. Level 6 leaves a double space, level 8 reaches the file though not
    // the console, and -1 is never written.
    EXPECT_EQ(read(file), "Education Edge:14:03:09: Informational LogManager::setupLogFile: Log file " +
                              file.toStdString() +
                              " setup.\r\n"
                              "Education Edge:14:03:09: Error         X::y: failed\r\n"
                              "Education Edge:14:03:09:  X::y: slow\r\n"
                              "Education Edge:14:03:09: Debug         : debug\r\n"
                              "Education Edge:14:03:09: Informational X::y: two  lines\r\n");
}

TEST_F(LogManagerTest, level9_isBase64OfTheUtf8Line)
{
    auto logger = makeLogger(m_dir.path());
    ASSERT_TRUE(logger->setLogName(QStringLiteral("n")));
    // The console is cleared so that only the level 9 call is judged, and that call writes nothing
    // there.
    m_console.clear();
    logger->log(9, QStringLiteral("SELECT \"NAME\" FROM caf\u00e9"), QStringLiteral("Q::run"));
    EXPECT_EQ(m_console.data(), "");

    const std::string content = read(logger->logFilePath());
    const auto start = content.find("proprietary:");
    ASSERT_NE(start, std::string::npos);
    // The offset skips the 12 characters of "proprietary:", and the length drops those 12 plus the
    // 2 of the CRLF, leaving only the base64 payload.
    const std::string encoded = content.substr(start + 12, content.size() - start - 14);
    EXPECT_TRUE(content.ends_with("\r\n"));
    // Decoded, the payload is the whole file line in UTF-8, with its padded level name, so
    // non-ASCII text survives.
    EXPECT_EQ(
        QString::fromUtf8(QByteArray::fromBase64(QByteArray::fromStdString(encoded))),
        QStringLiteral("Education Edge:14:03:09: Proprietary   Q::run: SELECT \"NAME\" FROM caf\u00e9"));
}

TEST_F(LogManagerTest, outputMask_selectsConsoleAndFile)
{
    struct Case
    {
        int mask;
        bool console;
        bool file;
    };
    // Mask -1 sends to both and 0 to neither. -2 clears bit 0 and loses the console, while -3
    // clears bit 1 and loses the file, so bit 0 chooses the console and bit 1 the file.
    for (const Case& c :
         {Case{-1, true, true}, Case{0, false, false}, Case{-2, false, true}, Case{-3, true, false}})
    {
        SCOPED_TRACE(c.mask);
        QTemporaryDir dir;
        auto logger = makeLogger(dir.path());
        ASSERT_TRUE(logger->setLogName(QStringLiteral("n")));
        m_console.clear();
        // The size is taken first because set-up has already written a line, so only growth shows
        // that the warning reached the file.
        const std::size_t before = read(logger->logFilePath()).size();
        logger->setOutputMask(c.mask);
        logger->log(4, QStringLiteral("w"), QStringLiteral("m"));
        EXPECT_EQ(!m_console.data().empty(), c.console);
        EXPECT_EQ(read(logger->logFilePath()).size() > before, c.file);
    }
}

TEST_F(LogManagerTest, sameDaySetUp_appends)
{
    {
        auto logger = makeLogger(m_dir.path());
        ASSERT_TRUE(logger->setLogName(QStringLiteral("n")));
        logger->log(7, QStringLiteral("first"), QString());
    }
    auto logger = makeLogger(m_dir.path());
    ASSERT_TRUE(logger->setLogName(QStringLiteral("n")));
    const std::string content = read(logger->logFilePath());
    // A second set-up on the same day appends: the earlier line is still there and the new set-up
    // line comes last.
    EXPECT_NE(content.find("first\r\n"), std::string::npos);
    EXPECT_TRUE(content.ends_with(" setup.\r\n"));
}

TEST_F(LogManagerTest, headerBlock)
{
    auto logger = makeLogger(m_dir.path());
    ASSERT_TRUE(logger->setLogName(QStringLiteral("n")));
    const std::string before = read(logger->logFilePath());
    m_console.clear();
    // With mask 0 the header block still lands in the file, as the expected content shows.
    logger->setOutputMask(0);
    logger->writeHeader(QStringLiteral("Veldmoor Data Extractor for Education Edge"),
                        QStringLiteral("3.2.2.0"), QStringLiteral("Jan 14 2014 18:06:15"));
    // With null arguments the title line becomes "Log File", and the "Built on" and "Version"
    // lines are left out.
    logger->writeHeader(QString(), QString(), QString());
    // The ruler is 73 dashes, and the system line is the OS's pretty product name under a blank
    // label.
    const std::string ruler(73, '-');
    const std::string os = QSysInfo::prettyProductName().toStdString();
    EXPECT_EQ(read(logger->logFilePath()),
              before + "\r\n" + ruler + "\r\nVeldmoor Data Extractor for Education Edge File\r\n" +
                  "Copyright (c) Veldmoor Software 2026\r\nwww.veldmoor.com\r\n" + ruler + "\r\n\r\n" +
                  "Built on       : Jan 14 2014 18:06:15\r\n" +
                  "Generated on   : Jan 05 2026 02:03:09 PM\r\n" + "Version        : 3.2.2.0\r\n" +
                  "               : " + os + "\r\n" + ruler + "\r\n\r\n" + "\r\n" + ruler +
                  "\r\nLog File\r\n" + "Copyright (c) Veldmoor Software 2026\r\nwww.veldmoor.com\r\n" +
                  ruler + "\r\n\r\n" + "Generated on   : Jan 05 2026 02:03:09 PM\r\n" + "               : " +
                  os + "\r\n" + ruler + "\r\n\r\n");
    // The started line shows whatever the mask says.
    EXPECT_EQ(m_console.data(),
              "log\tInformational\t14:03:09\t\tVeldmoor Data Extractor for Education Edge started.\n");
}

TEST_F(LogManagerTest, withoutLogFile_headerAndFileLinesAreSkipped)
{
    auto logger = makeLogger();
    // Without a file, writeHeader only sends the started line to the console, and level 8 goes
    // nowhere.
    logger->writeHeader(QStringLiteral("T"), QString(), QString());
    logger->log(8, QStringLiteral("x"), QString());
    EXPECT_EQ(m_console.data(), "log\tInformational\t14:03:09\t\tT started.\n");
    EXPECT_TRUE(logger->logFilePath().isEmpty());
}

TEST_F(LogManagerTest, setLogName_emptyNameChangesNothing)
{
    auto logger = makeLogger(m_dir.path());
    ASSERT_TRUE(logger->setLogName(QStringLiteral("n")));
    const QString file = logger->logFilePath();
    // An empty name returns true and keeps both the current file and the current name.
    EXPECT_TRUE(logger->setLogName(QString()));
    EXPECT_EQ(logger->logFilePath(), file);
    EXPECT_EQ(logger->logName(), QStringLiteral("n"));
}

TEST_F(LogManagerTest, setUpFailure_logsAnErrorAndReturnsFalse)
{
    // A plain file where a folder is needed keeps the log folder from being created, so the file
    // cannot be opened.
    touch(path(QStringLiteral("plain")));
    const QString folder = path(QStringLiteral("plain/logs"));
    auto logger = makeLogger(folder);
    EXPECT_FALSE(logger->setLogName(QStringLiteral("n")));
    // The failure is logged as an Error line with the context LogManager::setupLogFile and the
    // full path of the file.
    EXPECT_TRUE(
        m_console.data().ends_with("log\tError        \t14:03:09\tLogManager::setupLogFile\tLog file " +
                                   folder.toStdString() + "/n-2026-01-05.log cannot be opened.\n"))
        << m_console.data();
}

TEST_F(LogManagerTest, aDaysLogFileThatIsNoPlainFile_isRefused_neverFollowed)
{
    enum class Planted
    {
        LinkToAFile,
        DanglingLink,
        Pipe, // would stall an open that waits for a reader
    };
    // Each kind gets its own folder, named by the enum's number, so the planted entries do not
    // collide.
    for (const Planted planted : {Planted::LinkToAFile, Planted::DanglingLink, Planted::Pipe})
    {
        const QString folder = path(QString::number(static_cast<int>(planted)));
        SCOPED_TRACE(folder.toStdString());
        ASSERT_TRUE(QDir().mkpath(folder));
        const std::string file = (folder + QStringLiteral("/n-2026-01-05.log")).toStdString();
        const std::string outside = (folder + QStringLiteral("-outside")).toStdString();
        // Only the link-to-a-file case creates the outside target; the dangling link points at a
        // path that is never made.
        if (planted == Planted::LinkToAFile)
            std::ofstream(outside) << "outside\n";
        if (planted == Planted::Pipe)
            ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
        else
            ASSERT_EQ(::symlink(outside.c_str(), file.c_str()), 0);

        auto logger = makeLogger(folder);
        m_console.clear();
        EXPECT_FALSE(logger->setLogName(QStringLiteral("n")));
        EXPECT_TRUE(m_console.data().ends_with("\tLogManager::setupLogFile\tLog file " + file +
                                               " cannot be opened.\n"))
            << m_console.data();
        // Logging after the refused set-up must reach neither the link's target nor anything else.
        logger->log(3, QStringLiteral("written nowhere"), QString());
        // An existing target keeps its content, and a dangling target is still not created.
        EXPECT_EQ(read(QString::fromStdString(outside)), planted == Planted::LinkToAFile ? "outside\n" : "");
        EXPECT_EQ(QFileInfo::exists(QString::fromStdString(outside)), planted == Planted::LinkToAFile);
    }
}

TEST_F(LogManagerTest, markerFiles_replaceALinkUnderTheirName_andKeepTheOldFileWhenTheyCannot)
{
    const QString folder = m_dir.path();
    const std::string outside = path(QStringLiteral("outside")).toStdString();
    std::ofstream(outside) << "outside\n";
    const std::string link = path(QStringLiteral("BridgeStatus.tmp")).toStdString();
    ASSERT_EQ(::symlink(outside.c_str(), link.c_str()), 0);
    // The link itself is replaced, not written through: the text lands in a regular file with a
    // CRLF added, and the target keeps its content.
    EXPECT_TRUE(
        writeMarkerFile(folder, QStringLiteral("BridgeStatus.tmp"), QStringLiteral("x\tExtract Running")));
    EXPECT_EQ(read(path(QStringLiteral("BridgeStatus.tmp"))), "x\tExtract Running\r\n");
    EXPECT_FALSE(QFileInfo(path(QStringLiteral("BridgeStatus.tmp"))).isSymLink());
    EXPECT_EQ(read(QString::fromStdString(outside)), "outside\n");

    // A folder under the name cannot be replaced: it stays, with what it holds, and the reason is given.
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("finished_bridge.tmp/inside"))));
    QString error;
    EXPECT_FALSE(
        writeMarkerFile(folder, QStringLiteral("finished_bridge.tmp"), QStringLiteral("finished"), &error));
    // The error has the form "Could not write", the path, ": " and the system's reason.
    EXPECT_EQ(error.toStdString(), "Could not write " +
                                       path(QStringLiteral("finished_bridge.tmp")).toStdString() +
                                       ": Is a directory");
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("finished_bridge.tmp/inside"))).isDir());
    // Only these three names remain, so neither write leaves another file in the folder.
    const QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    EXPECT_EQ(names, (QStringList{QStringLiteral("BridgeStatus.tmp"), QStringLiteral("finished_bridge.tmp"),
                                  QStringLiteral("outside")}));
}

TEST_F(LogManagerTest, rotation_keepsTheNewestSevenOfItsOwnName)
{
    QStringList own;
    // Nine dated files of the tested name; the others share its start but differ, by a longer
    // name, a .txt extension or a suffix that is no date.
    for (int day = 1; day <= 9; ++day)
        own << QStringLiteral("Education_Edge-1-2025-12-%1.log").arg(day, 2, 10, QLatin1Char('0'));
    // The upper-case name still counts as one of the tested name's files: with today's file there
    // are ten, seven are kept, and own.mid(3) expects the three oldest, this one included, to be
    // removed.
    own[0] = QStringLiteral("EDUCATION_EDGE-1-2025-12-01.LOG");
    QStringList others;
    for (int day = 1; day <= 8; ++day)
        others << QStringLiteral("Education_Edge-12-2025-12-%1.log").arg(day, 2, 10, QLatin1Char('0'));
    others << QStringLiteral("Education_Edge-1-2024-01-01.txt") << QStringLiteral("Education_Edge-1-old.log");
    for (const QString& name : own + others)
        touch(path(name));
    // A folder with a matching name is no file, so it is neither counted nor removed.
    QDir(m_dir.path()).mkdir(QStringLiteral("Education_Edge-1-2020-01-01.log"));

    auto logger = makeLogger(m_dir.path());
    ASSERT_TRUE(logger->setLogName(QStringLiteral("Education_Edge-1")));

    // Nine old ones and today's: the six newest old ones stay beside today's.
    QStringList expected = own.mid(3) + others;
    expected << QStringLiteral("Education_Edge-1-2026-01-05.log");
    expected.sort();
    QStringList actual = QDir(m_dir.path()).entryList(QDir::Files);
    actual.sort();
    EXPECT_EQ(actual, expected);
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("Education_Edge-1-2020-01-01.log"))).isDir());
}

TEST_F(LogManagerTest, rotation_nameWithADotRotatesItsOwnFiles)
{
    for (int day = 1; day <= 8; ++day)
        touch(path(QStringLiteral("a.b-2025-12-0%1.log").arg(day)));
    auto logger = makeLogger(m_dir.path());
    ASSERT_TRUE(logger->setLogName(QStringLiteral("a.b")));
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files).size(), 7);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("a.b-2025-12-02.log"))));
}

TEST_F(LogManagerTest, markerFiles)
{
    const QString folder = m_dir.path();
    EXPECT_TRUE(
        writeMarkerFile(folder, QStringLiteral("BridgeStatus.tmp"), QStringLiteral("a long first text")));
    EXPECT_TRUE(
        writeMarkerFile(folder, QStringLiteral("BridgeStatus.tmp"), QStringLiteral("x\tExtract Running")));
    EXPECT_EQ(read(path(QStringLiteral("BridgeStatus.tmp"))), "x\tExtract Running\r\n");
    // Here the marker reads as succeeded only with the SUCCEEDED text, and a missing file reads as
    // not succeeded.
    EXPECT_FALSE(markerFileSucceeded(folder, QStringLiteral("BridgeStatus.tmp")));
    EXPECT_TRUE(writeMarkerFile(folder, QStringLiteral("BridgeStatus.tmp"), QStringLiteral("x\tSUCCEEDED")));
    EXPECT_TRUE(markerFileSucceeded(folder, QStringLiteral("BridgeStatus.tmp")));
    EXPECT_FALSE(markerFileSucceeded(folder, QStringLiteral("absent.tmp")));
    EXPECT_TRUE(removeMarkerFile(folder, QStringLiteral("BridgeStatus.tmp")));
    // Removing a marker that is no longer there returns false.
    EXPECT_FALSE(removeMarkerFile(folder, QStringLiteral("BridgeStatus.tmp")));
}

TEST_F(LogManagerTest, markerFiles_withoutFolderGoBelowTheDocumentsFolder)
{
    const QByteArray oldHome = qgetenv("HOME");
    // HOME points at the temporary folder and XDG_CONFIG_HOME is unset, so Qt finds the documents
    // folder inside it. HOME is restored afterwards.
    qputenv("HOME", m_dir.path().toUtf8());
    qunsetenv("XDG_CONFIG_HOME");
    EXPECT_TRUE(
        writeMarkerFile(QString(), QStringLiteral("finished_bridge.tmp"), QStringLiteral("finished")));
    qputenv("HOME", oldHome);
    // With an empty folder the marker goes to a fixed subfolder path below the documents folder.
    EXPECT_EQ(read(path(QStringLiteral("Documents/Veldmoor Software/Logs/finished_bridge.tmp"))),
              "finished\r\n");
}
