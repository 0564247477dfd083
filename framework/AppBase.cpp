#include "framework/AppBase.h"

#include "framework/LogManager.h"
#include "framework/OrmelMessageWriter.h"
#include "framework/ParamKey.h"

namespace
{
const QString encodeText = QStringLiteral("encode");
const QString startProgress = QStringLiteral("start_progress");
const QString endProgress = QStringLiteral("end_progress");
const QString handlerMethod = QStringLiteral("AppBase::qMessageOutput");

// Where Qt's messages are reported; set when the handler is installed.
LogManager* s_handlerLogger = nullptr;
} // namespace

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
    m_appCopyright = QStringLiteral("2007") + u'-' + QStringLiteral("2014");

    m_loggerInstance = LogManager::instance();
    createGroup(ParamKey::global);
    if (LogManager* logger = LogManager::instance(m_appShortName))
        connectLog(logger);
    if (OrmelMessageWriter* writer = OrmelMessageWriter::instance())
        connectWriter(writer, Routing::All);
}

AppBase::~AppBase() = default;

int AppBase::finish(int result, const QString& folder, const QString& message)
{
    writeStatusFiles(result, folder, message);
    afterFinish();
    return result;
}

void AppBase::writeStatusFiles(int, const QString&, const QString&)
{
    // This bridge writes no status files yet.
}

void AppBase::setAppInfo()
{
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
    m_appBuildDate = QStringLiteral(__DATE__ " " __TIME__);
    value(ParamKey::appBuildDate) = m_appBuildDate;
}

AppParam* AppBase::addParam(const QString& group, const QString& key, const QString& name,
                            const QString& type, const QString& help, const QString& defaultValue)
{
    return registerParam(QStringLiteral("AppBase::addParam"), group, key, name, type, help, defaultValue);
}

AppParam* AppBase::registerParam(const QString& method, const QString& group, const QString& key,
                                 const QString& name, const QString& type, const QString& help,
                                 const QString& defaultValue)
{
    if (type == ParamType::switchType)
        m_switchKeys.append(key);
    else
        m_valueKeys.append(key);

    if (type == ParamType::password)
    {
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
        if (checkParam(key) != 0)
            result = 1;
    }
    return result;
}

int AppBase::checkParam(const QString& key)
{
    if (key.isEmpty() || !value(key).isEmpty())
        return 0;
    const QString missing = QStringLiteral(" missing or blank.");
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
    if (AppParam* record = findParam(key))
        return record;
    if (AppParam* record = findParam(key + encodeText))
        return record;
    return findParam(QString(key).remove(encodeText));
}

const ParamList* AppBase::groupParams(const QString& group) const
{
    const auto it = m_groups.find(group);
    return it == m_groups.end() ? nullptr : &it->second;
}

void AppBase::addRequirement(const QString& name, const QStringList& alternative)
{
    m_requirements[name].append(alternative);
}

void AppBase::addRequirementDependency(const QString& name, const QString& dependency)
{
    m_requirementDependencies[name].append(dependency);
}

int AppBase::checkRequirements(const QString& name)
{
    for (const QString& dependency : m_requirementDependencies.value(name))
    {
        if (dependency.isEmpty())
            continue;
        if (const int result = checkRequirements(dependency))
            return result;
    }
    const QList<QStringList> alternatives = m_requirements.value(name);
    if (alternatives.isEmpty())
        return 0;
    for (const QStringList& alternative : alternatives)
    {
        // Every key is checked so that each missing one is reported.
        if (checkParams(alternative) == 0)
            return 0;
    }
    writeWarning(name, QStringLiteral("Required parameter missing."));
    return 1;
}

void AppBase::emptyProgressBlock()
{
    writeProgress(startProgress, 0);
    writeProgress(endProgress);
}

int AppBase::unansweredCommand()
{
    emptyProgressBlock();
    return 1;
}

int AppBase::commandHelp()
{
    emptyProgressBlock();
    return 1;
}

int AppBase::commandParams(QString&)
{
    return unansweredCommand();
}

int AppBase::commandTest(const QString&, QString&)
{
    return unansweredCommand();
}

int AppBase::commandVersion()
{
    return unansweredCommand();
}

int AppBase::commandDefaults()
{
    return unansweredCommand();
}

int AppBase::returnBridgeList(const QString& key)
{
    writeWarning(QStringLiteral("Not defined"), QStringLiteral("Tried to call undefined method: ") + key);
    return 1;
}

int AppBase::returnDistrictList(const QString& key)
{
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

int AppBase::validateHelp(int)
{
    return unansweredCommand();
}

int AppBase::validateParams(int, QString&)
{
    return unansweredCommand();
}

int AppBase::validateTest(int, const QString&, QString&)
{
    return unansweredCommand();
}

int AppBase::validateRun(int)
{
    return unansweredCommand();
}

int AppBase::validateVersion(int)
{
    return unansweredCommand();
}

int AppBase::validateDefaults(int)
{
    return unansweredCommand();
}

int AppBase::validateCommand(int)
{
    return unansweredCommand();
}

void AppBase::reportAppProblem(const QString& message)
{
    writeError(QStringLiteral("App Problem"), message);
}

void AppBase::addGlobalParams()
{
    // The application class registers its own global parameters.
}

void AppBase::setLogStyle(LogManager* logger, const QString& style)
{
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
        if (!record || record->type() == ParamType::password)
            line(key + QStringLiteral(" is internal only."));
        else
            line(key + u'=' + shown);
    }
    line(QStringLiteral("appath=") + value(ParamKey::apppath));
}

void AppBase::installMessageHandler()
{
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
