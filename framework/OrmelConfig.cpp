/*
 * Turns one command line into parameter values, one dispatched command and the process exit code.
 * The constructor builds the task and links it to the log and the host writer, addParam and
 * setParam record parameters per group with their prerequisites, and addGlobalParams loads the
 * global table. processCommandLine logs the arguments with password values masked and parses them
 * into values and switch flags. It then normalizes folder and file paths, decodes encoded
 * passwords and checks requirements before running params, defaults, test, run or version, or
 * their validate variants in validate mode. A run first locks the export folder and prepares the
 * log and marker files, then executes the task and copies its log into the export folder.
 */
#include "framework/OrmelConfig.h"

#include "framework/CommandLineParser.h"
#include "framework/GlobalParam.h"
#include "framework/LogManager.h"
#include "framework/OrmelMessageWriter.h"
#include "framework/ParamDecoder.h"
#include "framework/ParamKey.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <iterator>
#include <map>

namespace
{
// Removing this text from a password key gives the key that receives the decoded value, e.g.
// "pwencode" gives "pw"; a key without it is left alone.
const QString encodeText = QStringLiteral("encode");
const QString processMethod = QStringLiteral("OrmelConfig::processCommandLine");
const QString bridgeStatusFile = QStringLiteral("BridgeStatus.tmp");
const QString maskedValue = QStringLiteral("********");

// Letters, digits and the punctuation that file names on the host keep; anything else becomes "_".
QString safeLogName(const QString& name)
{
    static const QString kept = QStringLiteral(",^&'@{}[]$=!-#()%.+~_");
    QString result = name;
    for (QChar& c : result)
    {
        // isLetterOrNumber alone would keep accented letters, so the code-point test limits the
        // kept letters to ASCII: "Saint-Étienne" becomes "Saint-_tienne".
        const bool asciiLetterOrDigit = c.unicode() < 0x80 && c.isLetterOrNumber();
        if (!asciiLetterOrDigit && !kept.contains(c))
            c = u'_';
    }
    return result;
}
} // namespace

OrmelConfig::OrmelConfig(const TaskFactory& createTask)
{
    m_appFrameworkVersion = QStringLiteral("1.0.0.2");
    m_appType = QStringLiteral("Data Extractor");
    // A factory may still return null, which is why the task is only wired up when one exists.
    m_task = createTask ? createTask() : std::make_unique<AppTaskBase>();
    createGroup(ParamKey::connection);
    createGroup(ParamKey::school);

    m_logger = LogManager::instance(m_appShortName);
    if (m_task)
    {
        m_task->connectLog(m_logger);
        m_task->connectWriter(OrmelMessageWriter::instance(), Routing::Task);
    }
}

OrmelConfig::~OrmelConfig() = default;

void OrmelConfig::afterFinish() {}

AppParam* OrmelConfig::addParam(const QString& group, const QString& key, const QString& name,
                                const QString& type, const QString& help, const QString& defaultValue)
{
    // registerParam returns null when it refuses the record, and then no prerequisite is attached.
    AppParam* record =
        registerParam(QStringLiteral("OrmelConfig::addParam"), group, key, name, type, help, defaultValue);
    if (!record)
        return nullptr;
    // The district link depends on the order of registration: school and year depend on district
    // only when district was already registered as a value key, while year always depends on
    // school.
    if (m_valueKeys.contains(ParamKey::district) && (key == ParamKey::school || key == ParamKey::year))
        record->addPrerequisite(ParamKey::district);
    if (key == ParamKey::year)
        record->addPrerequisite(ParamKey::school);
    return record;
}

// Looks the key up only inside the named group. A match is updated in place and keeps its original
// default value, because update takes no default; otherwise a new record is appended and indexed
// by key.
AppParam* OrmelConfig::setParam(const QString& group, const QString& key, const QString& name,
                                const QString& type, const QString& help, const QString& defaultValue)
{
    const auto it = m_groups.find(group);
    if (it == m_groups.end())
    {
        writeLog(3,
                 QStringLiteral("Tried to set a parameter for a non-existant group, please contact Veldmoor "
                                "Support."),
                 QStringLiteral("OrmelConfig::setParam"));
        return nullptr;
    }
    for (const std::unique_ptr<AppParam>& record : it->second)
    {
        if (record->key() == key)
        {
            record->update(name, group, type, help);
            return record.get();
        }
    }
    // The group's vector owns the record through unique_ptr, so the pointer returned and indexed
    // stays valid when the vector grows.
    it->second.push_back(std::make_unique<AppParam>(key, name, group, type, help, defaultValue));
    AppParam* record = it->second.back().get();
    m_paramsByKey.insert(key, record);
    return record;
}

void OrmelConfig::addGlobalParams()
{
    // Every global entry is added with an empty default value.
    for (const GlobalParam& param : globalParamTable())
        addParam(ParamKey::global, QString::fromLatin1(param.key), QString::fromLatin1(param.name),
                 QString::fromLatin1(param.type), QString::fromLatin1(param.help), QString());

    addGlobalRequirements();
    // A run requires the connection and school groups in addition to the global requirements.
    addRequirementDependency(ParamKey::run, ParamKey::connection);
    addRequirementDependency(ParamKey::run, ParamKey::school);
}

int OrmelConfig::returnList(const QString& key)
{
    // Writes three placeholder entries with values "1" to "3" and names "List 1" to "List 3".
    for (int i = 1; i <= 3; ++i)
        writeList(ParamType::list, key, QString::number(i), QStringLiteral("List ") + QString::number(i),
                  QString());
    int code = 0;
    // Outside validate mode the result is 0; in validate mode it is the code that validate mode
    // asks for.
    return validateMode(&code) ? code : 0;
}

int OrmelConfig::validateRun(int code)
{
    // Only a zero code gives the scripted progress sequence; any other code goes to the base
    // class.
    if (code != 0)
        return AppBase::validateRun(code);
    static const char* const steps[] = {
        "Start Extraction...",
        "Validate Connection Successful, using Oracle (ODBC) with prefix.",
        "Reading Look up Tables",
        "Reading Custom Field List...",
        "Reading Student Transportation...",
        "Reading Student Demographics...",
        "Reading Student Grades...",
        "Reading Student Period Attendance (08/25/2008 to 08/31/2008)...",
        "Reading Cached Period Attendance...",
        "Export complete.",
    };
    // The total sent is the step count, 10, so the host sees start_progress 10, ten increments and
    // then end_progress.
    writeProgress(QStringLiteral("start_progress"), static_cast<int>(std::size(steps)));
    for (const char* step : steps)
        writeProgressIncrement(QString::fromLatin1(step));
    writeProgress(QStringLiteral("end_progress"));
    return code;
}

QString OrmelConfig::usageText(const QString& appName) const
{
    // Switches are listed before value options, e.g. "Usage: \nprog\n [command]\n  [--all]\n
    // [--path=value]\n".
    QString text = QStringLiteral("Usage: \n") + appName + QStringLiteral("\n [command]\n");
    for (const QString& key : m_switchKeys)
        text += QStringLiteral("  [--") + key + QStringLiteral("]\n");
    for (const QString& key : m_valueKeys)
    {
        // A key with no record is still listed; only label, header, switch and hidden types are
        // left out.
        if (const AppParam* record = findParam(key))
        {
            const QString type = record->type();
            if (type == ParamType::label || type == ParamType::header || type == ParamType::switchType ||
                type == ParamType::hidden)
                continue;
        }
        text += QStringLiteral("   [--") + key + QStringLiteral("=value]\n");
    }
    return text;
}

QStringList OrmelConfig::argumentsForLog(const QStringList& arguments) const
{
    QStringList secretKeys;
    for (const QString& key : m_valueKeys)
    {
        const AppParam* record = findParam(key);
        if (record && record->type() == ParamType::password)
            secretKeys << key << QString(key).remove(encodeText);
    }

    QStringList shown;
    bool valueFollows = false;
    // Handles "--key=value" and "--key value": ["app","--pw","abc"] gives
    // ["app","--pw","********"]. When the next argument is not a plain value, it is shown as it is
    // and the pending mask is dropped.
    for (qsizetype i = 0; i < arguments.size(); ++i)
    {
        const QString& argument = arguments[i];
        if (valueFollows && CommandLineParser::isPlainArgument(argument))
        {
            shown.append(maskedValue);
            valueFollows = false;
            continue;
        }
        valueFollows = false;
        QString text = argument;
        // The first argument is the program path and is never treated as an option.
        if (i > 0 && argument.startsWith(QStringLiteral("--")))
        {
            const QString name = argument.mid(2);
            const qsizetype eq = name.indexOf(u'=');
            if (eq >= 0 && secretKeys.contains(name.left(eq)))
                text = QStringLiteral("--") + name.left(eq + 1) + maskedValue;
            else if (eq < 0 && secretKeys.contains(name))
                valueFollows = true;
        }
        shown.append(text);
    }
    return shown;
}

int OrmelConfig::processCommandLine(int argc, const char* const* argv)
{
    LogManager* logger = LogManager::instance(m_appShortName);
    // The program path is stored before parsing, so it is set even when parsing fails.
    value(ParamKey::apppath) = argc > 0 ? QString::fromLocal8Bit(argv[0]) : QString();

    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    for (const QString& argument : argumentsForLog(arguments))
        logger->log(8, QStringLiteral("Arguments: ") + argument, processMethod);

    // The parser's targets; std::map keeps their addresses fixed while options are added.
    CommandLineParser parser(argc, argv);
    // Every key gets an empty entry through operator[], so after parsing each value key is
    // overwritten, with "" when its option was not given.
    std::map<QString, QString> texts;
    std::map<QString, bool> flags;
    parser.addArgument(ParamKey::command, &texts[ParamKey::command]);
    for (const QString& key : m_switchKeys)
        parser.addSwitch(key, &flags[key]);
    for (const QString& key : m_valueKeys)
        parser.addOption(key, &texts[key], QStringLiteral(""));

    installMessageHandler();
    const bool parsed = parser.parse();
    for (const auto& [key, text] : texts)
        value(key) = text;
    for (const auto& [key, flag] : flags)
        m_switchFlags[key] = flag;
    writeLog(8,
             QStringLiteral("Parsing arguments ") +
                 (parsed ? QStringLiteral("succeeded.") : QStringLiteral("failed.")),
             QStringLiteral("OrmelConfig:::processCommandLine"));

    const QString command = value(ParamKey::command);
    // A parse failure prints usage just as help does, and the exit code is that of the help
    // command.
    if (!parsed || command == ParamKey::help || switchFlag(ParamKey::help))
    {
        OrmelMessageWriter::instance()->outText(usageText(parser.appName()) + u'\n');
        return finish(commandHelp(), QString(), QString());
    }

    for (const QString& key : m_valueKeys)
    {
        const AppParam* record = findParam(key);
        if (!record)
            continue;
        const QString type = record->type();
        if (type == ParamType::folder || type == ParamType::file)
        {
            // A quoted folder's trailing separator arrives as a double quote; "\" is a separator as well.
            value(key).replace(u'"', u'\\').replace(u'\\', u'/');
        }
        else if (type == ParamType::password && !value(key).isEmpty())
        {
            // Only a non-empty value whose key contains "encode" is decoded, into the shortened
            // key; a password key without "encode" keeps its value.
            const QString target = QString(key).remove(encodeText);
            if (target != key)
                value(target) = decodeParamValue(value(key));
        }
    }

    int validateCode = 0;
    // Validate mode is read after the values are final, so every command below sees the same code.
    const bool validating = validateMode(&validateCode);

    if (const int result = checkRequirements(command))
    {
        // When a requirement fails, an empty progress block is written and no command runs.
        emptyProgressBlock();
        return finish(result, QString(), QString());
    }

    const QString exportFolder = value(ParamKey::path);
    setLogStyle(logger, value(ParamKey::log));

    // -1 is the default. --demo sets 1, and --att then masks with 2: --att alone gives -1 & 2 = 2,
    // while --demo with --att gives 1 & 2 = 0.
    ExtractMode mode = -1;
    if (switchFlag(ParamKey::all))
        mode = -1;
    if (switchFlag(ParamKey::demo))
        mode = 1;
    if (switchFlag(ParamKey::att))
        mode &= 2;

    if (command == ParamKey::params)
    {
        QString error;
        const int result = validating ? validateParams(validateCode, error) : commandParams(error);
        // A result of 1 replaces whatever message the command set with the fixed one.
        if (result == 1)
            error = QStringLiteral("Failed retrieving parameters.");
        return finish(result, exportFolder, error);
    }
    if (command == ParamKey::defaults)
    {
        const int result = validating ? validateDefaults(validateCode) : commandDefaults();
        // Here "path" names the host's configuration file: a folder is never made from it, and the status
        // files go only into a folder that exists.
        const QString statusFolder = QFileInfo(exportFolder).isDir() ? exportFolder : QString();
        return finish(result, statusFolder, QStringLiteral("Failed retrieving default settings."));
    }
    if (command == ParamKey::test)
    {
        LogHeader(QString());
        QString message = QStringLiteral("Failed testing parameters.");
        const QString group = value(ParamKey::group);
        const int result =
            validating ? validateTest(validateCode, group, message) : commandTest(group, message);
        return finish(result, exportFolder, message);
    }
    if (command == ParamKey::run)
    {
        // When another run holds the folder, finish is given no folder, so nothing is written into
        // the folder the other run is using.
        if (!lockExportFolder(exportFolder))
            return finish(1, QString(), QString());
        // The log and markers are prepared only once the lock is held.
        prepareRun(logger, exportFolder);
        const int result = validating ? validateRun(validateCode) : commandRun(mode);
        return finish(result, exportFolder, QStringLiteral("Failed on extraction."));
    }
    if (command == ParamKey::version)
    {
        const int result = validating ? validateVersion(validateCode) : commandVersion();
        return finish(result, exportFolder, QStringLiteral("Failed retrieving version."));
    }
    // Any other command text, including an empty one, ends here with exit code 1.
    reportAppProblem(QStringLiteral("This command has not been defined: ") + command);
    return finish(1, exportFolder, QStringLiteral("Command not defined."));
}

bool OrmelConfig::lockExportFolder(const QString& exportFolder)
{
    // With no export folder there is nothing to lock and the run goes on.
    if (exportFolder.isEmpty())
        return true;
    const QString folder = QDir(exportFolder).absolutePath();
    // The folder is made first so that there is a path to lock; a failure here is not checked.
    QDir().mkpath(folder);
    // Only the would-block answer counts as a refusal; every other result lets the run go on.
    if (m_folderLock.lock(nativePath(folder)) != EWOULDBLOCK)
        return true;
    // Refused before anything is written: the other run's files, markers and log stay as they are.
    const QString message = QStringLiteral("Another run is using the export folder: ") + folder;
    writeLog(3, message, QStringLiteral("OrmelConfig::lockExportFolder"));
    writeError(QStringLiteral("file"), message);
    return false;
}

void OrmelConfig::prepareRun(LogManager* logger, const QString& exportFolder)
{
    // The log goes to logpath when that is set, otherwise into the export folder. The name is the
    // app name and school made file-safe, e.g. "ext" and "North/East" give "ext-North_East".
    const QString logFolder = value(ParamKey::logpath).isEmpty() ? exportFolder : value(ParamKey::logpath);
    const QString logName = safeLogName(m_appShortName + u'-' + value(ParamKey::school));
    logger->setLogFolder(logFolder);
    // When the chosen folder cannot take the log, it is moved to the documents folder under the
    // same name, and the host is told both paths.
    if (!logger->setLogName(logName))
    {
        const QString documents = documentsFolder();
        writeError(QStringLiteral("Log File Error"), QStringLiteral("Could not write to: ") + logFolder +
                                                         logName + QStringLiteral(". Will now write to: ") +
                                                         documents + u'/' + logName);
        logger->setLogFolder(documents);
        logger->setLogName(logName);
    }

    // What runs killed before their renames left; the names are those of this program's own temporaries.
    int removed = 0;
    platform::removeTemporaries(nativePath(exportFolder), removed);

    removeMarkerFile(exportFolder, QStringLiteral("finished.tmp"));
    removeMarkerFile(exportFolder, m_appFinishedFile);
    // The earlier status marker is read before it is overwritten below: logSchema becomes "false"
    // only when the previous bridge status reported success.
    value(ParamKey::logSchema) = markerFileSucceeded(exportFolder, bridgeStatusFile) ? QStringLiteral("false")
                                                                                     : QStringLiteral("true");
    QString failure;
    // The new marker holds the start time and "Extract Running". A failed write is only logged and
    // does not stop the run.
    if (!writeMarkerFile(exportFolder, bridgeStatusFile,
                         logger->now().toString(QStringLiteral("yyyy/MM/dd hh:mm:ss")) +
                             QStringLiteral("\tExtract Running"),
                         &failure))
        writeLog(3, failure, QStringLiteral("OrmelConfig::prepareRun"));
    // The header is written after the log folder and name are final, so it lands in the run's own
    // log file.
    LogHeader(QString());
    if (removed > 0)
        writeLog(7,
                 QStringLiteral("Removed ") + QString::number(removed) +
                     QStringLiteral(" temporary file(s) of an earlier run from the export folder."),
                 QStringLiteral("OrmelConfig::prepareRun"));
    // The output mask is switched only after the header and the cleanup line are logged.
    if (value(ParamKey::log) == QStringLiteral("extract"))
        logger->setOutputMask(-2);
}

int OrmelConfig::commandRun(ExtractMode mode)
{
    // Changes the "extract" style to "consoleoff" for the time the task runs.
    if (m_logStyle == QStringLiteral("extract"))
        setLogStyle(m_logger, QStringLiteral("consoleoff"));
    // The path is taken before the task runs and is what copyLogFile copies afterwards.
    const QString logPath = m_logger->logFilePath();
    // A missing task counts as a failed run, exit code 1.
    const bool succeeded = m_task && m_task->Execute(m_values, mode);
    // The log is copied whether or not the task succeeded, into the path value instead of the
    // folder given to prepareRun.
    copyLogFile(logPath, value(ParamKey::path));
    return succeeded ? 0 : 1;
}

void OrmelConfig::copyLogFile(const QString& logPath, const QString& exportFolder)
{
    // With no log file or no export folder, nothing is copied.
    if (logPath.isEmpty() || exportFolder.isEmpty())
        return;
    const QFileInfo source(logPath);
    const QFileInfo target(QDir(exportFolder).filePath(source.fileName()));
    // With no log folder of its own the run logs straight into the export folder.
    if (target.exists() && target.canonicalFilePath() == source.canonicalFilePath())
        return;
    // Through a temporary file: a link at the copy's name is replaced, never written through.
    if (const int error = platform::copyFile(nativePath(source.filePath()), nativePath(target.filePath())))
        writeLog(3, writeFailure(target.filePath(), error), QStringLiteral("OrmelConfig::copyLogFile"));
}
