/*
 * These tests drive a test subclass of OrmelConfig through processCommandLine and compare the
 * exact text it produces. SetUp points the process-wide message writer at two buffer channels (out
 * and err) and the log manager at a console buffer and a frozen clock. TearDown puts those
 * singletons back, because they outlive every test. PageApp registers one parameter page per type
 * and a factory that builds a RecordingTask. The task's static fields let a test read back what a
 * "run" handed over. Cases check the tab-separated lines, the log file, and the status files
 * written in a temporary folder.
 */
#include "framework/OrmelConfig.h"

#include "framework/LogManager.h"
#include "framework/OrmelMessageWriter.h"
#include "framework/ParamKey.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <stdexcept>

namespace
{
// A task that records what the run gave it.
class RecordingTask : public AppTaskBase
{
public:
    // Stores params and mode in statics because the factory builds the task inside the app, so the
    // test has no handle to that object. The run test expects a result of 0 alongside this true.
    bool Execute(ParamMap params, ExtractMode mode) override
    {
        s_params = params;
        s_mode = mode;
        return true;
    }
    static inline ParamMap s_params;
    // 99 is a sentinel that no expected mode (-1, 0, 1 or 2) uses. A run that never reaches
    // Execute therefore fails the mode check instead of matching a stale value; the run test
    // resets it before each case.
    static inline ExtractMode s_mode = 99;
};

// An application with a page of every parameter type that "params" answers for.
class PageApp : public OrmelConfig
{
public:
    // The lambda is the task factory, called by OrmelConfig to get the task that receives a run.
    PageApp() : OrmelConfig([] { return std::make_unique<RecordingTask>(); })
    {
        m_appTitle = QStringLiteral("Test Bridge");
        m_appFinishedFile = QStringLiteral("finished_bridge.tmp");
        // Title and finished-file name are assigned before setAppInfo. The run test expects "Test
        // Bridge" as appTitle in the task's params, and the status test expects a file named
        // finished_bridge.tmp.
        setAppInfo();
        // Adds one parameter to the school group, using the same text as key and display name,
        // then attaches the extra values that the params command echoes or checks.
        const auto page = [this](const char* key, const char* type, const QStringList& extra = {})
        {
            AppParam* record = addParam(ParamKey::school, QString::fromLatin1(key), QString::fromLatin1(key),
                                        QString::fromLatin1(type), QString(), QString());
            record->setExtraValues(extra);
        };
        page("pick", "list");
        page("doc", "file", {"*.txt", "*.csv"});
        page("count", "number", {"min=1"});
        page("start", "date");
        page("range", "date", {"2024-01-01", "2024-06-30"});
        // A date with three extras is echoed field by field as "date\tfull\ta\tb\tc". With no
        // extras ("start") it prints nothing, and with two ("range") it prints one line.
        page("full", "date", {"a", "b", "c"});
        // One extra value is rejected for a date: params reports "Date Settings Incorrect" on err
        // and returns 1.
        page("odd", "date", {"a"});
        // In normal params mode this type only draws an "undefined method" warning and a result of
        // 1. Validate mode gives a canned list instead.
        page("teachers", "bridgelist");
        // Its list comes from returnSchoolList, which throws below, so params reports the
        // uncaught-exception error.
        page("broken", "school_list");
        page("name", "edit");
        // Two requirements share the name "either", each needing one parameter. The requirement
        // test shows that filling only "b" meets it, so they behave as alternatives.
        addRequirement(QStringLiteral("either"), {QStringLiteral("a")});
        addRequirement(QStringLiteral("either"), {QStringLiteral("b")});
    }

    // The group "throws" raises to check that the test command catches it. Any other group writes
    // one success line for itself and returns 0.
    int testGroup(const QString& group, QString& message) override
    {
        if (group == QStringLiteral("throws"))
            throw std::runtime_error("test failed badly");
        message = QStringLiteral("Fine.");
        writeTest(QStringLiteral("success"), group, message);
        return 0;
    }
    int returnSchoolList(const QString&) override { throw std::runtime_error("no schools"); }

    // Clears the old short name so AppDataPath takes its fallback branch.
    void forgetOldShortName() { m_oldShortName = QString(); }

    int run(std::vector<const char*> args)
    {
        // processCommandLine reads argv with a program name first, so one is prepended; the tests
        // pass only the command and its switches.
        args.insert(args.begin(), "tarvex_de");
        return processCommandLine(static_cast<int>(args.size()), args.data());
    }
};

// The frozen clock value: logs show it as "14:07:09" and status files as "2024/03/05 14:07:09".
const QDateTime fixedNow(QDate(2024, 3, 5), QTime(14, 7, 9));

class OrmelConfigTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_writer->setChannels(&m_out, &m_err);
        m_writer->clearMessages();
        m_logger->setConsole(&m_console);
        // -1 sets every bit of the mask, the widest output; even so, the Qt-message test shows
        // debug lines staying off the console.
        m_logger->setOutputMask(-1);
        m_logger->setClock([] { return fixedNow; });
    }
    void TearDown() override
    {
        // Restores Qt's default handler, since the Qt-message test installs the app's handler and
        // it must not outlive that app.
        qInstallMessageHandler(nullptr);
        m_writer->setChannels(nullptr, nullptr);
        m_writer->clearMessages();
        m_logger->setConsole(nullptr);
        m_logger->setOutputMask(-1);
        m_logger->setClock([] { return QDateTime::currentDateTime(); });
    }

    // Returns an empty string when the file cannot be opened, so a missing file compares like an
    // empty one.
    static std::string read(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
    }

    // Both pointers are process-wide singletons shared by every test, which is why SetUp and
    // TearDown reset them.
    OrmelMessageWriter* m_writer = OrmelMessageWriter::instance();
    LogManager* m_logger = LogManager::instance();
    BufferChannel m_out;
    BufferChannel m_err;
    BufferChannel m_console;
    // Removed with the fixture, so each test gets its own folder for logs and status files.
    QTemporaryDir m_dir;
};
} // namespace

TEST_F(OrmelConfigTest, paramInfo_byTypeAndInValidateMode)
{
    struct Case
    {
        const char* key;
        const char* validate;
        std::string out;
        std::string err;
        int result;
    };
    // Outside validate mode every params answer is bracketed by these two lines, even when it
    // fails. Validate mode omits them.
    const std::string s = "start_progress\t0\n";
    const std::string e = "end_progress\n";
    const Case cases[] = {
        {"pick", "", s + "list\tpick\t1\tList 1\t\nlist\tpick\t2\tList 2\t\nlist\tpick\t3\tList 3\t\n" + e,
         "", 0},
        {"doc", "", s + "file\tdoc\t*.txt\t\nfile\tdoc\t*.csv\t\n" + e, "", 0},
        {"count", "", s + "number\tcount\tmin=1\t\n" + e, "", 0},
        {"start", "", s + e, "", 0},
        {"range", "", s + "date\trange\t2024-01-01\t2024-06-30\t\n" + e, "", 0},
        {"full", "", s + "date\tfull\ta\tb\tc\n" + e, "", 0},
        {"odd", "", s + e,
         "error\tDate Settings Incorrect\tIncorrect application settings for this date parameter: odd\n", 1},
        {"name", "", s + e, "error\tNo Parameter Return Type Set\tNo parameter return set for type: edit\n",
         1},
        {"broken", "", s + e,
         "error\tApp Problem\tApplication threw an uncaught exception, please contact Veldmoor Software "
         "Support "
         "to fix this issue.\n",
         1},
        {"teachers", "", s + "warning\tNot defined\tTried to call undefined method: teachers\n" + e, "", 1},
        // Canned answers: no progress lines, the code as the result.
        {"pick", "0",
         "year_list\tpick\t1\tList 1\t\nyear_list\tpick\t2\tList 2\t\nyear_list\tpick\t3\tList 3\t\n", "", 0},
        {"teachers", "0",
         "bridgelist\tteachers\t1\tBob\t\nbridgelist\tteachers\t2\tJim\t\n"
         "bridgelist\tteachers\t3\tTovanne\t\n",
         "", 0},
        {"broken", "0",
         "year_list\tbroken\t1\tElementary (1)\t\nyear_list\tbroken\t2\tMiddle (2)\t\n"
         "year_list\tbroken\t3\tHigh School (3)\t\n",
         "", 0},
        {"doc", "0", "file\tdoc\t*.dat\t\nfile\tdoc\t*.exe\t\nfile\tdoc\t*.*\t\n", "", 0},
        {"count", "0", "number\tcount\tmin=3\t\nnumber\tcount\tmax=9\t\n", "", 0},
        {"odd", "0", "date\todd\t2009-09-08\t2010-06-18\t\n", "", 0},
        {"name", "0", "", "error\tNo Parameter Return Type Set\tNo parameter return set for type: edit\n", 0},
    };
    // Each case clears both channels and builds a fresh PageApp, so nothing carries over between
    // cases. In validate mode the result is 0 even when "name" writes an error line.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.key) + " validate=" + c.validate);
        m_out.clear();
        m_err.clear();
        PageApp app;
        const QByteArray key = QByteArray("--paramkey=") + c.key;
        const QByteArray validate = QByteArray("--validate=") + c.validate;
        // For "pick" with no validate code, the arguments become {"tarvex_de", "params",
        // "--paramkey=pick", "--validate="}.
        EXPECT_EQ(app.run({"params", key.constData(), validate.constData()}), c.result);
        EXPECT_EQ(m_out.data(), c.out);
        EXPECT_EQ(m_err.data(), c.err);
    }
}

TEST_F(OrmelConfigTest, test_catchesTheGroupTestsException)
{
    PageApp app;
    // The thrown exception becomes result 1 and a "Data Extractor Problem" error on err, while the
    // progress bracket on out still closes.
    EXPECT_EQ(app.run({"test", "--group=throws"}), 1);
    EXPECT_EQ(m_out.data(), "start_progress\t0\nend_progress\n");
    EXPECT_EQ(m_err.data(),
              "error\tData Extractor Problem\tData Extractor threw an uncaught exception, please "
              "contact Veldmoor Software Support to fix this issue.\n");

    m_out.clear();
    m_err.clear();
    // A second app checks the normal path: the success line sits between the progress lines.
    PageApp fine;
    EXPECT_EQ(fine.run({"test", "--group=connection"}), 0);
    EXPECT_EQ(m_out.data(), "start_progress\t0\ntest\tconnection\tsuccess\tFine.\nend_progress\n");
}

TEST_F(OrmelConfigTest, aMetRequirement_dropsTheReportsOfItsFailedAlternatives)
{
    PageApp app;
    // value returns a reference, so assigning through it sets the parameter in place.
    app.value(QStringLiteral("b")) = QStringLiteral("x");
    EXPECT_EQ(app.checkRequirements(QStringLiteral("either")), 0);
    // Meeting the requirement through "b" drops the missing report already held back for "a".
    EXPECT_TRUE(m_writer->pending().isEmpty());
    app.writeWarning(QStringLiteral("later"), QStringLiteral("Something else."));
    // With nothing held back, a later warning writes no missing lines to err.
    EXPECT_EQ(m_err.data(), "");

    app.value(QStringLiteral("b")).clear();
    // With both blank the requirement fails and returns 1. The held-back missing lines reach err
    // in registration order when its warning is written.
    EXPECT_EQ(app.checkRequirements(QStringLiteral("either")), 1);
    EXPECT_EQ(m_err.data(), "missing\ta\tMissing or blank.\nmissing\tb\tMissing or blank.\n");
    // out still holds the earlier "later" warning, because the channels are not cleared in
    // between.
    EXPECT_EQ(m_out.data(),
              "warning\tlater\tSomething else.\nwarning\teither\tRequired parameter missing.\n");
}

TEST_F(OrmelConfigTest, qtMessages_reachTheLogAndTheHost)
{
    PageApp app;
    m_logger->setLogFolder(m_dir.path());
    // The log folder and name are set before the handler is installed, so every message lands in
    // this file.
    ASSERT_TRUE(m_logger->setLogName(QStringLiteral("handler")));
    app.installMessageHandler();
    // Drops console lines produced while setting up the log.
    m_console.clear();

    qDebug("debug text");
    qInfo("info text");
    qWarning("warning text");
    qCritical("critical text");

    // Qt warnings go to out as "warning\toptions" and criticals to err as "error\toptions". Debug
    // and info lines reach neither channel.
    EXPECT_EQ(m_out.data(), "warning\toptions\twarning text\n");
    EXPECT_EQ(m_err.data(), "error\toptions\tcritical text\n");
    // Debug lines never reach the console.
    EXPECT_EQ(m_console.data(), "log\tWarning      \t14:07:09\tAppBase::qMessageOutput\twarning text\n"
                                "log\tError        \t14:07:09\tAppBase::qMessageOutput\tcritical text\n");
    const std::string log = read(m_logger->logFilePath());
    // Log file lines carry the frozen time, a padded level and the source, and end in CRLF.
    EXPECT_NE(log.find("14:07:09: Debug         AppBase::qMessageOutput: debug text\r\n"), std::string::npos);
    EXPECT_NE(log.find("14:07:09: Warning       AppBase::qMessageOutput: warning text\r\n"),
              std::string::npos);
    EXPECT_NE(log.find("14:07:09: Error         AppBase::qMessageOutput: critical text\r\n"),
              std::string::npos);
    // Info messages are not written to the log file at all.
    EXPECT_EQ(log.find("info text"), std::string::npos);
}

TEST_F(OrmelConfigTest, statusFiles_oneCrLfLineEach)
{
    PageApp app;
    // The nested folder "a/b" does not exist yet; the expected reads below show that
    // writeStatusFiles creates it.
    const QString folder = m_dir.filePath(QStringLiteral("a/b"));
    // Code 0 writes "Succeeded" twice and ignores the message text.
    app.writeStatusFiles(0, folder, QStringLiteral("ignored"));
    EXPECT_EQ(read(folder + QStringLiteral("/Data ExtractorStatus.tmp")),
              "2024/03/05 14:07:09\tSucceeded\tSucceeded\r\n");
    EXPECT_EQ(read(folder + QStringLiteral("/finished_bridge.tmp")), "finished\r\n");

    // A nonzero code writes "Failed" and the message with each tab, CR and LF turned into a space:
    // "Bad\tthing\r\nhappened" becomes "Bad thing  happened".
    app.writeStatusFiles(3, folder, QStringLiteral("Bad\tthing\r\nhappened"));
    EXPECT_EQ(read(folder + QStringLiteral("/Data ExtractorStatus.tmp")),
              "2024/03/05 14:07:09\tFailed\tBad thing  happened\r\n");

    const QString none = m_dir.filePath(QStringLiteral("none"));
    // finish returns the code it is given; with an empty folder, no "none" entry appears in the
    // temporary directory.
    EXPECT_EQ(app.finish(1, QString(), QStringLiteral("x")), 1);
    EXPECT_FALSE(QFileInfo::exists(none));
}

TEST_F(OrmelConfigTest, appDataPath_isTheBridgesHostFolder)
{
    // The old value is saved and restored at the end, because XDG_CONFIG_HOME steers Qt's config
    // location for the rest of the process.
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", m_dir.filePath(QStringLiteral("config")).toLocal8Bit());
    PageApp app;
    m_console.clear();
    // The path is the redirected config folder plus two fixed subfolders. Computing it creates the
    // config folder and logs the result at informational level.
    EXPECT_EQ(app.AppDataPath(), m_dir.filePath(QStringLiteral("config/Lumenor/Tarvex")));
    EXPECT_TRUE(QFileInfo(m_dir.filePath(QStringLiteral("config"))).isDir());
    EXPECT_EQ(m_console.data(), "log\tInformational\t14:07:09\tOrmelConfig::AppDataPath\tappPath: " +
                                    m_dir.filePath(QStringLiteral("config/Lumenor/Tarvex")).toStdString() +
                                    "\n");

    m_console.clear();
    app.forgetOldShortName();
    // Without an old short name, the path stops at the first subfolder with a trailing slash, and
    // an error is logged.
    EXPECT_EQ(app.AppDataPath(), m_dir.filePath(QStringLiteral("config/Lumenor/")));
    EXPECT_EQ(m_console.data(),
              "log\tError        \t14:07:09\tOrmelConfig::AppDataPath\toldShortName_ not defined, "
              "please set in ApplicationBase, will try from base appPath folder\n");
    qputenv("XDG_CONFIG_HOME", saved);
}

// Maps switches and any earlier status file to the task's mode and logSchema. No switches gives
// mode -1 and "--all" also -1, "--demo" 1, "--att" 2, "--all --att" 2, "--demo --att" 0, "--all
// --demo" 1. logSchema is "false" only when the old status reads Succeeded, in any case.
TEST_F(OrmelConfigTest, run_handsTheTaskItsModeAndSchemaFlag)
{
    struct Case
    {
        std::vector<const char*> switches;
        const char* oldStatus; // null: no BridgeStatus.tmp
        ExtractMode mode;
        const char* logSchema;
    };
    const Case cases[] = {
        {{}, nullptr, -1, "true"},
        {{"--all"}, "2024/01/01 10:00:00\tSucceeded", -1, "false"},
        {{"--demo"}, "2024/01/01 10:00:00\tSUCCEEDED\r\n", 1, "false"},
        {{"--att"}, "2024/01/01 10:00:00\tExtract Running\r\n", 2, "true"},
        {{"--all", "--att"}, nullptr, 2, "true"},
        {{"--demo", "--att"}, nullptr, 0, "true"},
        {{"--all", "--demo"}, nullptr, 1, "true"},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(n);
        // Each case uses its own folder, named by its index, so one case's status file cannot
        // affect another.
        const QString folder = m_dir.filePath(QString::number(n++));
        if (c.oldStatus)
        {
            ASSERT_TRUE(writeMarkerFile(folder, QStringLiteral("BridgeStatus.tmp"),
                                        QString::fromLatin1(c.oldStatus)));
        }
        const QByteArray path = (QStringLiteral("--path=") + folder).toLocal8Bit();
        // The run arguments are passed through into the task's params: year=2024 comes back as
        // "2024".
        std::vector<const char*> args = {"run", "--year=2024", "--log=off", path.constData()};
        args.insert(args.end(), c.switches.begin(), c.switches.end());
        // Reset the sentinel so this case's mode is the one checked.
        RecordingTask::s_mode = 99;
        PageApp app;
        EXPECT_EQ(app.run(args), 0);
        EXPECT_EQ(RecordingTask::s_mode, c.mode);
        EXPECT_EQ(RecordingTask::s_params.value(ParamKey::logSchema), QString::fromLatin1(c.logSchema));
        EXPECT_EQ(RecordingTask::s_params.value(ParamKey::year), QStringLiteral("2024"));
        EXPECT_EQ(RecordingTask::s_params.value(ParamKey::appTitle), QStringLiteral("Test Bridge"));
    }
}

TEST_F(OrmelConfigTest, taskMessagesOfTheApplicationsOwnKinds_reachNobody)
{
    PageApp app;
    // The app's own task, as built by the factory.
    const AppTaskBase& task = *app.task();
    task.writeStatus(QStringLiteral("s"), QStringLiteral("d"), QStringLiteral("m"));
    task.writeManage(QStringLiteral("s"), QStringLiteral("m"));
    task.writeTree(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"),
                   QString());
    task.writeHidden(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"),
                     QString());
    task.writeSettingIncrementGrouping(QStringLiteral("setting"), QStringLiteral("g"), QStringLiteral("k"),
                                       QStringLiteral("v"), QStringLiteral("x"));
    // Status, manage, tree, hidden and grouped-setting lines sent from the task print nothing.
    EXPECT_EQ(m_out.data(), "");
    task.writeProgressWarning();
    task.writeProgress(QStringLiteral("start_progress"), 4);
    // Progress calls from the task do reach out; a progress warning with no text comes out as a
    // bare "inc_progress".
    EXPECT_EQ(m_out.data(), "inc_progress\nstart_progress\t4\n");

    m_out.clear();
    app.writeStatus(QStringLiteral("s"), QStringLiteral("d"), QStringLiteral("m"));
    app.writeManage(QStringLiteral("s"), QStringLiteral("m"));
    // The same status and manage calls made on the app itself are printed.
    EXPECT_EQ(m_out.data(), "status\ts\td\tm\nmanage\ts\tm\n");

    m_console.clear();
    QStringList items;
    // The base LoadList returns false and logs "Not set up yet." at error level.
    EXPECT_FALSE(app.task()->LoadList(QStringLiteral("list"), QStringLiteral("k"), ParamMap(), items));
    EXPECT_EQ(m_console.data(), "log\tError        \t14:07:09\tAppTaskBase::LoadList\tNot set up yet.\n");
}

namespace
{
// An application that keeps the framework's own global parameters.
class FrameworkApp : public OrmelConfig
{
public:
    FrameworkApp() : OrmelConfig([] { return std::make_unique<RecordingTask>(); }) { setAppInfo(); }
    // Calls only AppBase's version, so the global group holds just the framework's parameters.
    void addGlobalParams() override { AppBase::addGlobalParams(); }
    int testGroup(const QString&, QString&) override { return 0; }
};
} // namespace

TEST_F(OrmelConfigTest, theFrameworksGlobalParams_areTheSmallerSet_withTheOutputFolder)
{
    FrameworkApp app;
    EXPECT_EQ(app.switchKeys(), (QStringList{"all", "att", "demo", "help"}));
    EXPECT_EQ(app.valueKeys(), (QStringList{"group", "paramkey", "path", "logpath", "log", "validate"}));
    const ParamList* global = app.groupParams(ParamKey::global);
    ASSERT_NE(global, nullptr);
    // The framework's global group holds ten parameters: four switches and six value keys.
    ASSERT_EQ(global->size(), 10u);
    const AppParam* path = app.findParam(ParamKey::path);
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->name(), QStringLiteral("Output Folder"));
    EXPECT_EQ(path->type(), QStringLiteral("folder"));
    EXPECT_EQ(app.findParam(QStringLiteral("logpath"))->name(), QStringLiteral("Log Folder"));
    for (const char* bridgeKey : {"inactivedate", "year", "teacher"})
        EXPECT_EQ(app.findParam(QString::fromLatin1(bridgeKey)), nullptr) << bridgeKey;

    // The same requirements, without the bridge's connection and school pages behind "run".
    EXPECT_EQ(app.checkRequirements(QStringLiteral("run")), 1);
    // With the output folder set, "run" is satisfied.
    app.value(ParamKey::path) = QStringLiteral("/tmp/out");
    EXPECT_EQ(app.checkRequirements(QStringLiteral("run")), 0);
    // "test" still fails with only the path set.
    EXPECT_EQ(app.checkRequirements(QStringLiteral("test")), 1);
    // "params" needs only the paramkey.
    app.value(ParamKey::paramkey) = QStringLiteral("path");
    EXPECT_EQ(app.checkRequirements(QStringLiteral("params")), 0);
    // Discards held-back reports so they cannot leak into the next test through the shared writer.
    m_writer->clearMessages();
}
