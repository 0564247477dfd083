/*
 * Holds the host-facing command logic shared by applications: parameter registration, requirement
 * checks, the help, params, test, version and defaults commands, their canned validate-mode
 * answers, status files and logging. Parameters live in groups and are read through value();
 * requirements map a name to alternative key lists, and requirement dependencies map a name or
 * group to further requirement names checked first. Most commands answer inside one
 * start_progress/end_progress pair, and return 0 on success and 1 on failure. Hooks such as
 * returnList, testGroup, defaultsForSchool and configSubFolder do little or nothing here and are
 * where per-application data enters.
 */
#include "framework/AppBase.h"

#include "framework/GlobalParam.h"
#include "framework/HostSchool.h"
#include "framework/LogManager.h"
#include "framework/OrmelMessageWriter.h"
#include "framework/ParamKey.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QXmlStreamReader>

#include <utility>

namespace
{
const QString encodeText = QStringLiteral("encode");
const QString startProgress = QStringLiteral("start_progress");
const QString endProgress = QStringLiteral("end_progress");
const QString handlerMethod = QStringLiteral("AppBase::qMessageOutput");
const QString hostFolderName = QStringLiteral("Lumenor");
const QString hostConfigFileName = QStringLiteral("QxConfig.xml");
// The host's configuration nests a few levels; a file nested deeper is taken as malformed, which also bounds
// what the reader keeps of the open elements.
constexpr qint64 maxHostConfigDepth = 1000;

// Where Qt's messages are reported; set when the handler is installed.
LogManager* s_handlerLogger = nullptr;
} // namespace

// Fixed identity of the application; setAppInfo copies these into parameters later, so they must
// be set before it runs.
AppBase::AppBase()
{
    m_appVersion = QStringLiteral("3.2.2.0");
    m_minHostVersion = QStringLiteral("2.00.0046");
    m_appShortName = QStringLiteral("Education Edge");
    m_oldShortName = QStringLiteral("Tarvex");
    m_appUserGuideFileName = QStringLiteral("SMSGuide.pdf");
    m_appType = QStringLiteral("Data Extractor");
    m_appAlias = QStringLiteral("tarvex_de");
    m_appFinishedFile = QStringLiteral("finished.tmp");
    // Joined with "-" into a year range.
    m_appCopyright = QStringLiteral("2007") + u'-' + QStringLiteral("2014");

    m_loggerInstance = LogManager::instance();
    // The global group exists before any parameter is added to it; the log and message writer are
    // connected only when their instances exist.
    createGroup(ParamKey::global);
    if (LogManager* logger = LogManager::instance(m_appShortName))
        connectLog(logger);
    if (OrmelMessageWriter* writer = OrmelMessageWriter::instance())
        connectWriter(writer, Routing::All);
}

AppBase::~AppBase() = default;

int AppBase::finish(int result, const QString& folder, const QString& message)
{
    // Status files are written before afterFinish runs, and the result is passed through
    // unchanged.
    writeStatusFiles(result, folder, message);
    afterFinish();
    return result;
}

void AppBase::writeStatusFiles(int failed, const QString& folder, const QString& message)
{
    // Without a folder no status is written at all.
    if (folder.isEmpty())
        return;
    // The host reads the file as one line, whatever the message holds.
    const QString outcome =
        failed ? QStringLiteral("Failed\t") + lineField(message) : QStringLiteral("Succeeded\tSucceeded");
    const QString status = now().toString(QStringLiteral("yyyy/MM/dd hh:mm:ss")) + u'\t' + outcome;
    // Two files: one named after the application type holding "timestamp<TAB>outcome", and the
    // finished marker whose content is just "finished".
    const std::pair<QString, QString> files[] = {{m_appType + QStringLiteral("Status.tmp"), status},
                                                 {m_appFinishedFile, QStringLiteral("finished")}};
    for (const auto& [name, text] : files)
    {
        // A file that cannot be written keeps its older content whole; the log says so.
        QString failure;
        if (!writeMarkerFile(folder, name, text, &failure))
            writeLog(3, failure, QStringLiteral("AppBase::writeStatusFiles"));
    }
}

void AppBase::setAppInfo()
{
    // Registers the global parameters first, so that each value set below belongs to a known key.
    addGlobalParams();
    value(ParamKey::appTitle) = m_appTitle;
    value(ParamKey::appType) = m_appType;
    value(ParamKey::appShortName) = m_appShortName;
    value(ParamKey::appVersion) = m_appVersion;
    value(ParamKey::appFrameworkVersion) = m_appFrameworkVersion;
    value(ParamKey::appAlias) = m_appAlias;
    value(ParamKey::appUserGuideFileName) = m_appUserGuideFileName;
    value(ParamKey::appCopyright) = m_appCopyright;
    value(ParamKey::appFinishedFile) = m_appFinishedFile;
    // The build stamp comes from the compiler's date and time macros, fixed when this file was
    // compiled.
    m_appBuildDate = QStringLiteral(__DATE__ " " __TIME__);
    value(ParamKey::appBuildDate) = m_appBuildDate;
}

AppParam* AppBase::addParam(const QString& group, const QString& key, const QString& name,
                            const QString& type, const QString& help, const QString& defaultValue)
{
    // Passes its own method name so that registration warnings show where they came from.
    return registerParam(QStringLiteral("AppBase::addParam"), group, key, name, type, help, defaultValue);
}

AppParam* AppBase::registerParam(const QString& method, const QString& group, const QString& key,
                                 const QString& name, const QString& type, const QString& help,
                                 const QString& defaultValue)
{
    // Switch keys and value keys are kept apart because LogHeader reports them differently.
    if (type == ParamType::switchType)
        m_switchKeys.append(key);
    else
        m_valueKeys.append(key);

    if (type == ParamType::password)
    {
        // A password key that contains "encode" also registers its plain form as a value key; for
        // example "pwdencode" adds "pwd". Without "encode" only a warning is written.
        const QString plainKey = QString(key).remove(encodeText);
        if (plainKey == key)
            writeLog(
                4,
                QStringLiteral("Parameter: ") + key +
                    QStringLiteral(" is a Password style parameter, but does not use 'encode' this means it "
                                   "will not be encoded."),
                method);
        else
            m_valueKeys.append(plainKey);
    }

    QString shownName = name;
    // Only flag names are limited: a 20-character name is logged and cut to its first 15
    // characters.
    if (type == ParamType::flag && name.size() > 15)
    {
        writeLog(3,
                 QStringLiteral("Parameter: ") + key + QStringLiteral(" has a paramname that is too long: ") +
                     name,
                 method);
        shownName.truncate(15);
    }
    return setParam(group, key, shownName, type, help, defaultValue);
}

int AppBase::checkParams(const QStringList& keys)
{
    int result = 0;
    for (const QString& key : keys)
    {
        // Every key is checked without stopping at the first failure, so each missing one is
        // reported; the result is 1 if any failed.
        if (checkParam(key) != 0)
            result = 1;
    }
    return result;
}

int AppBase::checkParam(const QString& key)
{
    // An empty key counts as met, as does any key whose value is non-empty.
    if (key.isEmpty() || !value(key).isEmpty())
        return 0;
    const QString missing = QStringLiteral(" missing or blank.");
    // The message uses the parameter's registered name when found, then the name and key of its
    // encoded or plain counterpart, else a generic text.
    if (const AppParam* record = findParam(key))
        writeMissing(key, record->name() + missing);
    else if (const AppParam* encoded = findParamEncoded(key))
        writeMissing(encoded->key(), encoded->name() + missing);
    else
        writeMissing(key, QStringLiteral("Missing or blank."));
    return 1;
}

AppParam* AppBase::findParamEncoded(const QString& key) const
{
    // Three tries in order: the exact key, the key plus "encode", and the key without "encode";
    // "pwd" finds "pwdencode", and "pwdencode" finds "pwd".
    if (AppParam* record = findParam(key))
        return record;
    if (AppParam* record = findParam(key + encodeText))
        return record;
    return findParam(QString(key).remove(encodeText));
}

const ParamList* AppBase::groupParams(const QString& group) const
{
    const auto it = m_groups.find(group);
    // Null for a group that was never created.
    return it == m_groups.end() ? nullptr : &it->second;
}

void AppBase::addRequirement(const QString& name, const QStringList& alternative)
{
    // Each call adds one more alternative; the requirement is met when every key of any single
    // alternative has a value.
    m_requirements[name].append(alternative);
}

void AppBase::addRequirementDependency(const QString& name, const QString& dependency)
{
    m_requirementDependencies[name].append(dependency);
}

int AppBase::checkRequirements(const QString& name)
{
    // Dependencies are checked depth-first before the requirement itself; the first failing one
    // returns its result at once.
    for (const QString& dependency : m_requirementDependencies.value(name))
    {
        if (dependency.isEmpty())
            continue;
        if (const int result = checkRequirements(dependency))
            return result;
    }
    const QList<QStringList> alternatives = m_requirements.value(name);
    // A name with no alternatives is always met.
    if (alternatives.isEmpty())
        return 0;
    bool reported = false;
    for (const QStringList& alternative : alternatives)
    {
        // Every key is checked so that each missing one is reported.
        if (checkParams(alternative) == 0)
        {
            // A met requirement leaves no trace: a later warning must not show keys that were never needed.
            if (reported)
                clearMessages();
            return 0;
        }
        reported = true;
    }
    // Reached only when every alternative has a missing key; the missing-key messages of all of
    // them stay queued before this warning.
    writeWarning(name, QStringLiteral("Required parameter missing."));
    return 1;
}

void AppBase::emptyProgressBlock()
{
    // An empty but well-formed answer: a start with a count of 0 followed at once by the end.
    writeProgress(startProgress, 0);
    writeProgress(endProgress);
}

int AppBase::cannedProgress(int code)
{
    // Code 2 writes no progress at all; code 3 writes only the start; any other code writes a full
    // empty block.
    if (code == 2)
        return code;
    writeProgress(startProgress, 0);
    if (code != 3)
        writeProgress(endProgress);
    return code;
}

QDateTime AppBase::now() const
{
    // Uses the log's clock when there is one, so status times match log times.
    return m_logger ? m_logger->now() : QDateTime::currentDateTime();
}

bool AppBase::validateMode(int* code)
{
    bool ok = false;
    // Base 10 only; an empty or non-numeric validate value means validate mode is off and leaves
    // code untouched.
    const int number = value(ParamKey::validate).toInt(&ok, 10);
    if (ok && code)
        *code = number;
    return ok;
}

int AppBase::commandHelp()
{
    emptyProgressBlock();
    return 1;
}

int AppBase::commandParams(QString& error)
{
    // Without a parameter key the whole group is listed; with one, only that parameter's values
    // are returned.
    const QString key = value(ParamKey::paramkey);
    if (key.isEmpty())
    {
        const ParamList* params = groupParams(value(ParamKey::group));
        if (!params)
        {
            error = QStringLiteral("No parameters for this group");
            writeWarning(ParamKey::group, error);
            emptyProgressBlock();
            return 1;
        }
        // The count announced first is the number of parameter lines that follow.
        writeProgress(startProgress, static_cast<int>(params->size()));
        for (const std::unique_ptr<AppParam>& record : *params)
            writeParams(record->key(), record->type(), record->name(), record->help(),
                        record->defaultValue());
        writeProgress(endProgress);
        return 0;
    }

    const AppParam* record = findParam(key);
    if (!record)
    {
        error = key + QStringLiteral(" does not exist in this Application.");
        writeWarning(ParamKey::paramkey, error);
        emptyProgressBlock();
        return 1;
    }
    // A pick list can only be filled once the pages it depends on are complete.
    for (const QString& dependency : m_requirementDependencies.value(record->group()))
    {
        if (const int result = checkRequirements(dependency))
        {
            emptyProgressBlock();
            error = QStringLiteral("Requirements for group were not met, ie missing/incorrect parameters.");
            return result;
        }
    }
    // The parameter's own prerequisite keys are checked after its group's dependencies.
    if (checkParams(record->prerequisiteKeys()) != 0)
    {
        error = QStringLiteral("Required params missing.");
        writeWarning(ParamKey::params, error);
        emptyProgressBlock();
        return 1;
    }
    // Messages queued by passed checks are dropped before the real answer is written.
    clearMessages();
    return returnParamInfo(*record, error);
}

namespace
{
struct CannedItem
{
    const char* key;
    const char* name;
};

// One canned answer for validate mode: the parameter type it answers, the line type it writes and
// three fixed items.
struct CannedList
{
    const char* paramType;
    const char* lineType;
    CannedItem items[3];
};

// The validate answers for the list types: every type but "bridgelist" answers with "year_list" lines.
const CannedList cannedLists[] = {
    {"list", "year_list", {{"1", "List 1"}, {"2", "List 2"}, {"3", "List 3"}}},
    {"bridgelist", "bridgelist", {{"1", "Bob"}, {"2", "Jim"}, {"3", "Tovanne"}}},
    {"district_list",
     "year_list",
     {{"1", "First District (1)"}, {"2", "Second District (2)"}, {"3", "Third District (3)"}}},
    {"school_list", "year_list", {{"1", "Elementary (1)"}, {"2", "Middle (2)"}, {"3", "High School (3)"}}},
    {"year_list", "year_list", {{"2008", "2008-2009"}, {"2009", "2009-2010"}, {"2010", "2010-2011"}}},
};
} // namespace

int AppBase::returnParamInfo(const AppParam& record, QString& error)
{
    const QString key = record.key();
    const QString type = record.type();
    // Reports a type that has no answer, both in validate mode and in a real call.
    const auto noReturnType = [&]
    {
        error = QStringLiteral("No parameter return set for type: ") + type;
        writeError(QStringLiteral("No Parameter Return Type Set"), error);
    };

    int code = 0;
    // In validate mode the answers are fixed and the validate code is returned instead of a
    // result; no progress block is written.
    if (validateMode(&code))
    {
        for (const CannedList& list : cannedLists)
        {
            // The first table row whose type matches answers; the other types fall through to the
            // branches below.
            if (type != QLatin1String(list.paramType))
                continue;
            for (const CannedItem& item : list.items)
                writeList(QString::fromLatin1(list.lineType), key, QString::fromLatin1(item.key),
                          QString::fromLatin1(item.name), QString());
            return code;
        }
        if (type == ParamType::file)
        {
            for (const char* extension : {"*.dat", "*.exe", "*.*"})
                writeFile(key, QString::fromLatin1(extension), QString());
        }
        else if (type == ParamType::number)
        {
            writeNumber(key, QStringLiteral("min=3"), QString());
            writeNumber(key, QStringLiteral("max=9"), QString());
        }
        else if (type == ParamType::date)
        {
            writeDate(key, QStringLiteral("2009-09-08"), QStringLiteral("2010-06-18"), QString());
        }
        else
        {
            noReturnType();
        }
        return code;
    }

    // The start is written before the per-type method runs, and every path below, the exception
    // one included, closes it with the end.
    writeProgress(startProgress, 0);
    int result = 0;
    try
    {
        // Each list type calls its own method; those for bridge, district, school and year lists
        // only warn unless replaced.
        if (type == ParamType::list)
            result = returnList(key);
        else if (type == ParamType::bridgelist)
            result = returnBridgeList(key);
        else if (type == ParamType::districtList)
            result = returnDistrictList(key);
        else if (type == ParamType::schoolList)
            result = returnSchoolList(key);
        else if (type == ParamType::yearList)
            result = returnYearList(key);
        else if (type == ParamType::file || type == ParamType::number)
        {
            // The extra values feed both types: file patterns for a file, bounds such as "min=3"
            // for a number.
            for (const QString& extension : record.extraValues())
            {
                if (type == ParamType::file)
                    writeFile(key, extension, QString());
                else
                    writeNumber(key, extension, QString());
            }
        }
        else if (type == ParamType::date)
        {
            const QStringList dates = record.extraValues();
            // Two values give a start and end; a third is passed along as well; any other
            // non-empty count is a settings error; no values write nothing and leave the result 0.
            if (dates.size() == 2)
                writeDate(key, dates[0], dates[1], QString());
            else if (dates.size() == 3)
                writeDate(key, dates[0], dates[1], dates[2]);
            else if (!dates.isEmpty())
            {
                writeError(QStringLiteral("Date Settings Incorrect"),
                           QStringLiteral("Incorrect application settings for this date parameter: ") + key);
                result = 1;
            }
        }
        else
        {
            noReturnType();
            writeProgress(endProgress);
            return 1;
        }
    }
    catch (...)
    {
        error = QStringLiteral("Application threw an uncaught exception, please contact Veldmoor Software "
                               "Support to fix this issue.");
        writeError(QStringLiteral("App Problem"), error);
        writeProgress(endProgress);
        return 1;
    }
    writeProgress(endProgress);
    return result;
}

int AppBase::commandTest(const QString& group, QString& message)
{
    writeProgress(startProgress, 0);
    int result = 0;
    // The group's requirements come first; testGroup runs only when they are met.
    if (checkRequirements(group) != 0)
    {
        message = QStringLiteral("Parameter not valid.");
        writeTest(QStringLiteral("fail"), group, message);
        result = 1;
    }
    else
    {
        try
        {
            // Any exception from the test becomes an error line and result 1, so the end of the
            // progress block is still written.
            result = testGroup(group, message);
        }
        catch (...)
        {
            message =
                m_appType + QStringLiteral(" threw an uncaught exception, please contact Veldmoor Software "
                                           "Support to fix this issue.");
            writeError(m_appType + QStringLiteral(" Problem"), message);
            result = 1;
        }
    }
    writeProgress(endProgress);
    return result;
}

int AppBase::commandVersion()
{
    writeProgress(startProgress, 1);
    // Without an application object Qt knows no program folder.
    const QString programFolder =
        QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    const QString guide = programFolder + QStringLiteral("/help/") + m_appUserGuideFileName;
    // A type of "Provider" shows the short name alone; any other type is added in brackets, as in
    // "<short name> (Data Extractor)".
    const QString displayName = m_appType == QStringLiteral("Provider")
                                    ? m_appShortName
                                    : m_appShortName + QStringLiteral(" (") + m_appType + u')';
    writeVersion(m_appAlias, m_appVersion, m_minHostVersion, displayName, guide);
    writeProgress(endProgress);
    return 0;
}

int AppBase::returnBridgeList(const QString& key)
{
    // Answers with a warning naming the key and fails with 1.
    writeWarning(QStringLiteral("Not defined"), QStringLiteral("Tried to call undefined method: ") + key);
    return 1;
}

int AppBase::returnDistrictList(const QString& key)
{
    // The qualified call always reaches this class's version, so replacing returnBridgeList
    // elsewhere does not change this one.
    return AppBase::returnBridgeList(key);
}

int AppBase::returnSchoolList(const QString& key)
{
    return AppBase::returnBridgeList(key);
}

int AppBase::returnYearList(const QString& key)
{
    return AppBase::returnBridgeList(key);
}

int AppBase::validateHelp(int code)
{
    // Writes an empty block and returns the validate code as given.
    emptyProgressBlock();
    return code;
}

int AppBase::validateParams(int code, QString& error)
{
    const QString key = value(ParamKey::paramkey);
    switch (code)
    {
    case 0:
        // Code 0 runs the real params command and returns 0 whatever that command returned.
        commandParams(error);
        return code;
    case 1:
        if (!key.isEmpty())
        {
            writeWarning(ParamKey::connection, QStringLiteral("Required parameter missing."));
            // Queued after the warning, so the host never sees it.
            writeMissing(QStringLiteral("dsn"), QStringLiteral("DSN missing or blank."));
            error = QStringLiteral("Requirements for group were not met, ie missing/incorrect parameters.");
        }
        break;
    case 4:
        // Code 4 mirrors the two failures of commandParams: an unknown group when no key is given,
        // else an unknown parameter.
        if (key.isEmpty())
        {
            error = QStringLiteral("No parameters for this group");
            writeWarning(ParamKey::group, error);
        }
        else
        {
            error = key + QStringLiteral(" does not exist in this App.");
            writeWarning(ParamKey::paramkey, error);
        }
        break;
    default:
        break;
    }
    // The progress block follows the rules of cannedProgress for the same code, after any warning
    // above.
    return cannedProgress(code);
}

int AppBase::validateTest(int code, const QString& group, QString& message)
{
    switch (code)
    {
    case 0:
        // Code 0 imitates a passing test, code 1 a failing one, each inside its own progress
        // block.
        writeProgress(startProgress, 0);
        writeProgressIncrement(QStringLiteral("Beginning test..."));
        message = QStringLiteral("Connection Successful.");
        writeTest(QStringLiteral("success"), group, message);
        writeProgress(endProgress);
        return code;
    case 1:
        writeProgress(startProgress, 0);
        message = QStringLiteral("Parameter not valid.");
        writeTest(QStringLiteral("fail"), group, message);
        writeProgress(endProgress);
        return code;
    default:
        return cannedProgress(code);
    }
}

int AppBase::validateRun(int code)
{
    return cannedProgress(code);
}

int AppBase::validateVersion(int code)
{
    switch (code)
    {
    case 0:
        // Code 0 gives the real version answer; code 1 leaves the block open with a count of 1;
        // code 2 writes nothing; any other code gives an empty block.
        commandVersion();
        return code;
    case 1:
        writeProgress(startProgress, 1);
        return code;
    case 2:
        return code;
    default:
        emptyProgressBlock();
        return code;
    }
}

int AppBase::validateDefaults(int code)
{
    return cannedProgress(code);
}

int AppBase::validateCommand(int code)
{
    return cannedProgress(code);
}

// Does nothing; commandDefaults calls it once per school between the start_setting and end_setting
// lines.
void AppBase::defaultsForSchool(const HostSchool&) {}

void AppBase::reportAppProblem(const QString& message)
{
    writeError(QStringLiteral("App Problem"), message);
}

QString AppBase::configSubFolder()
{
    // Empty means the host folder's subfolders are searched directly, with no further folder
    // inside each.
    return QString();
}

void AppBase::afterSchoolDefaults() {}

void AppBase::addGlobalParams()
{
    // Only the first frameworkGlobalParamCount entries of the table are registered, each in the
    // global group with an empty default.
    for (const GlobalParam& param : globalParamTable().first(frameworkGlobalParamCount))
    {
        const QString key = QString::fromLatin1(param.key);
        addParam(ParamKey::global, key,
                 key == ParamKey::path ? QStringLiteral("Output Folder") : QString::fromLatin1(param.name),
                 QString::fromLatin1(param.type), QString::fromLatin1(param.help), QString());
    }
    addGlobalRequirements();
}

void AppBase::addGlobalRequirements()
{
    // Two calls for the same name give two alternatives: params needs either a group or a
    // parameter key, not both.
    addRequirement(ParamKey::params, {ParamKey::group});
    addRequirement(ParamKey::params, {ParamKey::paramkey});
    addRequirement(ParamKey::test, {ParamKey::group});
    addRequirement(ParamKey::run, {ParamKey::path});
}

void AppBase::setLogStyle(LogManager* logger, const QString& style)
{
    // The mask is reset before each style, so an unknown style leaves full output; "extract" keeps
    // full output and is only remembered.
    logger->setOutputMask(-1);
    if (style == QStringLiteral("off"))
        logger->setOutputMask(0);
    else if (style == QStringLiteral("consoleoff"))
        logger->setOutputMask(-2);
    else if (style == QStringLiteral("fileoff"))
        logger->setOutputMask(-3);
    else if (style == QStringLiteral("extract"))
        m_logStyle = style;
}

void AppBase::LogHeader(const QString& text)
{
    LogManager* logger = LogManager::instance();
    // Called before any line is written so that the file log carries this application's title,
    // version and build stamp.
    LogManager::getInstance(QString(), QString(), QString(), m_appTitle, m_appVersion, m_appBuildDate);
    const QString method = QStringLiteral("AppBase::LogHeader");
    const auto line = [&](const QString& message)
    { logger->logToOutput(8, LogManager::fileOutput, message, method); };

    line(QStringLiteral("App Framework Version: ") + m_appFrameworkVersion);
    line(text);
    line(QStringLiteral("Command: ") + value(ParamKey::command));
    QStringList on;
    for (const QString& key : m_switchKeys)
    {
        // Only switches that are set are listed; with none set an empty line is written.
        if (m_switchFlags.value(key))
            on.append(key);
    }
    line(on.isEmpty() ? QString() : QStringLiteral("Switches: ") + on.join(QStringLiteral(", ")));
    for (const QString& key : m_valueKeys)
    {
        const QString shown = m_values.value(key);
        if (shown.isEmpty())
            continue;
        const AppParam* record = findParam(key);
        // Values of password parameters and of keys without a registered parameter are never
        // written out, only noted.
        if (!record || record->type() == ParamType::password)
            line(key + QStringLiteral(" is internal only."));
        else
            line(key + u'=' + shown);
    }
    line(QStringLiteral("appath=") + value(ParamKey::apppath));
}

void AppBase::installMessageHandler()
{
    // The handler reads the log through the static set here; installing it before a log exists
    // leaves Qt's messages unlogged but still passed to the writer.
    s_handlerLogger = m_logger;
    qInstallMessageHandler(&AppBase::qMessageOutput);
}

void AppBase::qMessageOutput(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    OrmelMessageWriter* writer = OrmelMessageWriter::instance();
    const auto log = [&](int level)
    {
        if (s_handlerLogger)
            s_handlerLogger->log(level, text, handlerMethod);
    };
    const QString key = QStringLiteral("options");
    switch (type)
    {
    // Debug messages go only to the log; warnings, critical and fatal messages also reach the host
    // as a warning or an error under the "options" key. Any other type is ignored.
    case QtDebugMsg:
        log(8);
        break;
    case QtWarningMsg:
        log(4);
        writer->outWarning(key, text);
        break;
    case QtCriticalMsg:
        log(3);
        writer->outError(key, text);
        break;
    case QtFatalMsg:
        log(2);
        writer->outError(key, text);
        break;
    default:
        break;
    }
}

QString AppBase::AppDataPath()
{
    const QString method = QStringLiteral("OrmelConfig::AppDataPath");
    // Falls back to a fixed system folder when Qt gives no writable location; only a folder Qt
    // gave is created.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (folder.isEmpty())
        folder = QStringLiteral("/etc/xdg");
    else
        QDir().mkpath(folder);

    // A folder that does not exist is logged and returned as it is, without the application's
    // part.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
    {
        writeLog(4, QStringLiteral("appPath: ") + folder + QStringLiteral(" doesn't exist or is blank"),
                 method);
        return folder;
    }
    const QString hostFolder = QDir(folder).filePath(hostFolderName);
    if (m_oldShortName.isNull())
    {
        writeLog(
            3,
            QStringLiteral("oldShortName_ not defined, please set in ApplicationBase, will try from base "
                           "appPath folder"),
            method);
        return hostFolder + u'/';
    }
    // The result is the host folder with the old short name below it.
    const QString path = QDir(hostFolder).filePath(m_oldShortName);
    writeLog(7, QStringLiteral("appPath: ") + path, method);
    return path;
}

QString AppBase::findHostConfigFile(QString& failedFolder)
{
    const auto holdsConfigFile = [](const QDir& dir)
    {
        const QFileInfo file(dir.filePath(hostConfigFileName));
        // A symbolic link does not count as the configuration file.
        return file.isFile() && !file.isSymLink();
    };

    QDir dir(AppDataPath());
    // The application's own data folder is tried first.
    if (holdsConfigFile(dir))
        return dir.filePath(hostConfigFileName);

    // Climbs until the current folder has the host folder's name; reaching the root first ends the
    // search and reports the folder where it stopped.
    while (dir.dirName() != hostFolderName)
    {
        if (dir.isRoot() || !dir.cdUp())
        {
            failedFolder = dir.path();
            return QString();
        }
    }
    // The listing holds "." and "..": the host folder itself and its parent are searched as well.
    const QDir hostFolder = dir;
    // Subfolders, hidden ones included, are tried in name order ignoring case; the first that
    // holds the file wins.
    for (const QString& entry :
         hostFolder.entryList(QDir::Dirs | QDir::Hidden, QDir::Name | QDir::IgnoreCase))
    {
        QDir candidate = hostFolder;
        if (!candidate.cd(entry))
            continue;
        const QString subFolder = configSubFolder();
        if (!subFolder.isEmpty() && !candidate.cd(subFolder))
            continue;
        if (holdsConfigFile(candidate))
            return candidate.filePath(hostConfigFileName);
    }
    // When no folder holds the file, the path in the host folder is returned anyway, so the
    // caller's open then fails.
    return hostFolder.filePath(hostConfigFileName);
}

int AppBase::commandDefaults()
{
    const QString method = QStringLiteral("OrmelConfig::commandDefaults");
    // A path given as a parameter is used as it is, without the search.
    QString file = value(ParamKey::path);
    if (file.isEmpty())
    {
        QString failedFolder;
        file = findHostConfigFile(failedFolder);
        if (file.isEmpty())
        {
            writeProgress(startProgress, 0);
            writeLog(8, QStringLiteral("Cannot find AppDataPath: ") + failedFolder, method);
            writeProgress(endProgress);
            return 1;
        }
    }
    writeLog(8, QStringLiteral("Path to QxConfig.xml: ") + file, method);

    QFile input(file);
    if (!input.open(QIODevice::ReadOnly))
    {
        writeProgress(startProgress, 0);
        writeLog(4, QStringLiteral("Could not open: ") + file, method);
        writeProgress(endProgress);
        return 1;
    }
    // Read as a stream, so that time and memory grow only with the file. As with a whole document, nothing is
    // answered before the end of the file has been read without an error.
    QXmlStreamReader reader(&input);
    std::vector<HostSchool> schools;
    qint64 depth = 0;
    bool validRoot = false;
    // Schools are collected during the pass but used only when the whole file read without error.
    while (!reader.atEnd())
    {
        reader.readNext();
        if (reader.isStartElement())
        {
            // Element names count without their namespace prefix.
            if (++depth > maxHostConfigDepth)
                reader.raiseError(
                    QStringLiteral("Elements nest deeper than %1 levels.").arg(maxHostConfigDepth));
            else if (depth == 1)
                validRoot = reader.name() == QStringLiteral("QxSchoolConfFile");
            else if (validRoot && reader.name() == QStringLiteral("QxSchoolConf"))
                schools.emplace_back(reader.attributes());
        }
        else if (reader.isEndElement())
            --depth;
    }
    if (reader.hasError())
    {
        writeLog(8,
                 QCoreApplication::translate("AppBase", "XML parse error at line %1, column %2: %3")
                     .arg(reader.lineNumber())
                     .arg(reader.columnNumber())
                     .arg(reader.errorString()),
                 method);
        emptyProgressBlock();
        return 1;
    }
    if (!validRoot)
    {
        writeLog(8, QStringLiteral("The file is not a valid QxConfig.xml file.  May be empty."), method);
        emptyProgressBlock();
        return 1;
    }

    // The count announced is the number of school settings that follow.
    writeProgress(startProgress, static_cast<int>(schools.size()));
    for (const HostSchool& school : schools)
    {
        writeSetting(QStringLiteral("start_setting"));
        // Each school's defaults and the after-school hook are written between their own
        // start_setting and end_setting lines.
        defaultsForSchool(school);
        afterSchoolDefaults();
        writeSetting(QStringLiteral("end_setting"));
    }
    writeProgress(endProgress);
    return 0;
}
